#pragma once

// How the certificate sees the structure tree: which items carry report data, which circuits
// belong to a Block, and the report numbers by which pages and rows find their items.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/structure/structure_document.h"

namespace tessaro::reports {

// Fuses, RCDs and Connections: the items that get a row on sheet 2.
bool IsCircuit(std::int32_t type);

// The nearest Block above the item (the item itself not counted); null when none.
StructureNode* NearestBlockAbove(const StructureNode& item);

// The circuits of a Block in tree order: circuits inside it whose nearest Block above is it.
std::vector<StructureNode*> CircuitsOf(const StructureNode& block);

// The circuits of the subtree of `top` (top included) with no Block between them and `top`.
std::vector<StructureNode*> CircuitsWithoutBlockBetween(StructureNode& top);

// The report data of an item, created empty when it has none yet.
TProtDataOBFR_DE& ReportData(TStructItemData& item);

// The highest report number of the document (0 when none is set).
std::int32_t HighestReportNumber(StructureDocument& document);

// The first item in tree order with this report number; null when none (0 never matches).
StructureNode* FindByReportNumber(StructureDocument& document, std::int32_t number);

// Position of the item in the whole tree, depth first (the root is 0); -1 when not found.
std::int32_t TreePosition(StructureDocument& document, const StructureNode& item);

// Positions and report numbers of the whole tree, taken once for many look-ups (a document may
// hold a hundred thousand items).
class TreePositions {
public:
    explicit TreePositions(StructureDocument& document);
    // -1 for an item not in the tree.
    std::int32_t Of(const StructureNode& item) const;
    // The first item in tree order with the report number; null when none.
    StructureNode* ByReportNumber(std::int32_t number) const;

private:
    std::unordered_map<const StructureNode*, std::int32_t> positions_;
    std::unordered_map<std::int32_t, StructureNode*> byNumber_;
};

}  // namespace tessaro::reports
