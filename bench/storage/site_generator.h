#pragma once

#include <string>

#include "core/storage/document_writer.h"
#include "core/structure/item_types.h"
#include "core/structure/tree_editing.h"

namespace tessaro::bench {

// The size of a generated whole-site document.
struct SiteShape {
    int objects = 10;
    int blocksPerObject = 10;
    int fusesPerBlock = 199;
    int measurementsPerFuse = 5;
    int measurementLimit = 100000;
};

// The measurements of a site in turn: one or two function lines each, as instruments send them.
struct SiteMeasurement {
    const char* name;
    std::string_view first, second;
};
inline constexpr SiteMeasurement kSiteMeasurements[] = {
    {"Voltage", "F;51;0;0;1;0;231.4;230.9;0.5;50.0;", ""},
    {"Z LINE", "F;52;10;0;B;16A;0.4s;80;0.45;1.2k;0.9k;0.5k;0.3k;", ""},
    {"Z LOOP", "F;53;1;0;B;16A;400ms;80;0.5;400;", "F;53;1;0;B;16A;400ms;80;0.52;390;"},
    {"RCD", "F;54;1;0;30mA;AC;x1;50;24.5ms;1.2;0.9;", "F;54;1;0;30mA;AC;x5;50;12.1ms;1.2;0.9;"},
    {"Insulation", "F;55;1;2;500;1.00M;>199.9M;512;", ""},
    {"Continuity", "F;56;1;0;2.00;0.21;0.20;0.22;", ""},
};

// A document as a download of a whole site writes it: Objects, Blocks, Fuses, and under each
// fuse measurements with a date line, a name line, an "A" line and their function lines.
inline std::string BuildSiteFile(const SiteShape& shape = {}) {
    using namespace item_type;
    StructureDocument document("All items");
    document.Template().Name = "Object";
    AddItem(document, kObject, nullptr);
    int measurements = 0;
    for (int o = 0; o < shape.objects; ++o) {
        document.Template().Name = "Object";
        StructureNode* object = AddItem(document, kObject, document.Root()).item;
        for (int b = 0; b < shape.blocksPerObject; ++b) {
            document.Template().Name = "Block";
            StructureNode* block = AddItem(document, kBlock, object).item;
            for (int f = 0; f < shape.fusesPerBlock; ++f) {
                document.Template().Name = "F";
                StructureNode* fuse = AddItem(document, kFuse, block).item;
                for (int m = 0;
                     m < shape.measurementsPerFuse && measurements < shape.measurementLimit;
                     ++m, ++measurements) {
                    const SiteMeasurement& kind = kSiteMeasurements[measurements % 6];
                    TStructItemData record;
                    record.Type = kMeasurement;
                    record.Name = kind.name;
                    record.ID = document.NextItemId();
                    record.ResultLines = {"X#PD12.03.2024  10:" + std::to_string(10 + m),
                                          std::string("X#PN#L1") + kind.name, "A;0;1;"};
                    record.FpLines = {kind.first};
                    if (!kind.second.empty()) record.FpLines.push_back(kind.second);
                    document.InsertChild(*fuse, std::move(record));
                }
            }
        }
    }
    return SerializeDocument(document);
}

}  // namespace tessaro::bench
