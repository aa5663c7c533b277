/*
 * Turns stored measurement records from three instrument families into semicolon-joined result
 * lines plus a display name. Insulation and installation records share one layout: a fixed header,
 * a function code byte, then groups of a letter, an index byte, a unit code byte and a
 * zero-terminated value text (insulation "T" and "D" groups have no index or unit). The function
 * code picks a table row that fixes the line's leading fields, minimum length and defaults. Each
 * group's letter and index are then mapped to a field number and its unit code to a text, with
 * per-function overrides checked first. Machine-tester records are fixed 21-byte blocks with BCD
 * time and date and three packed values. Every user-facing text goes through the optional
 * TextLookup.
 */
#include "core/link/record_decoders.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

namespace tessaro {
namespace {

// With an empty lookup the key itself becomes the text, so a name shows up as, for example,
// "Funct_VOLTAGE".
std::string Text(const TextLookup& texts, std::string_view key) {
    return texts ? texts(key) : std::string(key);
}

// The result line under construction: fields numbered from 1.
class FieldList {
public:
    // Field numbers start at 1, and field 0 is silently ignored, which the default tables rely on
    // for their unused slots. Setting a field past the end grows the list with empty fields, so
    // Set(5, "x") on an empty list leaves four empty fields and then "x".
    void Set(size_t field, std::string text) {
        if (field == 0) return;
        if (fields_.size() < field) fields_.resize(field);
        fields_[field - 1] = std::move(text);
    }
    // For numbers outside the list it returns a shared empty string, so callers can read fields
    // that were never set.
    const std::string& Get(size_t field) const {
        static const std::string kEmpty;
        return field >= 1 && field <= fields_.size() ? fields_[field - 1] : kEmpty;
    }
    // Pads with empty fields so the joined line has at least `count` fields even when the record
    // carries fewer groups.
    void AtLeast(size_t count) {
        if (fields_.size() < count) fields_.resize(count);
    }
    // Every field, the last included, is followed by ";": fields "F", "201", "0" give "F;201;0;",
    // and an empty list gives "".
    std::string Joined() const {
        std::string line;
        for (const std::string& field : fields_)
            line += field + ";";
        return line;
    }

private:
    // fields_[0] holds field 1.
    std::vector<std::string> fields_;
};

// One quantity group of a family-B record.
struct Group {
    char letter = 0;
    // Only the insulation decoder leaves this empty; the installation decoder reads an index for
    // every letter.
    std::optional<int> index;  // absent for "T" and "D"
    // Only filled by the installation decoder, where ApplySpecialValues needs the raw code.
    int unitCode = 0;
    std::string value;
};

// Applies to insulation records only.
bool HasIndex(char letter) {
    return letter != 'T' && letter != 'D';
}

// Only spaces are removed; an empty or all-space text gives "".
std::string Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Reads the letter (and index) of the next group; the unit and value follow separately because
// the field lookup decides whether the rest of the group can be trusted.
class GroupReader {
public:
    // `start` is the header length, so the first Byte() call returns the function code.
    GroupReader(std::string_view record, size_t start) : record_(record), pos_(start) {}
    bool AtEnd() const { return pos_ >= record_.size(); }
    // Returns the byte as 0..255 and advances; at the end it returns nothing and the position
    // stays.
    std::optional<int> Byte() {
        if (pos_ >= record_.size()) return std::nullopt;
        return static_cast<unsigned char>(record_[pos_++]);
    }
    // The value text up to its zero byte; nothing when the record ends first.
    std::optional<std::string> Value() {
        // Without a zero byte the position is left alone and the decoders stop, dropping the
        // unfinished group.
        const size_t zero = record_.find('\0', pos_);
        if (zero == std::string_view::npos) return std::nullopt;
        std::string value = Trimmed(record_.substr(pos_, zero - pos_));
        // Steps past the zero so the next read gets the following group's letter.
        pos_ = zero + 1;
        return value;
    }

private:
    std::string_view record_;
    size_t pos_;
};

// ---- insulation testers ----

struct InsulationFunction {
    // The byte found in the record after the header.
    int code;
    // The number written to field 2 and used as the key into the quantity and unit tables.
    int function;
    // Minimum field count of the joined line.
    size_t fields;
    std::string_view nameKey;
};
// Codes 2 and 3, and 4 and 5, decode identically.
constexpr InsulationFunction kInsulationFunctions[] = {
    {1, 201, 8, "Funct_VOLTAGE"},     {2, 202, 14, "Funct_INSUL-RES"},
    {3, 202, 14, "Funct_INSUL-RES"},  {4, 204, 21, "Funct_DIAGN-TEST"},
    {5, 204, 21, "Funct_DIAGN-TEST"}, {6, 206, 27, "Funct_STEP-VOLT"},
    {7, 207, 14, "Funct_WITH-VOLT"},
};

// A letter with indices from..to going to fields field.. in turn; "T" and "D" use index -1.
struct QuantityRange {
    int function;
    char letter;
    int from;
    int to;
    int field;
};
// Rules are tried in order and the first matching function, letter and range wins. Examples: "R"
// index 49 under 201 matches {201,'R',48,49,5} and lands in field 5 + (49 - 48) = 6; "P" index 68
// under 204 lands in 16 + 2 = 18.
constexpr QuantityRange kInsulationQuantities[] = {
    {201, 'D', -1, -1, 8},  {201, 'T', -1, -1, 7},  {201, 'R', 0, 0, 4},    {201, 'R', 48, 49, 5},
    {202, 'D', -1, -1, 14}, {202, 'T', -1, -1, 13}, {202, 'P', 64, 64, 11}, {202, 'P', 66, 66, 12},
    {202, 'R', 0, 6, 4},    {204, 'D', -1, -1, 21}, {204, 'T', -1, -1, 20}, {204, 'P', 64, 64, 15},
    {204, 'P', 66, 69, 16}, {204, 'R', 0, 4, 4},    {204, 'R', 7, 9, 9},    {204, 'R', 13, 14, 12},
    {204, 'R', 12, 12, 14}, {206, 'D', -1, -1, 27}, {206, 'T', -1, -1, 26}, {206, 'P', 64, 64, 19},
    {206, 'P', 66, 66, 20}, {206, 'P', 70, 74, 21}, {206, 'R', 0, 4, 4},    {206, 'R', 17, 26, 9},
    {207, 'D', -1, -1, 14}, {207, 'T', -1, -1, 13}, {207, 'P', 80, 81, 7},  {207, 'P', 82, 82, 12},
    {207, 'P', 83, 85, 9},  {207, 'R', 0, 0, 4},    {207, 'R', 32, 33, 5},
};

struct UnitText {
    int code;
    std::string_view text;
};
// Code 15 and codes above 17 are absent, so UnitOf gives nothing for them and decoding stops with
// "Unit Fail".
constexpr UnitText kInsulationUnits[] = {
    {0, ""},     {1, "V"},   {2, "kOhm"}, {3, "MOhm"}, {4, "GOhm"}, {5, "TOhm"},
    {6, "mA"},   {7, "uA"},  {8, "uF"},   {9, "nF"},   {10, "pF"},  {11, "min"},
    {12, "Ohm"}, {13, "kV"}, {14, "nA"},  {16, "Hz"},  {17, "s"},
};

// Per-function replacements of the unit texts: (function, code, text).
struct UnitOverride {
    int function;
    int code;
    std::string_view text;
};
// Rows are searched before kInsulationUnits, so under 202 code 3 becomes "M" rather than "MOhm".
constexpr UnitOverride kInsulationUnitOverrides[] = {
    {201, 16, ""},
    // Resistance functions show only the prefix: the field's symbol comes from the decoder.
    {202, 1, ""},
    {202, 2, "k"},
    {202, 13, "k"},
    {202, 3, "M"},
    {202, 4, "G"},
    {202, 5, "T"},
    {202, 6, "m"},
    {202, 7, "u"},
    {202, 8, "u"},
    {202, 9, "n"},
    {202, 14, "n"},
    {202, 17, ""},
    {204, 1, ""},
    {204, 2, "k"},
    {204, 13, "k"},
    {204, 3, "M"},
    {204, 4, "G"},
    {204, 5, "T"},
    {204, 6, "m"},
    {204, 7, "u"},
    {204, 8, "u"},
    {204, 9, "n"},
    {204, 14, "n"},
    {204, 17, ""},
    {206, 1, ""},
    {206, 2, "k"},
    {206, 13, "k"},
    {206, 3, "M"},
    {206, 4, "G"},
    {206, 5, "T"},
    {206, 6, "m"},
    {206, 7, "u"},
    {206, 8, "u"},
    {206, 9, "n"},
    {206, 14, "n"},
    {207, 1, ""},
    {207, 6, "m"},
    {207, 9, ""},
    {207, 13, "k"},
    {207, 17, ""},
};

// The first override matching both function and code wins, then the first base row with that code.
// When neither matches, the result is empty and both decoders treat that as an unusable unit and
// stop reading groups.
template <typename Units, typename Overrides>
std::optional<std::string> UnitOf(const Units& units, const Overrides& overrides, int function,
                                  int code) {
    for (const UnitOverride& row : overrides) {
        if (row.function == function && row.code == code) return std::string(row.text);
    }
    for (const UnitText& row : units) {
        if (row.code == code) return std::string(row.text);
    }
    return std::nullopt;
}

// Returns the rule's start field plus the index's distance from the rule's first index. "T" and
// "D" pass -1, which only their -1..-1 rows cover.
std::optional<size_t> FieldOf(std::span<const QuantityRange> rules, int function, char letter,
                              int index) {
    for (const QuantityRange& rule : rules) {
        if (rule.function != function || rule.letter != letter) continue;
        if (index >= rule.from && index <= rule.to)
            return static_cast<size_t>(rule.field + (index - rule.from));
    }
    return std::nullopt;
}

// ---- installation testers ----

struct InstallationFunction {
    int code;
    int function;
    // Stays empty when -1; any other value is written as field 3.
    int sub;  // -1: the sub-function field stays empty
    std::string_view nameKey;
};
// Codes 2 and 15 are missing because their meaning depends on the instrument class;
// InstallationFunctionOf handles them first.
constexpr InstallationFunction kInstallationFunctions[] = {
    {6, 106, 3, "Funct_RCD-Uc"},      {7, 106, 0, "Funct_RCD-t"},
    {8, 106, 1, "Funct_RCD-I"},       {9, 106, 2, "Funct_RCD-Auto"},
    {11, 108, 0, "Funct_EARTH"},      {12, 108, 2, "Funct_EARTH"},
    {16, 102, 12, "Funct_R-ISO"},     {17, 102, 13, "Funct_R-ISO"},
    {18, 102, 14, "Funct_R-ISO"},     {21, 109, 0, "Funct_CURRENT"},
    {28, 105, 0, "Funct_Z-LOOP"},     {30, 104, 0, "Funct_Z-LINE"},
    {33, 101, -1, "Funct_PHASEROT"},  {34, 103, 0, "Funct_CONT"},
    {36, 125, 5, "Funct_CONT"},       {37, 125, 6, "Funct_CONT"},
    {38, 127, 4, "Funct_CONT"},       {39, 127, 5, "Funct_CONT"},
    {56, 105, 3, "Funct_ZsRCD"},      {57, 113, -1, "Funct_ILLUM"},
    {61, 104, 0, "Funct_R-LINE"},     {62, 105, 0, "Funct_R-LOOP"},
    {63, 101, -1, "Funct_VOLT"},      {64, 115, -1, "Funct_ISFL"},
    {65, 114, -1, "Funct_IMD-CHECK"}, {66, 116, -1, "Funct_R_DIAGN"},
    {140, 106, 10, "Funct_RCD-Uc"},   {144, 106, 11, "Funct_RCD-Uc"},
    {148, 106, 12, "Funct_RCD-Uc"},   {141, 106, 13, "Funct_RCD-t"},
    {145, 106, 14, "Funct_RCD-t"},    {149, 106, 15, "Funct_RCD-t"},
    {142, 106, 16, "Funct_RCD-I"},    {146, 106, 17, "Funct_RCD-I"},
    {150, 106, 18, "Funct_RCD-I"},    {143, 106, 19, "Funct_RCD-Auto"},
    {147, 106, 20, "Funct_RCD-Auto"}, {151, 106, 21, "Funct_RCD-Auto"},
};

// Codes whose sub-function counts up with the code.
struct InstallationRange {
    int from;
    int to;
    int function;
    // With inclusive from..to, code 103 gives function 102 with sub-function 103 - 80 = 23, and
    // code 122 gives 104 with 12.
    int subOffset;  // sub-function = code - offset
    std::string_view nameKey;
};
constexpr InstallationRange kInstallationRanges[] = {
    {100, 109, 102, 80, "Funct_R-ISO"},
    {120, 125, 104, 110, "Funct_Z-LINE"},
    {130, 132, 105, 120, "Funct_Z-LOOP"},
    {135, 137, 105, 122, "Funct_ZsRCD"},
};

// Tries the class-dependent codes 2 and 15 first, then the exact table, then the ranges. Classes
// "20"/"26" and "24"/"25" get different rows for those two codes, and any other class gets
// nothing, so the record is reported as unknown.
std::optional<InstallationFunction> InstallationFunctionOf(int code,
                                                           std::string_view instrumentClass) {
    const bool older = instrumentClass == "20" || instrumentClass == "26";
    const bool newer = instrumentClass == "24" || instrumentClass == "25";
    if (code == 2) {
        if (older) return InstallationFunction{2, 103, 1, "Funct_R-LowOhm"};
        if (newer) return InstallationFunction{2, 125, 4, "Funct_CONT"};
        return std::nullopt;
    }
    if (code == 15) {
        if (older) return InstallationFunction{15, 102, 0, "Funct_R-ISO"};
        if (newer) return InstallationFunction{15, 102, 11, "Funct_R-ISO"};
        return std::nullopt;
    }
    for (const InstallationFunction& row : kInstallationFunctions) {
        if (row.code == code) return row;
    }
    for (const InstallationRange& row : kInstallationRanges) {
        if (code >= row.from && code <= row.to)
            return InstallationFunction{code, row.function, code - row.subOffset, row.nameKey};
    }
    return std::nullopt;
}

struct FunctionDefaults {
    int function;
    // Minimum field count, applied before the defaults are set.
    size_t fields;
    // Pairs of (field, text); a pair with field 0 is a no-op because FieldList::Set ignores field
    // 0.
    std::array<std::pair<size_t, std::string_view>, 2> values;  // field 0: unused
};
// Example for 104: the line is padded to 8 fields, field 5 gets "*F" and field 8 gets "-"; any
// later group aimed at those fields overwrites them.
constexpr FunctionDefaults kInstallationDefaults[] = {
    {101, 7, {{{6, "0"}, {7, "0"}}}},  {102, 6, {{{6, "-"}, {0, ""}}}},
    {103, 5, {{{5, "-"}, {0, ""}}}},   {104, 8, {{{5, "*F"}, {8, "-"}}}},
    {105, 9, {{{6, "*F"}, {9, "-"}}}}, {108, 5, {{{5, "-"}, {0, ""}}}},
    {109, 5, {{{5, "-"}, {0, ""}}}},   {113, 5, {{{5, "-"}, {0, ""}}}},
    {115, 5, {{{5, "-"}, {0, ""}}}},   {114, 6, {{{5, "2"}, {6, "-"}}}},
    {106, 4, {{{0, ""}, {0, ""}}}},    {116, 4, {{{0, ""}, {0, ""}}}},
    {125, 4, {{{0, ""}, {0, ""}}}},    {127, 4, {{{0, ""}, {0, ""}}}},
};

// The index set the installation table calls S.
constexpr int kSetS[] = {1, 4, 22, 26, 28, 50, 53, 57};

// Unlike QuantityRange, every listed index goes to the same field.
struct IndexRule {
    int function;
    char letter;
    std::vector<int> indices;
    size_t field;
};

// The extra indices are appended after the S set; order and duplicates do not matter because
// lookup only tests membership.
std::vector<int> SetSAnd(std::initializer_list<int> more) {
    std::vector<int> indices(std::begin(kSetS), std::end(kSetS));
    indices.insert(indices.end(), more.begin(), more.end());
    return indices;
}

// Inclusive; from > to gives an empty list.
std::vector<int> Range(int from, int to) {
    std::vector<int> indices;
    for (int i = from; i <= to; ++i)
        indices.push_back(i);
    return indices;
}

// The table is built once on first use (a function-local static). Lookups scan it in order, so if
// an index ever appeared in two rules for the same function and letter, the earlier rule would
// decide.
const std::vector<IndexRule>& InstallationQuantities() {
    static const std::vector<IndexRule> rules = [] {
        std::vector<IndexRule> r = {
            {101, 'P', {0}, 5},
            {101, 'R', {0}, 4},
            {101, 'R', {16}, 7},
            {101, 'R', {17, 244, 247}, 8},
            {101, 'R', {18, 245, 248}, 9},
            {101, 'R', {19, 246, 249}, 10},
            {101, 'R', {243}, 11},
            {102, 'M', SetSAnd({}), 6},
            {102, 'P', {0}, 13},
            {102, 'P', {90}, 5},
            {102, 'R', {0}, 4},
            {102, 'R', SetSAnd({100, 101, 102}), 7},
            {102, 'R', {5}, 8},
            {103, 'M', SetSAnd({}), 5},
            {103, 'P', {0}, 12},
            {103, 'R', {0}, 4},
            {103, 'R', SetSAnd({}), 6},
            {103, 'R', {2}, 7},
            {103, 'R', {3}, 8},
            {104, 'M', {8, 9, 22, 74}, 8},
            {104, 'P', {0}, 18},
            {104, 'P', {240}, 5},
            {104, 'P', {241}, 6},
            {104, 'P', {242}, 7},
            {104, 'R', {0}, 4},
            {104, 'R', SetSAnd({20, 24}), 9},
            {104, 'R', {21, 25, 29}, 10},
            {105, 'M', {8, 9, 22, 74}, 9},
            {105, 'P', {0}, 5},
            {105, 'P', {240}, 6},
            {105, 'P', {241}, 7},
            {105, 'P', {242}, 8},
            {105, 'R', {0}, 4},
            {105, 'R', SetSAnd({215}), 12},
            {105, 'R', {20, 24, 214}, 10},
            {105, 'R', {21, 25, 29, 216}, 11},
            {105, 'R', {217}, 13},
            {106, 'M', {22}, 11},
            {106, 'P', {0}, 5},
            {106, 'P', {87}, 6},
            {106, 'P', {89, 91}, 7},
            {106, 'P', {88}, 8},
            {106, 'R', {0}, 4},
            {106, 'R', {30, 36, 40, 220}, 9},
            {106, 'R', {32, 33, 38, 41, 218}, 10},
            {106, 'R', {35, 39, 42, 221}, 11},
            {106, 'R', {43, 219}, 12},
            {106, 'R', {44}, 13},
            {106, 'R', {45}, 14},
            {106, 'R', {46}, 15},
            {108, 'M', SetSAnd({}), 5},
            {108, 'P', {0}, 10},
            {108, 'R', {0}, 4},
            {108, 'R', SetSAnd({}), 6},
            {108, 'R', {51, 55, 59}, 7},
            {108, 'R', {52, 56, 60}, 8},
            {109, 'M', {74}, 5},
            {109, 'P', {0}, 7},
            {109, 'R', {0}, 4},
            {109, 'R', {8, 9}, 6},
            {113, 'M', {95}, 5},
            {113, 'P', {0}, 7},
            {113, 'R', {0}, 4},
            {113, 'R', {95}, 6},
            {114, 'M', {74}, 6},
            {114, 'P', {0}, 11},
            {114, 'R', {0}, 4},
            {114, 'R', {224}, 7},
            {114, 'R', {225}, 8},
            {114, 'R', {218}, 9},
            {114, 'R', {219}, 10},
            {115, 'M', {74}, 5},
            {115, 'P', {0}, 9},
            {115, 'R', {0}, 4},
            {115, 'R', {222}, 6},
            {115, 'R', {223}, 7},
            {116, 'P', {0}, 11},
            {116, 'P', {90}, 10},
            {116, 'R', {0}, 4},
            {125, 'M', SetSAnd({}), 11},
            {125, 'P', {0}, 10},
            {125, 'R', {0}, 4},
            {125, 'R', SetSAnd({}), 5},
            {125, 'R', {96}, 6},
            {125, 'R', {97}, 7},
            {125, 'R', {2}, 8},
            {125, 'R', {3}, 9},
            {127, 'M', SetSAnd({}), 6},
            {127, 'P', {0}, 10},
            {127, 'R', {0}, 4},
            {127, 'R', {98, 99}, 7},
            {127, 'R', {2}, 8},
            {127, 'R', {3}, 9},
        };
        // Indices 250..254 of 116 "R" go one each to fields 5..9, e.g. 252 to field 7.
        const std::vector<int> diagnosis = Range(250, 254);
        for (size_t i = 0; i < diagnosis.size(); ++i)
            r.push_back({116, 'R', {diagnosis[i]}, 5 + i});
        return r;
    }();
    return rules;
}

// Ranges are inclusive at both ends.
bool SubIn(int sub, std::initializer_list<std::pair<int, int>> ranges) {
    return std::any_of(ranges.begin(), ranges.end(), [&](const auto& range) {
        return sub >= range.first && sub <= range.second;
    });
}

// The RCD current case is checked before the table. Sub-function 14 goes to field 9 and
// sub-function 2 to field 8. Sub-functions 4..9 get no field, so the record is marked not ok.
std::optional<size_t> InstallationFieldOf(int function, int sub, char letter, int index) {
    // The RCD current's field depends on the test the instrument ran.
    if (function == 106 && letter == 'M' && index == 31) {
        if (SubIn(sub, {{0, 0}, {13, 15}})) return 9;
        if (SubIn(sub, {{1, 3}, {10, 12}, {16, 21}})) return 8;
        return std::nullopt;
    }
    for (const IndexRule& rule : InstallationQuantities()) {
        if (rule.function != function || rule.letter != letter) continue;
        if (std::find(rule.indices.begin(), rule.indices.end(), index) != rule.indices.end())
            return rule.field;
    }
    return std::nullopt;
}

// Codes not listed here give no unit, and the installation decoder then marks the record not ok.
constexpr UnitText kInstallationUnits[] = {
    {0, ""},
    {1, "V"},
    {3, "A"},
    {4, "mA"},
    {5, "Ohm"},
    {6, "mOhm"},
    {7, "MOhm"},
    {8, "s"},
    {9, "mA"},
    {10, "ms"},
    {11, "Ohmm"},
    {12, "m"},
    {13, "%"},
    {14, "W"},
    {15, "kW"},
    {16, "VA"},
    {17, "kVA"},
    {18, "VAR"},
    {19, "kVAR"},
    {20, "PF"},
    {21, "kOhm"},
    {22, "kOhmm"},
    {23, "Hz"},
    {24, "kA"},
    {25, "mWh"},
    {26, "Wh"},
    {27, "kWh"},
    {28, "h"},
    {29, "min"},
    {32, "0\xB0"},
    {33, "180\xB0"},
    {34, "AC_General"},
    {35, "AC_Selective"},
    {36, "lux"},
    {37, "klux"},
    {60, "General_Pulse"},
    {61, "Selective_Pulse"},
    {62, "TN/TT"},
    {63, "IT"},
    {64, "REDUCED 55V"},
    {65, "REDUCED 63V"},
    {66, "GOhm"},
    {67, "General_B"},
    {68, "Selective_B"},
    {69, "F_Pulse"},
    {70, "F_Selective_Pulse"},
    {71, "B+_B"},
    {72, "B+_Selective_B"},
    {73, "AC"},
    {74, "Pulse"},
    {75, "B"},
};

// Under 102, code 7 gives "M" instead of "MOhm" and code 66 gives "G".
constexpr UnitOverride kInstallationUnitOverrides[] = {
    {101, 1, ""},   {101, 23, ""},  {102, 7, "M"},  {102, 1, ""},   {102, 66, "G"}, {116, 7, "M"},
    {116, 1, ""},   {116, 66, "G"}, {103, 5, ""},   {104, 5, ""},   {104, 3, ""},   {104, 8, ""},
    {104, 10, "m"}, {104, 24, "k"}, {105, 5, ""},   {105, 3, ""},   {105, 8, ""},   {105, 10, "m"},
    {105, 24, "k"}, {106, 4, "m"},  {106, 10, "m"}, {106, 1, ""},   {106, 5, ""},   {108, 5, ""},
    {108, 21, "k"}, {109, 3, ""},   {109, 4, "m"},  {109, 24, "k"}, {113, 36, ""},  {113, 37, "k"},
    {114, 5, ""},   {114, 21, "k"}, {114, 3, ""},   {114, 4, "m"},  {115, 5, ""},   {115, 21, "k"},
    {115, 3, ""},   {115, 4, "m"},  {125, 5, ""},   {127, 5, ""},
};

// A value is compared with these words exactly and case-sensitively; a match becomes "0".
constexpr std::string_view kPassWords[] = {
    "Pass",
    "JA",
    "PASA",
    "Vyhovuje",
    "Rendben",
    "BON",
    "DOBRY",
    "Goed",
    "Buono",
    "OK",
    "Passa",
    "Ohitus",
    "\xD1\xEE\xEE\xF2\xE2.",
};
// A match becomes "1"; a value in neither list becomes "-1".
constexpr std::string_view kFailWords[] = {
    "Fail!",   "NEIN!",  "NO PASA",   "Nevyhovuje", "Nevyhovuje!",
    "Fejl",    "Nem jo", "ZLY!",      "MAUVAIS",    "Fout",
    "Fallito", "Fel",    "Nao Passo", "Virhe!",     "\xCD\xE5 \xF1\xEE\xEE\xF2\xE2.!",
};

template <size_t N>
bool OneOf(std::string_view text, const std::string_view (&words)[N]) {
    // Whole-text comparison, not a substring test.
    return std::find(std::begin(words), std::end(words), text) != std::end(words);
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The RCD type (index 91) folds the starting polarity already in its field into one symbol.
std::string RcdTypeText(std::string polarity, std::string_view unit, int sub) {
    // An empty field is treated as holding the text of unit code 32.
    if (polarity.empty()) polarity = "0\xB0";
    static constexpr std::string_view kPlain[] = {"",           "General",      "Selective",
                                                  "AC_General", "AC_Selective", "AC"};
    static constexpr std::string_view kPulse[] = {"General_Pulse", "Pulse", "Selective_Pulse",
                                                  "F_Pulse", "F_Selective_Pulse"};
    static constexpr std::string_view kSmooth[] = {"General_B", "B", "Selective_B", "B+_B",
                                                   "B+_Selective_B"};
    // If the unit is in none of the three lists, or the polarity matches neither text, the
    // polarity text itself is kept.
    std::string text = polarity;
    if (OneOf(unit, kPlain)) {
        if (polarity == "0\xB0") text = "#S330";
        if (polarity == "180\xB0") text = "#S331";
    } else if (OneOf(unit, kPulse)) {
        if (polarity == "0\xB0") text = "#S332";
        if (polarity == "180\xB0") text = "#S333";
    } else if (OneOf(unit, kSmooth)) {
        if (polarity == "0\xB0") text = "#S322";
        if (polarity == "180\xB0") text = "#S321";
        // For the smooth types, sub-functions 2 and 3 override whatever the polarity chose.
        if (sub == 2 || sub == 3) text = "#S323";
    }
    // Example: unit "Selective_Pulse" with the polarity text of unit code 33 gives "#S333", then
    // "S", then the "A " prefix: "A #S333S".
    text += Contains(unit, "Selective") && !Contains(unit, "General") ? "S" : " ";
    // Order matters: "B+_Selective_B" also contains other markers and must hit "B+_" first, and
    // "F_Selective_Pulse" must hit "F_" before "Pulse". The B branch matches whole names only, so
    // "B+_B" never reaches it.
    if (Contains(unit, "B+_")) {
        text = "B+" + text;
    } else if (Contains(unit, "F_")) {
        text = "F " + text;
    } else if (Contains(unit, "AC")) {
        text = "AC" + text;
    } else if (Contains(unit, "Pulse")) {
        text = "A " + text;
    } else if (unit == "General_B" || unit == "Selective_B" || unit == "B") {
        text = "B " + text;
    }
    return text;
}

// Runs before the group's text is stored. For the RCD type it reads the target field's current
// contents, so a polarity group (index 89, also field 7) must come earlier in the record to be
// folded in.
void ApplySpecialValues(const InstallationFunction& function, const Group& group, size_t field,
                        const FieldList& fields, std::string& value, std::string& unit) {
    const int index = group.index.value_or(-1);
    if (function.function == 106 && index == 91)
        unit = RcdTypeText(fields.Get(field), unit, function.sub);
    if (function.function == 101 && index == 16) {
        // Other orderings pass through unchanged, but the unit is dropped either way.
        if (value == "1.2.3") value = "1";
        if (value == "2.1.3") value = "2";
        unit.clear();
    }
    // A verdict word with unit code 0 becomes "0" (pass), "1" (fail) or "-1" (neither).
    if (index == 0 && group.unitCode == 0) {
        value = OneOf(value, kPassWords) ? "0" : OneOf(value, kFailWords) ? "1" : "-1";
        unit.clear();
    }
    // Unit codes 62..65 become "1".."4", e.g. 63 gives "2", with no unit text.
    if (index == 0 && group.unitCode >= 62 && group.unitCode <= 65) {
        value = std::to_string(group.unitCode - 61);
        unit.clear();
    }
}

// Header bytes skipped before the function code byte.
constexpr size_t kInsulationHeader = 4;
constexpr size_t kInstallationHeader = 6;

}  // namespace

// An unknown or missing function code returns with a "Function Fail" message, the "Result_10" name
// and an empty line. Otherwise fields 1..4 are preset, padded to the function's size, and groups
// are read until the record ends. An unknown quantity or unit adds a message and stops; a
// truncated group stops silently. In every stop case the fields filled so far are still joined.
DecodedRecord DecodeInsulationRecord(std::string_view record, const TextLookup& texts) {
    DecodedRecord decoded;
    GroupReader reader(record, kInsulationHeader);
    const std::optional<int> code = reader.Byte();
    const InsulationFunction* function = nullptr;
    // Every row is checked with no early exit; each code occurs only once, so at most one row
    // matches.
    for (const InsulationFunction& row : kInsulationFunctions) {
        if (code && row.code == *code) function = &row;
    }
    if (!function) {
        decoded.messages.emplace_back("Function Fail");
        decoded.name = Text(texts, "Result_10");
        return decoded;
    }
    FieldList fields;
    fields.Set(1, "F");
    fields.Set(2, std::to_string(function->function));
    fields.Set(3, "0");
    fields.Set(4, "1");
    fields.AtLeast(function->fields);
    decoded.name = Text(texts, function->nameKey);
    while (!reader.AtEnd()) {
        // AtEnd() was just checked, so this byte exists.
        const char letter = static_cast<char>(*reader.Byte());
        Group group{letter, std::nullopt, 0, {}};
        if (HasIndex(letter)) {
            const std::optional<int> index = reader.Byte();
            if (!index) break;
            group.index = *index;
        }
        // "T" and "D" groups look up with index -1.
        const std::optional<size_t> field =
            FieldOf(kInsulationQuantities, function->function, letter, group.index.value_or(-1));
        if (!field) {
            decoded.messages.push_back("Quantity Fail FC:" + std::to_string(function->function) +
                                       " QC:" + std::to_string(group.index.value_or(-1)));
            break;
        }
        std::string unit;
        if (HasIndex(letter)) {
            const std::optional<int> unitCode = reader.Byte();
            if (!unitCode) break;
            const auto text =
                UnitOf(kInsulationUnits, kInsulationUnitOverrides, function->function, *unitCode);
            if (!text) {
                decoded.messages.emplace_back("Unit Fail");
                break;
            }
            unit = *text;
        }
        const std::optional<std::string> value = reader.Value();
        if (!value) break;
        // Value and unit are joined directly: value "512" with unit code 3 under 202 gives "512M".
        fields.Set(*field, *value + unit);
    }
    decoded.line = fields.Joined();
    return decoded;
}

// Sets `ok` to false when the code byte is missing, the code is unknown, or a group's field or
// unit cannot be found. A truncated group just ends the loop. The name and the fields decoded so
// far are kept either way.
DecodedRecord DecodeInstallationRecord(std::string_view record, std::string_view instrumentClass,
                                       const TextLookup& texts) {
    DecodedRecord decoded;
    GroupReader reader(record, kInstallationHeader);
    const std::optional<int> code = reader.Byte();
    if (!code) {
        decoded.ok = false;
        return decoded;
    }
    const std::optional<InstallationFunction> function =
        InstallationFunctionOf(*code, instrumentClass);
    if (!function) {
        decoded.ok = false;
        decoded.name = Text(texts, "Result_10");
        return decoded;
    }
    FieldList fields;
    fields.Set(1, "F");
    fields.Set(2, std::to_string(function->function));
    // Functions with sub -1 leave field 3 empty, but still write it so field 4 lands in fourth
    // place.
    fields.Set(3, function->sub < 0 ? std::string() : std::to_string(function->sub));
    fields.Set(4, "3");
    // Defaults go in after the header fields and before any group, so measured values replace
    // them.
    for (const FunctionDefaults& defaults : kInstallationDefaults) {
        if (defaults.function != function->function) continue;
        fields.AtLeast(defaults.fields);
        for (const auto& [field, text] : defaults.values)
            fields.Set(field, std::string(text));
    }
    decoded.name = Text(texts, function->nameKey);
    // Codes 11 and 12 share one name key, and only the extra text tells them apart.
    if (function->code == 12) decoded.name += " " + Text(texts, "text342");

    while (!reader.AtEnd()) {
        Group group;
        // Here every letter is followed by an index byte, "T" and "D" included.
        group.letter = static_cast<char>(*reader.Byte());
        const std::optional<int> index = reader.Byte();
        if (!index) break;
        group.index = *index;
        const std::optional<size_t> field =
            InstallationFieldOf(function->function, function->sub, group.letter, *index);
        if (!field) {
            decoded.ok = false;
            break;
        }
        const std::optional<int> unitCode = reader.Byte();
        if (!unitCode) break;
        group.unitCode = *unitCode;
        std::optional<std::string> unit =
            UnitOf(kInstallationUnits, kInstallationUnitOverrides, function->function, *unitCode);
        if (!unit) {
            decoded.ok = false;
            break;
        }
        std::optional<std::string> value = reader.Value();
        if (!value) break;
        // Must run before Set below, because the RCD type reads the field's earlier contents.
        ApplySpecialValues(*function, group, *field, fields, *value, *unit);
        // The phase order also marks the line as a three-phase measurement.
        if (function->function == 101 && *index >= 17 && *index <= 19) fields.Set(7, "3");
        fields.Set(*field, *value + *unit);
    }
    decoded.line = fields.Joined();
    return decoded;
}

// ---- machine tester ----

namespace {

// High nibble first: 0x42 gives "42".
std::string Bcd(unsigned char byte) {
    return {static_cast<char>('0' + (byte >> 4)), static_cast<char>('0' + (byte & 0x0F))};
}

// Codes 1..8 map to units; 0 and anything larger give an empty unit.
std::string_view FamilyCUnit(int code) {
    static constexpr std::string_view kUnits[] = {"",    "V",    "kV",   "A", "mA",
                                                  "Ohm", "mOhm", "MOhm", "s"};
    return code >= 1 && code <= 8 ? kUnits[code] : std::string_view();
}

std::string NumberWith(int number, std::string_view unit) {
    std::string text = std::to_string(number);
    text.append(unit);
    return text;
}

// `b` is the parameter byte. Function 1: b=5 gives 10*5-20 = "30mA", b=14 gives 50*14-500 =
// "200mA". Function 3: b=105 gives 10500-9000 = "1500mOhm". Function 4: b=3 gives "0.4MOhm", b=10
// gives "2MOhm", b=20 gives "30MOhm".
std::string ParameterText(int function, int b, int options) {
    switch (function) {
        case 1: {
            static constexpr std::string_view kLow[] = {"1mA", "3mA", "5mA"};
            if (b <= 2) return std::string(kLow[b]);
            if (b == 17 && (options & 0x03) == 2) return "333mA";  // instead of 350mA
            // b values 3..11 use the 10 mA steps and larger values the 50 mA steps.
            return NumberWith(b <= 11 ? 10 * b - 20 : 50 * b - 500, "mA");
        }
        case 2: {
            static constexpr std::string_view kWires[] = {
                "5.0V,0.50mm2", "5.0V,0.75mm2", "3.3V, 1.0mm2", "2.6V, 1.5mm2",
                "1.9V, 2.5mm2", "1.4V, 4.0mm2", "1.0V,>6.0mm2"};
            // Larger values give an empty field rather than a wire text.
            return b <= 6 ? std::string(kWires[b]) : std::string();
        }
        case 3:
            if (b >= 1 && b <= 100) return NumberWith(10 * b, "mOhm");
            if (b >= 101 && b <= 109) return NumberWith(100 * b - 9000, "mOhm");
            if (b == 110) return "2000mOhm";
            return "*mOhm";
        case 4:
            if (b == 0) return "*MOhm";
            if (b <= 8) return "0." + NumberWith(b + 1, "MOhm");
            if (b <= 18) return NumberWith(b - 8, "MOhm");
            return NumberWith(10 * b - 170, "MOhm");
        default:
            return {};
    }
}

// Function 1 uses the two low option bits (3 gives an empty text). Functions 4 and 5 use bit 0
// only. Other functions leave the field empty.
std::string OptionText(int function, int options, const TextLookup& texts) {
    switch (function) {
        case 1: {
            static constexpr std::string_view kVoltages[] = {"1000V", "1250V", "1500V", ""};
            return std::string(kVoltages[options & 0x03]);
        }
        case 4:
            return (options & 0x01) ? "1000V" : "500V";
        case 5:
            return Text(texts, (options & 0x01) ? "FourPoint_14" : "TwoPoint_14");
        default:
            return {};
    }
}

}  // namespace

// v0 packs a ">" flag in bit 7, the unit code in bits 3..6 and the decimal point position in bits
// 0..2; v1 and v2 hold four BCD digits. Example: v0 = 0x0A (unit 1, p = 2), v1 = 0x12, v2 = 0x34
// gives "12.34V". p = 1 gives "123.4", p = 4 gives ".1234", p = 0 puts the point after the last
// digit, and p = 5..7 gives no point. A nibble above 9 ends the digits.
std::string FamilyCValueText(unsigned char v0, unsigned char v1, unsigned char v2) {
    // This exact byte pattern gives an empty field.
    if (v0 == 0 && v1 == 0xFF && v2 == 0xFF) return {};
    if (v1 == 0xAA && v2 == 0xAA) return "*****" + std::string(FamilyCUnit(v0 >> 3));
    if (v1 == 0xBB && v2 == 0xBB) return "____" + std::string(FamilyCUnit(v0 >> 3));
    const int digits[] = {v1 >> 4, v1 & 0x0F, v2 >> 4, v2 & 0x0F};
    const int p = v0 & 0x07;
    const int pointAfter = p <= 3 ? 4 - p : p == 4 ? 0 : -1;
    std::string text = (v0 & 0x80) ? ">" : "";
    for (int i = 0; i < 4; ++i) {
        if (digits[i] > 9) break;
        if (i == pointAfter) text += '.';
        text += static_cast<char>('0' + digits[i]);
        if (i == 3 && pointAfter == 4) text += '.';
    }
    return text + std::string(FamilyCUnit((v0 >> 3) & 0x0F));
}

// Copies the first 21 bytes and pads shorter records with zeros. A zero in byte 0 returns before
// `more` is set. Byte 1 is the structure number, the low three bits of byte 4 the function, byte 5
// the options, byte 6 the parameter, bytes 7..11 BCD time and date, and bytes 12..20 three 3-byte
// values.
FamilyCRecord DecodeFamilyCRecord(std::string_view record, const TextLookup& texts) {
    FamilyCRecord decoded;
    std::string bytes(record.substr(0, 21));
    bytes.resize(21, '\0');
    const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (at(0) == 0) return decoded;
    decoded.more = true;
    decoded.structureNumber = at(1);
    const int function = at(4) & 0x07;
    const int options = at(5);
    decoded.time = Bcd(at(7)) + ":" + Bcd(at(8));
    decoded.date = Bcd(at(9)) + "." + Bcd(at(10)) + "." + Bcd(at(11));
    std::string values[3];
    for (size_t i = 0; i < 3; ++i) {
        // Function 5 fills only the first value; the other two stay empty but are still written.
        if (function == 5 && i > 0) break;
        values[i] = FamilyCValueText(at(12 + 3 * i), at(13 + 3 * i), at(14 + 3 * i));
    }
    std::string suffix;
    // Options 0..3 mark function 1 with " (R)", 4..7 with " (C)"; other options leave the suffix
    // empty.
    if (function == 1 && options < 4) suffix = " (R)";
    if (function == 1 && options >= 4 && options <= 7) suffix = " (C)";
    decoded.line = "F;";
    // The function field appears only for 1..5 (function 2 gives "F;302;"), so for other codes the
    // later fields sit one place earlier.
    if (function >= 1 && function <= 5) decoded.line += std::to_string(300 + function) + ";";
    for (const std::string& value : values)
        decoded.line += value + ";";
    decoded.line += ParameterText(function, at(6), options) + ";";
    decoded.line += OptionText(function, options, texts) + ";";
    decoded.line += suffix + ";";
    static constexpr std::string_view kNames[] = {"HV_16", "dU_16", "R-10A_16", "MOhm_16", "dT_16"};
    // Other function numbers leave the name untouched.
    if (function >= 1 && function <= 5) decoded.name = Text(texts, kNames[function - 1]);
    return decoded;
}

}  // namespace tessaro
