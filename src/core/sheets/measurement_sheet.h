#pragma once

// The measurements a result table shows as a spreadsheet: one row per function line, fixed
// columns for where and when it was measured, what and with which verdict, then one column per
// quantity that occurs, named with its unit, each value a number in that unit.

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/results/document_results.h"
#include "core/results/result_table.h"
#include "core/structure/structure_document.h"
#include "core/structure/text_lookup.h"

namespace tessaro::sheets {

// Texts are UTF-8: the sheet files are written in it.
struct SheetCell {
    enum class Kind { Empty, Text, Number, Date, Time };
    Kind kind = Kind::Empty;
    std::string text;   // Text; for Date and Time the same day or time as text
    double number = 0;  // Number; Date: days since 1899-12-30; Time: fraction of a day
};

// What the sheet names in the program's language.
struct SheetTexts {
    TextLookup text;                            // language key -> 8-bit text
    std::function<std::string(int row)> coded;  // coded text row -> 8-bit text (verdicts)
};

class MeasurementSheet {
public:
    // Scans the measurement items `table` shows (their TableRow is not 0), in tree order.
    MeasurementSheet(const StructureDocument& document, const results::ResultTable& table,
                     results::DocumentResults& results, SheetTexts texts);

    const std::vector<std::string>& Titles() const { return titles_; }
    // Characters each column needs, title included.
    const std::vector<std::size_t>& Widths() const { return widths_; }
    std::size_t RowCount() const { return rowCount_; }

    // Hands every row to `take` in tree and line order; stops early when it returns false.
    bool ForEachRow(const std::function<bool(const std::vector<SheetCell>&)>& take);
    // The same rows one at a time, for a writer that is asked for its text piece by piece:
    // fills `row` with the next one, false after the last. Rewind starts over.
    bool NextRow(std::vector<SheetCell>& row);
    void Rewind() { nextItem_ = 0, nextLine_ = 0; }

private:
    // A quantity: a value slot of a record, in one base unit.
    struct QuantityKey {
        int record;
        int slot;
        std::string unit;  // UTF-8, without prefix
        auto operator<=>(const QuantityKey&) const = default;
    };
    struct Quantity {
        std::map<int, std::size_t> exponents;  // powers of ten seen, and how often
        int exponent = 0;                      // the power of ten the column is written in
        std::size_t column = 0;
    };

    void Scan();
    void MakeColumns();
    // The cells of one decoded line of `item`; `scanning` records quantities instead.
    void LineCells(const StructureNode& item, std::string_view line, bool scanning,
                   std::vector<SheetCell>& row);

    const results::ResultTable& table_;
    results::DocumentResults& results_;
    SheetTexts texts_;
    std::vector<const StructureNode*> items_;
    std::map<QuantityKey, Quantity> quantities_;
    // Object, Location, Board, Circuit, Measurement, Date, Time, Function, Verdict; Location
    // only when some measurement has one.
    static constexpr std::size_t kFixedColumns = 9;
    std::array<std::size_t, kFixedColumns> fixedWidths_{};
    bool anyLocation_ = false;
    // Whether fixed column `c` is in the sheet.
    bool Shows(std::size_t c) const { return c != 1 || anyLocation_; }
    std::vector<std::string> titles_;
    std::vector<std::size_t> widths_;
    std::size_t rowCount_ = 0;
    std::size_t nextItem_ = 0;
    std::size_t nextLine_ = 0;
};

// The value of a measured quantity as the instrument wrote it ("1.20M", ">199.9M", "0.28k"):
// a number with the power of ten its prefix letter stands for and the bound sign in front of
// it, or nothing when the text is no number (a placeholder, a word).
struct ScaledNumber {
    double number = 0;
    int exponent = 0;
    char bound = 0;  // '<' or '>' when the instrument gives only a bound
};
std::optional<ScaledNumber> ReadScaledNumber(std::string_view value);

// A unit text as the decoder leaves it ("#S258", "MOhm", "mA") in UTF-8, split into the power
// of ten of its prefix and its base unit ("Ω", "A").
std::pair<int, std::string> SplitUnit(std::string_view unit);

}  // namespace tessaro::sheets
