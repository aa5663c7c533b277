/*
 * Writes the PV analysis table as text: a header, then one row per stored result line of each item
 * whose TableRow is nonzero. AnalysisWriter::Run first scans every line to learn which columns
 * have a value anywhere, the harmonic count and each item's PV curve. It then writes header cells
 * only for present columns and, for each line, decodes it again and writes one cell per present
 * column. Every per-line check reads shared state left by the most recent Decode, namely the
 * decoder's data, code_ and slots_. Each check must therefore follow the Decode of the same line.
 * WriteAnalysisFile sends the text to a file, and the free helpers shape the path, number and RCD
 * type cells.
 */
#include "core/pv/analysis_export.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <span>
#include <vector>

#include "core/common/file_io.h"
#include "core/pv/analysis_columns.h"
#include "core/results/record_catalogue.h"
#include "core/results/units.h"
#include "core/structure/item_types.h"
#include "core/text/language_texts.h"

namespace tessaro::pv {
namespace {

using results::RecordId;
using results::TGraphData_Solar;
using results::TResultsData;
using results::TResultValue;

// IsPlaceholder matches this as a prefix, so a value that starts with it and has more text after
// it also counts.
constexpr std::string_view kPlaceholder = "#S272#S272#S272";

bool IsPlaceholder(std::string_view value) {
    return value.substr(0, kPlaceholder.size()) == kPlaceholder;
}

// A decimal text as a whole number; nothing for anything else.
std::optional<int> WholeNumber(std::string_view text) {
    // from_chars takes the digits with an optional minus sign. The check then rejects empty text,
    // text with anything left over and numbers out of the int range: "12" gives 12, "-3" gives -3,
    // and "12a" or "1.5" gives nothing.
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
    return value;
}

// The harmonic orders a line's count gives cells to: never more than the decoder's harmonic
// table holds for the line (no more than the line has fields), since the cells beyond it would
// stay empty and a wild count would write header cells until memory runs out.
int HarmonicCells(int count, std::size_t decoded) {
    // A negative count gives 0; a count of 50 with 40 decoded harmonics gives 40.
    return static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(std::max(0, count)), decoded));
}

// What the scan learns about the document before the header is written.
struct ScanState {
    // Indexed by flag index (FlagOf), so columns that share a flag read one entry.
    std::vector<bool> present;
    int harmonicCount = 0;  // of the last line of the scan that carries one
};

// One measurement item as the writer walks it.
struct ItemCursor {
    const StructureNode* node;
    // Empty until the scan meets one of the item's SOLAR mode 4 lines.
    TGraphData_Solar graph;  // the item's PV curve
};

class AnalysisWriter {
public:
    AnalysisWriter(const results::ResultTable& table, results::DocumentResults& results,
                   const LanguageTexts& texts, const AnalysisFormat& format)
        : table_(table),
          results_(results),
          texts_(texts),
          format_(format),
          columns_(AnalysisColumns()) {
        // byRecord_ lists, for each record id, the indices of its columns in file order, so the
        // scan tests only the columns the decoded line's record can fill.
        for (std::size_t i = 0; i < columns_.size(); ++i)
            byRecord_[static_cast<std::size_t>(columns_[i].record)].push_back(i);
    }

    bool Run(const StructureDocument& document,
             const std::function<bool(std::string_view)>& write) {
        std::vector<ItemCursor> items = ShownItems(document);
        Scan(items);
        // With no shown items, nothing at all is written, not even the header, and the run counts
        // as successful.
        if (items.empty()) return true;
        std::string header = HeaderStart(document);
        // Header and rows both walk every column and skip the absent ones by the same test, which
        // keeps the cells lined up with their headers.
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (Present(i)) AppendHeader(header, columns_[i]);
        }
        header += format_.lineEnd;
        if (!write(header)) return false;
        for (const ItemCursor& item : items) {
            // Each stored line gives its own row, so an item with three lines gives three rows
            // with the same path.
            for (std::string_view line : item.node->data.FpLines) {
                if (!write(Row(item, line))) return false;
            }
        }
        return true;
    }

private:
    static std::vector<ItemCursor> ShownItems(const StructureDocument& document) {
        std::vector<ItemCursor> items;
        if (document.Root() == nullptr) return items;
        ForEachInSubtree(*document.Root(), [&](const StructureNode& node) {
            // Only nodes with a nonzero TableRow get rows; their curves start empty and are filled
            // by Scan.
            if (node.data.TableRow != 0) items.push_back({&node, {}});
        });
        return items;
    }

    // Sets the presence flags and keeps each item's PV curve for its rows.
    void Scan(std::vector<ItemCursor>& items) {
        // Reset so each run starts with no column marked present.
        scan_.present.assign(columns_.size(), false);
        for (ItemCursor& item : items) {
            for (std::string_view line : item.node->data.FpLines) {
                // Only I-U curve lines have curve cells; their own decode brings the curve.
                TGraphData_Solar graph;
                Decode(item, line, &graph);
                const TResultsData& data = results_.Data();
                // A later mode 4 line of the same item replaces the curve kept from an earlier
                // one.
                if (data.Filled == RecordId::SOLAR && data.SOLAR.Mode == 4)
                    item.graph = std::move(graph);
                if (data.Filled == RecordId::POWER) {
                    // If one POWER line carries 40 and a later one 25, the header gets 25 harmonic
                    // cells per harmonic column.
                    if (const auto count = WholeNumber(data.POWER.Slot[12].Value))
                        scan_.harmonicCount = HarmonicCells(*count, data.POWER.Harmonics.size());
                }
                // A line that fills no record marks nothing, but Run still writes a row for it,
                // whose column cells are all empty.
                if (data.Filled == RecordId::None) continue;
                for (const std::size_t i : byRecord_[static_cast<std::size_t>(data.Filled)]) {
                    // The flag set is the leader's, so a value in either loop group makes the
                    // shared column present in both.
                    if (HasValue(columns_[i], item)) scan_.present[FlagOf(i)] = true;
                }
            }
        }
    }

    // Every later Holds, SlotOf and AppendCells call describes this line until the next Decode.
    void Decode(const ItemCursor& item, std::string_view line, TGraphData_Solar* graph = nullptr) {
        code_ = results::FunctionCodeOf(line);
        results_.Decode(line, item.node->data.ProtVer, graph);
        const RecordId filled = results_.Data().Filled;
        // A line that fills no record gets an empty span, so SlotOf returns null for it.
        slots_ = filled == RecordId::None ? std::span<TResultValue>()
                                          : results::AccessOf(results_.Data(), filled).slots;
    }

    std::size_t FlagOf(std::size_t index) const {
        // One link only: a column either has its own flag or points directly at the one it shares.
        return columns_[index].sharesFlagWith.value_or(index);
    }
    bool Present(std::size_t index) const { return scan_.present[FlagOf(index)]; }

    // Whether the column belongs to the line just decoded.
    bool Holds(const AnalysisColumn& column) {
        // Three tests in turn. The record must match, the line's function code must be listed when
        // codes are given, and the column's rule must hold. For example, a Z-LOOP "Z" column holds
        // on a code 53 line in mode 2, since the group rule allows modes up to 3 and the pair rule
        // excludes only modes 6 to 8.
        TResultsData& data = results_.Data();
        if (data.Filled != column.record) return false;
        if (!column.codes.empty() &&
            std::find(column.codes.begin(), column.codes.end(), code_) == column.codes.end())
            return false;
        return !column.applies || column.applies(data);
    }

    // A column's slot in the record the last line filled (Holds checked the record).
    const TResultValue* SlotOf(const AnalysisColumn& column) const {
        // Curve columns have slot -1, and a slot past the record's slot count gives null instead
        // of reading out of range.
        if (column.slot < 0 || static_cast<std::size_t>(column.slot) >= slots_.size())
            return nullptr;
        return &slots_[static_cast<std::size_t>(column.slot)];
    }

    // Empty text never counts. The placeholder counts as no value only for `placeholder` columns,
    // so a `placeholderCell` column with it is still marked present. The extra noValue text, when
    // set, also counts as empty.
    bool CountsAsValue(const AnalysisColumn& column, std::string_view value) const {
        if (value.empty()) return false;
        if (column.placeholder && IsPlaceholder(value)) return false;
        return column.noValue.empty() || value != column.noValue;
    }

    bool HasValue(const AnalysisColumn& column, const ItemCursor& item) {
        if (!Holds(column)) return false;
        const TResultsData& data = results_.Data();
        switch (column.kind) {
            // The harmonic and scope columns ignore their own slot. Their presence depends only on
            // POWER slot 12 or 14 holding a whole number.
            case CellKind::HarmonicU:
            case CellKind::HarmonicI:
                return WholeNumber(data.POWER.Slot[12].Value).has_value();
            case CellKind::ScopeU:
            case CellKind::ScopeI:
                return WholeNumber(data.POWER.Slot[14].Value).has_value();
            case CellKind::Curve:
                // A curve counts only when it holds exactly the point count it announces.
                return item.graph.PointCount > 0 &&
                       static_cast<std::size_t>(item.graph.PointCount) == item.graph.Points.size();
            case CellKind::Slot:
            case CellKind::RcdType:
                break;
        }
        const TResultValue* slot = SlotOf(column);
        return slot != nullptr && CountsAsValue(column, slot->Value);
    }

    std::string HeaderStart(const StructureDocument& document) const {
        const TInstrumentData& instrument = document.instrumentData;
        // The first two header cells stand over each row's path and first-line cells.
        std::string start =
            instrument.InstrName + "?" + instrument.ModelText + "?" + instrument.SerialNo;
        start += format_.separator;
        start += "Date/Time";
        start += format_.separator;
        return start;
    }

    std::string Text(std::string_view key) const { return texts_.TextOf(key); }

    // A cell is written as group text + pair part + two blanks + label + " [unit]" + separator. A
    // harmonic column writes one such cell per order, labelled "Uh0", "Uh1" and so on, starting at
    // order 0.
    void AppendHeader(std::string& out, const AnalysisColumn& column) const {
        const std::string group =
            column.groupIsFixed ? std::string(column.groupKey) : Text(column.groupKey);
        const auto cell = [&](std::string_view label) {
            if (column.wholeCell) {
                out += label;
            } else {
                out += group;
                out += column.pairPart;
                out += "  ";
                out += label;
                if (!column.unitKey.empty()) {
                    out += column.noBlankBeforeBracket ? "[" : " [";
                    out += Text(column.unitKey);
                    if (!column.unitKey2.empty()) out += Text(column.unitKey2);
                    out += "]";
                }
            }
            out += format_.separator;
        };
        if (column.kind == CellKind::HarmonicU || column.kind == CellKind::HarmonicI) {
            for (int i = 0; i < scan_.harmonicCount; ++i)
                cell(std::string(column.label) + std::to_string(i));
            return;
        }
        cell(column.labelIsKey ? Text(column.label) : std::string(column.label));
    }

    std::string Row(const ItemCursor& item, std::string_view line) {
        // The row starts with the item's path and the first result line minus its first four
        // characters, which is empty when that line has four characters or fewer.
        std::string row = ItemPath(*item.node);
        row += format_.separator;
        const std::string_view firstLine = table_.FirstResultLine(*item.node);
        if (firstLine.size() > 4) row += firstLine.substr(4);
        row += format_.separator;
        // Decoded again here, since the scan's decode of this line has been overwritten by later
        // lines.
        Decode(item, line);
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (Present(i)) AppendCells(row, columns_[i], item);
        }
        row += format_.lineEnd;
        // Every '.' in the whole row turns into ',', including those in the path, the first-line
        // text and the curve and scope cells.
        std::replace(row.begin(), row.end(), '.', ',');
        return row;
    }

    void AppendCells(std::string& row, const AnalysisColumn& column, const ItemCursor& item) {
        // Cells are written even when the column does not hold for this line, so a row always has
        // one cell for every header cell.
        const bool holds = Holds(column);
        const TResultsData& data = results_.Data();
        const auto cell = [&](std::string_view text) {
            row += text;
            row += format_.separator;
        };
        switch (column.kind) {
            case CellKind::HarmonicU:
            case CellKind::HarmonicI:
                // Every row keeps the header's count, whatever count its own line carries.
                for (int i = 0; i < scan_.harmonicCount; ++i) {
                    const auto index = static_cast<std::size_t>(i);
                    if (!holds || index >= data.POWER.Harmonics.size()) {
                        cell({});
                        continue;
                    }
                    const auto& element = data.POWER.Harmonics[index];
                    cell(column.kind == CellKind::HarmonicU ? element.U.Value : element.I.Value);
                }
                return;
            case CellKind::ScopeU:
            case CellKind::ScopeI: {
                std::string joined;
                if (holds) {
                    for (const auto& element : data.POWER.Scope) {
                        joined +=
                            column.kind == CellKind::ScopeU ? element.U.Value : element.I.Value;
                        // Each value is followed by "?", so two values give "1?2?", and a line the
                        // column does not hold gives one empty cell.
                        joined += "?";
                    }
                }
                cell(joined);
                return;
            }
            case CellKind::Curve:
                cell(holds ? CurveCell(item.graph, column.curve) : std::string());
                return;
            case CellKind::RcdType:
            case CellKind::Slot:
                break;
        }
        const TResultValue* slot = holds ? SlotOf(column) : nullptr;
        // A missing slot, or a placeholder in a `placeholder` or `placeholderCell` column, leaves
        // the cell empty.
        if (slot == nullptr ||
            ((column.placeholder || column.placeholderCell) && IsPlaceholder(slot->Value))) {
            cell({});
            return;
        }
        // The RCD type is tested first, so its cell always gets the short code, whether the column
        // is plain or not.
        if (column.kind == CellKind::RcdType) {
            cell(RcdTypeCode(slot->Value));
        } else if (column.plain) {
            cell(PlainNumber(slot->Value, slot->Unit));
        } else {
            cell(slot->Value);
        }
    }

    static std::string CurveCell(const TGraphData_Solar& graph, CurveColumn curve) {
        std::string joined;
        // Never more points than the curve holds, and a negative count gives no points. The P and
        // Pstc values pass through PlainNumber, while the others keep their text.
        const auto count =
            std::min(graph.Points.size(), static_cast<std::size_t>(std::max(0, graph.PointCount)));
        for (std::size_t i = 0; i < count; ++i) {
            const results::TGraph_Piont& point = graph.Points[i];
            switch (curve) {
                case CurveColumn::U:
                    joined += point.U.Value;
                    break;
                case CurveColumn::I:
                    joined += point.I.Value;
                    break;
                case CurveColumn::P:
                    joined += PlainNumber(point.P.Value, point.P.Unit);
                    break;
                case CurveColumn::Ustc:
                    joined += point.Ustc.Value;
                    break;
                case CurveColumn::Istc:
                    joined += point.Istc.Value;
                    break;
                case CurveColumn::Pstc:
                    joined += PlainNumber(point.Pstc.Value, point.Pstc.Unit);
                    break;
            }
            joined += "?";
        }
        return joined;
    }

    const results::ResultTable& table_;
    results::DocumentResults& results_;
    const LanguageTexts& texts_;
    const AnalysisFormat& format_;
    const std::vector<AnalysisColumn>& columns_;
    // Record ids index the array directly, one entry for each id up to kRecordCount.
    std::array<std::vector<std::size_t>, results::kRecordCount + 1> byRecord_;
    ScanState scan_;
    int code_ = -1;
    std::span<TResultValue> slots_;
};

// Any other letter, including none, gives factor 1.
double PrefixFactor(char letter) {
    switch (letter) {
        case 'G':
            return 1e9;
        case 'M':
            return 1e6;
        case 'k':
            return 1e3;
        case 'm':
            return 1e-3;
        case 'u':
            return 1e-6;
        default:
            return 1;
    }
}

}  // namespace

// Walks up from the item's parent to just below the root, then joins the names top-down with '\'.
// The item's own name and the root's name are left out, so an item directly under the root gets an
// empty path.
std::string ItemPath(const StructureNode& item) {
    std::vector<const StructureNode*> chain;
    for (const StructureNode* up = item.Parent(); up != nullptr && !up->IsRoot();
         up = up->Parent()) {
        chain.push_back(up);
    }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '\\';
        path += (*it)->data.Name;
    }
    return path;
}

// Only digits, ',' and '.' survive, and the last '<' or '>' and the last prefix letter are
// remembered. For value "2.5" with unit "kW", nothing in the value is a prefix, so the unit's 'k'
// gives the factor 1000 and FormatNumber writes 2500. A 'm' or 'u' counts only when it appears in
// the value; units starting with them are not scaled.
std::string PlainNumber(std::string_view value, std::string_view unit) {
    std::string kept;
    char sign = 0;
    char prefix = 0;
    for (const char c : value) {
        if ((c >= '0' && c <= '9') || c == ',' || c == '.') kept += c;
        if (c == '<' || c == '>') sign = c;
        if (c == 'k' || c == 'M' || c == 'G' || c == 'm' || c == 'u') prefix = c;
    }
    // Text with no digit gives an empty cell.
    if (kept.find_first_of("0123456789") == std::string::npos) return {};
    double factor = 1;
    if (prefix != 0) {
        factor = PrefixFactor(prefix);
    } else if (!unit.empty() &&
               (unit.front() == 'G' || unit.front() == 'M' || unit.front() == 'k')) {
        factor = PrefixFactor(unit.front());
    }
    std::string number = kept;
    if (factor != 1) {
        // A text with two separators is no number; it stays as it was kept.
        if (const auto read = results::ReadNumber(kept))
            number = results::FormatNumber(*read * factor);
    }
    // The sign goes in front of the scaled number, so "<0.5k" becomes '<' followed by the
    // formatted 500.
    if (sign != 0) number.insert(number.begin(), sign);
    return number;
}

std::string RcdTypeCode(std::string_view type) {
    std::string code;
    const auto contains = [&](std::string_view part) {
        return type.find(part) != std::string_view::npos;
    };
    // The code is built from codes found anywhere in the type text, then letters in its last two
    // characters, then one " / 0" or " / 180" suffix for each matching code. For example, "x316
    // 330" gives "G / 0".
    if (contains("316")) code += 'G';
    if (contains("317")) code += 'S';
    const std::string_view tail = type.substr(type.size() < 2 ? 0 : type.size() - 2);
    if (tail.find('G') != std::string_view::npos) code += 'G';
    if (tail.find('S') != std::string_view::npos) code += 'S';
    for (std::string_view zero : {"330", "332", "300", "301"}) {
        if (contains(zero)) code += " / 0";
    }
    for (std::string_view half : {"331", "333", "302", "303"}) {
        if (contains(half)) code += " / 180";
    }
    return code;
}

// Each call builds a fresh writer, so no scan state carries over from an earlier export.
bool WriteAnalysis(const StructureDocument& document, const results::ResultTable& table,
                   results::DocumentResults& results, const LanguageTexts& texts,
                   const AnalysisFormat& format,
                   const std::function<bool(std::string_view)>& write) {
    AnalysisWriter writer(table, results, texts, format);
    return writer.Run(document, write);
}

std::string WriteAnalysisFile(const StructureDocument& document, const results::ResultTable& table,
                              results::DocumentResults& results, const LanguageTexts& texts,
                              const std::filesystem::path& path) {
    std::error_code error;
    // The folder is created first, and a failure returns its message without writing anything.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), error);
        if (error)
            return "cannot create the folder " + path.parent_path().string() + ": " +
                   error.message();
    }
    AtomicFileWriter file(path);
    // Every written piece goes to the file, and the text Commit returns becomes this function's
    // result.
    WriteAnalysis(document, table, results, texts, AnalysisFormat{},
                  [&file](std::string_view piece) { return file.Write(piece); });
    return file.Commit();
}

std::string_view AnalysisFileName(const TStructItemData& measurement,
                                  results::DocumentResults& results) {
    // The first line is decoded only for measurement items that have lines, and that decode
    // replaces the decoder's current data. Only code "66" SOLAR lines in mode 4 or 0 give a name;
    // everything else gives none.
    if (!IsMeasurementType(measurement.Type) || measurement.FpLines.empty()) return {};
    results.Decode(measurement.FpLines.front(), measurement.ProtVer);
    const TResultsData& data = results.Data();
    if (data.Filled != RecordId::SOLAR || data.Code != "66") return {};
    if (data.SOLAR.Mode == 4) return "IV_Analyse.txt";
    if (data.SOLAR.Mode == 0) return "Panel_Analyse.txt";
    return {};
}

}  // namespace tessaro::pv
