/*
 * Turns the function lines of an item's measurements into one report figure per quantity. Each
 * line is decoded into the shared work area and kept only when its function code is listed for the
 * quantity; then the slots named by the first reading whose condition holds are taken from the
 * quantity's record. Extreme quantities merge every value through CompareValues, which reads
 * "<"/">" signs and "k"/"m" prefixes and keeps the maximum or minimum. Agreement quantities keep
 * the first non-empty value and become the conflict text once a later one differs by SameValue.
 * Unit rules append a prefix letter by unit, so values given in different units compare on one
 * scale.
 */
#include "core/results/report_values.h"

#include <array>
#include <charconv>

#include "core/results/function_line_decoder.h"
#include "core/results/record_catalogue.h"
#include "core/results/units.h"
#include "core/text/language_texts.h"

namespace tessaro::results {
namespace {

// ---- reading value texts ----

struct ValueText {
    // False when no digit came before the scan stopped, as for "" or "-"; such a text counts as
    // absent, not as zero.
    bool present = false;
    bool whole = true;   // the scan reached the end of the text
    std::string number;  // scaled to base units once a prefix was read
    // The last '<' or '>' seen anywhere in the text, or 0; it only decides between equal values.
    char sign = 0;
    // 'k' or 'm' once a prefix has scaled the number; WrittenBack uses it to undo the scaling.
    char prefix = 0;
    double value = 0;
};

// Digits, '.' and ',' build the number, '<' and '>' set the sign, and 'k' or 'm' scales the digits
// read so far by a thousand. Any other character stops the scan and clears whole. The result is
// nullopt only when the collected digits do not parse. Example: "400m" collects "400", the 'm'
// divides it by 1000 and keeps prefix 'm', so value ends as 0.4.
std::optional<ValueText> ReadValueText(std::string_view text) {
    ValueText read;
    for (char c : text) {
        if ((c >= '0' && c <= '9') || c == '.' || c == ',') {
            read.number += c;
        } else if (c == '<' || c == '>') {
            read.sign = c;
        } else if (c == 'm' || c == 'k') {
            // A prefix with no number before it ends the value.
            if (read.number.empty()) {
                read.whole = false;
                break;
            }
            // The digits are parsed here as well, so a malformed number before a prefix, such as
            // "1.2.3k", already gives nullopt.
            const auto number = ReadNumber(read.number);
            if (!number) return std::nullopt;
            read.number = FormatNumber(c == 'm' ? *number / 1000 : *number * 1000);
            read.prefix = c;
        } else {
            read.whole = false;
            break;
        }
    }
    read.present = !read.number.empty();
    if (!read.present) return read;
    const auto number = ReadNumber(read.number);
    if (!number) return std::nullopt;
    read.value = *number;
    return read;
}

// Sign first, then the number in the prefix's scale and the prefix letter again, so "<400m" read
// as 0.4 comes back as "<", 400 formatted, then "m". With no prefix the digits are kept as
// collected, commas included.
std::string WrittenBack(const ValueText& read) {
    std::string text;
    if (read.sign) text += read.sign;
    if (read.prefix == 'm') {
        text += FormatNumber(read.value * 1000);
    } else if (read.prefix == 'k') {
        text += FormatNumber(read.value / 1000);
    } else {
        text += read.number;
    }
    if (read.prefix) text += read.prefix;
    return text;
}

// ---- the quantity table ----

enum class Kind { Extreme, Agreement };
// Chooses the prefix letter WithUnitRule appends to a value according to its unit, so that
// ReadValueText brings values of different units to one base before comparing.
enum class UnitRule {
    None,
    Megaohm,  // insulation: the value is written in megaohm, whatever unit the line gave
    OhmKiloMilli,
    Ampere,
    Milliseconds,  // "ms" keeps an "m" on the value
};

// Every set part must hold: modes has a bit per Mode value and excludeModes turns it into a
// blacklist, equalsSlot must hold exactly equalsText, each bit of nonEmptySlots names a slot that
// must be filled, and deviceSlot must hold a real device entry.
struct Condition {
    std::uint32_t modes = 0;  // 0: any Mode
    bool excludeModes = false;
    int equalsSlot = -1;
    std::string_view equalsText = {};
    std::uint32_t nonEmptySlots = 0;  // bit per slot
    int deviceSlot = -1;
};

// Up to three slots read when the condition holds; -1 marks an unused place.
struct Reading {
    Condition when;
    std::array<int, 3> slots{-1, -1, -1};
};

// A report quantity: the function codes whose lines count, the record read, two readings tried in
// order, and whether values merge to an extreme or must agree.
struct QuantityRow {
    std::string_view name;
    std::array<int, 5> codes;  // 0 ends the list
    RecordId record;
    std::array<Reading, 2> readings;  // the first whose condition holds is read
    Kind kind;
    UnitRule rule = UnitRule::None;
};

constexpr std::uint32_t Bit(int n) {
    return std::uint32_t{1} << n;
}

constexpr Condition AnyMode() {
    return {};
}
constexpr Condition ModeIs(int mode) {
    return {Bit(mode)};
}
// Holds for every Mode except 24, 25 and 26, including a record without a Mode byte, which Holds
// reads as 0.
constexpr Condition NotPvInsulation() {
    return {Bit(24) | Bit(25) | Bit(26), true};
}
// Also requires slot 21 to read exactly the multiplier text, such as "x1".
constexpr Condition ModeWithMultiplier(int mode, std::string_view multiplier) {
    return {Bit(mode), false, 21, multiplier};
}
constexpr Condition NonEmpty(std::uint32_t slots) {
    return {0, false, -1, {}, slots};
}
constexpr Condition DeviceIn(int slot) {
    return {0, false, -1, {}, 0, slot};
}

constexpr Reading Read(Condition when, int a, int b = -1, int c = -1) {
    return {when, {a, b, c}};
}
// Fills the second place of rows with one reading. It holds only for Mode 31, and even then its
// slots are all -1, so nothing is read.
constexpr Reading kNever{{Bit(31)}, {-1, -1, -1}};

// CodeListed ignores the zeros that pad each array after the three codes.
constexpr std::array<int, 5> kIsoCodes{2, 102, 55};
constexpr std::array<int, 5> kContCodes{3, 103, 56};
constexpr std::array<int, 5> kLineCodes{4, 104, 52};
constexpr std::array<int, 5> kLoopCodes{5, 105, 53};
constexpr std::array<int, 5> kRcdCodes{6, 106, 54};

// FindQuantity searches this linearly, so the first row with a name wins. Example: for RCD_t_X1 a
// line in Mode 0 whose slot 21 reads "x1" gives slot 2, while a line in Mode 2 gives slots 8 and
// 9, both merged into the extreme.
const QuantityRow kQuantities[] = {
    {"ISO_Rln",
     kIsoCodes,
     RecordId::ISO,
     {Read(NotPvInsulation(), 0), kNever},
     Kind::Extreme,
     UnitRule::Megaohm},
    {"ISO_Rlpe",
     kIsoCodes,
     RecordId::ISO,
     {Read(NotPvInsulation(), 1), kNever},
     Kind::Extreme,
     UnitRule::Megaohm},
    {"ISO_Rnpe",
     kIsoCodes,
     RecordId::ISO,
     {Read(NotPvInsulation(), 2), kNever},
     Kind::Extreme,
     UnitRule::Megaohm},
    {"ISO_R",
     kIsoCodes,
     RecordId::ISO,
     {Read(NotPvInsulation(), 3), kNever},
     Kind::Extreme,
     UnitRule::Megaohm},
    {"CONT_R", kContCodes, RecordId::CONT, {Read(ModeIs(1), 1), kNever}, Kind::Extreme},
    {"CONT_Rpl", kContCodes, RecordId::CONT, {Read(ModeIs(1), 2), kNever}, Kind::Extreme},
    {"CONT_Rmi", kContCodes, RecordId::CONT, {Read(ModeIs(1), 3), kNever}, Kind::Extreme},
    {"CONT_R_LPE", kContCodes, RecordId::CONT, {Read(ModeIs(3), 1), kNever}, Kind::Extreme},
    {"CONT_Rpl_LPE", kContCodes, RecordId::CONT, {Read(ModeIs(3), 2), kNever}, Kind::Extreme},
    {"CONT_Rmi_LPE", kContCodes, RecordId::CONT, {Read(ModeIs(3), 3), kNever}, Kind::Extreme},
    {"CONT_Loop", kContCodes, RecordId::CONT, {Read(ModeIs(2), 5), kNever}, Kind::Extreme},
    {"Z-LINE_Z",
     kLineCodes,
     RecordId::ZLINE,
     {Read(AnyMode(), 0), kNever},
     Kind::Extreme,
     UnitRule::OhmKiloMilli},
    {"Z-LINE_Isc",
     kLineCodes,
     RecordId::ZLINE,
     {Read(AnyMode(), 1), kNever},
     Kind::Extreme,
     UnitRule::Ampere},
    {"Z-LINE_dU", kLineCodes, RecordId::ZLINE, {Read(AnyMode(), 17), kNever}, Kind::Extreme},
    {"Line_ArtChr8", kLineCodes, RecordId::ZLINE, {Read(DeviceIn(4), 4), kNever}, Kind::Agreement},
    {"Line_In9", kLineCodes, RecordId::ZLINE, {Read(DeviceIn(4), 5), kNever}, Kind::Agreement},
    {"Line_AusZ10",
     kLineCodes,
     RecordId::ZLINE,
     {Read(DeviceIn(4), 6), kNever},
     Kind::Agreement,
     UnitRule::Milliseconds},
    {"Z-LOOP_Z",
     kLoopCodes,
     RecordId::ZLOOP,
     {Read(NonEmpty(Bit(0)), 0), Read(NonEmpty(Bit(2) | Bit(4)), 2, 4)},
     Kind::Extreme,
     UnitRule::OhmKiloMilli},
    {"Z-LOOP_Isc",
     kLoopCodes,
     RecordId::ZLOOP,
     {Read(NonEmpty(Bit(1)), 1), Read(NonEmpty(Bit(3) | Bit(5)), 3, 5)},
     Kind::Extreme,
     UnitRule::Ampere},
    {"Loop_ArtChr8", kLoopCodes, RecordId::ZLOOP, {Read(DeviceIn(8), 8), kNever}, Kind::Agreement},
    {"Loop_In9", kLoopCodes, RecordId::ZLOOP, {Read(DeviceIn(8), 9), kNever}, Kind::Agreement},
    {"Loop_AusZ10",
     kLoopCodes,
     RecordId::ZLOOP,
     {Read(DeviceIn(8), 10), kNever},
     Kind::Agreement,
     UnitRule::Milliseconds},
    {"RCD_I",
     kRcdCodes,
     RecordId::RCD,
     {Read(ModeIs(1), 0), Read(ModeIs(2), 14, 15)},
     Kind::Extreme},
    {"RCD_t_X1",
     kRcdCodes,
     RecordId::RCD,
     {Read(ModeWithMultiplier(0, "x1"), 2), Read(ModeIs(2), 8, 9)},
     Kind::Extreme},
    {"RCD_t_X5",
     kRcdCodes,
     RecordId::RCD,
     {Read(ModeWithMultiplier(0, "x5"), 2), Read(ModeIs(2), 10, 11)},
     Kind::Extreme},
    {"RCD_Uc", kRcdCodes, RecordId::RCD, {Read(AnyMode(), 3, 4, 5), kNever}, Kind::Extreme},
    {"RCD_Idn", kRcdCodes, RecordId::RCD, {Read(NonEmpty(Bit(19)), 19), kNever}, Kind::Agreement},
};

// Device text that Holds treats like an empty device slot.
constexpr std::string_view kBlankPlaceholder = "#S272#S272#S272";

const QuantityRow* FindQuantity(std::string_view name) {
    for (const QuantityRow& row : kQuantities) {
        if (row.name == name) return &row;
    }
    return nullptr;
}

// A Mode of 32 or more is in no set, so it fails an including condition and passes an excluding
// one. Example: ModeIs(1) with Mode 2 gives inModes false, equal to excludeModes, so the record is
// rejected.
bool Holds(const Condition& when, const RecordAccess& record) {
    const std::uint8_t* modeByte = record.Header(HeaderField::Mode);
    const std::uint8_t mode = modeByte ? *modeByte : 0;
    if (when.modes != 0) {
        const bool inModes = mode < 32 && (when.modes & Bit(mode)) != 0;
        if (inModes == when.excludeModes) return false;
    }
    auto slotText = [&](int slot) -> const std::string& {
        return record.slots[static_cast<std::size_t>(slot)].Value;
    };
    if (when.equalsSlot >= 0 && slotText(when.equalsSlot) != when.equalsText) return false;
    // Bits must name slots the record has, because slots are indexed without a bound check.
    for (int slot = 0; slot < 32; ++slot) {
        if ((when.nonEmptySlots & Bit(slot)) && slotText(slot).empty()) return false;
    }
    if (when.deviceSlot >= 0) {
        const std::string& device = slotText(when.deviceSlot);
        // An empty slot, the placeholder and "*F" all count as no device, so the agreement reading
        // skips that line.
        if (device.empty() || device == kBlankPlaceholder || device == "*F") return false;
    }
    return true;
}

// The unit itself is dropped; only the letter stays on the value. Example under Ampere: "1.2" with
// unit "kA" becomes "1.2k", read later as 1200. Units the rule does not list leave the value
// unchanged.
std::string WithUnitRule(const TResultValue& slot, UnitRule rule) {
    std::string value = slot.Value;
    const std::string& unit = slot.Unit;
    switch (rule) {
        case UnitRule::None:
            break;
        case UnitRule::Megaohm:
            // The insulation column counts in megaohm, and the comparison knows two prefixes
            // only: "k" multiplies by a thousand, "m" divides by it. So a gigaohm value is a
            // thousand megaohm ("k") and a kiloohm value a thousandth of one ("m"); 500 kohm is
            // 0.5 Mohm and must lose against 1 Mohm. Megaohm, and a unit without a prefix, are
            // already the column's unit.
            if (unit == "G#S258") value += 'k';
            if (unit == "k#S258") value += 'm';
            break;
        case UnitRule::OhmKiloMilli:
            if (unit == "k#S258") value += 'k';
            if (unit == "m#S258") value += 'm';
            break;
        case UnitRule::Ampere:
            if (unit == "kA") value += 'k';
            if (unit == "mA") value += 'm';
            break;
        case UnitRule::Milliseconds:
            if (unit == "ms") value += 'm';
            break;
    }
    return value;
}

// True only when the whole text parses as an integer found in the list; an empty text or trailing
// characters give false, and the padding zeros never match.
bool CodeListed(const std::array<int, 5>& codes, std::string_view codeText) {
    int code = 0;
    const auto [end, error] =
        std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
    if (error != std::errc() || end != codeText.data() + codeText.size()) return false;
    for (int listed : codes) {
        if (listed != 0 && listed == code) return true;
    }
    return false;
}

}  // namespace

// With both values present, "Min" keeps the smaller and "Max" the larger; any other mode keeps the
// first. On equal values the text whose sign points the mode's way wins, the second if both do:
// Min of "0.5" and "<0.5" gives "<0.5" as Str2. With one value present it is written back; with
// none, text and which stay empty.
std::optional<Comparison> CompareValues(std::string_view first, std::string_view second,
                                        std::string_view mode) {
    const auto a = ReadValueText(first);
    const auto b = ReadValueText(second);
    if (!a || !b) return std::nullopt;
    Comparison result;
    if (a->present && b->present) {
        // The first text is copied as given, not rebuilt, so its spelling survives apart from the
        // comma change below.
        result = {std::string(first), "Str1"};
        if (mode == "Min") {
            if (a->value > b->value) {
                result = {WrittenBack(*b), "Str2"};
            } else if (a->value == b->value) {
                if (a->sign == '<') result = {WrittenBack(*a), "Str1"};
                if (b->sign == '<') result = {WrittenBack(*b), "Str2"};
            }
        } else if (mode == "Max") {
            if (a->value < b->value) {
                result = {WrittenBack(*b), "Str2"};
            } else if (a->value == b->value) {
                if (a->sign == '>') result = {WrittenBack(*a), "Str1"};
                if (b->sign == '>') result = {WrittenBack(*b), "Str2"};
            }
        }
    } else if (a->present) {
        result = {WrittenBack(*a), "Str1"};
    } else if (b->present) {
        result = {WrittenBack(*b), "Str2"};
    }
    // Commas become points only in the result, after both numbers were read.
    for (char& c : result.text) {
        if (c == ',') c = '.';
    }
    return result;
}

// Example: "<1" and "1" differ by sign; "1.2V" is not whole, so it matches only the same spelling.
bool SameValue(std::string_view first, std::string_view second) {
    const auto a = ReadValueText(first);
    const auto b = ReadValueText(second);
    // Device types and other words are compared as they are spelt.
    if (!a || !b || !a->present || !b->present || !a->whole || !b->whole) return first == second;
    return a->sign == b->sign && a->value == b->value;
}

std::string_view ConflictTextKey() {
    return LanguageKey("Conflict_10");
}

// An unknown quantity gives an empty text with nothing unreadable. The mode matters only for
// extreme quantities, where it goes to CompareValues.
ReportValue ExtractReadableValue(std::span<const MeasurementLines> measurements,
                                 std::string_view quantity, std::string_view mode,
                                 DocumentResults& results, std::string_view conflictText) {
    ReportValue extracted;
    const QuantityRow* row = FindQuantity(quantity);
    if (!row) return extracted;
    std::string& result = extracted.text;
    std::optional<std::string> agreed;
    for (const MeasurementLines& measurement : measurements) {
        if (!measurement.fpLines) continue;
        for (std::string_view line : *measurement.fpLines) {
            // Decode refills the shared work area, so the record access below must be taken after
            // it and used before the next line is decoded.
            const DecodeOutcome outcome = results.Decode(line, measurement.protocolVersion);
            // Lines whose decode ended as Failed still reach the code check; any other outcome
            // skips the line.
            if (outcome != DecodeOutcome::Decoded && outcome != DecodeOutcome::Failed) continue;
            if (!CodeListed(row->codes, results.Data().Code)) continue;
            const RecordAccess record = AccessOf(results.Data(), row->record);
            const Reading* reading = nullptr;
            // Only the first reading that holds is used; if none holds the line adds nothing.
            for (const Reading& candidate : row->readings) {
                if (Holds(candidate.when, record)) {
                    reading = &candidate;
                    break;
                }
            }
            if (!reading) continue;
            for (int slot : reading->slots) {
                if (slot < 0) continue;
                std::string value =
                    WithUnitRule(record.slots[static_cast<std::size_t>(slot)], row->rule);
                if (row->kind == Kind::Extreme) {
                    // The result so far was written by the comparison, so only the new value
                    // can be unreadable: it is left out and named, the others still count.
                    if (const auto merged = CompareValues(value, result, mode)) {
                        result = merged->text;
                    } else {
                        extracted.unreadable.push_back(std::move(value));
                    }
                } else if (!value.empty()) {
                    // A later value that SameValue finds different replaces the result with the
                    // conflict text and ends the scan at once, leaving the remaining lines
                    // undecoded.
                    if (agreed && !SameValue(*agreed, value)) {
                        result = std::string(conflictText);
                        return extracted;
                    }
                    if (!agreed) agreed = value;
                    result = *agreed;
                }
            }
        }
    }
    return extracted;
}

// Any unreadable value turns the whole figure into nullopt, even when a conflict ended the scan;
// ExtractReadableValue gives the partial text instead.
std::optional<std::string> ExtractReportValue(std::span<const MeasurementLines> measurements,
                                              std::string_view quantity, std::string_view mode,
                                              DocumentResults& results,
                                              std::string_view conflictText) {
    ReportValue extracted =
        ExtractReadableValue(measurements, quantity, mode, results, conflictText);
    if (!extracted.unreadable.empty()) return std::nullopt;
    return std::move(extracted.text);
}

}  // namespace tessaro::results
