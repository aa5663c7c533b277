#pragma once

// The columns of the PV analysis file: one per measured quantity, in file order, each with
// the lines it counts, the slot it reads and how its header cell is made.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/results/result_records.h"

namespace tessaro::pv {

// How a column's cell is taken from a decoded line.
enum class CellKind : std::uint8_t {
    Slot,       // the slot's value text
    RcdType,    // the short code of the RCD type text
    HarmonicU,  // one cell per harmonic order with the U values
    HarmonicI,  //   ... with the I values
    ScopeU,     // one cell with every scope U value, each followed by "?"
    ScopeI,     //   ... every I value
    Curve,      // one of the six curve columns of the item's PV curve
};

enum class CurveColumn : std::uint8_t { U, I, P, Ustc, Istc, Pstc };

struct AnalysisColumn {
    results::RecordId record = results::RecordId::None;
    std::vector<int> codes;  // the function codes the column counts; empty = every line
    // Whether the decoded line belongs to the column (its mode or kind); null = always.
    std::function<bool(const results::TResultsData&)> applies;
    int slot = -1;
    CellKind kind = CellKind::Slot;
    CurveColumn curve = CurveColumn::U;
    bool plain = false;        // the value passes through the plain-number rule
    bool placeholder = false;  // "#S272#S272#S272" counts as no value
    // "#S272#S272#S272" leaves the row's cell empty, but still makes the column present
    bool placeholderCell = false;
    std::string_view noValue;  // one more text that counts as no value ("-" for a limit)
    // Columns that share one presence flag point at the first of them.
    std::optional<std::size_t> sharesFlagWith;

    // Header cell: group text (a language key, or fixed), the pair part, two blanks, the label
    // (a language key when labelIsKey), then " [" unit "]" when a unit is given.
    std::string_view groupKey;
    bool groupIsFixed = false;
    std::string_view pairPart;  // after the group text (RCD phase columns)
    std::string_view label;
    bool labelIsKey = false;
    std::string_view unitKey;   // a language key; empty = no unit part
    std::string_view unitKey2;  // a second unit text joined to the first ("ro")
    bool noBlankBeforeBracket = false;
    bool wholeCell = false;  // the label is the whole header cell
};

// Every column in file order.
const std::vector<AnalysisColumn>& AnalysisColumns();

}  // namespace tessaro::pv
