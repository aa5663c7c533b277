/*
 * Moves PV module lists between a spreadsheet, the instrument's ';'-separated module lines and the
 * list to be sent to the instrument. ModuleFromRow checks a row's required values against fixed
 * ranges and gives the optional ones defaults. It then builds Line from the non-empty cells, and
 * an empty Line marks a rejected row that ReadModuleDatabase reports as bad. ParseModuleLine reads
 * an instrument line back and DatabaseSheet writes a list under a header row. The remaining
 * functions edit the instrument list, which holds at most kInstrumentModules entries, and report
 * which list buttons are enabled.
 */
#include "core/pv/module_database.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/results/units.h"

namespace tessaro::pv {

using workbook::CellValue;
using workbook::Sheet;
namespace {

// The row layout is the name, two texts, ten numeric values and five texts; both reading and
// DatabaseSheet use it.
constexpr int kColumns = 18;

// Returns an empty string when to_chars fails, for example when the buffer is too small.
std::string Fixed(double value, int decimals) {
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) return {};
    std::string text(buffer, end);
    // Matches any text that rounded to zero, so Fixed(-0.001, 2) gives "0.00" rather than "-0.00".
    if (text == "-0" || text.find_first_not_of("-0.") == std::string::npos) {
        // No negative zero: "-0.00" reads as a minus where there is nothing.
        if (!text.empty() && text.front() == '-') text.erase(0, 1);
    }
    return text;
}

std::string CommasToPoints(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

// Number cells are formatted through FormatNumber; empty cells give an empty string.
std::string CellText(const CellValue& cell) {
    switch (cell.kind) {
        case CellValue::Kind::Text:
            return cell.text;
        case CellValue::Kind::Number:
            return results::FormatNumber(cell.number);
        case CellValue::Kind::Empty:
            break;
    }
    return {};
}

bool IsEmpty(const CellValue& cell) {
    // Text made only of spaces, or empty text, counts as an empty cell.
    return cell.kind == CellValue::Kind::Empty ||
           (cell.kind == CellValue::Kind::Text &&
            cell.text.find_first_not_of(' ') == std::string::npos);
}

// The cell as a number: a number cell as it is, a text cell read with "." or ",".
std::optional<double> CellNumber(const CellValue& cell) {
    if (cell.kind == CellValue::Kind::Number) return cell.number;
    if (cell.kind != CellValue::Kind::Text) return std::nullopt;
    std::string text = cell.text;
    // Trims only spaces at both ends; all-space text ends up empty, which ReadNumber then rejects.
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    const auto value = results::ReadNumber(text);
    // Infinite or NaN results are rejected like unreadable text.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

struct Range {
    double low, high;
    // Both ends are inclusive.
    bool Holds(double value) const { return value >= low && value <= high; }
};

}  // namespace

TPV_Modul ModuleFromRow(const Sheet& sheet, int row) {
    const auto cell = [&](int column) -> const CellValue& { return sheet.Cell(row, column); };
    TPV_Modul module;
    module.Name = CellText(cell(1));
    module.Text2 = CellText(cell(2));
    module.Text3 = CellText(cell(3));

    struct Required {
        int column;
        std::string TPV_Modul::*field;
        Range range;
    };
    // Sheet columns 4 to 8 hold Pmax, Umpp, Impp, Uoc and Isc. The list order matters only in that
    // the first failing value stops the row.
    const Required required[] = {{4, &TPV_Modul::Pmax, {1, 2000}},
                                 {5, &TPV_Modul::Umpp, {1, 999}},
                                 {6, &TPV_Modul::Impp, {0.01, 15}},
                                 {7, &TPV_Modul::Uoc, {1, 999}},
                                 {8, &TPV_Modul::Isc, {0.01, 15}}};
    double uoc = 0, isc = 0;
    for (const Required& value : required) {
        const auto number = CellNumber(cell(value.column));
        // Fields filled before the failure stay set, but Line stays empty, which is what the
        // caller tests.
        if (!number || !value.range.Holds(*number)) return module;  // a bad row: no Line
        // Kept with two decimals: 250 becomes "250.00".
        module.*value.field = Fixed(*number, 2);
        // Uoc and Isc are kept as numbers for the alpha and beta defaults below.
        if (value.column == 7) uoc = *number;
        if (value.column == 8) isc = *number;
    }

    // The optional values fall back to defaults when empty or out of range.
    const auto optional = [&](int column, Range range, int decimals,
                              std::string fallback) -> std::string {
        const auto number = CellNumber(cell(column));
        if (!number || !range.Holds(*number)) return fallback;
        return Fixed(*number, decimals);
    };
    module.NOCT = optional(9, {1, 99}, 2, "42.0");
    // The alpha default is half of Isc (Isc 9.2 gives "4.600000"); the beta default is -0.0035
    // times Uoc (Uoc 38 gives "-0.133"). Both are nonzero, since the required ranges exclude zero.
    module.Alpha = optional(10, {-5, 300}, 6, Fixed(0.5 * isc, 6));
    module.Beta = optional(11, {-5, -0.001}, 3, Fixed(-0.0035 * uoc, 3));
    module.Gamma = optional(12, {-5, 0.999}, 3, "-0.440");
    module.Rs = optional(13, {0.01, 9.99}, 2, "0.50");
    std::string* texts[] = {&module.Text14, &module.Text15, &module.Text16, &module.Text17,
                            &module.Text18};
    // Columns 14 to 18 are free text with commas turned into points.
    for (int i = 0; i < 5; ++i)
        *texts[i] = CommasToPoints(CellText(cell(14 + i)));

    // Line joins the raw cell texts, not the formatted values, each followed by ';'. Empty cells
    // are skipped outright, so later values move forward in the line.
    for (int column = 1; column <= kColumns; ++column) {
        if (IsEmpty(cell(column))) continue;
        module.Line += CellText(cell(column));
        module.Line += ';';
    }
    return module;
}

ModuleDatabase ReadModuleDatabase(const Sheet& sheet) {
    ModuleDatabase database;
    // Row 1 holds the headers, so data starts at row 2.
    for (int row = 2; row <= sheet.RowCount(); ++row) {
        TPV_Modul module = ModuleFromRow(sheet, row);
        if (module.Line.empty()) {
            // A wholly empty row inside the sheet's used range lacks its power as much as a
            // row with only a name does: both are reported.
            database.anyBad = true;
            continue;
        }
        database.modules.push_back(std::move(module));
    }
    return database;
}

std::optional<TPV_Modul> ParseModuleLine(std::string_view line) {
    // Cuts the line at ";!" but keeps the ';', so the '!' and all that follows are dropped from
    // the fields and from Line.
    if (const std::size_t check = line.find(";!"); check != std::string_view::npos)
        line = line.substr(0, check + 1);
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t end; (end = line.find(';', start)) != std::string_view::npos; start = end + 1)
        fields.emplace_back(line.substr(start, end - start));
    if (start < line.size()) fields.emplace_back(line.substr(start));
    // Only lines whose first field is exactly "M" are modules.
    if (fields.empty() || fields[0] != "M") return std::nullopt;
    const auto field = [&](std::size_t n) { return n < fields.size() ? fields[n] : std::string(); };
    TPV_Modul module;
    // Field 3 is not read. Isc comes before Uoc in the line (fields 7 and 8), unlike the sheet
    // columns.
    module.Name = field(1).empty() ? "UNKNOWN" : field(1);
    module.Pmax = field(2);
    module.NOCT = field(4);
    module.Umpp = field(5);
    module.Impp = field(6);
    module.Isc = field(7);
    module.Uoc = field(8);
    // The instrument keeps alpha in A per degree; the list keeps mA per degree, so that a
    // received list sent back unchanged gives the instrument the same value.
    std::string alpha = field(9);
    // One trailing non-digit character is dropped before reading; "0.0045" then becomes
    // "4.500000". Alpha that is not a number is kept as text.
    if (!alpha.empty() && !std::isdigit(static_cast<unsigned char>(alpha.back()))) alpha.pop_back();
    if (const auto number = results::ReadNumber(alpha)) {
        module.Alpha = Fixed(*number * 1000, 6);
    } else {
        module.Alpha = alpha;
    }
    module.Beta = field(10);
    module.Gamma = field(11);
    module.Rs = field(12);
    module.Line = std::string(line);
    return module;
}

Sheet DatabaseSheet(const std::vector<TPV_Modul>& modules) {
    Sheet sheet;
    const char* headers[] = {"Name", "Text 2",  "Text 3",  "Pmax",    "Umpp",    "Impp",
                             "Uoc",  "Isc",     "NOCT",    "alfa",    "beta",    "gama",
                             "Rs",   "Text 14", "Text 15", "Text 16", "Text 17", "Text 18"};
    // Row 1 gets the header texts, whose order matches the fields array below.
    for (int column = 1; column <= kColumns; ++column)
        sheet.Set(1, column, CellValue::Text(headers[column - 1]));
    int row = 2;
    for (const TPV_Modul& module : modules) {
        const std::string* fields[] = {
            &module.Name,   &module.Text2,  &module.Text3, &module.Pmax,   &module.Umpp,
            &module.Impp,   &module.Uoc,    &module.Isc,   &module.NOCT,   &module.Alpha,
            &module.Beta,   &module.Gamma,  &module.Rs,    &module.Text14, &module.Text15,
            &module.Text16, &module.Text17, &module.Text18};
        for (int column = 1; column <= kColumns; ++column) {
            const std::string& text = *fields[column - 1];
            // Columns 4 to 13 are written as numbers when they read as numbers; other text is
            // written as text, and empty text leaves the cell unset.
            const bool numeric = column >= 4 && column <= 13;
            if (const auto number = numeric ? results::ReadNumber(text) : std::nullopt)
                sheet.Set(row, column, CellValue::Number(*number));
            else if (!text.empty())
                sheet.Set(row, column, CellValue::Text(text));
        }
        ++row;
    }
    return sheet;
}

std::size_t CopyToInstrument(std::vector<TPV_Modul>& instrument,
                             const std::vector<TPV_Modul>& database, std::size_t first,
                             std::size_t count) {
    std::size_t appended = 0;
    // Copies database entries from first up to first+count, stopping at the database end or when
    // the instrument is full. With one free place, only one entry is appended, and the count
    // returned says so.
    for (std::size_t i = first; i < database.size() && i < first + count; ++i) {
        if (instrument.size() >= kInstrumentModules) break;
        instrument.push_back(database[i]);
        ++appended;
    }
    return appended;
}

std::size_t DeleteModule(std::vector<TPV_Modul>& instrument, std::size_t selected) {
    if (selected < instrument.size())
        instrument.erase(instrument.begin() + static_cast<std::ptrdiff_t>(selected));
    // The returned selection stays on the same index, now the next module, or steps back when the
    // last row was removed. Deleting row 2 of three leaves two rows and gives 1; an emptied list
    // gives 0.
    if (selected >= instrument.size() && selected > 0) --selected;
    return selected;
}

std::size_t MoveModuleUp(std::vector<TPV_Modul>& instrument, std::size_t selected) {
    // The top row, or a row outside the list, moves nothing and keeps its index.
    if (selected == 0 || selected >= instrument.size()) return selected;
    std::swap(instrument[selected], instrument[selected - 1]);
    return selected - 1;
}

std::size_t MoveModuleDown(std::vector<TPV_Modul>& instrument, std::size_t selected) {
    // The last row, or a row beyond it, moves nothing and keeps its index.
    if (selected + 1 >= instrument.size()) return selected;
    std::swap(instrument[selected], instrument[selected + 1]);
    return selected + 1;
}

ModuleButtons ModuleButtonState(ModuleFocus focus, std::size_t instrumentCount,
                                std::size_t instrumentRow, std::size_t databaseCount,
                                std::size_t databaseRow) {
    ModuleButtons buttons;
    if (focus == ModuleFocus::Instrument) {
        const bool onModule = instrumentRow < instrumentCount;
        buttons.remove = onModule;
        buttons.up = onModule && instrumentRow > 0;
        buttons.down = onModule && instrumentRow + 1 < instrumentCount;
    } else {
        // With database focus, remove, up and down keep the ModuleButtons defaults; with
        // instrument focus, copyLeft does.
        buttons.copyLeft = databaseRow < databaseCount;
    }
    // Copying is disabled when the instrument list is full or the database is empty, whatever the
    // focus.
    if (instrumentCount >= kInstrumentModules || databaseCount == 0) buttons.copyLeft = false;
    if (instrumentCount == 0) buttons.remove = buttons.up = buttons.down = false;
    return buttons;
}

}  // namespace tessaro::pv
