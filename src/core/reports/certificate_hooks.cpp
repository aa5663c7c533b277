#include "core/reports/certificate_hooks.h"

#include <algorithm>
#include <vector>

#include "core/reports/certificate_tree.h"
#include "core/structure/item_types.h"

namespace tessaro::reports {

using namespace item_type;

void CertificateRowKeeper::ItemAdded(StructureDocument& document, StructureNode& item) {
    const std::int32_t type = item.data.Type;
    const std::int32_t number = HighestReportNumber(document) + 1;
    if (type == kBlock && item.Parent() != nullptr && item.Parent()->data.ProtocolData_DE.Created) {
        item.data.ProtocolData_DE.Created = true;
        item.data.ShowIndex = number;
        CreateItemData(document, item, sources_);
    } else if (IsCircuit(type)) {
        StructureNode* block = NearestBlockAbove(item);
        if (block != nullptr && block->data.ProtocolData_DE.Created) {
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
        if (block != nullptr && block->data.ProtocolData_DE.Created &&
            block->data.ProtocolData_DE.Data) {
            auto& rows = block->data.ProtocolData_DE.Data.get()->Rows_P2;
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
                                     StructureDocument& source) {
    RefreshRowsAfterMove(target, sources_);
    if (&source != &target) {
        const TreePositions positions(source);
        source.ForEachItem([&](StructureNode& node) {
            if (node.data.Type != kBlock || !node.data.ProtocolData_DE.Data) return;
            std::vector<TFuseRCD_PrVal_DE> previous =
                std::move(node.data.ProtocolData_DE.Data.get()->Rows_P2);
            RebuildRows(source, node, sources_, previous, &positions);
        });
    }
    if (next_) next_->ItemMoved(target, item, source);
}

void CertificateRowKeeper::ItemRenamed(StructureDocument& document, StructureNode& item) {
    if (next_) next_->ItemRenamed(document, item);
}

void CertificateRowKeeper::TreeChanged(StructureDocument& document) {
    if (next_) next_->TreeChanged(document);
}

void RefreshRowsAfterMove(StructureDocument& document, const CertificateSources& sources) {
    std::vector<StructureNode*> blocks;
    document.ForEachItem([&](StructureNode& node) {
        if (node.data.Type == kBlock && node.data.ProtocolData_DE.Data) blocks.push_back(&node);
    });
    // A circuit may have moved to another Block: its typed columns go with it.
    std::vector<TFuseRCD_PrVal_DE> previous;
    for (StructureNode* block : blocks)
        for (TFuseRCD_PrVal_DE& row : block->data.ProtocolData_DE.Data.get()->Rows_P2)
            previous.push_back(std::move(row));
    const TreePositions positions(document);
    for (StructureNode* block : blocks)
        RebuildRows(document, *block, sources, previous, &positions);
    // The rebuilt rows are the Block's own, then its circuits', in that order.
    std::vector<std::pair<TFuseRCD_PrVal_DE*, StructureNode*>> owners;
    for (StructureNode* block : blocks) {
        std::vector<StructureNode*> items{block};
        for (StructureNode* circuit : CircuitsOf(*block))
            items.push_back(circuit);
        auto& rows = block->data.ProtocolData_DE.Data.get()->Rows_P2;
        for (std::size_t i = 0; i < rows.size() && i < items.size(); ++i)
            owners.emplace_back(&rows[i], items[i]);
    }
    std::int32_t position = 0;
    document.ForEachItem([&](StructureNode& node) { node.data.ShowIndex = position++; });
    for (auto& [row, owner] : owners)
        row->ItemNumber = owner->data.ShowIndex;
}

}  // namespace tessaro::reports
