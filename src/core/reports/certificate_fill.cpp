/*
 * Builds the report data of Objects and Blocks from the structure tree. An Object gets last-used
 * sheet 1 values and the instrument's model and serial number. A Block gets last-used sheet 2 and
 * 3 values, the installation's connection and location names, and one row for itself and one per
 * circuit, each filled by RowFiller from the measurements under that item. Rebuilding rows hands
 * typed columns and flags from previous rows to new rows with the same item number, and unreadable
 * values are reported as problems tagged with item, column and block.
 */
#include "core/reports/certificate_fill.h"

#include <algorithm>
#include <span>
#include <vector>

#include "core/reports/certificate_controls.h"
#include "core/reports/certificate_tree.h"
#include "core/results/report_values.h"
#include "core/structure/item_types.h"

namespace tessaro::reports {
namespace {

using namespace item_type;

// Holds addresses of the measurement children's line lists, so the item's children must stay
// unchanged while a RowFiller uses them.
std::vector<results::MeasurementLines> MeasurementsOf(const StructureNode& item) {
    std::vector<results::MeasurementLines> lines;
    for (const auto& child : item.Children())
        if (child->data.Type == kMeasurement)
            lines.push_back({&child->data.FpLines, child->data.ProtVer});
    return lines;
}

class RowFiller {
public:
    RowFiller(const StructureNode& item, const CertificateSources& sources)
        : item_(item), measurements_(MeasurementsOf(item)), sources_(sources) {}

    // Values that are not numbers are named in the problems under `column`.
    std::string Value(std::string_view quantity, std::string_view mode, int column) const {
        // Without measurements or a results source, the column stays empty and no problem is
        // reported.
        if (measurements_.empty() || sources_.results == nullptr) return {};
        results::ReportValue value = results::ExtractReadableValue(
            measurements_, quantity, mode, *sources_.results, sources_.conflictText);
        if (sources_.problems != nullptr) {
            // The block of each problem is left empty here; FillRowsOfBlock sets it afterwards.
            for (std::string& unreadable : value.unreadable)
                sources_.problems->push_back({{}, item_.data.Name, column, std::move(unreadable)});
        }
        return std::move(value.text);
    }

    // The extreme of several quantities, each taken over all measurements.
    std::string Extreme(std::initializer_list<std::string_view> quantities, std::string_view mode,
                        int column) const {
        std::string result;
        for (std::string_view quantity : quantities) {
            // The running result starts empty; when CompareValues gives nothing, the result kept
            // so far stays.
            const auto merged = results::CompareValues(Value(quantity, mode, column), result, mode);
            if (merged) result = merged->text;
        }
        return result;
    }

    // Line and loop measurements name the protective device; they must agree. A time stored as
    // "0.4" (s) by one and "400m" (ms) by the other is the same time.
    std::string Agreement(std::string_view lineQuantity, std::string_view loopQuantity,
                          int column) const {
        const std::string line = Value(lineQuantity, "Non", column);
        const std::string loop = Value(loopQuantity, "Non", column);
        std::string value;
        // The conflict text appears only when both sides have a value and the values differ; when
        // one side is empty, the other side is used.
        if (!line.empty() && !loop.empty() && !results::SameValue(line, loop)) {
            value = sources_.conflictText;
        } else {
            value = line.empty() ? loop : line;
        }
        // A value beginning with this marker comes back empty, whichever side it came from.
        if (value.rfind("#S272#S272#S272", 0) == 0) value.clear();
        return value;
    }

    static std::string Joined(std::initializer_list<std::string> parts) {
        bool any = false;
        for (const std::string& part : parts)
            any = any || !part.empty();
        // Once any part is filled, empty parts still take their separator, e.g. {"0.8", ""} gives
        // "0.8 / ".
        if (!any) return {};
        std::string text;
        for (const std::string& part : parts) {
            if (&part != parts.begin()) text += " / ";
            text += part;
        }
        return text;
    }

private:
    const StructureNode& item_;
    std::vector<results::MeasurementLines> measurements_;
    const CertificateSources& sources_;
};

void FillRowsOfBlock(const TreePositions& positions, StructureNode& block,
                     const CertificateSources& sources, std::vector<TFuseRCD_PrVal_DE>& previous) {
    TProtDataOBFR_DE& data = ReportData(block.data);
    data.Texts_P2[3] = block.data.Name;
    data.Rows_P2.clear();
    // The block's own row comes first, then one row per circuit.
    std::vector<StructureNode*> items{&block};
    for (StructureNode* circuit : CircuitsOf(block))
        items.push_back(circuit);
    for (StructureNode* item : items) {
        // Problems recorded before this row are left alone; only those added while building it get
        // the block name.
        const std::size_t known = sources.problems ? sources.problems->size() : 0;
        TFuseRCD_PrVal_DE row = MeasuredRow(*item, positions.Of(*item), sources);
        if (sources.problems != nullptr) {
            for (std::size_t p = known; p < sources.problems->size(); ++p)
                (*sources.problems)[p].block = block.data.Name;
        }
        for (TFuseRCD_PrVal_DE& old : previous) {
            // Rows are matched by item number, and 0 never matches. Clearing the old number keeps
            // a second new row for the same item from taking the same texts.
            if (old.ItemNumber != row.ItemNumber || old.ItemNumber == 0) continue;
            for (int column = 0; column < 20; ++column)
                if (IsTypedColumn(column)) row.Fields[column] = std::move(old.Fields[column]);
            row.Flag1 = old.Flag1;
            row.Flag2 = old.Flag2;
            old.ItemNumber = 0;  // each old row passes its texts on once
            break;
        }
        data.Rows_P2.push_back(std::move(row));
        // Circuits and the block are marked created; RebuildRows restores the block's own flag
        // afterwards.
        if (item != &block) item->data.MutableRare().ProtocolData_DE.Created = true;
    }
    block.data.MutableRare().ProtocolData_DE.Created = true;
}

}  // namespace

// These are the columns MeasuredRow leaves unfilled: the user's typed texts, which are carried
// over when rows are rebuilt.
bool IsTypedColumn(int column) {
    switch (column) {
        case 0:
        case 2:
        case 3:
        case 4:
        case 6:
        case 13:
        case 19:
            return true;
        default:
            return false;
    }
}

TFuseRCD_PrVal_DE MeasuredRow(const StructureNode& item, std::int32_t treePosition,
                              const CertificateSources& sources) {
    const RowFiller fill(item, sources);
    TFuseRCD_PrVal_DE row;
    row.Fields[1] = item.data.Name;
    row.Fields[5] = fill.Extreme({"CONT_Rpl", "CONT_Rmi", "CONT_R", "CONT_Loop", "CONT_Rpl_LPE",
                                  "CONT_Rmi_LPE", "CONT_R_LPE"},
                                 "Max", 5);
    row.Fields[7] = fill.Extreme({"ISO_Rnpe", "ISO_Rlpe", "ISO_Rln", "ISO_R"}, "Min", 7);
    row.Fields[8] = fill.Agreement("Line_ArtChr8", "Loop_ArtChr8", 8);
    row.Fields[9] = fill.Agreement("Line_In9", "Loop_In9", 9);
    row.Fields[10] = fill.Agreement("Line_AusZ10", "Loop_AusZ10", 10);
    // The loop and line impedance columns join several values with " / ", in the order listed.
    row.Fields[11] =
        RowFiller::Joined({fill.Value("Z-LOOP_Z", "Max", 11), fill.Value("Z-LOOP_Isc", "Min", 11)});
    row.Fields[12] =
        RowFiller::Joined({fill.Value("Z-LINE_Z", "Max", 12), fill.Value("Z-LINE_Isc", "Min", 12),
                           fill.Value("Z-LINE_dU", "Max", 12)});
    row.Fields[14] = fill.Value("RCD_Idn", "Max", 14);
    row.Fields[15] = fill.Value("RCD_I", "Max", 15);
    row.Fields[16] = fill.Value("RCD_t_X1", "Max", 16);
    row.Fields[17] = fill.Value("RCD_t_X5", "Max", 17);
    row.Fields[18] = fill.Value("RCD_Uc", "Max", 18);
    // ItemNumber links the row back to its item for sorting and rebuilding; SortKey is the tree
    // position at build time.
    row.ItemNumber = item.data.ShowIndex;
    row.SortKey = treePosition;
    return row;
}

void LoadLastUsed(TProtDataOBFR_DE& data, int sheet, const SettingsStore& settings) {
    auto texts = [&](auto& array, int last) {
        // Only stored values overwrite the array; box n goes to index n - 1.
        for (int n = 1; n <= last; ++n)
            if (auto value = settings.ReadString(ControlName(ControlKind::Text, sheet, n)))
                array[static_cast<std::size_t>(n - 1)] = *value;
    };
    auto checks = [&](auto& array) {
        for (int n = 1; n <= static_cast<int>(array.size()); ++n)
            if (auto value = settings.ReadBool(ControlName(ControlKind::Check, sheet, n)))
                array[static_cast<std::size_t>(n - 1)] = *value;
    };
    // Sheet 1 reads boxes 1..28, sheet 2 boxes 1..4 and sheet 3 boxes 1..59, leaving out each
    // sheet's page box; sheet 4 is not read.
    if (sheet == 1) {
        texts(data.Texts_P1, 28);
        checks(data.Checks_P1);
    } else if (sheet == 2) {
        texts(data.Texts_P2, 4);
        checks(data.Checks_P2);
    } else if (sheet == 3) {
        texts(data.Texts_P3, 59);
        checks(data.Checks_P3);
    }
}

void CreateItemData(StructureDocument& document, StructureNode& item,
                    const CertificateSources& sources, const TreePositions* positions) {
    // Any earlier report data is dropped first, whatever the item type, so a circuit is left
    // without report data of its own.
    if (item.data.RareData) item.data.MutableRare().ProtocolData_DE.Data.Reset();
    const std::int32_t type = item.data.Type;
    if (type != kObject && type != kBlock) return;
    TProtDataOBFR_DE& data = ReportData(item.data);
    const bool lastUsed = sources.loadLastUsed && sources.lastUsed != nullptr;
    if (type == kObject) {
        if (lastUsed) LoadLastUsed(data, 1, *sources.lastUsed);
        const PrintHeader header =
            WithInstrumentLines(document.printHeader, document.instrumentData);
        // Boxes 11 and 12 of sheet 1 always take the instrument model and serial number,
        // overriding any last-used value.
        data.Texts_P1[10] = header.ModelText;
        data.Texts_P1[11] = header.SerialNo;
        item.data.MutableRare().ProtocolData_DE.Created = true;
        return;
    }
    if (lastUsed) {
        LoadLastUsed(data, 2, *sources.lastUsed);
        LoadLastUsed(data, 3, *sources.lastUsed);
    }
    if (sources.names != nullptr) {
        // Connection names go to boxes 9 onward, and location names go to boxes 31 onward, the
        // location labels.
        for (int r = 0; r < InstallationNames::kConnectionRows; ++r)
            data.Texts_P3[static_cast<std::size_t>(8 + r)] = sources.names->Connection(r + 1);
        for (int r = 0; r < InstallationNames::kLocationRows; ++r)
            data.Texts_P3[static_cast<std::size_t>(30 + r)] = sources.names->Location(r + 1);
    }
    std::vector<TFuseRCD_PrVal_DE> none;
    if (positions != nullptr) {
        FillRowsOfBlock(*positions, item, sources, none);
    } else {
        // Without shared positions, each call builds its own; CreateReportData builds one for the
        // whole subtree.
        FillRowsOfBlock(TreePositions(document), item, sources, none);
    }
}

void CreateReportData(StructureDocument& document, StructureNode& top,
                      const CertificateSources& sources) {
    const TreePositions positions(document);
    ForEachInSubtree(top, [&](StructureNode& node) {
        const std::int32_t type = node.data.Type;
        if (type == kObject || type == kBlock || IsCircuit(type))
            CreateItemData(document, node, sources, &positions);
    });
}

void UpdateItemData(StructureDocument& document, StructureNode& block,
                    const CertificateSources& sources) {
    // Only Blocks that already hold report data are updated; their old rows are moved out so
    // RebuildRows can hand their typed texts over.
    if (block.data.Type != kBlock || !block.data.Rare().ProtocolData_DE.Data) return;
    std::vector<TFuseRCD_PrVal_DE> previous = std::move(ReportData(block.data).Rows_P2);
    RebuildRows(document, block, sources, previous);
}

void RebuildRows(StructureDocument& document, StructureNode& block,
                 const CertificateSources& sources, std::vector<TFuseRCD_PrVal_DE>& previous,
                 const TreePositions* positions) {
    if (block.data.Type != kBlock) return;
    // FillRowsOfBlock marks the block created, so the flag it had before is put back.
    const bool created = block.data.Rare().ProtocolData_DE.Created;
    if (positions != nullptr) {
        FillRowsOfBlock(*positions, block, sources, previous);
    } else {
        FillRowsOfBlock(TreePositions(document), block, sources, previous);
    }
    block.data.MutableRare().ProtocolData_DE.Created = created;
}

void SortRowsByTreePosition(StructureDocument& document, TProtDataOBFR_DE& data) {
    const TreePositions positions(document);
    // Rows whose item number no longer resolves keep their old key.
    for (TFuseRCD_PrVal_DE& row : data.Rows_P2)
        if (StructureNode* item = positions.ByReportNumber(row.ItemNumber))
            row.SortKey = positions.Of(*item);
    // The stable sort keeps rows with equal keys in their previous order.
    std::stable_sort(data.Rows_P2.begin(), data.Rows_P2.end(),
                     [](const TFuseRCD_PrVal_DE& a, const TFuseRCD_PrVal_DE& b) {
                         return a.SortKey < b.SortKey;
                     });
}

}  // namespace tessaro::reports
