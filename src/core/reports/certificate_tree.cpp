/*
 * Queries over the structure tree for the certificate: which circuit nodes (fuse, RCD or
 * connection type) belong to a Block, each item's report number (ShowIndex), and its position in
 * ForEachItem order. The free functions walk the whole document on each call. TreePositions makes
 * one walk up front and then answers position and number lookups from its maps.
 */
#include "core/reports/certificate_tree.h"

#include <algorithm>

#include "core/structure/item_types.h"

namespace tessaro::reports {

using namespace item_type;

bool IsCircuit(std::int32_t type) {
    return type == kFuse || type == kRcd || type == kConnection;
}

// Starts at the parent, so a Block is never its own nearest Block.
StructureNode* NearestBlockAbove(const StructureNode& item) {
    for (StructureNode* up = item.Parent(); up != nullptr; up = up->Parent())
        if (up->data.Type == kBlock) return up;
    return nullptr;
}

// A circuit under a nested Block belongs to that inner Block and is skipped here.
std::vector<StructureNode*> CircuitsOf(const StructureNode& block) {
    std::vector<StructureNode*> circuits;
    ForEachInSubtree(const_cast<StructureNode&>(block), [&](StructureNode& node) {
        if (&node != &block && IsCircuit(node.data.Type) && NearestBlockAbove(node) == &block)
            circuits.push_back(&node);
    });
    return circuits;
}

// Keeps a circuit only when no ancestor strictly between it and top is a Block; top itself may be
// a Block.
std::vector<StructureNode*> CircuitsWithoutBlockBetween(StructureNode& top) {
    std::vector<StructureNode*> circuits;
    ForEachInSubtree(top, [&](StructureNode& node) {
        if (!IsCircuit(node.data.Type)) return;
        for (const StructureNode* up = &node; up != &top; up = up->Parent())
            if (up->Parent() != &top && up->Parent()->data.Type == kBlock) return;
        circuits.push_back(&node);
    });
    return circuits;
}

TProtDataOBFR_DE& ReportData(TStructItemData& item) {
    return item.MutableRare().ProtocolData_DE.Data.Ensure();
}

// Returns 0 for a document with no numbered items.
std::int32_t HighestReportNumber(StructureDocument& document) {
    std::int32_t highest = 0;
    document.ForEachItem(
        [&](StructureNode& node) { highest = std::max(highest, node.data.ShowIndex); });
    return highest;
}

// 0 means "no number", so it never matches; with duplicate numbers the first in walk order wins.
StructureNode* FindByReportNumber(StructureDocument& document, std::int32_t number) {
    if (number == 0 || document.Root() == nullptr) return nullptr;
    StructureNode* found = nullptr;
    document.ForEachItem([&](StructureNode& node) {
        if (found == nullptr && node.data.ShowIndex == number) found = &node;
    });
    return found;
}

// Returns -1 when the item is not in the document; each call walks the whole tree.
std::int32_t TreePosition(StructureDocument& document, const StructureNode& item) {
    std::int32_t position = 0, found = -1;
    document.ForEachItem([&](StructureNode& node) {
        if (&node == &item) found = position;
        ++position;
    });
    return found;
}

// The maps are keyed by node pointers and filled from one walk, so the object only reflects the
// tree as it was when built.
TreePositions::TreePositions(StructureDocument& document) {
    positions_.reserve(document.ItemCount());
    std::int32_t position = 0;
    document.ForEachItem([&](StructureNode& node) {
        positions_.emplace(&node, position++);
        if (node.data.ShowIndex != 0) byNumber_.emplace(node.data.ShowIndex, &node);
    });
}

std::int32_t TreePositions::Of(const StructureNode& item) const {
    const auto found = positions_.find(&item);
    return found == positions_.end() ? -1 : found->second;
}

StructureNode* TreePositions::ByReportNumber(std::int32_t number) const {
    const auto found = byNumber_.find(number);
    return found == byNumber_.end() ? nullptr : found->second;
}

}  // namespace tessaro::reports
