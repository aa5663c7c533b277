/*
 * Builds, once, the fixed list of PV analysis columns in file order. CatalogueBuilder keeps a
 * current group set by Begin, and each Add turns that group plus a label and slot into one column.
 * The group's record, codes, key and placeholder flag are copied into the column, and the group's
 * mode rule is joined with the column's own rule. BuildColumns calls the Add* functions in a fixed
 * order, and that order is the column order of the file. Column indices therefore depend on that
 * order, and sharesFlagWith stores such indices. AnalysisColumns keeps the result in a
 * function-local static built on the first call.
 */
#include "core/pv/analysis_columns.h"

#include <array>

#include "core/text/language_texts.h"

namespace tessaro::pv {
namespace {

using results::RecordId;
using results::TResultsData;
using Applies = std::function<bool(const TResultsData&)>;

// The groups, each a run of columns sharing record, counted codes and mode rule.
class CatalogueBuilder {
public:
    // What every column of a group inherits. `fixed` makes `key` literal header text instead of a
    // language key. `placeholder` is copied into each column, so a group begun with it true treats
    // the placeholder value as no value in all its columns.
    struct Group {
        RecordId record;
        std::vector<int> codes;
        Applies applies;
        std::string_view key;
        bool fixed = false;
        bool placeholder = false;
    };

    // The new group replaces the old one entirely, so each Add takes its record, codes and rule
    // from the latest Begin. A group must therefore be begun before its columns are added.
    void Begin(Group group) { group_ = std::move(group); }

    // Returns the stored column so callers can set further fields such as plain or kind. The
    // reference is only good until the next Add, because push_back may move the vector's storage;
    // callers that need a column later keep its index instead.
    AnalysisColumn& Add(std::string_view label, int slot, std::string_view unitKey = {},
                        Applies extra = nullptr) {
        AnalysisColumn column;
        column.record = group_.record;
        column.codes = group_.codes;
        // A null rule means no condition, so a column without a group rule and without its own
        // rule applies to every line of its record.
        column.applies = Both(group_.applies, std::move(extra));
        column.slot = slot;
        column.placeholder = group_.placeholder;
        column.groupKey = group_.key;
        column.groupIsFixed = group_.fixed;
        column.label = label;
        column.unitKey = unitKey;
        columns_.push_back(std::move(column));
        return columns_.back();
    }
    // The same as Add, except that `key` is looked up in the language texts when the header is
    // written instead of being used as it stands.
    AnalysisColumn& AddKeyLabel(std::string_view key, int slot, std::string_view unitKey = {},
                                Applies extra = nullptr) {
        AnalysisColumn& column = Add(key, slot, unitKey, std::move(extra));
        column.labelIsKey = true;
        return column;
    }
    // Size is the index the next Add will give its column; AddLoopGroup records such indices to
    // link shared flags.
    std::size_t Size() const { return columns_.size(); }
    AnalysisColumn& At(std::size_t index) { return columns_[index]; }
    // Moves the columns out; the builder is meant to be dropped afterwards.
    std::vector<AnalysisColumn> Take() { return std::move(columns_); }

private:
    // Either rule may be null: with one null the other is used alone, and with both present the
    // column needs both, e.g. the RCD group's rule and a column's ModeIs(kRcdMode, 10).
    static Applies Both(Applies a, Applies b) {
        if (!a) return b;
        if (!b) return a;
        return [a, b](const TResultsData& d) { return a(d) && b(d); };
    }

    Group group_;
    std::vector<AnalysisColumn> columns_;
};

// The range is inclusive at both ends: ModeIn(kIsoMode, 24, 26) accepts modes 24, 25 and 26.
template <typename Get>
Applies ModeIn(Get get, int low, int high) {
    return [get, low, high](const TResultsData& d) {
        const int mode = get(d);
        return mode >= low && mode <= high;
    };
}
template <typename Get>
Applies ModeIs(Get get, int value) {
    return ModeIn(get, value, value);
}
// The complement of ModeIn. ModeNotIn(kIsoMode, 24, 26) accepts mode 23 and mode 27, but none of
// 24 to 26.
template <typename Get>
Applies ModeNotIn(Get get, int low, int high) {
    return [get, low, high](const TResultsData& d) {
        const int mode = get(d);
        return mode < low || mode > high;
    };
}

// Each getter reads the mode of one record of the decoded line as an int, which the Mode* helpers
// compare.
constexpr auto kIsoMode = [](const TResultsData& d) { return int{d.ISO.Mode}; };
constexpr auto kRcdMode = [](const TResultsData& d) { return int{d.RCD.Mode}; };
constexpr auto kLoopMode = [](const TResultsData& d) { return int{d.ZLOOP.Mode}; };
constexpr auto kLineMode = [](const TResultsData& d) { return int{d.ZLINE.Mode}; };
constexpr auto kContMode = [](const TResultsData& d) { return int{d.CONT.Mode}; };
constexpr auto kPowerMode = [](const TResultsData& d) { return int{d.POWER.Mode}; };
constexpr auto kSolarMode = [](const TResultsData& d) { return int{d.SOLAR.Mode}; };

// Unit language keys for the header's " [unit]" part. kLimit is the label key used by every limit
// column below.
constexpr std::string_view kV = LanguageKey("Unit_V");
constexpr std::string_view kA = LanguageKey("Unit_A");
constexpr std::string_view kW = LanguageKey("Unit_W");
constexpr std::string_view kHz = LanguageKey("Unit_Hz");
constexpr std::string_view kOhm = LanguageKey("Unit_Ohm");
constexpr std::string_view kMOhm = LanguageKey("Unit_MOhm");
constexpr std::string_view kKOhm = LanguageKey("Unit_kOhm");
constexpr std::string_view kMA = LanguageKey("Unit_mA");
constexpr std::string_view kMs = LanguageKey("Unit_ms");
constexpr std::string_view kS = LanguageKey("Unit_s");
constexpr std::string_view kM = LanguageKey("Unit_m");
constexpr std::string_view kLux = LanguageKey("Unit_lux");
constexpr std::string_view kVA = LanguageKey("Unit_VA");
constexpr std::string_view kVar = LanguageKey("Unit_VAR");
constexpr std::string_view kWh = LanguageKey("Unit_Wh");
constexpr std::string_view kKW = LanguageKey("Unit_kW");
constexpr std::string_view kKVar = LanguageKey("Unit_kVAR");
constexpr std::string_view kPercent = LanguageKey("Unit_%");
constexpr std::string_view kLimit = LanguageKey("text559");

void AddVoltageAndInsulation(CatalogueBuilder& b) {
    // The VOLT record, counted for codes 51 and 101. The six voltages take slots 0 to 5 in label
    // order, and the frequency takes slot 6.
    b.Begin({RecordId::VOLT, {51, 101}, nullptr, LanguageKey("Funct_VOLT")});
    int slot = 0;
    for (std::string_view label : {"Uln", "Ulpe", "Unpe", "U21", "U1pe", "U2pe"})
        b.Add(label, slot++, kV);
    b.Add("f", 6, kHz);

    // Three single-mode insulation groups, each a separate run of columns with its own presence
    // flags. They appear in the file in the order PV, MNS, PLS, while their modes are 24, 26 and
    // 25.
    const std::pair<std::string_view, int> pvGroups[] = {{LanguageKey("Funct_ISO_PV"), 24},
                                                         {LanguageKey("Funct_ISO_MNS"), 26},
                                                         {LanguageKey("Funct_ISO_PLS"), 25}};
    for (const auto& [key, mode] : pvGroups) {
        b.Begin({RecordId::ISO, {55, 102}, ModeIs(kIsoMode, mode), key});
        b.Add("R", 0, kMOhm);
        b.Add("Um", 7, kV);
        b.Add("Uiso", 14, kV);
        b.AddKeyLabel(kLimit, 15, kMOhm);
    }

    // The general insulation group takes every ISO mode outside 24 to 26, so no line fills both
    // this group and a PV group.
    b.Begin({RecordId::ISO, {55, 102}, ModeNotIn(kIsoMode, 24, 26), LanguageKey("Funct_R-ISO")});
    b.Add("Rln", 0, kMOhm);
    b.Add("Rlpe", 1, kMOhm);
    b.Add("Rnpe", 2, kMOhm);
    // Modes 14 to 23 each get their own column on slot 3. Mode 14 gives "R L1N", mode 17 gives "R
    // L1PE" and mode 23 gives "R L2L3". Only these ten columns pass through the plain-number rule.
    int mode = 14;
    for (std::string_view label : {"R L1N", "R L2N", "R L3N", "R L1PE", "R L2PE", "R L3PE", "R NPE",
                                   "R L1L2", "R L1L3", "R L2L3"}) {
        b.Add(label, 3, kMOhm, ModeIs(kIsoMode, mode++)).plain = true;
    }
    // The plain "R" on slot 3 shows only outside modes 14 to 23, and only when SubMode is 1.
    b.Add("R", 3, kMOhm, [](const TResultsData& d) {
        return (d.ISO.Mode < 14 || d.ISO.Mode > 23) && d.ISO.SubMode == 1;
    });
    b.Add("R12", 4, kMOhm);
    b.Add("R13", 5, kMOhm);
    b.Add("R23", 6, kMOhm);
    // Slots 7 to 13 make seven separate columns, all labelled "Um".
    for (int um = 7; um <= 13; ++um)
        b.Add("Um", um, kV);
    b.Add("Uiso", 14, kV);
    b.AddKeyLabel(kLimit, 15, kMOhm);
    b.Add("PI ", 16);
    b.Add("DAR ", 17);
    b.Add("R60 ", 18);
}

void AddRcd(CatalogueBuilder& b) {
    // Slot 0 splits by mode. Modes 10, 11 and 12 fill the phase columns, so mode 11 gives "_I
    // L2/PE". Every other mode fills the plain "I".
    b.Begin({RecordId::RCD, {54, 106}, nullptr, LanguageKey("labRCD_15")});
    b.Add("I", 0, kMA, ModeNotIn(kRcdMode, 10, 12));
    const std::string_view iParts[] = {"_I L1/PE", "_I L2/PE", "_I L3/PE"};
    for (int p = 0; p < 3; ++p)
        b.Add("I", 0, kMA, ModeIs(kRcdMode, 10 + p)).pairPart = iParts[p];
    b.Add("Uci", 1, kV);
    // Slot 2 splits the same way over modes 7 to 9. Both the plain and the phase columns treat the
    // placeholder as no value.
    b.Add("t", 2, kMs, ModeNotIn(kRcdMode, 7, 9)).placeholder = true;
    const std::string_view tParts[] = {"_t L1/PE", "_t L2/PE", "_t L3/PE"};
    for (int p = 0; p < 3; ++p) {
        AnalysisColumn& column = b.Add("t", 2, kMs, ModeIs(kRcdMode, 7 + p));
        column.pairPart = tParts[p];
        column.placeholder = true;
    }
    // For the modes 13 to 15, each of t1 to t6 (slots 6 to 11) gets three phase columns. They are
    // ordered t1 L1, t1 L2, t1 L3, t2 L1 and so on, 18 columns in all. These pair parts have no
    // leading underscore.
    const std::string_view autoParts[] = {" L1/PE", " L2/PE", " L3/PE"};
    const std::string_view times[] = {"t1", "t2", "t3", "t4", "t5", "t6"};
    for (int t = 0; t < 6; ++t) {
        for (int p = 0; p < 3; ++p)
            b.Add(times[t], 6 + t, kMs, ModeIs(kRcdMode, 13 + p)).pairPart = autoParts[p];
    }
    // The plain "Uc" is used outside modes 4 to 6 and 13 to 15. Those six modes fill the phase
    // columns: p = 0 takes modes 4 and 13, which gives "_Uc L1/PE".
    b.Add("Uc", 3, kV, [](const TResultsData& d) {
        return d.RCD.Mode < 4 || (d.RCD.Mode > 6 && d.RCD.Mode < 13) || d.RCD.Mode > 15;
    });
    const std::string_view ucParts[] = {"_Uc L1/PE", "_Uc L2/PE", "_Uc L3/PE"};
    for (int p = 0; p < 3; ++p) {
        b.Add("Uc", 3, kV, [p](const TResultsData& d) {
             return d.RCD.Mode == 4 + p || d.RCD.Mode == 13 + p;
         }).pairPart = ucParts[p];
    }
    b.Add("Uc1", 4, kV);
    b.Add("Uc2", 5, kV);
    // The non-phase t1 to t6 columns cover every mode except 13 to 15, which use the phase columns
    // above.
    for (int t = 0; t < 6; ++t)
        b.Add(times[t], 6 + t, kMs, ModeNotIn(kRcdMode, 13, 15));
    // Slots 12 and 13 both give "t" columns, and slots 14 and 15 both give "Id" columns.
    b.Add("t", 12, kMs).placeholder = true;
    b.Add("t", 13, kMs).placeholder = true;
    b.Add("Id", 14, kMA);
    b.Add("Id", 15, kMA);
    b.Add("Rl", 16, kOhm);
    b.Add("Rl1", 17, kOhm);
    b.Add("Rl2", 18, kOhm);
    b.Add("Idn", 19, kMA);
    // The type cell is not the slot text itself; RcdTypeCode shortens it in the export.
    b.AddKeyLabel(LanguageKey("Quant_type"), 20).kind = CellKind::RcdType;
    b.AddKeyLabel(LanguageKey("Quant_mult"), 21);
    b.Add("Ulim", 22, kV);
    b.Add("Rlim", 23, kOhm);
}

// The loop impedance columns of one group; `first` is the index of the Z-LOOP group's "Z"
// column when this is the RCD group, whose plain columns share the flags of the first.
void AddLoopGroup(CatalogueBuilder& b, std::string_view key, Applies applies, int pairMode,
                  bool plainIsc, std::optional<std::size_t> first) {
    // Both loop groups read the same ZLOOP record and codes. Only the group rule passed in decides
    // which lines belong to which group.
    b.Begin({RecordId::ZLOOP, {53, 105}, std::move(applies), key});
    // The index this group's "Z" column is about to get.
    const std::size_t zColumn = b.Size();
    // "Z" covers every mode outside pairMode to pairMode + 2, which fill the phase columns. For
    // Z-LOOP, pairMode is 6, so mode 7 fills "L2/PE Z".
    b.Add("Z", 0, kOhm, ModeNotIn(kLoopMode, pairMode, pairMode + 2));
    for (const int p : {0, 1, 2}) {
        const std::string_view pairs[] = {"L1/PE Z", "L2/PE Z", "L3/PE Z"};
        b.Add(pairs[p], 0, kOhm, ModeIs(kLoopMode, pairMode + p));
    }
    // From here on, 16 columns take slots 1 to 16 in the same order in both groups. The flag
    // offsets below rely on that shared layout.
    const std::size_t plainStart = b.Size();
    b.Add("Isc", 1, kA).plain = plainIsc;
    b.Add("Z1", 2, kOhm);
    b.Add("Isc1", 3, kA).plain = plainIsc;
    b.Add("Z", 4, kOhm);
    b.Add("Isc2", 5, kA).plain = plainIsc;
    b.Add("R", 6, kOhm);
    b.Add("Xl", 7, kOhm);
    b.AddKeyLabel(LanguageKey("text582"), 8);
    b.AddKeyLabel(LanguageKey("text536"), 9, kA);
    b.AddKeyLabel(LanguageKey("text537"), 10, kMs);
    b.AddKeyLabel(kLimit, 11, kA).plain = true;
    b.AddKeyLabel(kLimit, 12, kOhm);
    b.Add("IscMaxLPE", 13, kA);
    b.Add("IscMinLPE", 14, kA);
    b.Add("IscStd", 15, kA);
    b.Add("Ub", 16, kV);
    if (first) {
        // The plain columns from "Z" on keep one set of flags for both groups.
        b.At(zColumn).sharesFlagWith = *first;
        // The first group's "Z" sits at *first and its three phase columns follow it, so *first +
        // 4 is its "Isc". With loopStart = k, this group's "Isc" shares k + 4 and its "Ub" shares
        // k + 19. The phase columns of this group keep their own flags. FlagOf follows one link
        // only, and the first group's columns carry no link of their own.
        const std::size_t offset = *first + 4;
        for (std::size_t i = plainStart; i < b.Size(); ++i)
            b.At(i).sharesFlagWith = offset + (i - plainStart);
    }
}

void AddImpedances(CatalogueBuilder& b) {
    // Taken before the Z-LOOP group is added, so it is the index of that group's "Z" column.
    const std::size_t loopStart = b.Size();
    AddLoopGroup(
        b, LanguageKey("Funct_Z-LOOP"),
        [](const TResultsData& d) {
            // Z-LOOP takes modes up to 3 and modes 5 to 8, and its phase columns use modes 6 to 8.
            return d.ZLOOP.Mode <= 3 || (d.ZLOOP.Mode >= 5 && d.ZLOOP.Mode <= 8);
        },
        6, false, std::nullopt);
    AddLoopGroup(
        b, LanguageKey("Funct_ZsRCD"),
        [](const TResultsData& d) {
            // The RCD loop group takes mode 4 and modes 9 to 11, and its phase columns use modes 9
            // to 11. Its Isc columns pass through the plain rule.
            return d.ZLOOP.Mode == 4 || (d.ZLOOP.Mode >= 9 && d.ZLOOP.Mode <= 11);
        },
        9, true, loopStart);

    b.Begin({RecordId::ZLINE, {52, 104}, nullptr, LanguageKey("Funct_Z-LINE")});
    // "Z" covers modes outside 3 to 8. Each of those six modes fills one phase column: mode 3
    // fills "L1/N Z" and mode 8 fills "L2/L3 Z".
    b.Add("Z", 0, kOhm, ModeNotIn(kLineMode, 3, 8));
    const std::string_view pairs[] = {"L1/N Z",  "L2/N Z",  "L3/N Z",
                                      "L1/L2 Z", "L1/L3 Z", "L2/L3 Z"};
    for (int p = 0; p < 6; ++p)
        b.Add(pairs[p], 0, kOhm, ModeIs(kLineMode, 3 + p));
    b.Add("Isc", 1, kA);
    b.Add("R", 2, kOhm);
    b.Add("Xl", 3, kOhm);
    // The fuse and the current limit stay in the file when the instrument sent placeholders
    // for them; only the cells are left empty.
    b.AddKeyLabel(LanguageKey("text582"), 4).placeholderCell = true;
    b.AddKeyLabel(LanguageKey("text536"), 5, kA).placeholderCell = true;
    b.AddKeyLabel(LanguageKey("text537"), 6, kMs).placeholderCell = true;
    // This limit column is skipped for lines in mode 17.
    AnalysisColumn& limit =
        b.AddKeyLabel(kLimit, 7, kA, [](const TResultsData& d) { return d.ZLINE.Mode != 17; });
    limit.plain = true;
    limit.placeholderCell = true;
    b.AddKeyLabel(kLimit, 8, kOhm);
    // The seven short-circuit columns take slots 9 to 15 in label order.
    int slot = 9;
    for (std::string_view label :
         {"IscMaxLN", "IscMinLN", "IscMax3ph", "IscMim3ph", "IscMax2ph", "IscMin2ph", "IscStd"}) {
        b.Add(label, slot++, kA);
    }

    // A second ZLINE group under the fixed header text "dU", with no mode rule.
    b.Begin({RecordId::ZLINE, {52, 104}, nullptr, "dU", true});
    b.Add("dU_lim [%]", 16);
    b.Add("dU[%]", 17);
    b.Add("Z_ref", 18, kOhm).placeholder = true;
}

void AddContinuityToVoltage(CatalogueBuilder& b) {
    // Both groups read the CONT record with the same codes, and only the mode tells them apart.
    // Mode 1 also gets Rpl and Rmi on slots 2 and 3.
    const std::pair<std::string_view, int> groups[] = {{LanguageKey("Funct_R-LowOhm"), 1},
                                                       {LanguageKey("Funct_CONT"), 0}};
    for (const auto& [key, mode] : groups) {
        b.Begin({RecordId::CONT, {56, 103}, ModeIs(kContMode, mode), key});
        b.Add("R", 1, kOhm);
        if (mode == 1) {
            b.Add("Rpl", 2, kOhm);
            b.Add("Rmi", 3, kOhm);
        }
        b.AddKeyLabel(kLimit, 4, kOhm);
        b.Add("Rpe", 5, kOhm);
        b.AddKeyLabel(LanguageKey("text598"), 6, kOhm);
        b.AddKeyLabel(LanguageKey("text536"), 7, kA);
        b.Add("Uc", 8, kV);
        b.Add("Lim_Re", 9, kOhm);
        b.Add("Re_DB", 10, kOhm);
        b.Add("Rpe_Cal", 11, kOhm);
        b.Add("Rpe_Lim", 12, kOhm);
    }

    // The groups from here on have no codes, so every line that fills their record counts.
    b.Begin({RecordId::EARTH, {}, nullptr, LanguageKey("Funct_EARTH")});
    b.Add("R", 0, kOhm);
    b.Add("Re", 1, kOhm);
    b.Add("Rc", 2, kKOhm);
    b.Add("Rp", 3, kKOhm);
    b.AddKeyLabel(kLimit, 4, kOhm);
    // The unit part joins two texts, giving "[" + Ohm text + metre text + "]".
    b.Add("ro", 5, kOhm).unitKey2 = kM;
    b.Add("Dist", 6, kM);

    b.Begin({RecordId::CURRENT, {}, nullptr, LanguageKey("Funct_CURRENT")});
    b.Add("I", 0, kMA);
    // "-" counts as no value only when the scan looks for presence; a row still writes the "-" it
    // finds.
    b.AddKeyLabel(kLimit, 1, kMA).noValue = "-";
    b.Add("I1", 2, kA);
    b.Add("I2", 3, kA);

    b.Begin({RecordId::SENSOR, {}, nullptr, LanguageKey("Funct_ILLUM")});
    b.Add("E", 0, kLux);
    b.AddKeyLabel(kLimit, 1, kLux);

    b.Begin({RecordId::VOLT_TO, {}, nullptr, LanguageKey("Funct_VOLTAGE")});
    b.Add("U", 0, kV);
    b.Add("f", 1, kHz);
}

void AddInsulationTesters(CatalogueBuilder& b) {
    b.Begin({RecordId::ISO_TO, {}, nullptr, LanguageKey("Funct_INSUL-RES")});
    b.Add("R", 0, kOhm);
    b.Add("U", 1, kV);
    b.Add("I", 2, kA);
    b.Add("C [F]", 3);
    b.Add("Rmax", 4, kOhm);
    b.Add("Rmin", 5, kOhm);
    b.Add("Un", 6, kV);
    b.Add("tm ", 7);

    b.Begin({RecordId::DIAGN_TO, {}, nullptr, LanguageKey("Funct_DIAGN-TEST")});
    b.Add("R", 0, kOhm);
    b.Add("U", 1, kV);
    b.Add("I", 2, kA);
    b.Add("C [F]", 3);
    b.Add("R1", 4, kOhm);
    b.Add("R2", 5, kOhm);
    b.Add("R3", 6, kOhm);
    b.Add("DAR ", 7);
    b.Add("PI ", 8);
    b.Add("DD ", 9);
    b.Add("Un", 10, kV);
    b.Add("tm ", 11);
    b.Add("t1", 12, kS);
    b.Add("t2", 13, kS);
    b.Add("t3", 14, kS);

    b.Begin({RecordId::STEPV_TO, {}, nullptr, LanguageKey("Funct_STEP-VOLT")});
    b.Add("R", 0, kOhm);
    b.Add("U", 1, kV);
    b.Add("I", 2, kA);
    b.Add("C [F]", 3);
    // Slots run on: R1 to R5 take 4 to 8, U1 to U5 and U take 9 to 14, tm takes 15, and Um1 to Um5
    // take 16 to 20.
    int slot = 4;
    for (std::string_view label : {"R1", "R2", "R3", "R4", "R5"})
        b.Add(label, slot++, kOhm);
    for (std::string_view label : {"U1", "U2", "U3", "U4", "U5", "U"})
        b.Add(label, slot++, kV);
    b.Add("tm ", slot++);
    for (std::string_view label : {"Um1", "Um2", "Um3", "Um4", "Um5"})
        b.Add(label, slot++, kV);

    b.Begin({RecordId::WITHST_TO, {}, nullptr, LanguageKey("Funct_WITH-VOLT")});
    b.Add("U", 0, kV);
    b.Add("I", 1, kA);
    b.Add("Un_start", 2, kV);
    b.Add("Un_stop", 3, kV);
    b.Add("Itrig", 4, kA);
    b.Add("Tstep ", 5);
    b.Add("Tend ", 6);
    b.Add("tm ", 7);

    // The two generator records get identical seven-column groups under their own keys.
    const std::pair<RecordId, std::string_view> generators[] = {
        {RecordId::CONTVOLT, LanguageKey("Funct_CONTVOLT")},
        {RecordId::STEPVOLT, LanguageKey("Funct_STEPVOLT")}};
    for (const auto& [record, key] : generators) {
        b.Begin({record, {}, nullptr, key});
        b.Add("U", 0, kV);
        b.Add("Um", 1, kV);
        b.Add("Iset", 2, kA);
        b.Add("Igen", 3, kA);
        b.Add("Iflt", 4, kA);
        b.Add("Rinp", 5, kOhm);
        b.Add("Ulim", 6, kV);
    }

    b.Begin({RecordId::RES_MICRO, {}, nullptr, LanguageKey("Funct_RESIST")});
    for (const auto& [label, slot2, unit] :
         {std::tuple{"Rx", 0, kOhm}, {"R+", 1, kOhm}, {"R-", 2, kOhm}}) {
        // Rx, R+ and R- pass through the plain rule. A placeholder value blanks their cell but
        // still makes the column present.
        AnalysisColumn& column = b.Add(label, slot2, unit);
        column.plain = column.placeholderCell = true;
    }
    b.Add("Ux", 3, kV);
    AnalysisColumn& ix = b.Add("Ix", 4, kA);
    ix.plain = ix.placeholderCell = true;
    // Range (slot 6) is added before the current (slot 5), because header and row order follow the
    // Add order, not the slot order. These three headers are written as "label[unit]" without a
    // blank.
    b.AddKeyLabel(LanguageKey("Range_15"), 6, kOhm).noBlankBeforeBracket = true;
    AnalysisColumn& current = b.AddKeyLabel(LanguageKey("text560"), 5, kA);
    current.noBlankBeforeBracket = current.plain = true;
    b.AddKeyLabel(LanguageKey("Duration_15"), 7, kS).noBlankBeforeBracket = true;
    // The literal is split so the hex escape ends after two digits; "C" is itself a hex digit and
    // would otherwise be read as part of the escape.
    b.Add(
        "Amb [\xB0"
        "C]",
        8);
    b.Add(
        "Ref [\xB0"
        "C]",
        9);
    // The form's "Upper Limit" and "Lower Limit" columns are left out: the record keeps no
    // limits (the line's limit fields are not read), so they could never hold a value.

    b.Begin({RecordId::VOLT_MICRO, {}, nullptr, LanguageKey("Funct_VOLT")});
    b.Add("U", 0, kV);
    b.Add("f", 1, kHz);
}

// The power analyser's line (code 67): one or two phases, or three phases with the line
// voltages. The labels fall onto the record's value slots in order; the marks between the
// powers are no columns.
void AddPhaseAnalysis(CatalogueBuilder& b) {
    // The sixth field is true, so every column of this group treats the placeholder value as no
    // value. The voltages take slots 0 to 4, the currents 5 to 7 and the angle columns 8 to 18.
    b.Begin({RecordId::UIf, {}, nullptr, LanguageKey("Funct_UIf"), false, true});
    int slot = 0;
    for (std::string_view label : {"U1", "U2", "U12", "U23", "U31"})
        b.Add(label, slot++, kV);
    for (std::string_view label : {"I1", "I2", "I3"})
        b.Add(label, slot++, kA).plain = true;
    for (std::string_view label : {"fiU1 [\xB0]", "fiU2 [\xB0]", "fiU12 [\xB0]", "fiU23 [\xB0]",
                                   "fiU31 [\xB0]", "fiI1 [\xB0]", "fiI2 [\xB0]", "fiI3 [\xB0]",
                                   "fiUI1 [\xB0]", "fiUI2 [\xB0]", "fiI12 [\xB0]"}) {
        b.Add(label, slot++);
    }
    // After the three loops, slot is 19.
    b.Add("f", slot, kHz);
    struct Power {
        std::string_view label;
        int slot;
        std::string_view unit;  // empty: a factor, with no unit
    };
    // The skipped slots 22, 25, 29, 32, 36 and 39 are the marks the opening comment calls no
    // columns. Only entries with a unit pass through the plain rule, while the factors keep their
    // raw text.
    constexpr Power kPowers[] = {{"P1", 20, kKW},     {"Q1", 21, kKVar},   {"S1", 23, kVA},
                                 {"PF1 ", 24, {}},    {"cosfi1 ", 26, {}}, {"P2", 27, kKW},
                                 {"Q2", 28, kKVar},   {"S2", 30, kVA},     {"PF2 ", 31, {}},
                                 {"cosfi2 ", 33, {}}, {"Ptot", 34, kKW},   {"Qtot", 35, kKVar},
                                 {"Stot", 37, kVA},   {"PFtot ", 38, {}}};
    for (const Power& power : kPowers)
        b.Add(power.label, power.slot, power.unit).plain = !power.unit.empty();
    // Each thd label gives two columns, a percent value and an absolute value. For example, thdU1
    // takes slots 40 (%) and 41 (V), and thdI1 takes 42 (%) and 43 (A). Both columns of a current
    // label pass through the plain rule. The eight labels fill slots 40 to 55.
    slot = 40;
    for (std::string_view label :
         {"thdU1", "thdI1", "thdU2", "thdI2", "thdI3", "thdU12", "thdU23", "thdU31"}) {
        const bool current = label.starts_with("thdI");
        b.Add(label, slot++, kPercent).plain = current;
        b.Add(label, slot++, current ? kA : kV).plain = current;
    }
}

void AddPower(CatalogueBuilder& b) {
    // The four POWER groups share one record with no codes. Mode rules on single columns split
    // them: THD shows in this group for mode 0 and in the harmonics group for mode 2, and slot 0
    // "P" appears again in the energy group for mode 1 only.
    b.Begin({RecordId::POWER, {}, nullptr, LanguageKey("Funct_POWER"), false, true});
    b.Add("P", 0, kW);
    b.Add("S", 1, kVA);
    b.Add("Q", 2, kVar);
    b.Add("PF", 3);
    b.Add("THD_U", 4, kPercent, ModeIs(kPowerMode, 0));
    b.Add("THD_I", 5, kA, ModeIs(kPowerMode, 0));

    b.Begin({RecordId::POWER, {}, nullptr, LanguageKey("Funct_ENERGY"), false, true});
    b.Add("E+", 6, kWh);
    b.Add("E-", 7, kWh);
    b.Add("P", 0, kW, ModeIs(kPowerMode, 1));
    b.Add("Time", 8);

    b.Begin({RecordId::POWER, {}, nullptr, LanguageKey("Funct_HARMONICS"), false, true});
    b.Add("THD_U", 4, kPercent, ModeIs(kPowerMode, 2));
    b.Add("THD_I", 5, kA, ModeIs(kPowerMode, 2));
    // The export never reads slot 12 for these kinds. It takes the order count from POWER slot 12
    // and the values from the decoded harmonic table.
    b.Add("Uh", 12, kV).kind = CellKind::HarmonicU;
    b.Add("Ih", 12, kA).kind = CellKind::HarmonicI;

    b.Begin({RecordId::POWER, {}, nullptr, LanguageKey("Funct_SCOPE"), false, true});
    b.Add("Uef", 9, kV);
    b.Add("Ief", 10, kA);
    // These two kinds write the whole scope table into one cell; their presence depends on POWER
    // slot 14 holding a whole number.
    b.Add("(U1 ... Un)", 14, kV).kind = CellKind::ScopeU;
    b.Add("(I1 ... In)", 14, kA).kind = CellKind::ScopeI;
}

void AddSolar(CatalogueBuilder& b) {
    b.Begin({RecordId::SOLAR, {}, nullptr, LanguageKey("Funct_PANEL"), false, true});
    b.Add("Ustc", 0, kV);
    b.Add("Istc", 1, kA);
    b.Add("Pstc", 2, kW).plain = true;
    b.Add("Umeas", 3, kV);
    b.Add("Imeas", 4, kA);
    b.Add("Pmeas", 5, kW).plain = true;
    b.Add("Pstc_max", 6, kW).plain = true;
    b.Add("Pstc_efi [%]", 7);
    b.Add("P_theo", 8, kW).plain = true;
    b.Add("P_efi [%]", 9);

    // This group covers only mode 1, while the "Funct_UI" group below reads the same slots 12 to
    // 15 only in mode 4.
    b.Begin({RecordId::SOLAR, {}, ModeIs(kSolarMode, 1), LanguageKey("Funct_UoIsc"), false, true});
    b.Add("Uoc_stc", 12, kV);
    b.Add("Isc_stc", 13, kA);
    b.Add("Uoc_meas", 14, kV);
    b.Add("Isc_meas", 15, kA);

    b.Begin({RecordId::SOLAR, {}, nullptr, LanguageKey("Funct_UI"), false, true});
    // Only the open-circuit columns and the curve columns carry this mode 4 rule. Slots 16 to 21
    // count for any SOLAR line.
    const Applies curveMode = ModeIs(kSolarMode, 4);
    b.Add("Uoc_stc", 12, kV, curveMode);
    b.Add("Isc_stc", 13, kA, curveMode);
    b.Add("Uoc_meas", 14, kV, curveMode);
    b.Add("Isc_meas", 15, kA, curveMode);
    b.Add("Umpp_stc", 16, kV);
    b.Add("Impp_stc", 17, kA);
    b.Add("Pmpp_stc", 18, kW).plain = true;
    b.Add("Umpp_meas", 19, kV);
    b.Add("Impp_meas", 20, kA);
    b.Add("Pmpp_meas", 21, kW).plain = true;
    const std::pair<std::string_view, CurveColumn> curves[] = {
        {"Graph U", CurveColumn::U},       {"Graph I", CurveColumn::I},
        {"Graph P", CurveColumn::P},       {"Graph Ustc", CurveColumn::Ustc},
        {"Graph Istc", CurveColumn::Istc}, {"Graph Pstc", CurveColumn::Pstc}};
    // The units run parallel to `curves`, one per curve column. Slot -1 gives no slot, so these
    // cells come from the item's curve instead.
    const std::string_view curveUnits[] = {kV, kA, kW, kV, kA, kW};
    int unit = 0;
    for (const auto& [label, curve] : curves) {
        AnalysisColumn& column = b.Add(label, -1, curveUnits[unit++], curveMode);
        column.kind = CellKind::Curve;
        column.curve = curve;
    }

    b.Begin({RecordId::SOLAR, {}, nullptr, LanguageKey("Funct_INVERT"), false, true});
    b.Add("Udc", 22, kV);
    b.Add("Uac", 23, kV);
    b.Add("Idc", 24, kA);
    b.Add("Iac", 25, kA);
    b.Add("Pdc", 26, kW).plain = true;
    b.Add("Pac", 27, kW).plain = true;
    b.Add("Inv_efi [%]", 28);

    b.Begin({RecordId::SOLAR, {}, nullptr, LanguageKey("Funct_ENV"), false, true});
    b.Add("Irr [W/m2]", 10).plain = true;
    b.Add(
        "Tcell [\xB0"
        "C]",
        11);

    // A fixed header text with the data in slots 48 to 59, where slot 54 has no column.
    b.Begin({RecordId::SOLAR, {}, nullptr, "Module", true, true});
    b.Add("Name", 48);
    b.Add("Pmax", 49, kW).plain = true;
    b.Add("Umpp", 50, kV);
    b.Add("Impp", 51, kA);
    b.Add("Uoc", 52, kV);
    b.Add("Isc", 53, kA);
    b.Add(
        "NOCT [\xB0"
        "C]",
        55);
    b.Add(
        "alfa [mA/\xB0"
        "C]",
        56);
    b.Add(
        "beta [V/\xB0"
        "C]",
        57);
    b.Add(
        "gama [%/\xB0"
        "C]",
        58);
    b.Add("Rs", 59, kOhm);

    // An empty fixed group. wholeCell makes the label the entire header cell, so neither the group
    // nor the blanks appear.
    b.Begin({RecordId::SOLAR, {}, nullptr, {}, true, true});
    b.Add("Mod.Ser.", 64).wholeCell = true;
    b.Add("Mod.Par.", 65).wholeCell = true;
}

// The call order fixes both the file order and every column index, including the sharesFlagWith
// links made in AddImpedances.
std::vector<AnalysisColumn> BuildColumns() {
    CatalogueBuilder b;
    AddVoltageAndInsulation(b);
    AddRcd(b);
    AddImpedances(b);
    AddContinuityToVoltage(b);
    AddInsulationTesters(b);
    AddPhaseAnalysis(b);
    AddPower(b);
    AddSolar(b);
    return b.Take();
}

}  // namespace

const std::vector<AnalysisColumn>& AnalysisColumns() {
    // Built on the first call; C++ initialises a function-local static once, even with concurrent
    // first calls, and later calls return the same list.
    static const std::vector<AnalysisColumn> columns = BuildColumns();
    return columns;
}

}  // namespace tessaro::pv
