#pragma once

#include <string>

#include "core/results/document_pass.h"
#include "core/results/document_results.h"
#include "core/results/result_table.h"
#include "core/structure/item_types.h"
#include "core/structure/structure_document.h"

namespace tessaro::reports {

// A document of `fuses` circuits under one Block, each with a voltage and an insulation
// measurement, with its verdicts made as the program makes them after loading.
inline void FillSiteDocument(StructureDocument& document, int fuses) {
    TStructItemData root;
    root.Type = item_type::kRoot;
    root.ID = 0;
    StructureNode& top = document.CreateRoot(root);
    int id = 1;
    auto add = [&](StructureNode& parent, std::int32_t type, std::string name) -> StructureNode& {
        TStructItemData data;
        data.ID = id++;
        data.Type = type;
        data.Name = std::move(name);
        data.ProtVer = 2;
        StructureNode& node = document.InsertChild(parent, data);
        parent.expanded = true;
        return node;
    };
    StructureNode& object = add(top, item_type::kObject, "House");
    StructureNode& block = add(object, item_type::kBlock, "Board");
    for (int f = 1; f <= fuses; ++f) {
        StructureNode& fuse = add(block, item_type::kFuse, "F" + std::to_string(f));
        StructureNode& voltage = add(fuse, item_type::kMeasurement, "M" + std::to_string(f));
        voltage.data.FpLines = {"F;51;0;0;1;0;231.4;230.9;0.5;50.0;"};
        StructureNode& insulation = add(fuse, item_type::kMeasurement, "I" + std::to_string(f));
        insulation.data.FpLines = {"F;55;1;2;500;1.00M;>199.9M;512;"};
    }
    results::DocumentResults results;
    results::PrepareDocumentResults(document, results);
}

// The result table of `selected` as a window builds it, display lines made with no texts.
inline void ShowTable(results::ResultTable& table, StructureDocument& document,
                      StructureNode* selected, const results::TableOptions& options = {}) {
    results::DocumentResults results;
    results::DisplayContext context;
    static const results::ResultTexts texts;
    context.texts = &texts;
    results::DisplayLineMaker lines(results, context);
    table.Build(document, selected, options, lines);
}

}  // namespace tessaro::reports
