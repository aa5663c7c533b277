/*
 * Test helpers that build structure documents for the certificate tests. TreeBuilder creates the
 * root when it is constructed and gives each added item the next ID, so the first Add gets 1 and
 * the next gets 2. The string helpers produce the semicolon-separated text that a Measurement item
 * carries in FpLines. Sources owns a DocumentResults and hands out a CertificateSources that
 * points at it, so the Sources object must outlive whatever Get returns.
 */
#pragma once

#include <string>
#include <vector>

#include "core/reports/certificate_fill.h"
#include "core/structure/item_types.h"
#include "core/structure/structure_document.h"

namespace tessaro::reports {

// Builds a tree item by item, each with the next ID.
class TreeBuilder {
public:
    // The root keeps ID 0, which Add never hands out. The builder holds the document by reference,
    // so the document must outlive it.
    explicit TreeBuilder(StructureDocument& document) : document_(document) {
        TStructItemData root;
        root.Type = item_type::kRoot;
        root.ID = 0;
        root.ShowIndex = -1;
        document_.CreateRoot(root);
    }
    StructureNode& Add(StructureNode& parent, std::int32_t type, std::string name,
                       std::vector<std::string> fpLines = {}) {
        TStructItemData data;
        data.ID = ++id_;
        data.Type = type;
        data.Name = std::move(name);
        data.FpLines = std::move(fpLines);
        return document_.InsertChild(parent, data);
    }
    StructureNode& Measurement(StructureNode& parent, std::string line) {
        return Add(parent, item_type::kMeasurement, "M", {std::move(line)});
    }
    StructureNode& Root() { return *document_.Root(); }

private:
    StructureDocument& document_;
    std::int32_t id_ = 0;
};

// A line impedance measurement (device B 16 A, 0.4 s) with its impedance and current.
inline std::string LineMeasurement(std::string_view z, std::string_view isc,
                                   std::string_view current = "16A") {
    // With the default current, LineMeasurement("0.45", "1.2k") gives
    // "F;52;10;0;B;16A;0.4s;80;0.45;1.2k;".
    return "F;52;10;0;B;" + std::string(current) + ";0.4s;80;" + std::string(z) + ";" +
           std::string(isc) + ";";
}

inline std::string LoopMeasurement(std::string_view current = "16A") {
    return "F;53;1;0;B;" + std::string(current) + ";0.4s;80;0.5;400;";
}

inline const std::string kInsulationMeasurement = "F;55;0;0;500;1M;250;510;";
inline const std::string kRcdMeasurement = "F;54;1;0;30mA;AC;x5;50;40ms;1.2;";

struct Sources {
    results::DocumentResults results;
    CertificateSources Get(const SettingsStore* lastUsed = nullptr, bool load = false,
                           const InstallationNames* names = nullptr) {
        CertificateSources sources;
        sources.results = &results;
        // Columns whose measurements disagree are expected to hold this text.
        sources.conflictText = "Conflict";
        sources.lastUsed = lastUsed;
        sources.loadLastUsed = load;
        sources.names = names;
        return sources;
    }
};

}  // namespace tessaro::reports
