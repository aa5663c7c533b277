#include "core/results/phase_analysis_lines.h"

#include <array>
#include <string>
#include <vector>

#include "core/results/column_rows.h"
#include "core/text/language_texts.h"

namespace tessaro::results {
namespace {

constexpr std::string_view kResult = "X#PR#L2";

// The instrument sends two layouts: two phases against neutral (L1, L2) and three line pairs
// (L12, L23, L31, with the currents of L1 to L3 under them). Each layout's header fixes the
// columns the rows line up with.
struct Layout {
    std::string_view header;
    std::string_view phases;  // the phase count in the title
    ColumnLayout columns;
};
constexpr Layout kTwoPhase = {"       L1          L2", "  2 ", {7, 12}};
constexpr Layout kThreePhase = {"       L12       L23       L31", "  3 ", {7, 10}};

constexpr int kNone = -1;

// One quantity: its label and, per column, the value slot and the slot of the string that
// marks the value inductive or capacitive (symbols 370 and 371).
struct QuantityRow {
    std::string_view label;
    std::array<int, 3> slots;
    std::array<int, 3> marks = {kNone, kNone, kNone};
};

// Rows in the order they are shown; a row whose slots are all empty is left out. The angle
// slots are, in record order, the angles of U1, U2, U12, U23, U31, I1, I2, I3, then between
// U1 and I1, U2 and I2, I1 and I2.
constexpr QuantityRow kTwoPhaseRows[] = {
    {"U:", {0, 1, kNone}},
    {"I:", {5, 6, kNone}},
    {"P:", {20, 27, kNone}},
    {"Q:", {21, 28, kNone}, {22, 29, kNone}},
    {"S:", {23, 30, kNone}},
    {"PF:", {24, 31, kNone}, {25, 32, kNone}},
    {"DPF:", {26, 33, kNone}},
    {"#S275u:", {8, 9, kNone}},
    {"#S275i:", {13, 14, kNone}},
    {"#S275u-i:", {16, 17, kNone}},
    {"#S275u-u:", {10, kNone, kNone}},
    {"#S275i-i:", {18, kNone, kNone}},
    // Distortion in percent, then as an absolute value.
    {"thdU:", {40, 44, kNone}},
    {"thdU:", {41, 45, kNone}},
    {"thdI:", {42, 46, kNone}},
    {"thdI:", {43, 47, kNone}},
    {"f:", {19, kNone, kNone}},
};
constexpr QuantityRow kThreePhaseRows[] = {
    {"U:", {2, 3, 4}},         {"I:", {5, 6, 7}},       {"#S275u:", {10, 11, 12}},
    {"#S275i:", {13, 14, 15}}, {"thdU:", {50, 52, 54}}, {"thdU:", {51, 53, 55}},
    {"thdI:", {42, 46, 48}},   {"thdI:", {43, 47, 49}}, {"f:", {19, kNone, kNone}},
};
// The totals of the three-phase layout, in one column headed "Total_4".
constexpr QuantityRow kTotalRows[] = {
    {"P:", {34, kNone, kNone}},
    {"Q:", {35, kNone, kNone}, {36, kNone, kNone}},
    {"S:", {37, kNone, kNone}},
    {"PF:", {38, kNone, kNone}, {39, kNone, kNone}},
};

class PhaseTable {
public:
    PhaseTable(const TFunct_UIf& record, LineList& out) : record_(record), out_(out) {}

    // Writes the header (when any row has a value) and the rows that have one.
    void Write(std::string_view header, std::span<const QuantityRow> rows, ColumnLayout columns) {
        std::vector<const QuantityRow*> shown;
        for (const QuantityRow& row : rows) {
            if (HasValue(row)) shown.push_back(&row);
        }
        if (shown.empty()) return;
        out_.push_back(std::string(kResult) + std::string(header));
        std::array<std::string, 3> cells;
        for (const QuantityRow* row : shown) {
            for (std::size_t column = 0; column < cells.size(); ++column)
                cells[column] = Cell(row->slots[column], row->marks[column]);
            out_.push_back(ColumnRow(kResult, row->label, cells, columns));
        }
    }

private:
    bool HasValue(const QuantityRow& row) const {
        for (const int slot : row.slots) {
            if (slot != kNone && !record_.Slot[static_cast<std::size_t>(slot)].Value.empty())
                return true;
        }
        return false;
    }

    std::string Cell(int slot, int mark) const {
        if (slot == kNone) return {};
        const TResultValue& value = record_.Slot[static_cast<std::size_t>(slot)];
        if (value.Value.empty()) return {};
        std::string cell = value.Value + value.Unit;
        if (mark != kNone) cell += record_.Slot[static_cast<std::size_t>(mark)].Value;
        return cell;
    }

    const TFunct_UIf& record_;
    LineList& out_;
};

}  // namespace

void AppendPhaseAnalysisLines(const TFunct_UIf& record, const ResultTexts* texts, LineList& out) {
    const auto lang = [texts](std::string_view key) {
        return texts ? texts->Text(key) : std::string(key);
    };
    const Layout& layout = record.Mode == 1 ? kThreePhase : kTwoPhase;
    // The language texts are words of their own; a blank keeps them apart.
    out.push_back("X#PR#L1" + lang(LanguageKey("Funct_UIf")) + " " + lang(LanguageKey("Phase_15")) +
                  std::string(layout.phases));
    PhaseTable table(record, out);
    if (record.Mode == 1) {
        table.Write(layout.header, kThreePhaseRows, layout.columns);
    } else {
        table.Write(layout.header, kTwoPhaseRows, layout.columns);
    }
    const std::string totalHeader =
        std::string(static_cast<std::size_t>(layout.columns.lead), ' ') +
        lang(LanguageKey("Total_4"));
    table.Write(totalHeader, kTotalRows, layout.columns);
}

}  // namespace tessaro::results
