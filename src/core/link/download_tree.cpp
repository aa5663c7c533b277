/*
 * Builds the item tree of a download and writes the document text for it. AddResultNodes makes one
 * node per distinct result address and then adds each missing parent level by level. ForgetNames
 * and SetName then replace the names. Link gives the ids, parents and sibling order that
 * LastChildOf and the writer rely on, so it must run after every node exists. Nodes are looked up
 * by a linear search on their address. DownloadDocumentHead and AppendItemBlock write CRLF-ended
 * "Key: value" lines.
 */
#include "core/link/download_tree.h"

#include <algorithm>
#include <map>

namespace tessaro {
namespace {

// Every written line ends with a carriage return and line feed.
constexpr std::string_view kNewLine = "\r\n";

void Keyed(std::string& out, std::string_view key, std::string_view value) {
    out += key;
    out += value;
    out += kNewLine;
}

// Level runs from 1 to 4 and clears element level − 1.
ItemAddress WithLevelCleared(ItemAddress address, int level) {
    address[static_cast<size_t>(level - 1)] = 0;
    return address;
}

}  // namespace

// The deepest non-zero level: {5,0,2,0} gives 3 and an all-zero address gives 0.
int LevelOf(const ItemAddress& address) {
    for (int level = 4; level >= 1; --level) {
        if (address[static_cast<size_t>(level - 1)] != 0) return level;
    }
    return 0;
}

// The first node with an equal address, or null.
DownloadNode* DownloadTree::FindMutable(const ItemAddress& address) {
    for (DownloadNode& node : nodes_) {
        if (node.address == address) return &node;
    }
    return nullptr;
}

const DownloadNode* DownloadTree::Find(const ItemAddress& address) const {
    for (const DownloadNode& node : nodes_) {
        if (node.address == address) return &node;
    }
    return nullptr;
}

// Results with an address that already has a node are skipped. In four-level trees the node's code
// is the line code of its deepest level.
void DownloadTree::AddResultNodes(const std::vector<DownloadedResult>& results) {
    for (const DownloadedResult& result : results) {
        if (FindMutable(result.address)) continue;
        DownloadNode node;
        node.address = result.address;
        node.lineCodes = result.lineCodes;
        const int level = LevelOf(result.address);
        if (fourLevels_ && level > 0) node.code = result.lineCodes[static_cast<size_t>(level - 1)];
        nodes_.push_back(node);
    }
    // Each pass looks only at the nodes that existed when it began.
    const auto pass = [&](auto implies, int clearedLevel) {
        // Three-level example: {1,2,3,0} adds {1,2,0,0} in the a[2] pass, and the next pass adds
        // {1,0,0,0} from it; a parent that already exists is never added twice.
        const size_t existing = nodes_.size();
        for (size_t i = 0; i < existing; ++i) {
            const DownloadNode source = nodes_[i];
            if (!implies(source.address)) continue;
            ItemAddress parent = source.address;
            for (int level = clearedLevel; level <= 4; ++level)
                parent = WithLevelCleared(parent, level);
            if (FindMutable(parent)) continue;
            DownloadNode node;
            node.address = parent;
            node.lineCodes = source.lineCodes;
            // The parent's code is the line code of the level just above the cleared one.
            if (fourLevels_) node.code = source.lineCodes[static_cast<size_t>(clearedLevel - 2)];
            nodes_.push_back(node);
        }
    };
    if (fourLevels_) {
        pass([](const ItemAddress& a) { return a[3] != 0; }, 4);
        pass([](const ItemAddress& a) { return a[2] != 0; }, 3);
        pass([](const ItemAddress& a) { return a[2] == 0; }, 2);
    } else {
        pass([](const ItemAddress& a) { return a[2] != 0; }, 3);
        pass([](const ItemAddress& a) { return a[2] == 0; }, 2);
    }
}

// Three-level trees also reset codes, which NameNode then ignores in favour of line codes; types
// are left as they are.
void DownloadTree::ForgetNames() {
    for (DownloadNode& node : nodes_) {
        node.name.clear();
        if (!fourLevels_) node.code = -1;
    }
}

// A missing address appends a new node, which gets its id and parent only when Link runs.
void DownloadTree::SetName(const ItemAddress& address, int type, int code, std::string name) {
    DownloadNode* node = FindMutable(address);
    if (!node) {
        nodes_.emplace_back();
        node = &nodes_.back();
        node->address = address;
    }
    node->type = type;
    node->code = code;
    node->name = std::move(name);
}

void DownloadTree::Link() {
    // Ids equal list positions, so Link must run again after any node is added.
    for (size_t i = 0; i < nodes_.size(); ++i)
        nodes_[i].id = static_cast<int>(i);
    for (DownloadNode& node : nodes_) {
        node.parent = -1;
        const int level = LevelOf(node.address);
        if (level <= 1) continue;
        // In three-level trees a level-3 node whose first number is 0 gets no parent.
        const bool needsObject = !fourLevels_ && level == 3;
        // The parent is the address with its own level cleared: {1,2,3,0} looks for {1,2,0,0}.
        const DownloadNode* parent = Find(WithLevelCleared(node.address, level));
        if (needsObject && node.address[0] == 0) parent = nullptr;
        if (parent) {
            node.parent = parent->id;
        } else if (fourLevels_) {
            // A four-level node without a parent is given code 22 in place of its own code.
            node.code = 22;
        }
    }
    // Siblings in the order of their own level's number; equal numbers keep the list order.
    std::map<int, std::vector<DownloadNode*>> children;
    // Roots are grouped under parent −1.
    for (DownloadNode& node : nodes_)
        children[node.parent].push_back(&node);
    for (auto& [parent, siblings] : children) {
        std::stable_sort(siblings.begin(), siblings.end(),
                         [](const DownloadNode* a, const DownloadNode* b) {
                             // Level-0 nodes are compared by their first number, which is 0.
                             const int levelA = std::max(LevelOf(a->address), 1);
                             const int levelB = std::max(LevelOf(b->address), 1);
                             return a->address[static_cast<size_t>(levelA - 1)] <
                                    b->address[static_cast<size_t>(levelB - 1)];
                         });
        // The first sibling of each group gets −1 as its predecessor.
        int previous = -1;
        for (DownloadNode* node : siblings) {
            node->previous = previous;
            previous = node->id;
        }
    }
}

// Returns −1 when the node has no children. With siblings 4 (previous −1) and 7 (previous 4), only
// 7 is named by no sibling, so 7 is returned.
int DownloadTree::LastChildOf(int id) const {
    // The last sibling is the one no other sibling names as its predecessor.
    std::vector<int> children;
    std::vector<int> named;
    for (const DownloadNode& node : nodes_) {
        if (node.parent != id) continue;
        children.push_back(node.id);
        named.push_back(node.previous);
    }
    for (const int child : children) {
        if (std::find(named.begin(), named.end(), child) == named.end()) return child;
    }
    return -1;
}

std::string DownloadDocumentHead() {
    std::string out;
    // Each head line, including the empty ones, is written with CRLF, in this order.
    for (std::string_view line :
         {"Version: 7", "", "$InstrumentData%", "------", "", "$HeaderOperator%", "------", "",
          "$HeaderInstrData%", "------", "", "$EndTableData%", "------", "", "$ReportComments%",
          "------", "", "$StructureItems%"}) {
        out += line;
        out += kNewLine;
    }
    return out;
}

void AppendItemBlock(std::string& out, const ItemBlock& block) {
    // ID and PID are always written; the optional fields appear only when set.
    Keyed(out, "ID: ", std::to_string(block.id));
    Keyed(out, "PID: ", std::to_string(block.parent));
    if (block.previous) Keyed(out, "BID: ", std::to_string(*block.previous));
    if (block.name) Keyed(out, "Name: ", *block.name);
    if (block.type) Keyed(out, "Type: ", std::to_string(*block.type));
    // The protocol version is written only when it is above 1.
    if (block.protVer > 1) Keyed(out, "ProtVer: ", std::to_string(block.protVer));
    for (const std::string& text : block.resTexts)
        Keyed(out, "ResText: ", text);
    for (const std::string& line : block.fpLines)
        Keyed(out, "FP_String: ", line);
    if (block.graph) Keyed(out, "GraphString: ", *block.graph);
    // The block ends with ten dashes directly followed by the separator number.
    Keyed(out, "----------", std::to_string(block.separator));
}

std::string AddressName(const ItemAddress& address, bool fourLevels) {
    std::string name;
    const size_t levels = fourLevels ? 4 : 3;
    for (size_t i = 0; i < levels; ++i) {
        if (i > 0) name += '.';
        name += std::to_string(address[i]);
    }
    return name;
}

}  // namespace tessaro
