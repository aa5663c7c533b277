/*
 * Links the prefix names of function fields to slots of the function's record. It cuts value texts
 * into a number and a trailing text, which goes into the slot's unit. kPrefixTargets is indexed
 * once by function number in TargetsOfFunctions, and FindPrefixTarget then scans only that
 * function's short list. SetUnits and SetDefaultUnits first reset every unit from the record
 * catalogue's defaults, resolving "Unit_" keys through the UnitTexts that FromLanguage fills.
 * SplitPrefix or SplitPrefixInto then adjusts single units. ReadNumber, FormatNumber, BaseValue
 * and DurationText convert between value texts and numbers.
 */
#include "core/results/units.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "core/common/ascii.h"
#include "core/common/number_text.h"
#include "core/results/function_codes.h"
#include "core/results/record_catalogue.h"
#include "core/text/language_texts.h"

namespace tessaro::results {
namespace {

// Which slot a prefix name stands for, per function number. Function 65 and 66 also name
// array elements; the decoder resolves those itself (function_line_decoder.cpp).
struct PrefixTarget {
    // One entry serves every function number listed here, with the same name, slot and rule.
    std::initializer_list<int> functions;
    std::string_view name;
    // Index into the record's slots span. SplitPrefixInto ignores a slot at or beyond the span's
    // size.
    int slot;
    PrefixRule rule = PrefixRule::Prepend;
};

// Names are matched exactly and case-sensitively, so "R" never matches "R1R2". Two names may share
// a slot: "R" and "RCD" both reach slot 6 for functions 5 and 53.
const PrefixTarget kPrefixTargets[] = {
    {{2, 18, 55}, "Lim", 15},
    {{2, 18, 55}, "Rln", 0},
    {{2, 18, 55}, "Rlpe", 1},
    {{2, 18, 55}, "Rnpe", 2},
    {{2, 18, 55}, "R", 3},
    {{2, 18, 55}, "R1R2", 4},
    {{2, 18, 55}, "R1R3", 5},
    {{2, 18, 55}, "R2R3", 6},
    {{3}, "FUSE_I", 7, PrefixRule::Drop},
    {{4, 52}, "FUSE_I", 5},
    {{4, 52}, "FUSE_t", 6},
    {{4, 52}, "Z", 0},
    {{4, 52}, "Isc", 1},
    {{4, 52}, "R", 2},
    {{4, 52}, "Xl", 3},
    {{4, 52}, "Z_ref", 18},
    {{4, 52}, "dU", 17},
    {{4, 52}, "dU_lim", 16},
    {{4, 52}, "Isc038", 19},
    {{4, 52}, "Isc076", 20},
    {{4, 52}, "Isc115", 21},
    {{5, 53}, "FUSE_I", 9},
    {{5, 53}, "FUSE_t", 10},
    {{5, 53}, "Z", 0},
    {{5, 53}, "Isc", 1},
    {{5, 53}, "Isc1", 3},
    {{5, 53}, "Isc2", 5},
    {{5, 53}, "R", 6},
    {{5, 53}, "RCD", 6},
    {{5, 53}, "Xl", 7},
    {{6, 54}, "Idn", 19},
    {{6, 54}, "I", 0},
    {{6, 54}, "t", 2},
    {{6, 54}, "t12_0", 6},
    {{6, 54}, "t12_180", 7},
    {{6, 54}, "t1_0", 8},
    {{6, 54}, "t1_180", 9},
    {{6, 54}, "t2_0", 12},
    {{6, 54}, "t2_180", 13},
    {{6, 54}, "t5_0", 10},
    {{6, 54}, "t5_180", 11},
    {{6, 54}, "Id_0", 14},
    {{6, 54}, "Id_180", 15},
    {{8, 57, 73}, "Re", 1},
    {{8, 57, 73}, "Rc", 2},
    {{8, 57, 73}, "Rp", 3},
    {{8, 57, 73}, "ro", 5},
    {{8, 57, 73}, "Dist", 6},
    {{9, 58}, "I", 0},
    {{9, 58}, "I1", 2},
    {{9, 58}, "I2", 3},
    {{14, 69}, "R1", 0},
    {{14, 69}, "R2", 1},
    {{14, 69}, "I1", 2},
    {{14, 69}, "I2", 3},
    {{14, 69}, "LimR", 5},
    {{14, 69}, "LimI", 4},
    {{15, 68}, "Isc1", 0},
    {{15, 68}, "Isc2", 1},
    {{15, 68}, "Lim", 2},
    {{28}, "It", 4},
    {{35}, "Z", 0},
    {{35}, "Isc", 1},
    {{35}, "R", 2},
    {{35}, "Xl", 3},
    {{66}, "alfa", 56},
    {{204}, "t1", 12, PrefixRule::Replace},
    {{204}, "t2", 13, PrefixRule::Replace},
    {{204}, "t3", 14, PrefixRule::Replace},
};

// The targets of each function number, in table order: every field with a unit asks, so the
// table is not searched whole each time.
using TargetsByFunction = std::vector<std::vector<const PrefixTarget*>>;

const TargetsByFunction& TargetsOfFunctions() {
    // Built on first use. A function-local static is initialised once even with concurrent
    // callers.
    static const TargetsByFunction byFunction = [] {
        TargetsByFunction table;
        for (const PrefixTarget& target : kPrefixTargets) {
            for (const int function : target.functions) {
                const auto index = static_cast<std::size_t>(function);
                // The table ends up as long as the largest listed function number plus one.
                // Unlisted numbers below that get empty lists.
                if (index >= table.size()) table.resize(index + 1);
                // Points into kPrefixTargets, which has static storage, so the pointers stay
                // valid.
                table[index].push_back(&target);
            }
        }
        return table;
    }();
    return byFunction;
}

// Returns nullptr for a negative number, a number past the table, or a name the function does not
// list. With several matches, the first in table order wins.
const PrefixTarget* FindPrefixTarget(int functionNumber, std::string_view name) {
    const TargetsByFunction& byFunction = TargetsOfFunctions();
    if (functionNumber < 0 || static_cast<std::size_t>(functionNumber) >= byFunction.size())
        return nullptr;
    for (const PrefixTarget* target : byFunction[static_cast<std::size_t>(functionNumber)]) {
        if (target->name == name) return target;
    }
    return nullptr;
}

// SplitNumber returns this exact text whole, with no split-off part.
constexpr std::string_view kBlankPlaceholder = "#S272#S272#S272";

// The characters a number part may hold, including spaces, commas and comparison signs. For
// example "< 0,5" stays whole, while "16A" is cut before "A".
bool IsNumberCharacter(char c) {
    return c == ' ' || c == ',' || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == '<' ||
           c == '=' || c == '>';
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

UnitTexts UnitTexts::FromLanguage(const LanguageTexts& texts) {
    UnitTexts units;
    // A text that is empty or equals kMissing is ignored, so the built-in default unit stays.
    auto take = [&](std::string_view key, std::string& target) {
        std::string text = texts.TextOf(key);
        if (!text.empty() && text != LanguageTexts::kMissing) target = std::move(text);
    };
    take(LanguageKey("Unit_A"), units.A);
    take(LanguageKey("Unit_V"), units.V);
    take(LanguageKey("Unit_Hz"), units.Hz);
    take(LanguageKey("Unit_W"), units.W);
    take(LanguageKey("Unit_VAR"), units.VAR);
    take(LanguageKey("Unit_VA"), units.VA);
    return units;
}

// The returned view points into this object's strings or into the argument, so it must not outlive
// either. An unknown "Unit_" key comes back as written.
std::string_view UnitTexts::Resolve(std::string_view unit) const {
    if (unit.size() < 5 || unit.substr(0, 5) != "Unit_") return unit;
    if (unit == "Unit_A") return A;
    if (unit == "Unit_V") return V;
    if (unit == "Unit_Hz") return Hz;
    if (unit == "Unit_W") return W;
    if (unit == "Unit_VAR") return VAR;
    if (unit == "Unit_VA") return VA;
    return unit;
}

// Walks the shorter of the two lists. Slots beyond the catalogue's defaults keep their units.
void SetDefaultUnits(RecordId record, std::span<TResultValue> slots, const UnitTexts& texts) {
    const auto defaults = InfoOf(record).slots;
    for (std::size_t i = 0; i < slots.size() && i < defaults.size(); ++i) {
        // Every line decoded runs through here: emptying and appending into the room the unit
        // has costs far less than a general assignment.
        std::string& unit = slots[i].Unit;
        unit.clear();
        unit.append(texts.Resolve(defaults[i].unit));
    }
}

bool SetUnits(int functionNumber, TResultsData& data, const UnitTexts& texts) {
    const RecordId id = RecordOfFunction(functionNumber);
    // Checked before touching data, so an unknown function leaves every unit as it was.
    if (id == RecordId::None) return false;
    SetDefaultUnits(id, AccessOf(data, id).slots, texts);
    return true;
}

// Both returned views point into field.
SplitText SplitNumber(std::string_view field) {
    if (field.empty() || field == kBlankPlaceholder || field.substr(0, 2) == "#S") {
        return {field, {}};
    }
    // Cuts at the first foreign character, and everything after it goes to the split-off part.
    // Example: "12A3" gives "12" and "A3"; "0.35" gives "0.35" and an empty split-off part.
    std::size_t cut = 0;
    while (cut < field.size() && IsNumberCharacter(field[cut]))
        ++cut;
    return {field.substr(0, cut), field.substr(cut)};
}

void ApplySplitOff(std::string& unit, std::string_view splitOff, PrefixRule rule) {
    // With nothing split off, the unit is untouched whatever the rule.
    if (splitOff.empty()) return;
    switch (rule) {
        case PrefixRule::Drop:
            return;
        case PrefixRule::Replace:
            unit.assign(splitOff);
            return;
        case PrefixRule::Prepend:
            // A field that carries the whole unit ("16A", "24.5ms") names it already: taking
            // the split-off text as it is keeps the unit from doubling ("AA", "mss").
            if (EndsWith(splitOff, unit)) {
                unit.assign(splitOff);
            } else {
                unit.insert(0, splitOff);
            }
            return;
    }
}

int PrefixSlot(int functionNumber, std::string_view name) {
    const PrefixTarget* target = FindPrefixTarget(functionNumber, name);
    return target ? target->slot : -1;
}

// The number part is returned even when the name has no target or the slot is out of range. The
// split-off text is then dropped.
std::string_view SplitPrefixInto(int functionNumber, std::string_view name, std::string_view field,
                                 std::span<TResultValue> slots) {
    const SplitText split = SplitNumber(field);
    if (split.splitOff.empty()) return split.number;
    const PrefixTarget* target = FindPrefixTarget(functionNumber, name);
    if (target && static_cast<std::size_t>(target->slot) < slots.size()) {
        ApplySplitOff(slots[static_cast<std::size_t>(target->slot)].Unit, split.splitOff,
                      target->rule);
    }
    return split.number;
}

std::string_view SplitPrefix(int functionNumber, std::string_view name, std::string_view field,
                             TResultsData& data) {
    const RecordId id = RecordOfFunction(functionNumber);
    // A function without a record still has its number cut from the field.
    if (id == RecordId::None) return SplitNumber(field).number;
    return SplitPrefixInto(functionNumber, name, field, AccessOf(data, id).slots);
}

// Example: " 0,35 " is trimmed, turned into "0.35" and read as 0.35. "1,234.5" becomes "1.234.5",
// and from_chars stops at the second dot, so the result is nullopt.
std::optional<double> ReadNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // The 64-character limit keeps the copy within the 65-byte buffer.
    if (text.empty() || text.size() > 64) return std::nullopt;
    char buffer[65] = {};
    std::size_t length = 0;
    for (char c : text) {
        const bool allowed = (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '+' ||
                             c == '-' || c == 'e' || c == 'E';
        if (!allowed) return std::nullopt;
        buffer[length++] = (c == ',') ? '.' : c;
    }
    const char* begin = buffer;
    const char* end = buffer + length;
    // std::from_chars does not accept a leading plus sign, so it is skipped here. A lone "+" then
    // leaves nothing to read and gives nullopt.
    if (*begin == '+') ++begin;
    if (begin == end) return std::nullopt;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // Rejects partial reads such as "1.5x" as well as failures such as a lone "-".
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::string FormatNumber(double value) {
    // Upper case as "%G" writes it: "1.5E-05", "INF".
    std::string text = AsciiUpperCase(GeneralNumberText(value, 15));
    // Exponents are written without a plus sign and without leading zeros ("1.5E-5").
    const auto e = text.find('E');
    if (e != std::string::npos) {
        std::string mantissa = text.substr(0, e);
        std::string exponent = text.substr(e + 1);
        std::string sign;
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
            if (exponent[0] == '-') sign = "-";
            exponent.erase(0, 1);
        }
        // Removes leading zeros but keeps at least one digit. Example: "1.5E-05" becomes mantissa
        // "1.5", sign "-" and exponent "5", giving "1.5E-5"; "1E+20" becomes "1E20".
        exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
        text = mantissa + "E" + sign + exponent;
    }
    return text;
}

// Example: (">1.5", "k") drops the sign and scales to 1500, giving "1500". ("0,2", "M") gives
// "200000". With any other unit, such as ("<3", "A"), the result is "3" without a numeric check.
// An empty value gives an empty string, not nullopt.
std::optional<std::string> BaseValue(std::string_view value, std::string_view unit) {
    if (value.empty()) return std::string();
    if (value.front() == '<' || value.front() == '>') value.remove_prefix(1);
    double factor = 0;
    if (unit == "k") factor = 1e3;
    if (unit == "M") factor = 1e6;
    if (unit == "G") factor = 1e9;
    if (factor == 0) return std::string(value);
    const auto number = ReadNumber(value);
    if (!number) return std::nullopt;
    return FormatNumber(*number * factor);
}

// Negative input is treated as zero. Minutes are the total minutes less the whole hours. Example:
// 3725 seconds give 1 hour, 62 − 60 = 2 minutes and 5 seconds, so "01:02:05".
std::string DurationText(long long seconds) {
    if (seconds < 0) seconds = 0;
    const long long hours = seconds / 3600;
    const long long minutes = seconds / 60 - 60 * hours;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", hours, minutes, seconds % 60);
    return buffer;
}

}  // namespace tessaro::results
