#pragma once

// The installation tree of a download, rebuilt from the item addresses of the stored results,
// and the temporary document text it is written as.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// Instrument address: the numbers of up to four levels, 0 where a level is not used.
using ItemAddress = std::array<int, 4>;

// The deepest level that is not 0 (1 to 4); 0 for an empty address.
int LevelOf(const ItemAddress& address);

struct DownloadNode {
    ItemAddress address{};
    // The instrument structure codes of the address line the node came from, by level.
    std::array<int, 4> lineCodes{-1, -1, -1, -1};
    int code = -1;  // the node's own structure code; -1 not known
    std::string name;
    int type = -1;  // item type set by the name list; -1 not set
    int id = 0;
    int parent = -1;
    int previous = -1;
};

// One downloaded measurement, ready to be written.
struct DownloadedResult {
    ItemAddress address{};
    std::array<int, 4> lineCodes{-1, -1, -1, -1};
    std::string name;
    int type = 23;
    int protVer = 1;
    std::vector<std::string> resTexts;
    std::vector<std::string> fpLines;
    std::optional<std::string> graph;
};

class DownloadTree {
public:
    explicit DownloadTree(bool fourLevels) : fourLevels_(fourLevels) {}

    // A node for every result address, then the implied parents, the levels' own rules.
    void AddResultNodes(const std::vector<DownloadedResult>& results);
    // Names come from the instrument's name list or the default table only.
    void ForgetNames();
    // Sets a name from the instrument's name list; appends a node for an unknown address.
    void SetName(const ItemAddress& address, int type, int code, std::string name);
    // Numbers, parents and previous siblings.
    void Link();

    bool FourLevels() const { return fourLevels_; }
    std::vector<DownloadNode>& Nodes() { return nodes_; }
    const std::vector<DownloadNode>& Nodes() const { return nodes_; }
    const DownloadNode* Find(const ItemAddress& address) const;
    // The id of the last structure child of a node (in sibling order); -1 when it has none.
    int LastChildOf(int id) const;

private:
    DownloadNode* FindMutable(const ItemAddress& address);
    bool fourLevels_;
    std::vector<DownloadNode> nodes_;
};

// The text of one item block of the temporary document.
struct ItemBlock {
    int id = 0;
    int parent = -1;
    std::optional<int> previous;
    std::optional<std::string> name;
    std::optional<int> type;
    int protVer = 1;
    std::vector<std::string> resTexts;
    std::vector<std::string> fpLines;
    std::optional<std::string> graph;
    int separator = 0;
};

// "Version: 7" and the empty sections up to "$StructureItems%".
std::string DownloadDocumentHead();
void AppendItemBlock(std::string& out, const ItemBlock& block);

// The name of an item the default table has no row for: its address, so the user can find it.
std::string AddressName(const ItemAddress& address, bool fourLevels);

}  // namespace tessaro
