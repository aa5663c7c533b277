#include "core/reports/certificate_hooks.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/reports/certificate_tree.h"
#include "core/structure/item_types.h"
#include "core/structure/tree_editing.h"

namespace tessaro::reports {

using namespace item_type;

namespace {

// The Object an item lies in (the item itself when it is one); null when none.
StructureNode* ObjectOf(StructureNode* node) {
    for (; node != nullptr; node = node->Parent())
        if (node->data.Type == kObject) return node;
    return nullptr;
}

// The Blocks with report data inside top; none without top.
std::vector<StructureNode*> BlocksWithData(StructureNode* top) {
    std::vector<StructureNode*> blocks;
    if (top == nullptr) return blocks;
    ForEachInSubtree(*top, [&](StructureNode& node) {
        if (node.data.Type == kBlock && node.data.Rare().ProtocolData_DE.Data)
            blocks.push_back(&node);
    });
    return blocks;
}

// A row and the item it was made for (null when no item has its number any more).
struct RowOwner {
    TFuseRCD_PrVal_DE* row;
    StructureNode* owner;
};

// Looks the rows' items up among `items` only: numbers elsewhere in the tree (or in the other
// document of a drop between two) may repeat.
void FindOwners(std::vector<TFuseRCD_PrVal_DE>& rows, const std::vector<StructureNode*>& items,
                std::vector<RowOwner>& owners) {
    std::unordered_map<std::int32_t, StructureNode*> byNumber;
    for (StructureNode* item : items)
        if (item->data.ShowIndex != 0) byNumber.emplace(item->data.ShowIndex, item);
    for (TFuseRCD_PrVal_DE& row : rows) {
        const auto found = byNumber.find(row.ItemNumber);
        owners.push_back({&row, found == byNumber.end() ? nullptr : found->second});
    }
}

// A circuit dragged away leaves the rows of its old Block, its own and those of the circuits
// below it without a Block between; they come back as the rows to carry along, with owners.
std::vector<TFuseRCD_PrVal_DE> TakeRowsOfMovedCircuits(StructureNode& item,
                                                       StructureNode& formerParent,
                                                       std::vector<RowOwner>& owners) {
    std::vector<TFuseRCD_PrVal_DE> carried;
    if (!IsCircuit(item.data.Type)) return carried;
    StructureNode* block =
        formerParent.data.Type == kBlock ? &formerParent : NearestBlockAbove(formerParent);
    if (block == nullptr || !block->data.Rare().ProtocolData_DE.Created ||
        !block->data.Rare().ProtocolData_DE.Data)
        return carried;
    auto& rows = ReportData(block->data).Rows_P2;
    const std::vector<StructureNode*> circuits = CircuitsWithoutBlockBetween(item);
    for (StructureNode* circuit : circuits) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) {
            return r.ItemNumber == circuit->data.ShowIndex;
        });
        if (row == rows.end()) continue;
        carried.push_back(std::move(*row));
        rows.erase(row);
    }
    // The owners point into `carried`, whose rows keep their place when it is handed back.
    FindOwners(carried, circuits, owners);
    return carried;
}

// Update item data for the Blocks, each row's typed columns taken from its old row (found among
// the Blocks' rows and `pool`, by item number).
void RebuildBlocks(StructureDocument& document, const std::vector<StructureNode*>& blocks,
                   std::vector<TFuseRCD_PrVal_DE> pool, const CertificateSources& sources) {
    if (blocks.empty()) return;
    for (StructureNode* block : blocks)
        for (TFuseRCD_PrVal_DE& row : ReportData(block->data).Rows_P2)
            pool.push_back(std::move(row));
    const TreePositions positions(document);
    for (StructureNode* block : blocks)
        RebuildRows(document, *block, sources, pool, &positions);
}

}  // namespace

void CertificateRowKeeper::ItemAdded(StructureDocument& document, StructureNode& item) {
    const std::int32_t type = item.data.Type;
    const std::int32_t number = HighestReportNumber(document) + 1;
    if (type == kBlock && item.Parent() != nullptr &&
        item.Parent()->data.Rare().ProtocolData_DE.Created) {
        item.data.MutableRare().ProtocolData_DE.Created = true;
        item.data.ShowIndex = number;
        CreateItemData(document, item, sources_);
    } else if (IsCircuit(type)) {
        StructureNode* block = NearestBlockAbove(item);
        if (block != nullptr && block->data.Rare().ProtocolData_DE.Created) {
            item.data.ShowIndex = number;
            TFuseRCD_PrVal_DE row;
            row.ItemNumber = number;
            row.Fields[1] = item.data.Name;
            TProtDataOBFR_DE& data = ReportData(block->data);
            data.Rows_P2.push_back(std::move(row));
            SortRowsByTreePosition(document, data);
        }
    }
    if (next_) next_->ItemAdded(document, item);
}

void CertificateRowKeeper::ItemAboutToBeDeleted(StructureDocument& document, StructureNode& item) {
    if (IsCircuit(item.data.Type)) {
        StructureNode* block = NearestBlockAbove(item);
        if (block != nullptr && block->data.Rare().ProtocolData_DE.Created &&
            block->data.Rare().ProtocolData_DE.Data) {
            auto& rows = block->data.MutableRare().ProtocolData_DE.Data.get()->Rows_P2;
            for (StructureNode* circuit : CircuitsWithoutBlockBetween(item)) {
                const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) {
                    return r.ItemNumber == circuit->data.ShowIndex;
                });
                if (row != rows.end()) rows.erase(row);
            }
        }
    }
    if (next_) next_->ItemAboutToBeDeleted(document, item);
}

void CertificateRowKeeper::MeasurementRemoved(StructureDocument& document,
                                              StructureNode& formerParent,
                                              const TStructItemData& measurement) {
    // The Block's own row shows its own measurements too, so it is refreshed like a circuit's.
    StructureNode* block = formerParent.data.Type == kBlock    ? &formerParent
                           : IsCircuit(formerParent.data.Type) ? NearestBlockAbove(formerParent)
                                                               : nullptr;
    if (block != nullptr) UpdateItemData(document, *block, sources_);
    if (next_) next_->MeasurementRemoved(document, formerParent, measurement);
}

void CertificateRowKeeper::ItemMoved(StructureDocument& target, StructureNode& item,
                                     StructureDocument& source, StructureNode& formerParent) {
    RefreshRowsAfterMove(target, item, source, formerParent, sources_);
    if (next_) next_->ItemMoved(target, item, source, formerParent);
}

void CertificateRowKeeper::ItemRenamed(StructureDocument& document, StructureNode& item) {
    // A created certificate names the board (sheet 2, box 4) and its circuits as the tree does.
    // The rename's step watches the item and every item above it, so its undo takes these along.
    const auto& own = item.data.Rare().ProtocolData_DE;
    if (item.data.Type == kBlock && own.Created && own.Data) {
        ReportData(item.data).Texts_P2[3] = item.data.Name;
    } else if (IsCircuit(item.data.Type) && item.data.ShowIndex != 0) {
        StructureNode* block = NearestBlockAbove(item);
        if (block != nullptr && block->data.Rare().ProtocolData_DE.Created &&
            block->data.Rare().ProtocolData_DE.Data) {
            for (TFuseRCD_PrVal_DE& row : ReportData(block->data).Rows_P2) {
                if (row.ItemNumber == item.data.ShowIndex) row.Fields[1] = item.data.Name;
            }
        }
    }
    if (next_) next_->ItemRenamed(document, item);
}

void CertificateRowKeeper::TreeChanged(StructureDocument& document) {
    if (next_) next_->TreeChanged(document);
}

void RefreshRowsAfterMove(StructureDocument& target, StructureNode& item, StructureDocument& source,
                          StructureNode& formerParent, const CertificateSources& sources) {
    std::vector<RowOwner> owners;
    std::vector<TFuseRCD_PrVal_DE> carried = TakeRowsOfMovedCircuits(item, formerParent, owners);
    // Items dropped from another document carry that document's report numbers, which may be
    // those of circuits here: they own none of this document's rows (their own came along).
    const bool fromElsewhere = &source != &target;
    target.ForEachItem([&](StructureNode& node) {
        if (node.data.Type != kBlock || !node.data.Rare().ProtocolData_DE.Data) return;
        std::vector<StructureNode*> items{&node};
        for (StructureNode* circuit : CircuitsOf(node))
            if (!fromElsewhere || !circuit->IsInside(item)) items.push_back(circuit);
        FindOwners(ReportData(node.data).Rows_P2, items, owners);
    });
    SetShowIndexToPositions(target);
    for (const RowOwner& owned : owners)
        owned.row->ItemNumber = owned.owner != nullptr ? owned.owner->data.ShowIndex : 0;

    const bool sameDocument = !fromElsewhere;
    std::vector<StructureNode*> blocks = BlocksWithData(ObjectOf(item.Parent()));
    std::vector<StructureNode*> oldPlace = BlocksWithData(ObjectOf(&formerParent));
    if (sameDocument) {
        for (StructureNode* block : oldPlace)
            if (std::find(blocks.begin(), blocks.end(), block) == blocks.end())
                blocks.push_back(block);
    }
    RebuildBlocks(target, blocks, std::move(carried), sources);
    if (!sameDocument) RebuildBlocks(source, oldPlace, {}, sources);
}

}  // namespace tessaro::reports
