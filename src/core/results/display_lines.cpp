/*
 * Turns one decoded results record into the display lines of its result cell, each a markup string
 * that opens with a line-kind prefix. GenerateDisplayLines runs a Generator once: it parses the
 * record's code, picks a family method by which record is filled, and appends to the caller's
 * list. Many families write a title with a status mark from the record header, then the slot lines
 * listed in the constexpr tables through Rows, which skips slots without a value, then the
 * earthing system line. Inspection lists and visual checks are word-wrapped by WrapDisplayLine to
 * the result column's width.
 */
#include "core/results/display_lines.h"

#include <array>
#include <charconv>
#include <span>

#include "core/results/column_rows.h"
#include "core/results/phase_analysis_lines.h"
#include "core/results/record_catalogue.h"
#include "core/text/language_texts.h"

namespace tessaro::results {
namespace {

// Line prefixes, one per kind of line: Title uses kTitle, Rows picks kResult, kParam, kLimit or
// kLimitL2 by the SlotRow's kind, and hand-built lines reuse the same strings.
constexpr std::string_view kTitle = "X#PR#L1";
constexpr std::string_view kResult = "X#PR#L2";
constexpr std::string_view kParam = "X#PR#L3";
constexpr std::string_view kLimit = "X#PL#L3";
constexpr std::string_view kLimitL2 = "X#PL#L2";
// A value holding this run anywhere is treated by LimitPresent as carrying no limit.
constexpr std::string_view kPlaceholder = "#S272#S272#S272";

// The mark after a title, by Status.
struct StatusMark {
    std::uint8_t status;
    std::string_view mark;
};
// Title appends the mark of each entry whose status equals the header byte; the statuses here are
// distinct, so at most one mark is added, and a status with no entry, such as 3, adds none.
constexpr StatusMark kStatusMarks[] = {
    {0, "#Cb#AR#K023"},
    {1, "#CR#AR#K020"},
    {2, "#CR#AR#K024"},
    {5, "#Cb#AR#K000"},
    {6, "#Cb#AR"},
    {9,
     "#Cb#AR"
     "HIGH"},
    {10,
     "#Cb#AR"
     "LOW"},
};

// Earthing systems 1 to 5 on the system line.
constexpr std::string_view kSystemKeys[] = {
    LanguageKey("Unit_SYS-TN/TT"), LanguageKey("Unit_SYS-IT"), LanguageKey("Unit_SYS-RV55"),
    LanguageKey("Unit_SYS-RV63"), LanguageKey("Unit_SYS-PP230")};

// Codes whose titles carry no status mark.
bool TitleWithoutMark(int code) {
    // Checked against the integer code parsed from the record; an unparsable code never gets here,
    // as Run returns before any family runs.
    return code == 51 || (code >= 65 && code <= 67) || (code >= 201 && code <= 207) ||
           (code >= 301 && code <= 305);
}

// Codes that write the earthing system line.
bool WritesSystemLine(int code) {
    // System() writes nothing for other codes, whatever the header holds.
    return (code >= 1 && code <= 42) || (code >= 101 && code <= 127) || code == 68 || code == 69;
}

// How Rows tests a slot: Result and Param lines need a non-empty value; Limit and LimitL2 need
// LimitPresent; ParamNotDash needs LimitPresent and also rejects a few filler values.
enum class Row : std::uint8_t { Result, Param, Limit, LimitL2, ParamNotDash };

// One slot shown on a line of its own: the slot, the line kind and its label (a literal that
// ends in ": ", or a language key that gets ": ").
struct SlotRow {
    int slot;
    Row row;
    std::string_view label;
    bool key = false;
};
// Builders for the tables: Res, Par and Lim take a literal label that already ends in ": "; ParKey
// and LimKey take a language key, which Rows looks up and follows with ": ".
constexpr SlotRow Res(int slot, std::string_view label) {
    return {slot, Row::Result, label};
}
constexpr SlotRow Par(int slot, std::string_view label) {
    return {slot, Row::Param, label};
}
constexpr SlotRow ParKey(int slot, std::string_view key) {
    return {slot, Row::Param, key, true};
}
constexpr SlotRow Lim(int slot, std::string_view label) {
    return {slot, Row::Limit, label};
}
constexpr SlotRow LimKey(int slot, std::string_view key) {
    return {slot, Row::Limit, key, true};
}

// The key shared by many limit rows; rows using it print the same language label and differ only
// in slot.
constexpr std::string_view kLimitKey = LanguageKey("text559");

// ---- the families' slot lines, in the order they are written ----

constexpr SlotRow kIsoRows[] = {Lim(14, "Uiso: "),
                                LimKey(15, kLimitKey),
                                {16, Row::LimitL2, "DAR: "},
                                {17, Row::LimitL2, "PI: "},
                                Lim(18, "R60: ")};
// Slot 1 is the result; slots 2 and 3 are side readings, each printed only when filled.
constexpr SlotRow kContRows[] = {Res(1, "R: "), Par(2, "R+: "), Par(3, "R-: "),
                                 LimKey(4, kLimitKey)};
// Table order is print order, not slot order: e.g. slots 19 to 21 print before slot 16. Slots 0
// and 17 are written by Zline itself before these rows.
constexpr SlotRow kZlineRows[] = {ParKey(1, LanguageKey("Quant_Isc")),
                                  Par(2, "R: "),
                                  Par(3, "Xl: "),
                                  {4, Row::ParamNotDash, LanguageKey("text582"), true},
                                  ParKey(5, LanguageKey("text536")),
                                  ParKey(6, LanguageKey("text537")),
                                  LimKey(7, LanguageKey("Quant_Isc_lim")),
                                  Lim(8, "Z_lim: "),
                                  Par(19, "Isc(0.38%): "),
                                  Par(20, "Isc(0.76%): "),
                                  Par(21, "Isc(1.15%): "),
                                  Lim(16, "dU_lim: "),
                                  Par(18, "Zref: "),
                                  Par(9, "IscMaxLN: "),
                                  Par(10, "IscMinLN: "),
                                  Par(11, "IscMax3ph: "),
                                  Par(12, "IscMin3ph: "),
                                  Par(13, "IscMax2ph: "),
                                  Par(14, "IscMin2ph: "),
                                  Par(15, "IscStd: ")};
// Slots 0, 2 and 4 are not listed because Zloop writes them before these rows, with labels that
// depend on the system.
constexpr SlotRow kZloopRows[] = {ParKey(1, LanguageKey("Quant_Isc")),
                                  Par(3, "Isc1: "),
                                  Par(5, "Isc2: "),
                                  Par(6, "R: "),
                                  Par(7, "Xl: "),
                                  {8, Row::ParamNotDash, LanguageKey("text582"), true},
                                  ParKey(9, LanguageKey("text536")),
                                  ParKey(10, LanguageKey("text537")),
                                  LimKey(11, LanguageKey("Quant_Isc_lim")),
                                  Lim(12, "Z_lim: "),
                                  Par(13, "IscMaxLPE: "),
                                  Par(14, "IscMinLPE: "),
                                  Par(15, "IscStd: "),
                                  Par(16, "Ub: "),
                                  Par(17, "RCD: "),
                                  Lim(18, "Rlim: "),
                                  Par(19, "Uc: ")};
// Rcd passes this table in pieces: entry 2 (slot 3) only for a contact-voltage test, and entries 3
// and 4 for every kind, while slots 2 and 0 get their own labels written in Rcd.
constexpr SlotRow kRcdResultRows[] = {Res(2, "t: "), Res(0, "I: "), Res(3, "Uc: "), Res(4, "Uc1: "),
                                      Res(5, "Uc2: ")};
// Beside a trip time or current the contact voltage is a side value.
constexpr SlotRow kRcdSideContactVoltage = Par(3, "Uc: ");
// The first two entries print before the type and multiplier lines and the rest after them, so Rcd
// splits this table at index 2.
constexpr SlotRow kRcdParamRows[] = {Par(1, "Uci: "),  Par(19, "Idn: "), Par(16, "Rl: "),
                                     Par(17, "Rl1: "), Par(18, "Rl2: "), Lim(23, "Rmax: "),
                                     Lim(22, "Ulim: ")};
// Earth passes these one at a time so that, for the region "AUS", slots 2 and 3 can be relabelled
// T1 and T2 without a second table.
constexpr SlotRow kEarthRows[] = {Res(0, "R: "),   Res(5, "#S274: "), Par(2, "Rc: "),
                                  Par(3, "Rp: "),  Par(1, "Re: "),    LimKey(4, kLimitKey),
                                  Par(6, "Dist: ")};
constexpr SlotRow kCurrentRows[] = {Res(0, "I: "), Res(2, "I1: "), Res(3, "I2: "),
                                    LimKey(1, kLimitKey)};
constexpr SlotRow kSensorRows[] = {Res(0, "E: "), LimKey(1, kLimitKey)};
// Imd writes the first four entries, then only one of the two limits: slot 4 when LimitKind is 1,
// slot 5 when it is 2, neither otherwise.
constexpr SlotRow kImdRows[] = {Res(0, "R1: "), Res(1, "R2: "),       Res(2, "I1: "),
                                Res(3, "I2: "), LimKey(4, kLimitKey), LimKey(5, kLimitKey)};
constexpr SlotRow kIsflRows[] = {Res(0, "Isc1: "), Res(1, "Isc2: "), LimKey(2, kLimitKey)};
// Entries print in table order, so slot 7 comes before slot 6 among the device lines.
constexpr SlotRow kErtcontRows[] = {Res(0, "R: "), Par(1, "R+: "), Par(2, "R-: "),
                                    LimKey(3, kLimitKey), ParKey(4, LanguageKey("text560")),
                                    // The device: its type, its current, the conductor's
                                    // cross-section.
                                    ParKey(5, LanguageKey("text561")),
                                    ParKey(7, LanguageKey("text562")),
                                    ParKey(6, LanguageKey("text564")), Lim(8, "Re_lim: ")};
constexpr SlotRow kPolarRows[] = {Res(1, "U: ")};
constexpr SlotRow kCorrConnRows[] = {Res(1, "Rln: "),      Res(2, "Rlpe: "),
                                     Res(3, "Rnpe: "),     Lim(4, "Rln_lim: "),
                                     Lim(5, "Rlpe_lim: "), Lim(6, "Rnpe_lim: ")};
// Slot 1 prints before slot 0; slot 4, the device kind, is written by Foltloop between these
// results and kFoltloopDevice.
constexpr SlotRow kFoltloopResults[] = {Res(1, "R: "), Res(0, "Z: "), Res(2, "Z1: "),
                                        Res(3, "Z2: ")};
// The protective device of the high-current loop test: a fuse or an RCD.
constexpr SlotRow kFoltloopDevice[] = {
    ParKey(5, LanguageKey("text561")), ParKey(8, LanguageKey("text562")),
    ParKey(6, LanguageKey("text564")), ParKey(7, LanguageKey("text585")),
    ParKey(10, LanguageKey("text584"))};
constexpr SlotRow kFoltloopLimits[] = {Lim(9, "Rphe_lim: "), Lim(11, "Zphe_lim: ")};
// Print order differs from slot order: slot 11 follows slot 2, and slots 5 and 6 come before 3 and
// 4.
constexpr SlotRow kRingRows[] = {
    Res(0, "r1: "),        Res(1, "rn: "),        Res(2, "r2: "),         Res(11, "R1+RN: "),
    Res(5, "(r1+rN)/4: "), Res(6, "(r1+r2)/4: "), Res(3, "(R1+Rn)max: "), Res(4, "(R1+R2)max: "),
    Par(8, "R+: "),        Par(9, "R-: "),        LimKey(10, kLimitKey)};
constexpr SlotRow kContatRows[] = {Res(0, "R2: "),
                                   Res(1, "R1+R2: "),
                                   Res(2, "R: "),
                                   Par(3, "R+: "),
                                   Par(4, "R-: "),
                                   LimKey(5, kLimitKey),
                                   ParKey(6, LanguageKey("text560"))};
// Both voltage limits are Limit rows, so each appears only when LimitPresent accepts it.
constexpr SlotRow kVaristorRows[] = {Res(0, "U: "), Res(1, "Uac: "), Lim(2, "Lo lim: "),
                                     Lim(3, "Hi lim: "), Par(4, "It: ")};
constexpr SlotRow kLoopReRows[] = {Res(0, "Re: ")};
constexpr SlotRow kTchVoltRows[] = {Res(0, "Udc: "), Res(1, "Uac: ")};
constexpr SlotRow kIncNeutrRows[] = {Res(0, "Z: "), ParKey(1, LanguageKey("Quant_Isc")),
                                     Par(2, "R: "), Par(3, "Xl: "), Lim(4, "Z_lim: ")};
constexpr SlotRow kRpeRows[] = {Res(1, "R: "), LimKey(0, kLimitKey)};
// Slot 4 prints as a result beside slot 1, and the limit in slot 0 comes last.
constexpr SlotRow kZsRows[] = {Res(1, "Zs: "), Res(4, "Uc: "), Par(2, "Idn: "),
                               ParKey(3, LanguageKey("Quant_type")), LimKey(0, kLimitKey)};
constexpr SlotRow kSocketRows[] = {Res(0, "Rln: "), Res(1, "Rlpe: "), Res(2, "Rnpe: "),
                                   Res(3, "Rpe: "), LimKey(4, kLimitKey)};
// ContVolt writes this table in three pieces so that slot 3 can take the place of the Iset entry.
constexpr SlotRow kContVoltRows[] = {Res(0, "U: "),    Res(1, "Um: "),   Par(2, "Iset: "),
                                     Par(4, "Iflt: "), Par(5, "Rinp: "), Lim(6, "Ulim: ")};
// Result slots 0 to 4, 8 and 9 print first; the parameters follow in the order 6, 5, 7.
constexpr SlotRow kResMicroRows[] = {Res(0, "Rx: "),
                                     Res(1, "R+: "),
                                     Res(2, "R-: "),
                                     Res(3, "Ux: "),
                                     Res(4, "Ix: "),
                                     Res(8, "Amb: "),
                                     Res(9, "Ref: "),
                                     ParKey(6, LanguageKey("Range_15")),
                                     ParKey(5, LanguageKey("text560")),
                                     ParKey(7, LanguageKey("Duration_15"))};
constexpr SlotRow kVoltMicroRows[] = {Res(0, "U: "), Res(1, "f: ")};

// Insulation testers: slot lines per code.
constexpr SlotRow kVoltToRows[] = {Res(0, "U: "), Res(1, "f: ")};
// Tester adds no system line after these, unlike Simple.
constexpr SlotRow kIsoToRows[] = {Res(0, "R: "),  Res(1, "U: "),    Res(2, "I: "),
                                  Res(3, "C: "),  Res(4, "Rmax: "), Res(5, "Rmin: "),
                                  Par(6, "Un: "), Par(7, "tm: ")};
// Shared by the diagnostic and step voltage tests, which add their own lines after these four.
constexpr SlotRow kTesterResults[] = {Res(0, "R: "), Res(1, "U: "), Res(2, "I: "), Res(3, "C: ")};
constexpr SlotRow kDiagnToParams[] = {Par(7, "DAR: "), Par(8, "PI: "), Par(9, "DD: "),
                                      Par(10, "Un: "), Par(11, "tm: ")};
// The diagnostic test reads the resistance at three times of its own choosing.
struct TimedResistance {
    // Slot indices: e.g. the first entry prints slot 4 labelled "R(" + slot 12's value and unit +
    // "): ", or "R1: " when slot 12 is empty.
    int resistance;
    int time;
    std::string_view fallback;  // the label when the instrument sent no time
};
constexpr TimedResistance kDiagnToTimes[] = {{4, 12, "R1: "}, {5, 13, "R2: "}, {6, 14, "R3: "}};
// The step voltage test: per step its resistance, the step voltage and the voltage measured.
struct VoltageStep {
    int resistance;
    int voltage;
    int measured;
};
// Slot indices per step; StepvTo joins the filled ones of a step into one result line and skips a
// step with none filled.
constexpr VoltageStep kVoltageSteps[] = {
    {4, 9, 16}, {5, 10, 17}, {6, 11, 18}, {7, 12, 19}, {8, 13, 20}};
constexpr SlotRow kStepvToParams[] = {Par(14, "Un: "), Par(15, "tm: ")};
constexpr SlotRow kWithstToRows[] = {Res(0, "U: "),       Res(1, "I: "),      Par(2, "Un_start: "),
                                     Par(3, "Un_stop: "), Par(4, "Itrigg: "), Par(5, "Tstep: "),
                                     Par(6, "Tend: "),    Par(7, "tm: ")};

// Machine tests: the measured values, then the settings, from the slots the line's fields go
// to. The record's first value is the measurement; its parameter text is the limit (a current,
// a voltage drop with its cross-section, a resistance), its option text the test voltage or,
// for the discharge time, the measuring system (two- or four-point).
constexpr SlotRow kHvRows[] = {Res(2, "I: "), Res(3, "U: "), Par(0, "Un: "), Lim(1, "Imax: ")};
constexpr SlotRow kDuRows[] = {Res(2, "dU: "), Res(4, "I: "), Res(3, "U: "), Lim(0, "dUmax: ")};
constexpr SlotRow kR10aRows[] = {Res(1, "R: "), Res(2, "I: "), Res(3, "U: "), Lim(0, "Rmax: ")};
constexpr SlotRow kMohmRows[] = {Res(2, "R: "), Par(0, "Un: "), Lim(1, "Rmin: ")};
constexpr SlotRow kDtRows[] = {Res(1, "t: "), Par(0, "Syst: ")};

// Pairs of the per-pair variants.
constexpr std::string_view kLinePairs[] = {" L1/N", " L2/N", " L3/N", " L1/L2", " L1/L3", " L2/L3"};
// Indexed by a mode offset: Zloop modes 6–8 and 9–11 and the RCD per-pair modes; e.g. RCD mode 8
// gives (8 − 4) % 3 = 1, " L2/PE".
constexpr std::string_view kPePairs[] = {" L1/PE", " L2/PE", " L3/PE"};
// ISO modes 10 to 13 pick entries 0 to 3.
constexpr std::string_view kIsoPairs[] = {" L/E", " L/N", " L/L", " N/E"};
// ISO modes 14 to 23 pick entries 0 to 9; e.g. mode 16 gives " L3/N".
constexpr std::string_view kIsoSinglePairs[] = {" L1/N",  " L2/N", " L3/N",  " L1/PE", " L2/PE",
                                                " L3/PE", " N/PE", " L1/L2", " L1/L3", " L2/L3"};

// RCD automatic sequence: slot, order for code 54 (0 = only for "AUS"), order for code 6, and
// the symbol for types AC, A and B.
struct RcdTimeRow {
    // slot holds the value; order54 and order6 give its place in the sequence for code 54 and for
    // the other codes; symbols are added per RCD type found.
    int slot;
    int order54;
    int order6;
    bool onlyAus54;
    std::array<std::string_view, 3> symbols;
};
// RcdSequence walks places 1 to 8 and prints the row whose place for the current code matches, so
// both codes share one table but differ in order: code 6 starts with slot 6, code 54 with slot 8.
// Rows marked onlyAus54 are skipped for code 54 outside the region "AUS".
constexpr RcdTimeRow kRcdTimes[] = {
    {8, 1, 3, false, {"#S308: ", "#S310: ", "#S326: "}},
    {9, 2, 4, false, {"#S309: ", "#S311: ", "#S327: "}},
    {12, 3, 5, true, {"#S356: ", "#S358: ", "#S360: "}},
    {13, 4, 6, true, {"#S357: ", "#S359: ", "#S361: "}},
    {10, 5, 7, false, {"#S312: ", "#S314: ", "#S328: "}},
    {11, 6, 8, false, {"#S313: ", "#S315: ", "#S329: "}},
    {6, 7, 1, false, {"#S304: ", "#S306: ", "#S324: "}},
    {7, 8, 2, false, {"#S305: ", "#S307: ", "#S325: "}},
};
struct RcdCurrentRow {
    int slot;
    std::array<std::string_view, 3> symbols;
};
// Written after the times, and only for code 54.
constexpr RcdCurrentRow kRcdCurrents[] = {{14, {"#S375: ", "#S377: ", "#S380: "}},
                                          {15, {"#S376: ", "#S378: ", "#S379: "}}};

// Multiplier texts of an RCD trip-time test and their symbols.
struct MultiplierSymbol {
    std::string_view text;
    std::string_view symbol;
};
// Spellings with and without a blank map to one symbol; a text with no entry is shown as sent.
constexpr MultiplierSymbol kMultipliers[] = {{"x1/2", "#S277"}, {"x 1/2", "#S277"},
                                             {"x1", "#S278"},   {"x 1", "#S278"},
                                             {"x5", "#S279"},   {"x 5", "#S279"}};

// Inspection lists: the key of each point by code, and the first point of each page.
struct InspectionList {
    int code;
    std::string_view keyPrefix;
    // Inspection reads slot 0 as a 1-based page: e.g. code 38, page 3 starts at point 14. A page
    // outside 1 to 5, or one whose entry is 0, starts at point 1.
    std::array<int, 5> pageStarts;  // 0 ends the list
    std::string_view title;         // language key, or a text code "#Knnn"
};
// Codes are distinct, so Inspection finds at most one entry; code 24 has an empty key prefix, so
// only its title is written.
constexpr InspectionList kInspections[] = {
    {22, "VisualFS_", {1, 0, 0, 0, 0}, "#K530"},
    {23, "VisualDS_", {1, 0, 0, 0, 0}, "#K531"},
    {24, "", {1, 0, 0, 0, 0}, "#K532"},
    {30, "Visual_02_", {1, 0, 0, 0, 0}, "#K530"},
    {31, "Visual_73_", {1, 0, 0, 0, 0}, "#K531"},
    {32, "Visual_75_", {1, 0, 0, 0, 0}, "#K532"},
    {36, "Visual_DCR_", {1, 0, 0, 0, 0}, LanguageKey("Funct_Visual_DCR")},
    {37, "Visual_DPR_", {1, 0, 0, 0, 0}, LanguageKey("Funct_Visual_DPR")},
    {38, "Visual_ICR_", {1, 9, 14, 30, 59}, LanguageKey("Funct_Visual_ICR")},
    {39, "Visual_IPR_", {1, 48, 93, 0, 0}, LanguageKey("Funct_Visual_IPR")},
};

// Style of an inspection point, from the part of its text before the first "~".
struct InspectionStyle {
    std::string_view selector;
    std::string_view codes;
};
// Matched against the whole text before the first "~"; an unlisted selector leaves the point
// without style. The bold and size-9 codes found here also set how WrapDisplayLine measures the
// text.
constexpr InspectionStyle kInspectionStyles[] = {
    {"3", "#FB"}, {"4", "#FB"}, {"7", "#H9#FB"}, {"8", "#H9"}, {"10", "#FB#FU"}};

// State characters of a point and their symbols.
struct StateSymbol {
    char state;
    std::string_view symbol;
};
// Looked up by the character at the point's position in slot 1; a character with no entry gives no
// symbol.
constexpr StateSymbol kStateSymbols[] = {
    {'1', " #S348 "}, {'2', " #S349 "}, {'3', " #S352 "}, {'4', " #S351 "}, {'5', " #S350 "},
    {'7', " #S363 "}, {'8', " #S364 "}, {'A', " #S365 "}, {'B', " #S366 "}, {'C', " #S367 "}};
// Visual looks these up by '0' plus the record status, so statuses 0 to 2 get a symbol and others
// none.
constexpr StateSymbol kVisualStateSymbols[] = {{'0', " #S343"}, {'1', " #S344"}, {'2', " #S342"}};

// The whole text must be a number: e.g. "12" gives 12, while "", " 12", "12a" or an out-of-range
// value give the fallback.
int ToInt(std::string_view text, int fallback) {
    int value = fallback;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return fallback;
    return value;
}

// Built per record and run once; it holds references to the record, the context and the output
// list, so all three must outlive it, which the temporary in GenerateDisplayLines ensures.
class Generator {
public:
    // code_ is -1 when the record's code text is not a whole number; record_ is only filled when
    // some record is.
    Generator(TResultsData& data, const DisplayContext& context, LineList& out)
        : data_(data), context_(context), out_(out), code_(ToInt(data.Code, -1)) {
        if (data.Filled != RecordId::None) record_ = AccessOf(data, data.Filled);
    }

    void Run() {
        // An unparsable code or an empty record writes nothing, so the switch below only runs with
        // record_ set.
        if (code_ < 0 || data_.Filled == RecordId::None) return;
        switch (data_.Filled) {
            case RecordId::VOLT:
                return Volt();
            case RecordId::ISO:
                return Iso();
            case RecordId::CONT:
                return Cont();
            case RecordId::ZLINE:
                return Zline();
            case RecordId::ZLOOP:
                return Zloop();
            case RecordId::RCD:
                return Rcd();
            case RecordId::EARTH:
                return Earth();
            case RecordId::CURRENT:
                return Current();
            case RecordId::SENSOR:
                // Code 13 has its own title; other sensor codes use the illuminance text.
                return Simple(code_ == 13 ? "#K313" : Lang("Funct_ILLUM"), kSensorRows);
            case RecordId::IMD:
                return Imd();
            case RecordId::ISFL:
                return Simple("#K315", kIsflRows);
            case RecordId::VISUAL:
                return Visual();
            case RecordId::ERTCONT:
                return Ertcont();
            case RecordId::POLAR:
                return Polar();
            case RecordId::CorrCONN:
                return CorrConn();
            case RecordId::FOLTLOOP:
                return Foltloop();
            case RecordId::RING:
                return Ring();
            case RecordId::CONTAT:
                return Contat();
            case RecordId::VARISTOR:
                return Simple("#K528", kVaristorRows);
            case RecordId::LOOP_Re:
                return Simple("#K529", kLoopReRows);
            case RecordId::TCH_VOLT:
                return Simple("#K533", kTchVoltRows);
            case RecordId::INC_NEUTR:
                return Simple("#K535", kIncNeutrRows);
            case RecordId::RPE:
                // RPE Kind 1 gets the "(rcd):" title; any other kind gets "Rpe: ".
                return Simple(data_.RPE.Kind == 1 ? "(rcd):" : "Rpe: ", kRpeRows);
            case RecordId::Zs:
                return Zs();
            case RecordId::SOCKET:
                return Socket();
            case RecordId::POWER:
                return Power();
            case RecordId::SOLAR:
                return Solar();
            case RecordId::UIf:
                return Uif();
            case RecordId::CONTVOLT:
                return ContVolt(Lang("Funct_CONTVOLT"));
            case RecordId::STEPVOLT:
                return ContVolt(Lang("Funct_STEPVOLT"));
            case RecordId::RES_MICRO:
                return ResMicro();
            case RecordId::VOLT_MICRO:
                return Simple(Lang("Funct_VOLT"), kVoltMicroRows);
            case RecordId::VOLT_TO:
                return Tester(Lang("Funct_VOLTAGE"), kVoltToRows);
            case RecordId::ISO_TO:
                return Tester(Lang("Funct_INSUL-RES"), kIsoToRows);
            case RecordId::DIAGN_TO:
                return DiagnTo();
            case RecordId::STEPV_TO:
                return StepvTo();
            case RecordId::WITHST_TO:
                return Tester(Lang("Funct_WITH-VOLT"), kWithstToRows);
            case RecordId::HV_MT:
                return Simple(Lang("HV_16"), kHvRows);
            case RecordId::dU_MT:
                return Simple(Lang("dU_16"), kDuRows);
            case RecordId::R10A_MT:
                return Simple(Lang("R-10A_16"), kR10aRows);
            case RecordId::MOhm_MT:
                return Simple(Lang("MOhm_16"), kMohmRows);
            case RecordId::dt_MT:
                return Simple(Lang("dT_16"), kDtRows);
            default:
                // Every other record kind is tried as an inspection list, which writes nothing for
                // a code not in kInspections.
                return Inspection();
        }
    }

private:
    // ---- building blocks ----
    std::string Lang(std::string_view key) const { return std::string(LangView(key)); }
    // The language text, valid as long as the texts are.
    std::string_view LangView(std::string_view key) const {
        // Without a text table the key itself is returned, so lines show keys instead.
        return context_.texts ? std::string_view(context_.texts->TextRef(key)) : key;
    }
    const TResultValue& Slot(int slot) const {
        static const TResultValue kEmpty;
        // A slot beyond the record reads as one shared empty value, so tables may name slots a
        // record lacks and Has reports them as empty.
        if (slot < 0 || static_cast<std::size_t>(slot) >= record_.slots.size()) return kEmpty;
        return record_.slots[static_cast<std::size_t>(slot)];
    }
    bool Has(int slot) const { return !Slot(slot).Value.empty(); }
    std::uint8_t Header(HeaderField field) const {
        // A header field the record lacks reads as 0; for System that means no system line.
        const std::uint8_t* byte = record_.Header(field);
        return byte ? *byte : 0;
    }
    // The unit follows the number directly, as the instrument sent them ("231.4V", "1.00M#S258").
    static std::string ValueText(const TResultValue& value) { return value.Value + value.Unit; }

    void Title(std::string_view text) {
        // assign resets the shared line buffer before each title.
        line_.assign(kTitle);
        line_ += text;
        // A status the line did not give gets no mark: an OK there would be our own invention.
        if (!TitleWithoutMark(code_) && data_.StatusRead) {
            const std::uint8_t status = Header(HeaderField::Status);
            for (const StatusMark& mark : kStatusMarks) {
                if (mark.status == status) line_ += mark.mark;
            }
        }
        out_.push_back(line_);
    }

    // Writes prefix, label, labelEnd, then value and unit with nothing between: e.g. kResult, "R:
    // " and value "0.12" with unit "Ohm" give "X#PR#L2R: 0.12Ohm".
    void Line(std::string_view prefix, std::string_view label, const TResultValue& value,
              std::string_view labelEnd = {}) {
        line_.assign(prefix);
        line_ += label;
        line_ += labelEnd;
        line_ += value.Value;
        line_ += value.Unit;
        out_.push_back(line_);
    }

    static bool LimitPresent(const TResultValue& value) {
        // "-" stands for no limit, and so does an empty value or one holding kPlaceholder
        // anywhere.
        return !value.Value.empty() && value.Value != "-" &&
               value.Value.find(kPlaceholder) == std::string::npos;
    }

    void Rows(std::span<const SlotRow> rows) {
        // Each row is tested on its own, so absent slots leave no gap and the tables can list
        // every slot a record may fill.
        for (const SlotRow& row : rows) {
            const TResultValue& value = Slot(row.slot);
            // Key rows show the language text of the key plus ": "; literal labels already carry
            // theirs.
            const std::string_view label = row.key ? LangView(row.label) : row.label;
            const std::string_view labelEnd = row.key ? ": " : "";
            switch (row.row) {
                case Row::Result:
                    if (!value.Value.empty()) Line(kResult, label, value, labelEnd);
                    break;
                case Row::Param:
                    if (!value.Value.empty()) Line(kParam, label, value, labelEnd);
                    break;
                case Row::ParamNotDash:
                    // Besides what LimitPresent rejects, "*F" and three blanks also count as no
                    // value here.
                    if (!value.Value.empty() && value.Value != "-" && value.Value != "*F" &&
                        value.Value != "   " && LimitPresent(value))
                        Line(kParam, label, value, labelEnd);
                    break;
                case Row::Limit:
                    if (LimitPresent(value)) Line(kLimit, label, value, labelEnd);
                    break;
                case Row::LimitL2:
                    if (LimitPresent(value)) Line(kLimitL2, label, value, labelEnd);
                    break;
            }
        }
    }

    void System() {
        // The code gate comes first, as several families call System without checking the code
        // themselves.
        if (!WritesSystemLine(code_)) return;
        const std::uint8_t system = Header(HeaderField::System);
        if (system == 0) return;
        std::string line(kParam);
        line += Lang("System_7");
        line += " ";
        // Header values 1 to 5 index kSystemKeys, e.g. 2 gives the second key; any other nonzero
        // value leaves the line as the label and a blank.
        if (system >= 1 && system <= 5) line += Lang(kSystemKeys[system - 1]);
        out_.push_back(std::move(line));
    }

    // Title, slot lines, then the system line last.
    void Simple(std::string_view title, std::span<const SlotRow> rows) {
        Title(title);
        Rows(rows);
        System();
    }

    void Tester(std::string_view title, std::span<const SlotRow> rows) {
        // Tester lines start with this extra line before the title; Tester writes no system line.
        out_.push_back("X#PD  ");
        Title(title);
        Rows(rows);
    }

    // ---- families ----
    void Volt() {
        const auto& r = data_.VOLT;
        // Code 51 has its own labels and rotation lines and returns before any system line.
        if (code_ == 51) {
            Title(Lang("Funct_VOLT"));
            static constexpr std::string_view kSingle[] = {"Uln: ", "Ulpe: ", "Unpe: "};
            static constexpr std::string_view kThree[] = {"U12: ", "U13: ", "U23: "};
            // In IT systems the decoder fills slots 3 to 5 instead.
            static constexpr std::string_view kIt[] = {"U12: ", "U1pe: ", "U2pe: "};
            // Modes 1 and 2 are three-phase, so slots 0 to 2 get line-to-line labels; other modes
            // get single-phase ones.
            const auto& labels = r.Mode == 1 || r.Mode == 2 ? kThree : kSingle;
            for (int slot = 0; slot < 3; ++slot) {
                if (Has(slot)) Line(kResult, labels[slot], Slot(slot));
            }
            for (int slot = 3; slot < 6; ++slot) {
                if (Has(slot)) Line(kResult, kIt[slot - 3], Slot(slot));
            }
            if (Has(6)) Line(kResult, "f: ", Slot(6));
            if (r.Mode == 1) out_.push_back("X#PR#L2#S257: 1.2.3");
            if (r.Mode == 2) out_.push_back("X#PR#L2#S257: 3.2.1");
            return;
        }
        // Modes 1 to 3 mark a phase rotation test, which also changes the title.
        const bool rotation = r.Mode >= 1 && r.Mode <= 3;
        Title(Lang(rotation ? "Funct_PHASEROT" : "Funct_VOLT"));
        // With slots 0 to 2 all empty the record is taken as three-phase, so slots 4 and 5 are
        // labelled U31 and U32 instead of U1pe and U2pe.
        const bool threePhase = !Has(0) && !Has(1) && !Has(2);
        static constexpr std::string_view kLabels[] = {"Uln: ", "Ulpe: ", "Unpe: ", "U21: "};
        for (int slot = 0; slot < 4; ++slot) {
            if (Has(slot)) Line(kResult, kLabels[slot], Slot(slot));
        }
        if (Has(4)) Line(kResult, threePhase ? "U31: " : "U1pe: ", Slot(4));
        if (Has(5)) Line(kResult, threePhase ? "U32: " : "U2pe: ", Slot(5));
        if (Has(6)) Line(kResult, "f: ", Slot(6));
        // Only mode 1 gives 1.2.3; modes 2 and 3 both give 2.1.3.
        if (rotation) out_.push_back(r.Mode == 1 ? "X#PR#L2Ph: 1.2.3" : "X#PR#L2Ph: 2.1.3");
        System();
    }

    void Iso() {
        const auto& r = data_.ISO;
        std::string title;
        // Modes 24 to 26 take a title of their own and no pair suffix; others add the pair of
        // modes 10–13 or 14–23.
        if (r.Mode >= 24 && r.Mode <= 26) {
            static constexpr std::string_view kPv[] = {LanguageKey("Funct_ISO_PV"),
                                                       LanguageKey("Funct_ISO_PLS"),
                                                       LanguageKey("Funct_ISO_MNS")};
            title = Lang(kPv[r.Mode - 24]);
        } else {
            title = code_ == 18 ? "#K318" : Lang("Funct_R-ISO");
            if (r.Mode >= 10 && r.Mode <= 13) title += kIsoPairs[r.Mode - 10];
            if (r.Mode >= 14 && r.Mode <= 23) title += kIsoSinglePairs[r.Mode - 14];
        }
        Title(title);
        // Each resistance with the test voltage applied for it. A test of one pair shows it as
        // "R"; tests of several pairs, and code 18 always, name each pair.
        static constexpr int kResistances = 7;
        // E.g. only slot 2 filled under code 12 gives one line labelled "R"; the same under code
        // 18 labels it with slot 2's name from the record info.
        int measured = 0;
        for (int slot = 0; slot < kResistances; ++slot) {
            if (Has(slot)) ++measured;
        }
        const RecordInfo& info = InfoOf(RecordId::ISO);
        for (int slot = 0; slot < kResistances; ++slot) {
            if (!Has(slot)) continue;
            line_.assign(kResult);
            if (measured == 1 && code_ != 18) {
                line_ += "R";
            } else {
                line_ += info.slots[static_cast<std::size_t>(slot)].name;
            }
            line_ += ": " + ValueText(Slot(slot));
            // Slots 7 to 13 hold the test voltage for slots 0 to 6, added on the same line when
            // present.
            if (Has(kResistances + slot)) line_ += "  Um: " + ValueText(Slot(kResistances + slot));
            out_.push_back(line_);
        }
        // Slots 14 to 18 follow as limits, after all resistances.
        Rows(kIsoRows);
        System();
    }

    void Cont() {
        const auto& r = data_.CONT;
        std::string title;
        // Code 56 picks its title by mode 1 alone; other codes index two tables by mode, e.g. mode
        // 2 gives "#K303 #K529" with no pair, and a mode of 6 or more leaves "#K303" alone.
        if (code_ == 56) {
            title = Lang(r.Mode == 1 ? "Funct_R-LowOhm" : "Funct_CONT");
        } else {
            static constexpr std::string_view kKinds[] = {"#K325", "#K326", "#K529",
                                                          "#K326", "#K325", "#K325"};
            static constexpr std::string_view kPairs[] = {" NPE", " NPE", "",
                                                          " LPE", " LPE", " R-PE(loop)"};
            title = "#K303";
            if (r.Mode < 6) {
                title += " ";
                title += kKinds[r.Mode];
                title += kPairs[r.Mode];
            }
        }
        Simple(title, kContRows);
    }

    void Zline() {
        const auto& r = data_.ZLINE;
        std::string title;
        if (code_ == 52) {
            title = "#K304";
        } else {
            // Systems 3 to 5 take the resistance title.
            title = Lang(r.System >= 3 && r.System <= 5 ? "Funct_R-LINE" : "Funct_Z-LINE");
        }
        // Modes 10–15 and 17 add " dU" before any pair, e.g. mode 12 gives " dU L3/N".
        const bool drop = (r.Mode >= 10 && r.Mode <= 15) || r.Mode == 17;
        if (drop) title += " dU";
        if (r.Mode >= 3 && r.Mode <= 8) title += kLinePairs[r.Mode - 3];
        if (r.Mode >= 10 && r.Mode <= 15) title += kLinePairs[r.Mode - 10];
        Title(title);
        // Slots 0 and 17 lead, ahead of the table rows.
        if (Has(0)) Line(kResult, "Z: ", Slot(0));
        if (Has(17)) Line(kResult, "dU: ", Slot(17));
        Rows(kZlineRows);
        System();
    }

    void Zloop() {
        const auto& r = data_.ZLOOP;
        std::string title;
        // Code 53 keeps impedance labels in every system; for other codes systems 3 to 5 switch
        // slots 2 and 4 to R1 and R2 and, in the last title branch, the title to resistance.
        const bool resistance = code_ != 53 && r.System >= 3 && r.System <= 5;
        // Title by mode group: 3 and 6–8, 4 and 9–11, 2, then all others; modes 6 to 11 also get a
        // PE pair, e.g. mode 10 gives " L2/PE".
        if (r.Mode == 3 || (r.Mode >= 6 && r.Mode <= 8)) {
            title = "#K305";
        } else if (r.Mode == 4 || (r.Mode >= 9 && r.Mode <= 11)) {
            title = "Zs(rcd)";
        } else if (r.Mode == 2) {
            title = Lang("Funct_ZsRCD");
        } else {
            title = Lang(resistance ? "Funct_R-LOOP" : "Funct_Z-LOOP");
        }
        if (r.Mode >= 6 && r.Mode <= 8) title += kPePairs[r.Mode - 6];
        if (r.Mode >= 9 && r.Mode <= 11) title += kPePairs[r.Mode - 9];
        Title(title);
        if (Has(0)) Line(kResult, "Z: ", Slot(0));
        if (Has(2)) Line(kResult, resistance ? "R1: " : "Z1: ", Slot(2));
        if (Has(4)) Line(kResult, resistance ? "R2: " : "Z2: ", Slot(4));
        Rows(kZloopRows);
        System();
    }

    // 0 AC, 1 A, 2 B; each marker found in the type text counts.
    std::array<bool, 3> RcdTypes() const {
        // Slot 20 is the type text; codes 6 and 106 look for fewer markers than other codes.
        // Several types may be found, and each adds its symbol to a sequence label.
        const std::string& type = Slot(20).Value;
        auto has = [&](std::string_view marker) { return type.find(marker) != std::string::npos; };
        if (code_ == 6 || code_ == 106) return {has("318"), has("319"), has("323")};
        return {has("300") || has("318"), has("302") || has("319"), has("323")};
    }

    void Rcd() {
        const auto& r = data_.RCD;
        static constexpr std::string_view kTitles[] = {
            LanguageKey("Funct_RCD-t"), LanguageKey("Funct_RCD-I"), LanguageKey("Funct_RCD-Auto"),
            LanguageKey("Funct_RCD-Uc")};
        constexpr int kContactVoltageKind = 3;
        int kind = 0;
        int pair = -1;
        // Modes 0 to 3 are the kind itself; 4 to 15 come in groups of three pairs. E.g. mode 11:
        // (11 − 4) / 3 = 2 gives kind 1, and (11 − 4) % 3 = 1 gives " L2/PE". Modes above 15 stay
        // kind 0 with no pair.
        if (r.Mode <= 3) {
            kind = r.Mode;
        } else if (r.Mode <= 15) {
            static constexpr int kGroupKind[] = {3, 0, 1, 2};  // 4-6 Uc, 7-9 t, 10-12 I, 13-15
            kind = kGroupKind[(r.Mode - 4) / 3];
            pair = (r.Mode - 4) % 3;
        }
        std::string title = Lang(kTitles[kind]);
        if (kind == 1) title += " #S320";
        if (pair >= 0) title += kPePairs[pair];
        Title(title);
        // The automatic kind writes its timed sequence instead of the single time and current.
        if (kind == 2) {
            RcdSequence();
        } else {
            if (Has(2)) Line(kResult, code_ == 106 ? "tI: " : "t: ", Slot(2));
            if (Has(0)) Line(kResult, "I: ", Slot(0));
        }
        // Slot 3 is the main result of a contact-voltage test and a side value otherwise, so the
        // same slot takes a result or a parameter prefix.
        if (kind == kContactVoltageKind) {
            Rows(std::span(kRcdResultRows).subspan(2, 1));
        } else {
            Rows(std::span(&kRcdSideContactVoltage, 1));
        }
        Rows(std::span(kRcdResultRows).subspan(3));
        Rows(std::span(kRcdParamRows).first(2));
        // The type text is shown as sent; only the multiplier below is mapped to a symbol.
        if (Has(20)) {
            std::string line(kParam);
            line += Lang("Quant_type") + ": " + Slot(20).Value;
            out_.push_back(std::move(line));
        }
        if (Has(21)) {
            // A multiplier text without a table entry is shown as sent.
            std::string symbol = Slot(21).Value;
            for (const MultiplierSymbol& entry : kMultipliers) {
                if (entry.text == Slot(21).Value) symbol = entry.symbol;
            }
            out_.push_back(std::string(kParam) + Lang("Quant_mult") + ": " + symbol);
        }
        Rows(std::span(kRcdParamRows).subspan(2));
        System();
    }

    void RcdSequence() {
        const std::array<bool, 3> types = RcdTypes();
        const bool aus = context_.region == "AUS";
        // Code 106 numbers six slots t1 to t6 without type symbols.
        if (code_ == 106) {
            static constexpr int kSlots[] = {6, 7, 8, 9, 10, 11};
            for (int i = 0; i < 6; ++i) {
                if (Has(kSlots[i]))
                    Line(kResult, "t" + std::to_string(i + 1) + ": ", Slot(kSlots[i]));
            }
            return;
        }
        // For each place 1 to 8 the table is searched for the row at that place, so output follows
        // the code's order rather than the table's.
        for (int order = 1; order <= 8; ++order) {
            for (const RcdTimeRow& row : kRcdTimes) {
                const int at = code_ == 54 ? row.order54 : row.order6;
                if (at != order || !Has(row.slot)) continue;
                if (code_ == 54 && row.onlyAus54 && !aus) continue;
                std::string label = "t";
                for (int type = 0; type < 3; ++type) {
                    if (types[static_cast<std::size_t>(type)])
                        label += row.symbols[static_cast<std::size_t>(type)];
                }
                // With no type found the label is just "t: "; otherwise each found type's symbol,
                // which ends in ": ", is added.
                if (label == "t") label += ": ";
                Line(kResult, label, Slot(row.slot));
            }
        }
        // Only code 54 writes the two current rows after the times.
        if (code_ != 54) return;
        for (const RcdCurrentRow& row : kRcdCurrents) {
            if (!Has(row.slot)) continue;
            std::string label = "I#S320";
            for (int type = 0; type < 3; ++type) {
                if (types[static_cast<std::size_t>(type)])
                    label += row.symbols[static_cast<std::size_t>(type)];
            }
            if (label == "I#S320") label += ": ";
            Line(kResult, label, Slot(row.slot));
        }
    }

    void Earth() {
        const auto& r = data_.EARTH;
        std::string title;
        // Title precedence: code 73, then mode 4 for any code, then code 57, then the mode
        // variants; a mode above 4 leaves "#K308" alone.
        if (code_ == 73) {
            title = Lang("Funct_EARTH_RE");
        } else if (r.Mode == 4) {
            title = Lang("Funct_4WIRE");
        } else if (code_ == 57) {
            title = r.Mode == 3 ? "#K308 #S274" : Lang("Funct_EARTH");
        } else {
            static constexpr std::string_view kVariants[] = {" #K340", " #K341", " #K342",
                                                             " #S274"};
            title = "#K308";
            if (r.Mode <= 3) title += kVariants[r.Mode];
        }
        Title(title);
        const bool aus = context_.region == "AUS";
        for (const SlotRow& row : kEarthRows) {
            SlotRow shown = row;
            if (aus && row.slot == 2) shown.label = "T1: ";
            if (aus && row.slot == 3) shown.label = "T2: ";
            Rows(std::span(&shown, 1));
        }
        System();
    }

    void Current() {
        std::string title = "#K309";
        // Both slots filled gives "C1,C2", only slot 3 gives "C2", otherwise "C1", even when
        // neither is filled.
        if (Has(2) && Has(3)) {
            title += "  C1,C2";
        } else if (Has(3)) {
            title += "  C2";
        } else {
            title += "  C1";
        }
        Simple(title, kCurrentRows);
    }

    void Imd() {
        Title("#K314");
        Rows(std::span(kImdRows).first(4));
        if (data_.IMD.LimitKind == 1) Rows(std::span(kImdRows).subspan(4, 1));
        if (data_.IMD.LimitKind == 2) Rows(std::span(kImdRows).subspan(5, 1));
        System();
    }

    void Visual() {
        const auto& r = data_.VISUAL;
        // Kind % 6 picks both the title's text number and the slot: e.g. Kind 7 gives 1, so
        // "#K551" and slot 1.
        Title("#K316 #K" + std::to_string(550 + r.Kind % 6));
        // The check state of the point is the record's status.
        std::string symbol;
        for (const StateSymbol& entry : kVisualStateSymbols) {
            if (entry.state == static_cast<char>('0' + r.Status)) symbol = entry.symbol;
        }
        // The point's text and state symbol are wrapped in plain weight at size 10.
        WrapInto(std::string(kResult), Slot(r.Kind % 6).Value, symbol, false, 10);
    }

    void Ertcont() {
        static constexpr std::string_view kModes[] = {
            LanguageKey("Visual_G1"), LanguageKey("Visual_G2"), LanguageKey("Visual_G3"),
            LanguageKey("Visual_CM1"), LanguageKey("Visual_CM2")};
        // Mode % 5 keeps any mode within the five titles.
        Simple(Lang(kModes[data_.ERTCONT.Mode % 5]), kErtcontRows);
    }

    void Polar() {
        static constexpr std::string_view kPairs[] = {"", "ln", "lpe", "npe"};
        const auto& r = data_.POLAR;
        // Mode % 7 and Pair % 4 keep indices in range; pair 0 gives plain "R: ".
        Title("#K319 #K" + std::to_string(565 + r.Mode % 7));
        if (Has(0)) Line(kResult, "R" + std::string(kPairs[r.Pair % 4]) + ": ", Slot(0));
        Rows(kPolarRows);
        System();
    }

    void CorrConn() {
        static constexpr std::string_view kPairs[] = {"", "ln", "lpe", "npe"};
        const auto& r = data_.CorrCONN;
        // Code 20 has its own title text; modes 4 to 6 add plain words rather than text codes.
        std::string title = code_ == 20 ? "#K520" : "#K549";
        static constexpr std::string_view kModes[] = {
            " #K572", " #K573", " #K574", " #K575", " General", " Switch ON", " Switch OFF"};
        title += kModes[r.Mode % 7];
        Title(title);
        if (Has(0)) Line(kResult, "R" + std::string(kPairs[r.Pair % 4]) + ": ", Slot(0));
        Rows(kCorrConnRows);
        System();
    }

    void Foltloop() {
        // Mode 1 takes one text after "#K521 ", any other mode the other.
        Title(data_.FOLTLOOP.Mode == 1 ? "#K521 " + Lang("text581") : "#K521 " + Lang("text580"));
        Rows(kFoltloopResults);
        // The device arrives as the word the decoder chose; the line answers whether it is an
        // RCD.
        if (Has(4)) {
            const std::string& device = Slot(4).Value;
            std::string line(kParam);
            line += "RCD: ";
            // "RCD" prints YES, "FUSE" prints NO, and any other word prints as it came.
            line += device == "RCD" ? "YES" : device == "FUSE" ? "NO" : device;
            out_.push_back(std::move(line));
        }
        Rows(kFoltloopDevice);
        Rows(kFoltloopLimits);
        System();
    }

    void Ring() {
        const auto& r = data_.RING;
        std::string title;
        // Code 63 has one title; modes 0 to 2 give text numbers 593 to 595; mode 3 and up cycle
        // through conductors by (Mode − 3) % 4, e.g. mode 8 gives " rn".
        if (code_ == 63) {
            title = "#K525";
        } else if (r.Mode <= 2) {
            title = "#K" + std::to_string(593 + r.Mode);
        } else {
            static constexpr std::string_view kConductors[] = {" r1", " rn", " r2", " R1+RN"};
            title = Lang("Funct_CONT") + std::string(kConductors[(r.Mode - 3) % 4]);
        }
        Simple(title, kRingRows);
    }

    void Contat() {
        const auto& r = data_.CONTAT;
        // Modes 1 and 4 add " R1+R2"; any other mode adds " R2".
        Simple(Lang("Funct_CONT") + (r.Mode == 1 || r.Mode == 4 ? " R1+R2" : " R2"), kContatRows);
    }

    void Zs() { Simple("Zs:", kZsRows); }

    void Socket() {
        Title(Lang("Funct_SOCKET"));
        Rows(std::span(kSocketRows).first(4));
        // The switch line sits between the four results and the limit; Switch values other than 0
        // and 1 write none.
        if (data_.SOCKET.Switch == 0) out_.push_back("X#PR#L3Limits: Socket switch ON");
        if (data_.SOCKET.Switch == 1) out_.push_back("X#PR#L3Limits: Socket switch OFF");
        Rows(std::span(kSocketRows).subspan(4));
    }

    void Power() {
        const auto& r = data_.POWER;
        static constexpr std::string_view kTitles[] = {
            LanguageKey("Funct_POWER"), LanguageKey("Funct_ENERGY"), LanguageKey("Funct_HARMONICS"),
            LanguageKey("Funct_SCOPE")};
        // Modes other than 0, 1 and 2 take the scope branch below.
        Title(Lang(kTitles[r.Mode % 4]));
        switch (r.Mode) {
            case 0: {
                static constexpr SlotRow kRows[] = {Res(0, "P: "),     Par(1, "S: "),
                                                    Par(2, "Q: "),     Par(3, "PF: "),
                                                    Par(4, "THD_U: "), Par(5, "THD_I: ")};
                Rows(kRows);
                break;
            }
            case 1: {
                static constexpr SlotRow kRows[] = {Res(6, "E+: "), Res(7, "E-: "), Par(0, "P: ")};
                Rows(kRows);
                // The time is written as sent, without a unit.
                if (Has(8)) out_.push_back(std::string(kParam) + "Time: " + Slot(8).Value);
                break;
            }
            case 2: {
                static constexpr SlotRow kRows[] = {Res(4, "THD_U: "), Res(5, "THD_I: ")};
                Rows(kRows);
                if (r.Harmonics.empty()) break;
                out_.push_back("X#PR#L3 h    Uh    Ih");
                std::string u = "X#PU", i = "X#PI";
                for (std::size_t order = 0; order < r.Harmonics.size(); ++order) {
                    const THarmonic_Piont& point = r.Harmonics[order];
                    // Orders below 10 get a leading blank to keep columns aligned: order 3 gives "
                    // 3", order 12 gives "12".
                    std::string line = std::string(kParam) + (order < 10 ? " " : "") +
                                       std::to_string(order) + "  " + ValueText(point.U) + "  " +
                                       ValueText(point.I);
                    out_.push_back(std::move(line));
                    u += point.U.Value + ";";
                    i += point.I.Value + ";";
                }
                out_.push_back(std::move(u));
                out_.push_back(std::move(i));
                break;
            }
            default: {
                static constexpr SlotRow kRows[] = {Res(9, "Uef: "), Res(10, "Ief: ")};
                Rows(kRows);
                if (r.Scope.empty()) break;
                std::string u, i, both;
                for (const TScope_Piont& point : r.Scope) {
                    u += point.U.Value + ";";
                    i += point.I.Value + ";";
                    both += point.U.Value + "," + point.I.Value + ";";
                }
                out_.push_back("X#PW" + u);
                out_.push_back("X#PY" + i);
                out_.push_back("X#PQ" + both);
                break;
            }
        }
    }

    void Solar() {
        const auto& r = data_.SOLAR;
        static constexpr std::string_view kTitles[] = {
            LanguageKey("Funct_PANEL"), LanguageKey("Funct_UoIsc"), LanguageKey("Funct_INVERT"),
            LanguageKey("Funct_ENV"), LanguageKey("Funct_UI")};
        Title(Lang(kTitles[r.Mode % 5]));
        // Each row names two slots whose values share a line; the header is written only when some
        // row has a value, and a row with neither value is skipped.
        auto table = [&](std::string_view head, std::span<const std::array<int, 3>> rows) {
            bool any = false;
            for (const auto& row : rows)
                any = any || Has(row[1]) || Has(row[2]);
            if (!any) return;
            out_.push_back(std::string(kResult) + std::string(head));
            for (const auto& row : rows) {
                if (!Has(row[1]) && !Has(row[2])) continue;
                // The label is the record info's name of the row's second slot.
                const std::string_view label = InfoOf(RecordId::SOLAR).slots[row[2]].name;
                std::string line(kResult);
                line += label;
                line += ": ";
                line += ValueText(Slot(row[1]));
                line += "   ";
                line += ValueText(Slot(row[2]));
                out_.push_back(std::move(line));
            }
        };
        if (r.Mode == 0) {
            static constexpr std::array<int, 3> kRows[] = {
                {0, 0, 3}, {0, 1, 4}, {0, 2, 5}, {0, 7, 9}};
            table("      STC       MEAS", kRows);
        } else if (r.Mode == 1 || r.Mode == 4) {
            static constexpr std::array<int, 3> kRows[] = {
                {0, 12, 14}, {0, 13, 15}, {0, 16, 19}, {0, 17, 20}, {0, 18, 21}};
            table("      STC       MEAS", kRows);
        } else if (r.Mode == 2) {
            static constexpr std::array<int, 3> kRows[] = {{0, 22, 23}, {0, 24, 25}, {0, 26, 27}};
            // Mode 2 adds slot 28 and the per-phase table.
            table("     DC        AC", kRows);
            if (Has(28)) Line(kResult, "#S276: ", Slot(28));
            InverterPhases();
        }
        // The environment block appears when slot 10 or 11 is filled; EnvSource % 3 picks the
        // source word.
        if (Has(10) || Has(11)) {
            static constexpr std::string_view kSources[] = {"MANUAL", "MEAS.", "SYNCH."};
            std::string line = std::string(kParam) + Lang("Funct_ENV") + " " +
                               std::string(kSources[r.EnvSource % 3]);
            out_.push_back(std::move(line));
            if (Has(10)) Line(kParam, " Irr: ", Slot(10));
            if (Has(11)) Line(kParam, r.TempKind == 1 ? " Tcell: " : " Tamb: ", Slot(11));
        }
        // The measured and standard curves are written only for mode 4 with a non-empty graph in
        // the context.
        if (r.Mode == 4 && context_.graph && !context_.graph->Points.empty()) {
            std::string measured = "X#PM", standard = "X#PK";
            for (const TGraph_Piont& point : context_.graph->Points) {
                measured += point.U.Value + "," + point.I.Value + ";";
                standard += point.Ustc.Value + "," + point.Istc.Value + ";";
            }
            out_.push_back(std::move(measured));
            out_.push_back(std::move(standard));
        }
        static constexpr SlotRow kModule[] = {
            Par(48, " Module: "), Par(49, " Pmax: "),  Par(50, " Umpp: "), Par(51, " Impp: "),
            Par(52, " Uoc: "),    Par(53, " Isc: "),   Par(55, " NOCT: "), Par(56, " alfa: "),
            Par(57, " beta: "),   Par(58, " gamma: "), Par(59, " Rs: ")};
        // The module header appears only when some module slot is filled; Rows then skips the
        // empty ones.
        bool module = false;
        for (const SlotRow& row : kModule)
            module = module || Has(row.slot);
        if (module) {
            out_.push_back(std::string(kParam) + "Module settings: ");
            Rows(kModule);
        }
        MeasurementSettings();
    }

    // The inverter's AC side phase by phase: voltage and current of each phase, the powers
    // also in total, then the efficiency.
    void InverterPhases() {
        struct PhaseRow {
            std::string_view label;
            int first;  // slot of phase 1; the other phases (and the total) follow
            int count;
        };
        static constexpr PhaseRow kRows[] = {
            {"U:", 29, 3}, {"I:", 32, 3}, {"P:", 35, 4}, {"Q:", 39, 4}, {"S:", 43, 4}};
        // The label takes 4 letters and each cell 11, so cells start at columns 4, 15, 26 and 37,
        // under "PHASE 1", "PHASE 2", "PHASE 3" and "Total" in the header line; both carry the
        // same kResult prefix, which ColumnRow does not count.
        static constexpr ColumnLayout kColumns = {4, 11};
        bool any = false;
        for (const PhaseRow& row : kRows) {
            for (int slot = row.first; slot < row.first + row.count; ++slot)
                any = any || Has(slot);
        }
        if (any) {
            out_.push_back(std::string(kResult) + "    PHASE 1    PHASE 2    PHASE 3    Total");
            std::array<std::string, 4> cells;
            for (const PhaseRow& row : kRows) {
                bool present = false;
                for (int column = 0; column < 4; ++column) {
                    const int slot = row.first + column;
                    cells[static_cast<std::size_t>(column)] =
                        column < row.count && Has(slot) ? ValueText(Slot(slot)) : std::string();
                    present = present || !cells[static_cast<std::size_t>(column)].empty();
                }
                if (present) out_.push_back(ColumnRow(kResult, row.label, cells, kColumns));
            }
        }
        if (Has(47)) Line(kResult, "#S276: ", Slot(47));
    }

    // How the instrument measured: the settings arrive as small codes, shown as their names;
    // a code without a name is shown as sent.
    void MeasurementSettings() {
        struct Named {
            std::string_view code;
            std::string_view name;
            bool key = false;
        };
        struct Setting {
            int slot;
            std::string_view label;
            std::span<const Named> names;
        };
        static constexpr Named kStandards[] = {{"0", "IEC_60891"}, {"1", "CEI_82_25"}};
        static constexpr Named kSensors[] = {
            {"0", "Pyran."}, {"1", "PV Cell"}, {"2", "Poly"}, {"3", "Mono"}};
        static constexpr Named kTemperatures[] = {{"0", LanguageKey("Tamb_15"), true},
                                                  {"1", LanguageKey("Tcell_15"), true}};
        static constexpr Setting kSettings[] = {
            {60, " Test std: ", kStandards}, {61, " Irr. sens.: ", kSensors},
            {62, " Irr. min.: ", {}},        {63, " T. sensor: ", kTemperatures},
            {64, " Mod.Ser.: ", {}},         {65, " Mod.Par.: ", {}}};
        bool any = false;
        for (const Setting& setting : kSettings)
            any = any || Has(setting.slot);
        if (!any) return;
        out_.push_back(std::string(kParam) + "Measurement settings:");
        for (const Setting& setting : kSettings) {
            if (!Has(setting.slot)) continue;
            const TResultValue& value = Slot(setting.slot);
            std::string shown = ValueText(value);
            // Codes are compared with the value alone, without the unit; e.g. sensor code "1"
            // shows as "PV Cell", and key names are looked up in the texts.
            for (const Named& named : setting.names) {
                if (named.code == value.Value) shown = named.key ? Lang(named.name) : named.name;
            }
            out_.push_back(std::string(kParam) + std::string(setting.label) + shown);
        }
    }

    // Phase analysis appends straight to the output list; no title is written here.
    void Uif() { AppendPhaseAnalysisLines(data_.UIf, context_.texts, out_); }

    void DiagnTo() {
        out_.push_back("X#PD  ");
        Title(Lang("Funct_DIAGN-TEST"));
        Rows(kTesterResults);
        for (const TimedResistance& row : kDiagnToTimes) {
            if (!Has(row.resistance)) continue;
            const TResultValue& time = Slot(row.time);
            // A time without a value falls back to the fixed label, so no "R(): " line appears.
            const std::string label =
                time.Value.empty() ? std::string(row.fallback) : "R(" + ValueText(time) + "): ";
            Line(kResult, label, Slot(row.resistance));
        }
        Rows(kDiagnToParams);
    }

    void StepvTo() {
        out_.push_back("X#PD  ");
        Title(Lang("Funct_STEP-VOLT"));
        Rows(kTesterResults);
        for (const VoltageStep& step : kVoltageSteps) {
            const bool hasR = Has(step.resistance), hasU = Has(step.voltage),
                       hasUm = Has(step.measured);
            if (!hasR && !hasU && !hasUm) continue;
            line_.assign(kResult);
            // Separators appear only between present parts: e.g. U and Um alone give "U: …  Um:
            // …".
            if (hasR) line_ += "R: " + ValueText(Slot(step.resistance));
            if (hasU) line_ += (hasR ? "  U: " : "U: ") + ValueText(Slot(step.voltage));
            if (hasUm) line_ += (hasR || hasU ? "  Um: " : "Um: ") + ValueText(Slot(step.measured));
            out_.push_back(line_);
        }
        Rows(kStepvToParams);
    }

    void ContVolt(std::string_view title) {
        Title(title);
        Rows(std::span(kContVoltRows).first(2));
        const TResultValue& igen = Slot(3);
        // Slot 3 takes Iset's place when it holds a limit-like value; otherwise slot 2 is printed
        // as Iset.
        if (LimitPresent(igen)) {
            Line(kParam, "Igen: ", igen);
        } else {
            Rows(std::span(kContVoltRows).subspan(2, 1));
        }
        // Then slots 4 to 6.
        Rows(std::span(kContVoltRows).subspan(3));
    }

    void ResMicro() {
        // The mode line comes after the system line Simple writes.
        Simple(Lang("Funct_RESIST"), kResMicroRows);
        static constexpr std::string_view kModes[] = {
            "", LanguageKey("Single_10"), LanguageKey("text595"), LanguageKey("Induct_10"),
            LanguageKey("Contin_10")};
        const auto mode = data_.RES_MICRO.Mode;
        // Only modes 1 to 4 write a mode line.
        if (mode >= 1 && mode <= 4)
            out_.push_back(std::string(kParam) + Lang("Mode_10") + ": " + Lang(kModes[mode]));
    }

    // ---- inspection lists ----
    void Inspection() {
        const InspectionList* list = nullptr;
        // The last match wins; codes in kInspections are distinct.
        for (const InspectionList& entry : kInspections) {
            if (entry.code == code_) list = &entry;
        }
        if (list == nullptr) return;
        // A title starting with "#K" is a text code kept as it is; other titles are language keys.
        Title(list->title.starts_with("#K") ? std::string(list->title) : Lang(list->title));
        // Slot 0 is the page; an unreadable page counts as 1.
        const int page = ToInt(Slot(0).Value, 1);
        int first = 1;
        if (page >= 1 && page <= 5 && list->pageStarts[static_cast<std::size_t>(page - 1)] > 0)
            first = list->pageStarts[static_cast<std::size_t>(page - 1)];
        const std::string& states = Slot(1).Value;
        // Slot 1 holds one state character per point, in order from the page's first point: e.g.
        // code 39, page 2, third character gives key "Visual_IPR_50".
        for (std::size_t i = 0; i < states.size(); ++i) {
            if (list->keyPrefix.empty()) break;
            const std::string key =
                std::string(list->keyPrefix) + std::to_string(first + static_cast<int>(i));
            const std::string text = Lang(key);
            // A point whose text is missing is skipped, but i still advances, so later points keep
            // their numbers.
            if (text.empty() || text == LanguageTexts::kMissing) continue;
            std::string style, body = text;
            // Text before the first "~" selects the style and is not shown; without a "~" the
            // whole text is the body.
            if (const auto tilde = text.find('~'); tilde != std::string::npos) {
                const std::string_view selector = std::string_view(text).substr(0, tilde);
                for (const InspectionStyle& entry : kInspectionStyles) {
                    if (entry.selector == selector) style = entry.codes;
                }
                body = text.substr(tilde + 1);
            }
            std::string symbol;
            for (const StateSymbol& entry : kStateSymbols) {
                if (entry.state == states[i]) symbol = entry.symbol;
            }
            const bool bold = style.find("#FB") != std::string::npos;
            const int size = style.find("#H9") != std::string::npos ? 9 : 10;
            // The style codes go into the prefix, so WrapDisplayLine carries them onto
            // continuation pieces.
            WrapInto(std::string(kResult) + style, body, symbol, bold, size);
        }
    }

    void WrapInto(const std::string& prefix, std::string_view body, std::string_view suffix,
                  bool bold, int fontSize) {
        // Nothing is written when both text and symbol are empty.
        if (body.empty() && suffix.empty()) return;
        static const FixedPitchMeasure kFixed;
        // Without a measure in the context a fixed-pitch one is used.
        const TextMeasure& measure = context_.measure ? *context_.measure : kFixed;
        // The wrap width is the result column less the inspection margin.
        const int width = context_.resultColumnWidth - kInspectionMargin;
        std::vector<std::string> lines =
            WrapDisplayLine(prefix, body, width, measure, bold, fontSize);
        // The symbol goes only on the last piece; WrapDisplayLine returns at least one line, so
        // back() has an element.
        lines.back() += suffix;
        for (std::string& line : lines)
            out_.push_back(std::move(line));
    }

    TResultsData& data_;
    const DisplayContext& context_;
    LineList& out_;
    std::string line_;  // the line being made; its room is kept from line to line
    // The record's code as a number, -1 if unparsable; it selects titles and variants in many
    // families.
    int code_;
    // Slot and header access to the filled record; left default when none is filled, and Run then
    // returns before any read.
    RecordAccess record_;
};

}  // namespace

// Appends to out; lines already in it are kept.
void GenerateDisplayLines(TResultsData& data, const DisplayContext& context, LineList& out) {
    Generator(data, context, out).Run();
}

bool HasWrappedTexts(int code) {
    // True for every code in kInspections and for code 16.
    return code == 16 || (code >= 22 && code <= 24) || (code >= 30 && code <= 32) ||
           (code >= 36 && code <= 39);
}

// Greedy word wrap: words split at single blanks join the current piece while its measured width
// stays within width; the first word of a piece is always taken, so a word wider than width sits
// alone on its piece. E.g. "aa bb cc" where "aa bb" fits but "aa bb cc" does not gives prefix +
// "aa bb" and continuation + "cc".
std::vector<std::string> WrapDisplayLine(std::string_view prefix, std::string_view text, int width,
                                         const TextMeasure& measure, bool bold, int fontSize) {
    std::vector<std::string> lines;
    // Continuation pieces start with an indent of three blanks, then the prefix's tail from its
    // first "#F", or else from its first "#H": e.g. a prefix ending "#FB#FU" gives "X#PR#L2
    // #FB#FU".
    std::string continuation = "X#PR#L2   ";
    // Style codes of the prefix stay with every piece.
    if (const auto style = prefix.find("#F"); style != std::string_view::npos)
        continuation += prefix.substr(style);
    else if (const auto size = prefix.find("#H"); size != std::string_view::npos)
        continuation += prefix.substr(size);
    std::string current(prefix);
    std::string currentText;
    auto flush = [&] {
        lines.push_back(current + currentText);
        current = continuation;
        currentText.clear();
    };
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(at, end - at);
        const std::string candidate =
            currentText.empty() ? std::string(word) : currentText + " " + std::string(word);
        // Only the text is measured, not the prefix.
        if (!currentText.empty() && measure.Width(candidate, bold, fontSize) > width) {
            flush();
            currentText = std::string(word);
        } else {
            currentText = candidate;
        }
        // Two blanks in a row yield an empty word, which adds one blank to the piece.
        at = end + 1;
    }
    // The last piece is written even when empty, so empty text still gives one line, the prefix
    // alone.
    lines.push_back(current + currentText);
    return lines;
}

}  // namespace tessaro::results
