/*
 * Builds a spreadsheet view of the measurement items a result table shows, in two passes over the
 * same function lines. The constructor collects the items. Scan decodes every line once to learn
 * which record slots and units occur, how wide the fixed columns get and whether any item has a
 * location. MakeColumns turns that into titles, widths and one column per quantity, written in its
 * most common power of ten. NextRow and ForEachRow then decode each line again, in the same order,
 * and fill rows for those columns. Both passes go through LineCells, and every decode overwrites
 * the shared results data.
 */
#include "core/sheets/measurement_sheet.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/common/code_page.h"
#include "core/common/number_text.h"
#include "core/link/result_line_rules.h"
#include "core/results/display_markup.h"
#include "core/results/record_catalogue.h"
#include "core/results/units.h"
#include "core/structure/item_types.h"
#include "core/text/language_texts.h"

namespace tessaro::sheets {

namespace {

using results::RecordId;
using results::TResultValue;

// A slot value that begins with this text is left out: it counts toward no quantity and fills no
// cell.
constexpr std::string_view kPlaceholder = "#S272#S272#S272";

// The order matches the first four fixed columns, so a Place cast to size_t indexes both `places`
// and `fixed` in LineCells.
enum class Place { Object, Location, Board, Circuit };

// Chooses the place column an ancestor's name goes to; every type not listed here counts as a
// circuit.
Place PlaceOf(std::int32_t type) {
    using namespace item_type;
    switch (type) {
        case kObject:
        case kObjectAn:
            return Place::Object;
        case kBlock:
        case kLightningRod:
        case kMpe:
        case kInverter:
        case kDistBoardAn:
        case kSubDistBoardAn:
            return Place::Board;
        case kFloor:
        case kRoom:
        case kTable:
        case kUndefined:
            return Place::Location;
        default:
            return Place::Circuit;
    }
}

// The program's 8-bit text with the instrument's symbol codes as their letters, in UTF-8.
std::string ToUtf8(std::string_view text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        // A "#S" needs three characters after it to be a symbol code; one too near the end, and
        // all the text after it, is converted as plain 8-bit text.
        const std::size_t mark = text.find("#S", at);
        if (mark == std::string_view::npos || mark + 5 > text.size()) {
            out += Windows1252ToUtf8(text.substr(at));
            break;
        }
        out += Windows1252ToUtf8(text.substr(at, mark - at));
        const std::string_view digits = text.substr(mark + 2, 3);
        const bool number =
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        const results::SymbolInfo* symbol =
            number ? results::FindSymbol((digits[0] - '0') * 100 + (digits[1] - '0') * 10 +
                                         (digits[2] - '0'))
                   : nullptr;
        // Not three digits, or no such symbol: the "#S" is kept as text and the search resumes
        // just after it, so the characters that follow are still converted.
        if (symbol == nullptr) {
            out += "#S";
            at = mark + 2;
            continue;
        }
        // The letter drawn on screen is UTF-8 already; a symbol drawn as a picture has its
        // copied text, which is 8-bit.
        out += symbol->screenText.empty() ? Windows1252ToUtf8(symbol->clipText)
                                          : std::string(symbol->screenText);
        at = mark + 5;
    }
    return out;
}

// A prefix letter's power of ten; "u" and the UTF-8 micro sign both give -6, and anything else
// gives 0, the same as no prefix.
int PrefixExponent(std::string_view letter) {
    if (letter == "G") return 9;
    if (letter == "M") return 6;
    if (letter == "k") return 3;
    if (letter == "m") return -3;
    if (letter == "u" || letter == "\xC2\xB5") return -6;
    return 0;
}

// Inverse of PrefixExponent for the five powers it knows, writing the micro sign for -6; every
// other power gives no letter.
std::string_view PrefixOf(int exponent) {
    switch (exponent) {
        case 9:
            return "G";
        case 6:
            return "M";
        case 3:
            return "k";
        case -3:
            return "m";
        case -6:
            return "\xC2\xB5";
        default:
            return "";
    }
}

// Days since 1899-12-30, the day spreadsheets count from.
double SerialDay(int year, int month, int day) {
    // Days from the civil date (proleptic Gregorian).
    const int y = year - (month <= 2 ? 1 : 0);
    // Counts years from March, so a leap day falls at the end of its year, and groups them into
    // 400-year eras of 146097 days; the adjustment for negative years makes the division round
    // down.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const long days = static_cast<long>(era) * 146097 + dayOfEra - 719468;  // since 1970-01-01
    // 25569 is the day count from 1899-12-30 to 1970-01-01. Tracing 1970-01-01: y 1969, era 4,
    // dayOfYear 306, dayOfEra 135080, days 0, result 25569.
    return static_cast<double>(days + 25569);
}

// Only ASCII digits count; an empty or mixed text gives no value.
std::optional<int> Digits(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "14.03.2026  11:20" as a date cell and a time cell; text cells when it reads otherwise.
std::pair<SheetCell, SheetCell> DateAndTime(std::string_view stamp) {
    SheetCell date, time;
    // The date is everything before the first space and the clock everything after it with leading
    // spaces dropped, so the two spaces in the example are fine.
    const std::size_t gap = stamp.find(' ');
    const std::string_view day = stamp.substr(0, gap);
    std::string_view clock = gap == std::string_view::npos ? std::string_view() : stamp.substr(gap);
    while (!clock.empty() && clock.front() == ' ')
        clock.remove_prefix(1);
    // A date needs exactly ten characters with dots at 2 and 5; each part is read only if the one
    // before it was.
    const auto d = day.size() == 10 && day[2] == '.' && day[5] == '.' ? Digits(day.substr(0, 2))
                                                                      : std::nullopt;
    const auto m = d ? Digits(day.substr(3, 2)) : std::nullopt;
    const auto y = m ? Digits(day.substr(6, 4)) : std::nullopt;
    if (y && *m >= 1 && *m <= 12 && *d >= 1 && *d <= 31) {
        date.kind = SheetCell::Kind::Date;
        date.number = SerialDay(*y, *m, *d);
        // The text form is in ISO order: "14.03.2026" becomes "2026-03-14".
        date.text = std::string(day.substr(6, 4)) + "-" + std::string(day.substr(3, 2)) + "-" +
                    std::string(day.substr(0, 2));
    } else if (!day.empty()) {
        date.kind = SheetCell::Kind::Text;
        date.text = ToUtf8(day);
    }
    // A clock is "hh:mm" with optional ":ss", seconds counting as 0 when absent. "11:20" gives
    // (11*3600 + 20*60) / 86400 = 0.4722 of a day; anything past the first five or eight
    // characters is dropped.
    const auto h = clock.size() >= 5 && clock[2] == ':' ? Digits(clock.substr(0, 2)) : std::nullopt;
    const auto min = h ? Digits(clock.substr(3, 2)) : std::nullopt;
    const auto s = min && clock.size() >= 8 && clock[5] == ':' ? Digits(clock.substr(6, 2))
                                                               : std::optional<int>(0);
    if (min && s && *h < 24 && *min < 60 && *s < 60) {
        time.kind = SheetCell::Kind::Time;
        time.number = (*h * 3600 + *min * 60 + *s) / 86400.0;
        time.text = std::string(clock.substr(0, clock.size() >= 8 && clock[5] == ':' ? 8 : 5));
    } else if (!clock.empty()) {
        time.kind = SheetCell::Kind::Text;
        time.text = ToUtf8(clock);
    }
    return {date, time};
}

// An empty text stays an Empty cell, which writes nothing and does not count as a location.
SheetCell TextCell(std::string text) {
    SheetCell cell;
    if (text.empty()) return cell;
    cell.kind = SheetCell::Kind::Text;
    cell.text = std::move(text);
    return cell;
}

// Maps a Status byte to its text: 0, 1, 2 and 5 through coded text rows, 9 and 10 as fixed words;
// any other code, or a missing `coded`, gives an empty text and so an empty cell.
std::string VerdictText(std::uint8_t status, const SheetTexts& texts) {
    const auto coded = [&](int row) { return texts.coded ? texts.coded(row) : std::string(); };
    switch (status) {
        case 0:
            return coded(23);
        case 1:
            return coded(20);
        case 2:
            return coded(24);
        case 5:
            return coded(0);
        case 9:
            return "HIGH";
        case 10:
            return "LOW";
        default:
            return {};
    }
}

// A record's catalogue name without the "TFunct_" prefix, used in quantity titles and as the
// function name when the line gives none.
std::string Family(RecordId record) {
    std::string_view name = results::InfoOf(record).name;
    if (name.starts_with("TFunct_")) name.remove_prefix(7);
    return std::string(name);
}

}  // namespace

// Example: " >199.9M " trims to ">199.9M", takes '>' as the bound, 'M' as exponent 6, and reads
// 199.9. Prefix letters are case sensitive and only one trailing letter is taken.
std::optional<ScaledNumber> ReadScaledNumber(std::string_view value) {
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    while (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    if (value.empty()) return std::nullopt;
    ScaledNumber scaled;
    if (value.front() == '<' || value.front() == '>') {
        scaled.bound = value.front();
        value.remove_prefix(1);
    }
    for (std::string_view letter : {"G", "M", "k", "m", "u"}) {
        if (value.ends_with(letter)) {
            scaled.exponent = PrefixExponent(letter);
            value.remove_suffix(1);
            break;
        }
    }
    // Only a plain number: a sign, digits and one separator.
    if (value.empty() || value.find_first_not_of("+-0123456789.,") != std::string_view::npos)
        return std::nullopt;
    // Words such as "OFF" fail the character test before ReadNumber sees them; a result that is
    // not finite is refused too.
    const auto number = results::ReadNumber(value);
    if (!number || !std::isfinite(*number)) return std::nullopt;
    scaled.number = *number;
    return scaled;
}

// A prefix is split off only when a known base unit follows, so "mA" gives -3 and "A", while "min"
// stays (0, "min") and a bare "m" stays whole, since the text must be longer than its prefix.
std::pair<int, std::string> SplitUnit(std::string_view unit) {
    std::string text = ToUtf8(unit);
    // Every "Ohm" is replaced first, so "MOhm" splits into 6 and "Ω".
    for (std::size_t at; (at = text.find("Ohm")) != std::string::npos;)
        text.replace(at, 3, "\xCE\xA9");
    static constexpr std::array<std::string_view, 14> kBases = {
        "V",   "A",  "\xCE\xA9", "W",  "VA",        "var", "VAR",
        "Var", "Hz", "s",        "Wh", "\xCE\xA9m", "lux", "F"};
    const auto isBase = [](std::string_view rest) {
        return std::find(kBases.begin(), kBases.end(), rest) != kBases.end();
    };
    for (std::string_view prefix : {"G", "M", "k", "m", "u", "\xC2\xB5"}) {
        if (text.size() > prefix.size() && text.starts_with(prefix) &&
            isBase(std::string_view(text).substr(prefix.size()))) {
            return {PrefixExponent(prefix), text.substr(prefix.size())};
        }
    }
    return {0, text};
}

MeasurementSheet::MeasurementSheet(const StructureDocument& document,
                                   const results::ResultTable& table,
                                   results::DocumentResults& results, SheetTexts texts)
    : table_(table), results_(results), texts_(std::move(texts)) {
    // Only measurement items with a nonzero TableRow are kept, in subtree order; a document
    // without a root gives a sheet with no rows.
    if (document.Root() != nullptr) {
        ForEachInSubtree(*document.Root(), [&](const StructureNode& node) {
            if (node.data.TableRow != 0 && IsMeasurementType(node.data.Type))
                items_.push_back(&node);
        });
    }
    // Scan must come first: MakeColumns builds on the quantities, widths and location flag it
    // gathers, and rows can be made only once the columns exist.
    Scan();
    MakeColumns();
}

// First pass: the scanning call leaves `row` untouched, and rowCount_ ends as the total number of
// function lines.
void MeasurementSheet::Scan() {
    std::vector<SheetCell> row;
    for (const StructureNode* item : items_) {
        for (std::string_view line : item->data.FpLines) {
            LineCells(*item, line, true, row);
            ++rowCount_;
        }
    }
}

void MeasurementSheet::MakeColumns() {
    // Title texts come from the language lookup, or are the key itself when there is none,
    // converted to UTF-8.
    const auto text = [&](std::string_view key) {
        return Windows1252ToUtf8(texts_.text ? texts_.text(key) : std::string(key));
    };
    static constexpr std::array<std::string_view, kFixedColumns> kFixedTitles = {
        LanguageKey("sheetObject_15"),      LanguageKey("sheetLocation_15"),
        LanguageKey("sheetBoard_15"),       LanguageKey("sheetCircuit_15"),
        LanguageKey("sheetMeasurement_15"), LanguageKey("sheetDate_15"),
        LanguageKey("sheetTime_15"),        LanguageKey("sheetFunction_15"),
        LanguageKey("sheetVerdict_15")};
    for (std::size_t c = 0; c < kFixedColumns; ++c) {
        // Location is left out when no line had one, which shifts the later columns left by one;
        // each fixed column is at least 8 wide.
        if (!Shows(c)) continue;
        titles_.push_back(text(kFixedTitles[c]));
        widths_.push_back(std::max<std::size_t>(fixedWidths_[c], 8));
    }
    for (auto& [key, quantity] : quantities_) {
        // The unit most values carry (the larger one of a tie); the others are written in it
        // too.
        quantity.exponent = 0;
        // Ties go to the larger power because the map runs in ascending order and `>=` replaces:
        // {3: 2, 6: 2} gives 6. A quantity with no numeric value keeps 0.
        std::size_t most = 0;
        for (const auto& [exponent, count] : quantity.exponents) {
            if (count >= most) {
                most = count;
                quantity.exponent = exponent;
            }
        }
        const results::RecordInfo& info = results::InfoOf(static_cast<RecordId>(key.record));
        std::string label(info.slots[static_cast<std::size_t>(key.slot)].name);
        if (label.empty()) label = "#" + std::to_string(key.slot);
        // Title: family, slot name (or "#" and the slot index), then the unit with the column's
        // prefix; slots without a unit get no brackets.
        std::string title = Family(static_cast<RecordId>(key.record)) + " " + ToUtf8(label);
        if (!key.unit.empty())
            title += " [" + std::string(PrefixOf(quantity.exponent)) + key.unit + "]";
        // Quantity columns follow the fixed ones in key order (record, slot, unit), so one slot
        // met with two units gets two columns.
        quantity.column = titles_.size();
        titles_.push_back(std::move(title));
        widths_.push_back(12);
    }
    // Widths grow to the title's size in bytes, which counts a multibyte UTF-8 letter more than
    // once.
    for (std::size_t c = 0; c < titles_.size(); ++c)
        widths_[c] = std::max(widths_[c], titles_[c].size());
}

// Rewinds first, so it shares the NextRow position and leaves it at the end or where `take`
// stopped; returns false only when `take` did.
bool MeasurementSheet::ForEachRow(const std::function<bool(const std::vector<SheetCell>&)>& take) {
    std::vector<SheetCell> row;
    Rewind();
    while (NextRow(row)) {
        if (!take(row)) return false;
    }
    return true;
}

bool MeasurementSheet::NextRow(std::vector<SheetCell>& row) {
    // Items without function lines are passed over; each row returned decodes its line again.
    while (nextItem_ < items_.size()) {
        const StructureNode& item = *items_[nextItem_];
        if (nextLine_ < item.data.FpLines.size()) {
            LineCells(item, item.data.FpLines[nextLine_++], false, row);
            return true;
        }
        ++nextItem_;
        nextLine_ = 0;
    }
    return false;
}

void MeasurementSheet::LineCells(const StructureNode& item, std::string_view line, bool scanning,
                                 std::vector<SheetCell>& row) {
    // A fresh row of Empty cells as wide as the titles; cells not set below stay empty.
    if (!scanning) row.assign(titles_.size(), SheetCell{});
    std::array<std::string, 4> places;
    // Walks up to, not including, the root; nearer ancestors come first, so outer names are put in
    // front: a Floor "1" holding a Room "Kitchen" gives Location "1 / Kitchen".
    for (const StructureNode* up = item.Parent(); up != nullptr && !up->IsRoot();
         up = up->Parent()) {
        std::string& place = places[static_cast<std::size_t>(PlaceOf(up->data.Type))];
        place = place.empty() ? std::string(up->data.Name) : up->data.Name + " / " + place;
    }
    std::array<SheetCell, kFixedColumns> fixed;
    for (const Place place : {Place::Object, Place::Location, Place::Board, Place::Circuit}) {
        const auto at = static_cast<std::size_t>(place);
        fixed[at] = TextCell(ToUtf8(places[at]));
    }
    fixed[4] = TextCell(ToUtf8(item.data.Name));
    // Date and time come from the table's first result line for the item, after its first four
    // characters; a shorter line gives two empty cells.
    const std::string_view stamp = table_.FirstResultLine(item);
    std::tie(fixed[5], fixed[6]) =
        DateAndTime(stamp.size() > 4 ? stamp.substr(4) : std::string_view());

    // The decode overwrites the shared results data, so everything below reads it before the next
    // line is decoded. With Filled None, the verdict and all quantity cells stay empty.
    results_.Decode(line, item.data.ProtVer);
    results::TResultsData& data = results_.Data();
    const RecordId filled = data.Filled;
    std::string function = FunctionName(FieldAt(line, 1), FieldAt(line, 2), texts_.text);
    if (function.empty() && filled != RecordId::None) function = Family(filled);
    fixed[7] = TextCell(ToUtf8(function));
    if (filled != RecordId::None) {
        const results::RecordAccess access = results::AccessOf(data, filled);
        // The verdict is the record's own Status byte, shown only when the record has a Status
        // header.
        if (const std::uint8_t* status = access.Header(results::HeaderField::Status))
            fixed[8] = TextCell(ToUtf8(VerdictText(*status, texts_)));
    }
    // The scan only learns widths and whether any location exists; the row pass moves the shown
    // fixed cells into place.
    if (scanning) {
        anyLocation_ = anyLocation_ || fixed[1].kind != SheetCell::Kind::Empty;
        for (std::size_t c = 0; c < kFixedColumns; ++c)
            fixedWidths_[c] = std::max(fixedWidths_[c], fixed[c].text.size());
    } else {
        std::size_t column = 0;
        for (std::size_t c = 0; c < kFixedColumns; ++c) {
            if (Shows(c)) row[column++] = std::move(fixed[c]);
        }
    }
    if (filled == RecordId::None) return;

    const results::RecordInfo& info = results::InfoOf(filled);
    const std::span<TResultValue> slots = results::AccessOf(data, filled).slots;
    for (std::size_t s = 0; s < slots.size() && s < info.slots.size(); ++s) {
        const results::SlotKind kind = info.slots[s].kind;
        // Array slots never get a column; empty and placeholder values neither add a column nor
        // fill a cell.
        if (kind == results::SlotKind::Array) continue;
        const TResultValue& value = slots[s];
        if (value.Value.empty() || std::string_view(value.Value).starts_with(kPlaceholder))
            continue;
        QuantityKey key{static_cast<int>(filled), static_cast<int>(s), {}};
        int unitExponent = 0;
        std::optional<ScaledNumber> number;
        // Only Value slots carry a unit and a number; other kinds keep an empty unit and are
        // written as text.
        if (kind == results::SlotKind::Value) {
            std::tie(unitExponent, key.unit) = SplitUnit(value.Unit);
            number = ReadScaledNumber(value.Value);
        }
        if (scanning) {
            // The quantity is created even when the value is no number, so a slot that only holds
            // words still gets a text column; only numbers count toward its exponent.
            Quantity& quantity = quantities_[key];
            if (number) ++quantity.exponents[number->exponent + unitExponent];
            continue;
        }
        const auto found = quantities_.find(key);
        // A key the scan never met gets no cell.
        if (found == quantities_.end()) continue;
        SheetCell cell;
        if (number) {
            // Rescaled to the column's power: "0.28k" in Ω in a column of exponent 6 gives 0.28 *
            // 10^(3 + 0 - 6) = 0.00028.
            const double inColumnUnit =
                number->number *
                std::pow(10.0, number->exponent + unitExponent - found->second.exponent);
            if (number->bound == 0) {
                cell.kind = SheetCell::Kind::Number;
                cell.number = inColumnUnit;
            } else {
                // A bound is no measured value to sum or average: it stays text, in the
                // column's unit.
                cell.kind = SheetCell::Kind::Text;
                cell.text = number->bound + GeneralNumberText(inColumnUnit, 15);
            }
        } else {
            // A value that is no number keeps the instrument's text, converted to UTF-8.
            cell.kind = SheetCell::Kind::Text;
            cell.text = ToUtf8(value.Value);
        }
        row[found->second.column] = std::move(cell);
    }
}

}  // namespace tessaro::sheets
