#pragma once

// Units, unit prefixes and the numbers behind value texts.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/results/result_records.h"

namespace tessaro {
class LanguageTexts;
}

namespace tessaro::results {

// The unit texts that come from the language file; the defaults stand in while no language is
// loaded or a key is missing.
struct UnitTexts {
    std::string A = "A", V = "V", Hz = "Hz", W = "W", VAR = "VAR", VA = "VA";

    static UnitTexts FromLanguage(const LanguageTexts& texts);
    // A default unit of the record tables: a "Unit_" language key gives its text, anything else
    // is the unit itself.
    std::string_view Resolve(std::string_view unit) const;
};

// Gives every slot of the function's record its default unit. Returns false (and changes
// nothing) for a number that names no function.
bool SetUnits(int functionNumber, TResultsData& data, const UnitTexts& texts);

// How a split-off text reaches its unit.
enum class PrefixRule {
    Prepend,  // in front of the unit, unless it already ends with the unit
    Replace,  // replaces the unit
    Drop      // goes nowhere
};

struct SplitText {
    std::string_view number;    // the field without the split-off text
    std::string_view splitOff;  // empty when the field is all number
};

// Cuts the field at its first character that cannot belong to a number. Empty fields, the
// blank placeholder and symbol codes are left whole.
SplitText SplitNumber(std::string_view field);

// Puts a split-off text into a unit by the rule. Repeating it with the same text changes
// nothing more, and a text that already carries the unit ("ms" into "s", "A" into "A") is not
// doubled.
void ApplySplitOff(std::string& unit, std::string_view splitOff, PrefixRule rule);

// The prefix routine for fixed slots: looks up which slot the name stands for with this
// function number, moves the split-off text into that slot's unit and returns the number part.
// A name the function does not know leaves every unit alone; the prefix is still removed.
std::string_view SplitPrefix(int functionNumber, std::string_view name, std::string_view field,
                             TResultsData& data);

// As SplitPrefix, for a decoder that already holds the function's record.
std::string_view SplitPrefixInto(int functionNumber, std::string_view name, std::string_view field,
                                 std::span<TResultValue> slots);

// Sets the default units into a record's slots.
void SetDefaultUnits(RecordId record, std::span<TResultValue> slots, const UnitTexts& texts);

// The slot a prefix name stands for, or -1.
int PrefixSlot(int functionNumber, std::string_view name);

// Reads a value text with "." or "," as the decimal separator; nullopt for anything else
// (signs "<" ">", units, thousands separators).
std::optional<double> ReadNumber(std::string_view text);

// General format with up to 15 significant digits and "." as separator ("1200", "0.35",
// "1.5E-5").
std::string FormatNumber(double value);

// The value in base units as text when the unit is a bare prefix "k", "M" or "G"; otherwise
// the value without its comparison sign. nullopt when a prefixed value is not a number.
std::optional<std::string> BaseValue(std::string_view value, std::string_view unit);

// hh:mm:ss with at least two digits each; hours may grow beyond two digits.
std::string DurationText(long long seconds);

}  // namespace tessaro::results
