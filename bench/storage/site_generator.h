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

// A document as a download of a whole site writes it: Objects, Blocks, Fuses, and under each
// fuse loop measurements with a date line, a name line, an "A" line and two function lines.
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
                    TStructItemData record;
                    record.Type = kMeasurement;
                    record.Name = "Z LOOP";
                    record.ID = document.NextItemId();
                    record.ResultLines = {"X#PD12.03.2024  10:" + std::to_string(10 + m),
                                          "X#PN#L1Z LOOP L-PE", "A;0;1;"};
                    record.FpLines = {"F;12;1;0;230.1;V;0.45;Ohm;512;A;0;B16;0.4;s;",
                                      "F;12;2;0;229.8;V;0.47;Ohm;489;A;0;B16;0.4;s;"};
                    document.InsertChild(*fuse, std::move(record));
                }
            }
        }
    }
    return SerializeDocument(document);
}

}  // namespace tessaro::bench
