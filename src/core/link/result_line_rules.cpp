/*
 * Rewrites the function number at the head of a family-A result line by instrument class, and
 * names a measurement from its function and sub-function through a row table. Both work on text.
 * Positions count from 1, and "F;" takes the first two, so the function number starts at character
 * 3. When that number has two digits, character 6 is the first character of the next field. Class
 * and codes must parse whole: otherwise the line is kept unchanged, or the name is empty.
 */
#include "core/link/result_line_rules.h"

#include <charconv>
#include <initializer_list>
#include <optional>

namespace tessaro {
namespace {

// The whole text must be an integer; an empty class, trailing characters as in "51a" or a value
// out of int range give nothing, and the line is then kept.
std::optional<int> ClassNumber(std::string_view instrumentClass) {
    int value = 0;
    const auto [end, error] = std::from_chars(
        instrumentClass.data(), instrumentClass.data() + instrumentClass.size(), value);
    if (error != std::errc() || end != instrumentClass.data() + instrumentClass.size())
        return std::nullopt;
    return value;
}

// Characters are counted from 1 as the instruments' documentation counts them.
char CharAt(const std::string& line, size_t position) {
    // Position 0 or past the end gives '\0', which CharIn never accepts, so tests on short lines
    // simply fail.
    return position >= 1 && position <= line.size() ? line[position - 1] : '\0';
}

// True only when the line reaches far enough; from must be at least 1, which every call here keeps
// by passing 3.
bool CharsAre(const std::string& line, size_t from, std::string_view text) {
    return line.size() >= from - 1 + text.size() && line.compare(from - 1, text.size(), text) == 0;
}

// Callers test CharsAre first with a text of the same length, so the line keeps its size.
void SetChars(std::string& line, size_t from, std::string_view text) {
    line.replace(from - 1, text.size(), text);
}

// Turns a function number n into 5n: "F;6;2" becomes "F;56;2".
void InsertFive(std::string& line) {
    if (line.size() >= 2) line.insert(2, "5");
}

bool CharIn(char c, std::string_view set) {
    return c != '\0' && set.find(c) != std::string_view::npos;
}

// The second half of the rule of classes 51 to 54 (after the 5 has been inserted).
void ApplyNewerNumbering(std::string& line) {
    // "F;56;3" becomes "F;61;3" and "F;56;5" becomes "F;62;5"; a 56 followed by any other
    // character stays.
    if (CharsAre(line, 3, "56") && CharIn(CharAt(line, 6), "2347")) {
        SetChars(line, 3, "61");
    } else if (CharsAre(line, 3, "59")) {
        SetChars(line, 3, "63");
    } else if (CharsAre(line, 3, "56") && CharIn(CharAt(line, 6), "56")) {
        SetChars(line, 3, "62");
    }
    // An original 10 became 510 after the inserted 5; overwriting "51" with "64" and erasing the
    // leftover 0 goes "F;510;" to "F;640;" to "F;64;".
    if (CharsAre(line, 3, "510")) {
        SetChars(line, 3, "64");
        line.erase(4, 1);
    }
}

// Only the start of the number is compared; true tells the caller a row applied, so its fallback
// is skipped.
bool Renumber(std::string& line,
              std::initializer_list<std::pair<std::string_view, std::string_view>> rows) {
    for (const auto& [from, to] : rows) {
        if (CharsAre(line, 3, from)) {
            SetChars(line, 3, to);
            return true;
        }
    }
    return false;
}

}  // namespace

// Fewer than index semicolons gives an empty view, and the last field runs to the line's end:
// FieldAt("F;56;2;x", 2) is "2".
std::string_view FieldAt(std::string_view line, size_t index) {
    size_t start = 0;
    for (size_t i = 0; i < index; ++i) {
        const size_t semicolon = line.find(';', start);
        if (semicolon == std::string_view::npos) return {};
        start = semicolon + 1;
    }
    const size_t end = line.find(';', start);
    return line.substr(start, end == std::string_view::npos ? line.npos : end - start);
}

std::string NormaliseResultLine(std::string_view text, std::string_view instrumentClass) {
    std::string line(text);
    const std::optional<int> number = ClassNumber(instrumentClass);
    if (!number || line.size() < 3) return line;
    const int c = *number;
    if (c >= 51 && c <= 54) {
        InsertFive(line);
        ApplyNewerNumbering(line);
    } else if (c == 55) {
        // Class 55: 13 and 12 become 71 and 72; otherwise a leading 7 gets a 3 after it, "F;7;"
        // becoming "F;73;".
        if (!Renumber(line, {{"13", "71"}, {"12", "72"}}) && CharAt(line, 3) == '7')
            line.insert(3, "3");
    } else if (c == 70 || c == 72 || c == 73) {
        if (!Renumber(line, {{"11", "65"}, {"12", "66"}, {"13", "68"}, {"14", "69"}})) {
            InsertFive(line);
            ApplyNewerNumbering(line);
        }
    } else if (c >= 80 && c <= 83) {
        // A one-digit number gets the leading 5; a two-digit one is renumbered, with 16
        // overwritten to 11 and then made 113 by the 3 inserted before its semicolon.
        if (CharIn(CharAt(line, 3), "123456789") && CharAt(line, 4) == ';') {
            InsertFive(line);
        } else if (CharAt(line, 5) == ';') {
            if (CharsAre(line, 3, "16")) {
                SetChars(line, 3, "11");
                line.insert(4, "3");
            } else {
                Renumber(line, {{"11", "65"}, {"13", "68"}, {"14", "69"}});
            }
        }
        // Runs after either path; 10 goes straight to 64 because this branch never makes it 510.
        if (CharsAre(line, 3, "56") && CharIn(CharAt(line, 6), "2347")) {
            SetChars(line, 3, "61");
        } else if (CharsAre(line, 3, "56") && CharIn(CharAt(line, 6), "56")) {
            SetChars(line, 3, "62");
        } else if (CharsAre(line, 3, "59")) {
            SetChars(line, 3, "63");
        }
        if (CharsAre(line, 3, "10")) SetChars(line, 3, "64");
    } else if (c == 75) {
        // Class 75: 13 becomes 67; any other number starting with 1 to 8 gets the leading 5, so
        // "F;4;" becomes "F;54;".
        if (!Renumber(line, {{"13", "67"}}) && CharIn(CharAt(line, 3), "12345678"))
            InsertFive(line);
    } else if (c == 62) {
        // The first four characters are replaced whatever they hold, keeping the rest: "F;1;x"
        // becomes "F;81;x".
        if (CharsAre(line, 3, "1;"))
            line = "F;81" + line.substr(3);
        else if (CharsAre(line, 3, "2;"))
            line = "F;80" + line.substr(3);
    }
    return line;
}

namespace {

// subTo is ignored when subFrom is -1; joiner is appended after the key's text even without a
// suffixKey.
struct NameRow {
    int function;
    int subFrom;  // -1: any sub-function
    int subTo;
    std::string_view key;
    bool literal;
    std::string_view suffixKey;  // a second text after a literal joiner
    std::string_view joiner;
};

// The first matching row wins, so a specific sub-function row must precede an any-row of the same
// code, as function 55 does with sub-function 5.
constexpr NameRow kNames[] = {
    {40, 1, 1, "Rpe", true, {}, {}},
    {40, 2, 2, "Rpe (rcd)", true, {}, {}},
    {41, -1, -1, "text528", false, {}, {}},
    {51, -1, -1, "Funct_VOLT", false, {}, {}},
    {52, 0, 0, "text304", false, {}, {}},
    {52, 10, 15, "text304", false, {}, {}},
    {52, 1, 1, "text304", false, {}, " dU"},
    {52, 16, 21, "text304", false, {}, " dU"},
    {53, 1, 1, "text305", false, {}, {}},
    {53, 10, 12, "text305", false, {}, {}},
    {53, 2, 2, "Funct_ZsRCD", false, {}, {}},
    {53, 13, 15, "Funct_ZsRCD", false, {}, {}},
    {54, 1, 1, "Funct_RCD-t", false, {}, {}},
    {54, 13, 15, "Funct_RCD-t", false, {}, {}},
    {54, 2, 2, "Funct_RCD-I", false, {}, {}},
    {54, 16, 18, "Funct_RCD-I", false, {}, {}},
    {54, 3, 3, "Funct_RCD-Auto", false, {}, {}},
    {54, 19, 21, "Funct_RCD-Auto", false, {}, {}},
    {54, 4, 4, "Funct_RCD-Uc", false, {}, {}},
    {54, 10, 12, "Funct_RCD-Uc", false, {}, {}},
    {55, 5, 5, "Funct_ISO_PV", false, {}, {}},
    {55, -1, -1, "Funct_R-ISO", false, {}, {}},  // every other sub-function
    {56, 0, 0, "Funct_CONT", false, {}, {}},
    {56, 1, 1, "Funct_R-LowOhm", false, {}, {}},
    {57, -1, -1, "text308", false, {}, {}},
    {58, -1, -1, "text309", false, {}, {}},
    {61, -1, -1, "Funct_CONT", false, {}, {}},
    {62, -1, -1, "Funct_CONT", false, {}, {}},
    {63, -1, -1, "text525", false, {}, {}},
    {64, -1, -1, "Funct_SOCKET", false, {}, {}},
    {65, 1, 1, "Funct_POWER", false, {}, {}},
    {65, 2, 2, "Funct_ENERGY", false, {}, {}},
    {65, 3, 3, "Funct_HARMONICS", false, {}, {}},
    {65, 6, 6, "Funct_SCOPE", false, {}, {}},
    {66, 1, 1, "Funct_PANEL", false, {}, {}},
    {66, 2, 2, "Funct_UoIsc", false, {}, {}},
    {66, 3, 3, "Funct_INVERT", false, {}, {}},
    {66, 4, 4, "Funct_ENV", false, {}, {}},
    {66, 5, 5, "Funct_UI", false, {}, {}},
    {67, 1, 1, "Funct_UIf", false, "Phase_15", "  2 "},
    {67, 2, 2, "Funct_UIf", false, "Phase_15", "  3 "},
    {68, -1, -1, "Funct_ISFL", false, {}, {}},
    {69, -1, -1, "Funct_IMD-CHECK", false, {}, {}},
    {71, -1, -1, "Funct_CONTVOLT", false, {}, {}},
    {72, -1, -1, "Funct_STEPVOLT", false, {}, {}},
    {73, 3, 4, "Funct_EARTH", false, {}, {}},
    {80, -1, -1, "Funct_RESIST", false, {}, {}},
    {81, -1, -1, "Funct_VOLT", false, {}, {}},
    {113, -1, -1, "text313", false, {}, {}},
    {116, -1, -1, "Funct_DIAGN-TEST", false, {}, {}},
};

std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string FunctionName(std::string_view function, std::string_view subFunction,
                         const TextLookup& texts) {
    // A sub-function that is not a number still matches rows that accept any sub-function.
    const std::optional<int> code = Number(function);
    if (!code) return {};
    const std::optional<int> sub = Number(subFunction);
    // Without a lookup each key stands for its own text.
    const auto text = [&](std::string_view key) { return texts ? texts(key) : std::string(key); };
    for (const NameRow& row : kNames) {
        if (row.function != *code) continue;
        const bool any = row.subFrom < 0;
        // Function "52" with sub-function "17" passes the 16 to 21 row: text304's text plus " dU";
        // "67" with "2" gives Funct_UIf's text, "  3 " and Phase_15's text.
        if (!any && !(sub && *sub >= row.subFrom && *sub <= row.subTo)) continue;
        std::string name = row.literal ? std::string(row.key) : text(row.key);
        name += row.joiner;
        if (!row.suffixKey.empty()) name += text(row.suffixKey);
        return name;
    }
    return {};
}

}  // namespace tessaro
