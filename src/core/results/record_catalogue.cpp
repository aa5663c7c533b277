/*
 * Describes every result record of the work area and gives generic access to it. One constant
 * table gives each RecordId its type name, its header fields in record order, and one kind,
 * default unit and label per slot. A second table holds one function per record; each returns a
 * RecordAccess with the record's Slot span and pointers to whichever header bytes that record type
 * declares. InfoOf and AccessOf both look up by the id's numeric value, so both tables must list
 * the records in RecordId order. ClearRecord builds on AccessOf to empty one record in place.
 */
#include "core/results/record_catalogue.h"

#include "core/text/language_texts.h"

namespace tessaro::results {
namespace {

using H = HeaderField;

// A numeric slot: the unit is the default shown with its value, and the label defaults to empty.
constexpr SlotInfo V(std::string_view unit, std::string_view name = {}) {
    return {SlotKind::Value, unit, name};
}
// A text slot never carries a default unit, only an optional label.
constexpr SlotInfo S(std::string_view name = {}) {
    return {SlotKind::String, {}, name};
}
// Of the tables here only kPower uses this kind, for Harmonics and Scope, whose contents
// ClearRecord empties separately from the slot loop.
constexpr SlotInfo Array(std::string_view name) {
    return {SlotKind::Array, {}, name};
}

// Every slot built with kOhm shares this one symbol string, so it changes in one place for all of
// them.
constexpr std::string_view kOhm = "#S258";
// A single byte, in the same 8-bit encoding as the other texts here, not UTF-8.
constexpr std::string_view kDegree = "\xB0";
// Split into two literals because "\xB0C" would be read as the one hex escape \xB0C, which does
// not fit a char. Adjacent literals are joined after escapes are read, which gives the two bytes
// 0xB0 and 'C'.
constexpr std::string_view kCelsius =
    "\xB0"
    "C";
// These units are language keys rather than fixed texts, and kUif uses them throughout;
// LanguageKey is constexpr, so each is a compile-time view.
constexpr std::string_view kLangA = LanguageKey("Unit_A");
constexpr std::string_view kLangV = LanguageKey("Unit_V");
constexpr std::string_view kLangHz = LanguageKey("Unit_Hz");
constexpr std::string_view kLangW = LanguageKey("Unit_W");
constexpr std::string_view kLangVar = LanguageKey("Unit_VAR");
constexpr std::string_view kLangVa = LanguageKey("Unit_VA");

// ---- header fields in record order ----
constexpr H kStatusSystemMode[] = {H::Status, H::System, H::Mode};
constexpr H kIsoHeader[] = {H::Status, H::System, H::Mode, H::SubMode};
// The same three fields as kStatusSystemMode with Mode first; each array follows its record's own
// order, so records with equal fields can still need different arrays.
constexpr H kModeStatusSystem[] = {H::Mode, H::Status, H::System};
constexpr H kStatusSystem[] = {H::Status, H::System};
// LimitKind appears only in the IMD header.
constexpr H kImdHeader[] = {H::Status, H::System, H::LimitKind};
constexpr H kKindStatus[] = {H::Kind, H::Status};
constexpr H kModeSystemStatus[] = {H::Mode, H::System, H::Status};
// Pair is used by the POLAR and CorrCONN records only.
constexpr H kPairHeader[] = {H::Mode, H::System, H::Status, H::Pair};
constexpr H kStatusOnly[] = {H::Status};
constexpr H kKindSystemStatus[] = {H::Kind, H::System, H::Status};
constexpr H kSystemStatus[] = {H::System, H::Status};
constexpr H kSwitchStatus[] = {H::Switch, H::Status};
constexpr H kModeStatus[] = {H::Mode, H::Status};
// The longest header, five fields, used only by SOLAR.
constexpr H kSolarHeader[] = {H::Mode, H::Status, H::InverterPart, H::TempKind, H::EnvSource};
// A default-constructed span is empty; the five _MT records use it, so they list no header fields.
constexpr std::span<const H> kNoHeader;

// ---- slots: kind, default unit, label ----
const SlotInfo kVolt[] = {V("V", "Uln"),  V("V", "Ulpe"), V("V", "Unpe"), V("V", "U12"),
                          V("V", "U1pe"), V("V", "U2pe"), V("Hz", "f")};
// Nineteen slots: the seven Um entries share one label, and slots 16 and 17 have neither unit nor
// label.
const SlotInfo kIso[] = {V(kOhm, "Rln"), V(kOhm, "Rlpe"), V(kOhm, "Rnpe"), V(kOhm, "R"),
                         V(kOhm, "R12"), V(kOhm, "R13"),  V(kOhm, "R23"),  V("V", "Um"),
                         V("V", "Um"),   V("V", "Um"),    V("V", "Um"),    V("V", "Um"),
                         V("V", "Um"),   V("V", "Um"),    V("V", "Uiso"),  V(kOhm, "limit"),
                         V(""),          V(""),           V(kOhm, "R60")};
// Thirteen slots. Slot 0 is an unlabelled text, and the fuse current and the voltage after it take
// their units from language keys rather than the fixed A and V used by most records.
const SlotInfo kCont[] = {S(),
                          V(kOhm, "R"),
                          V(kOhm, "R+"),
                          V(kOhm, "R-"),
                          V(kOhm, "limit"),
                          V(kOhm),
                          V(kOhm),
                          V(kLangA, "fuse current"),
                          V(kLangV),
                          V(kOhm),
                          V(kOhm),
                          V(kOhm),
                          V(kOhm)};
// Twenty-two slots; fuse current, fuse time, dU_lim and dU have no default unit.
const SlotInfo kZline[] = {
    V(kOhm, "Z"),         V("A", "Isc"),         V(kOhm, "R"),        V(kOhm, "Xl"),
    S("fuse type"),       V("", "fuse current"), V("", "fuse time"),  V("A", "Isc_lim"),
    V(kOhm, "Z_lim"),     V("A", "IscMaxLN"),    V("A", "IscMinLN"),  V("A", "IscMax3ph"),
    V("A", "IscMin3ph"),  V("A", "IscMax2ph"),   V("A", "IscMin2ph"), V("A", "IscStd"),
    V("", "dU_lim"),      V("", "dU"),           V(kOhm, "Zref"),     V("A", "Isc(0.38%)"),
    V("A", "Isc(0.76%)"), V("A", "Isc(1.15%)")};
// Twenty slots; slot 17 has the unit mA but no label.
const SlotInfo kZloop[] = {V(kOhm, "Z"),          V("A", "Isc"),       V(kOhm, "Z1"),
                           V("A", "Isc1"),        V(kOhm, "Z2"),       V("A", "Isc2"),
                           V(kOhm, "R"),          V(kOhm, "Xl"),       S("fuse type"),
                           V("", "fuse current"), V("", "fuse time"),  V("A", "Isc_lim"),
                           V(kOhm, "Z_lim"),      V("A", "IscMaxLPE"), V("A", "IscMinLPE"),
                           V("A", "IscStd"),      V("V", "Ub"),        V("mA"),
                           V(kOhm, "Rlim"),       V("V", "Uc")};
// Twenty-four slots; slots 20 and 21 are the texts "type" and "mult" between numeric neighbours.
const SlotInfo kRcd[] = {V("A", "I"),    V("V", "Uci"),    V("s", "t"),     V("V", "Uc"),
                         V("V", "Uc1"),  V("V", "Uc2"),    V("s", "t12_0"), V("s", "t12_180"),
                         V("s", "t1_0"), V("s", "t1_180"), V("s", "t5_0"),  V("s", "t5_180"),
                         V("s", "t2_0"), V("s", "t2_180"), V("A", "Id_0"),  V("A", "Id_180"),
                         V(kOhm, "Rl"),  V(kOhm, "Rl1"),   V(kOhm, "Rl2"),  V("A", "Idn"),
                         S("type"),      S("mult"),        V("V", "Ulim"),  V(kOhm, "Rmax")};
// "ro" and "Dist" carry no default unit.
const SlotInfo kEarth[] = {V(kOhm, "R"),     V(kOhm, "Re"), V(kOhm, "Rc"), V(kOhm, "Rp"),
                           V(kOhm, "limit"), V("", "ro"),   V("", "Dist")};
const SlotInfo kCurrent[] = {V("A", "I"), V("A", "limit"), V("A", "I1"), V("A", "I2")};
const SlotInfo kSensor[] = {V("lux", "E"), V("lux", "limit")};
// The two limits are stored last and have different units, A and resistance.
const SlotInfo kImd[] = {V(kOhm, "R1"), V(kOhm, "R2"),           V("A", "I1"),
                         V("A", "I2"),  V("A", "current limit"), V(kOhm, "resistance limit")};
const SlotInfo kIsfl[] = {V("A", "Isc1"), V("A", "Isc2"), V("A", "limit")};
// Six text slots, none labelled.
const SlotInfo kVisual[] = {S(), S(), S(), S(), S(), S()};
const SlotInfo kErtcont[] = {V(kOhm, "R"),
                             V(kOhm, "R+"),
                             V(kOhm, "R-"),
                             V(kOhm, "limit"),
                             V("mA", "test current"),
                             S("fuse type"),
                             V("mm2", "cross-section"),
                             V("A", "fuse current"),
                             V(kOhm, "Re_lim")};
const SlotInfo kPolar[] = {V(kOhm, "R"), V("V", "U")};
// Each of the three resistances is followed, after R, by its own limit in the same order: ln, lpe,
// npe.
const SlotInfo kCorrConn[] = {V(kOhm, "R"),       V(kOhm, "Rln"),     V(kOhm, "Rlpe"),
                              V(kOhm, "Rnpe"),    V(kOhm, "Rln_lim"), V(kOhm, "Rlpe_lim"),
                              V(kOhm, "Rnpe_lim")};
// Twelve slots; slots 6 and 7 share the label "cross-section".
const SlotInfo kFoltloop[] = {V(kOhm, "Z"),
                              V(kOhm, "R"),
                              V(kOhm, "Z1"),
                              V(kOhm, "Z2"),
                              S("protective device"),
                              S("fuse type"),
                              V("mm2", "cross-section"),
                              V("mm2", "cross-section"),
                              V("A", "fuse current"),
                              V(kOhm, "Rphe_lim"),
                              V("s", "time"),
                              V(kOhm, "Zphe_lim")};
// Two unlabelled text slots, shared by the ten status-only text records in kRecords.
const SlotInfo kText[] = {S(), S()};
// Slot 7 is an unlabelled text among the resistances.
const SlotInfo kRing[] = {
    V(kOhm, "r1"),         V(kOhm, "rn"),        V(kOhm, "r2"),        V(kOhm, "(R1+Rn)max"),
    V(kOhm, "(R1+R2)max"), V(kOhm, "(r1+rN)/4"), V(kOhm, "(r1+r2)/4"), S(),
    V(kOhm, "R+"),         V(kOhm, "R-"),        V(kOhm, "limit"),     V(kOhm, "R1+RN")};
// The last slot, "test lead", is text; the others are numeric.
const SlotInfo kContat[] = {V(kOhm, "R2"),           V(kOhm, "R1+R2"), V(kOhm, "R"),
                            V(kOhm, "R+"),           V(kOhm, "R-"),    V(kOhm, "limit"),
                            V("mA", "test current"), S("test lead")};
const SlotInfo kVaristor[] = {V("V", "U"), V("V", "Uac"), V("V", "Lo lim"), V("V", "Hi lim"),
                              V("A", "It")};
const SlotInfo kLoopRe[] = {V(kOhm, "Re")};
const SlotInfo kTchVolt[] = {V("V", "Udc"), V("V", "Uac"), S()};
const SlotInfo kIncNeutr[] = {V(kOhm, "Z"), V("A", "Isc"), V(kOhm, "R"), V(kOhm, "Xl"),
                              V(kOhm, "Z_lim")};
const SlotInfo kRpe[] = {V(kOhm, "limit"), V(kOhm, "R")};
// Here "limit" is in volts, unlike the resistance limits of kRpe and kSocket.
const SlotInfo kZs[] = {V("V", "limit"), V(kOhm, "Zs"), V("A", "Idn"), S(), V("V", "Uc")};
const SlotInfo kSocket[] = {V(kOhm, "Rln"), V(kOhm, "Rlpe"), V(kOhm, "Rnpe"), V(kOhm, "Rpe"),
                            V(kOhm, "limit")};
// Each array slot is followed by a text slot labelled as its count; THD_I has the unit A while
// THD_U has none.
const SlotInfo kPower[] = {
    V("W", "P"),     V("VA", "S"),       V("Var", "Q"),        V("", "PF"),      V("", "THD_U"),
    V("A", "THD_I"), V("Wh", "E+"),      V("Wh", "E-"),        S("energy time"), V("V", "Uef"),
    V("A", "Ief"),   Array("Harmonics"), S("harmonics count"), Array("Scope"),   S("scope count")};
// Sixty-six slots in the ranges the comments give. The units with a degree sign are split into two
// literals for the same hex-escape reason as kCelsius.
const SlotInfo kSolar[] = {
    // 0 to 9: panel values
    V("V"), V("A"), V("W"), V("V", "U"), V("A", "I"), V("W", "P"), V("W"), V(""), V("W"),
    V("", "#S276"),
    // 10, 11: environment
    V("W/m2", "Irr"), V(kCelsius, "T"),
    // 12 to 21: open-circuit, short-circuit and curve results
    V("V"), V("A"), V("V", "Uoc"), V("A", "Isc"), V("V"), V("A"), V("W"), V("V", "Umpp"),
    V("A", "Impp"), V("W", "Pmpp"),
    // 22 to 28: inverter
    V("V"), V("V", "U"), V("A"), V("A", "I"), V("W"), V("W", "P"), V("", "#S276"),
    // 29 to 47: inverter by phase
    V("V"), V("V"), V("V", "U"), V("A"), V("A"), V("A", "I"), V("W"), V("W"), V("W"), V("W", "P"),
    V("Var"), V("Var"), V("Var"), V("Var", "Q"), V("VA"), V("VA"), V("VA"), V("VA", "S"),
    V("", "#S276"),
    // 48 to 65: module settings
    S(), V("W"), V("V"), V("A"), V("V"), V("A"), V(""), V(kCelsius, "NOCT"),
    V("A/\xB0"
      "C",
      "alfa"),
    V("V/\xB0"
      "C",
      "beta"),
    V("%/\xB0"
      "C",
      "gamma"),
    V(kOhm, "Rs"), S(), S(), S(), S(), S(), S()};
// Fifty-six slots. The phase analysis row tables name these indices directly (for example Q's mark
// at 22 and PF's mark at 25), so inserting or moving a slot shifts every later index and breaks
// those rows.
const SlotInfo kUif[] = {
    // 0 to 4 voltages, 5 to 7 currents
    V(kLangV), V(kLangV), V(kLangV), V(kLangV), V(kLangV), V(kLangA), V(kLangA), V(kLangA),
    // 8 to 18 angles
    V(kDegree), V(kDegree), V(kDegree), V(kDegree), V(kDegree), V(kDegree), V(kDegree), V(kDegree),
    V(kDegree), V(kDegree), V(kDegree),
    // 19 frequency
    V(kLangHz, "f"),
    // 20 to 26 phase 1 and 27 to 33 phase 2: P, Q, its inductive/capacitive mark, S, PF, its
    // mark, DPF; 34 to 39 the totals: P, Q, mark, S, PF, mark (the instrument sends each
    // phase's pair of values side by side, which fixes the order)
    V(kLangW, "P"), V(kLangVar, "Q"), S(), V(kLangVa, "S"), V("", "PF"), S(), V("", "DPF"),
    V(kLangW, "P"), V(kLangVar, "Q"), S(), V(kLangVa, "S"), V("", "PF"), S(), V("", "DPF"),
    V(kLangW, "P"), V(kLangVar, "Q"), S(), V(kLangVa, "S"), V("", "PF"), S(),
    // 40 to 55 distortion, each quantity in percent and then absolute: U1, I1, U2, I2, I3,
    // U12, U23, U31
    V("%", "thdU"), V(kLangV, "thdU"), V("%", "thdI"), V(kLangA, "thdI"), V("%", "thdU"),
    V(kLangV, "thdU"), V("%", "thdI"), V(kLangA, "thdI"), V("%", "thdI"), V(kLangA, "thdI"),
    V("%", "thdU"), V(kLangV, "thdU"), V("%", "thdU"), V(kLangV, "thdU"), V("%", "thdU"),
    V(kLangV, "thdU")};
const SlotInfo kVoltTo[] = {V(""), V("Hz"), S(), S()};
// Ten slots ending in two texts; none has a label.
const SlotInfo kIsoTo[] = {V(kOhm), V("V"), V("A"), V("F"), V(kOhm),
                           V(kOhm), V("V"), V(""),  S(),    S()};
// Of 17 slots only the three times t1 to t3 are labelled.
const SlotInfo kDiagnTo[] = {V(kOhm),      V("V"),       V("A"),       V("F"), V(kOhm), V(kOhm),
                             V(kOhm),      V(""),        V(""),        V(""),  V("V"),  V(""),
                             V("s", "t1"), V("s", "t2"), V("s", "t3"), S(),    S()};
// Twenty-three unlabelled slots, the last two texts.
const SlotInfo kStepvTo[] = {V(kOhm), V("V"), V("A"), V("F"), V(kOhm), V(kOhm), V(kOhm), V(kOhm),
                             V(kOhm), V("V"), V("V"), V("V"), V("V"),  V("V"),  V("V"),  V(""),
                             V("V"),  V("V"), V("V"), V("V"), V("V"),  S(),     S()};
const SlotInfo kWithstTo[] = {V("V"), V("A"), V("V"), V("V"), V("A"),
                              V(""),  V(""),  V(""),  S(),    S()};
// Unit-less value lists sized for the _MT records; kNoUnit5 serves both HV_MT and R10A_MT.
const SlotInfo kNoUnit5[] = {V(""), V(""), V(""), V(""), V("")};
const SlotInfo kNoUnit6[] = {V(""), V(""), V(""), V(""), V(""), V("")};
const SlotInfo kNoUnit4[] = {V(""), V(""), V(""), V("")};
const SlotInfo kNoUnit3[] = {V(""), V(""), V("")};
// Shared by CONTVOLT and STEPVOLT, which are described alike.
const SlotInfo kContVolt[] = {V("V", "U"),    V("V", "Um"),    V("A", "Iset"), V("A", "Igen"),
                              V("A", "Iflt"), V(kOhm, "Rinp"), V("V", "Ulim")};
// Eleven slots, the last being the text "mode".
const SlotInfo kResMicro[] = {V(kOhm, "Rx"),      V(kOhm, "R+"),     V(kOhm, "R-"),
                              V("V", "Ux"),       V("A", "Ix"),      V("A", "test current"),
                              V(kOhm, "range"),   V("", "duration"), V(kCelsius, "Amb"),
                              V(kCelsius, "Ref"), S("mode")};
const SlotInfo kVoltMicro[] = {V("V", "U"), V("Hz", "f")};

// InfoOf picks an entry by position, so rows must stay in RecordId order; the id each row carries
// does not take part in that lookup.
const RecordInfo kRecords[] = {
    {RecordId::VOLT, "TFunct_VOLT", kStatusSystemMode, kVolt},
    {RecordId::ISO, "TFunct_ISO", kIsoHeader, kIso},
    {RecordId::CONT, "TFunct_CONT", kModeStatusSystem, kCont},
    {RecordId::ZLINE, "TFunct_ZLINE", kStatusSystemMode, kZline},
    {RecordId::ZLOOP, "TFunct_ZLOOP", kStatusSystemMode, kZloop},
    {RecordId::RCD, "TFunct_RCD", kStatusSystemMode, kRcd},
    {RecordId::EARTH, "TFunct_EARTH", kStatusSystemMode, kEarth},
    {RecordId::CURRENT, "TFunct_CURRENT", kStatusSystemMode, kCurrent},
    {RecordId::SENSOR, "TFunct_SENSOR", kStatusSystem, kSensor},
    {RecordId::IMD, "TFunct_IMD", kImdHeader, kImd},
    {RecordId::ISFL, "TFunct_ISFL", kStatusSystem, kIsfl},
    {RecordId::VISUAL, "TFunct_VISUAL", kKindStatus, kVisual},
    {RecordId::ERTCONT, "TFunct_ERTCONT", kModeStatusSystem, kErtcont},
    {RecordId::POLAR, "TFunct_POLAR", kPairHeader, kPolar},
    {RecordId::CorrCONN, "TFunct_CorrCONN", kPairHeader, kCorrConn},
    {RecordId::FOLTLOOP, "TFunct_FOLTLOOP", kStatusSystemMode, kFoltloop},
    {RecordId::FULSCHED, "TFunct_FULSCHED", kStatusOnly, kText},
    {RecordId::DOMSCHED, "TFunct_DOMSCHED", kStatusOnly, kText},
    {RecordId::FUNCTION, "TFunct_FUNCTION", kStatusOnly, kText},
    {RecordId::RING, "TFunct_RING", kModeSystemStatus, kRing},
    {RecordId::CONTAT, "TFunct_CONTAT", kModeSystemStatus, kContat},
    {RecordId::VARISTOR, "TFunct_VARISTOR", kStatusSystem, kVaristor},
    {RecordId::LOOP_Re, "TFunct_LOOP_Re", kStatusSystem, kLoopRe},
    {RecordId::REBT_02, "TFunct_REBT_02", kStatusOnly, kText},
    {RecordId::REBT_73, "TFunct_REBT_73", kStatusOnly, kText},
    {RecordId::REBT_75, "TFunct_REBT_75", kStatusOnly, kText},
    {RecordId::TCH_VOLT, "TFunct_TCH_VOLT", kStatusSystem, kTchVolt},
    {RecordId::INC_NEUTR, "TFunct_INC_NEUTR", kStatusSystem, kIncNeutr},
    {RecordId::VISUAL_DCR, "TFunct_VISUAL_DCR", kStatusOnly, kText},
    {RecordId::VISUAL_DPR, "TFunct_VISUAL_DPR", kStatusOnly, kText},
    {RecordId::VISUAL_ICR, "TFunct_VISUAL_ICR", kStatusOnly, kText},
    {RecordId::VISUAL_IPR, "TFunct_VISUAL_IPR", kStatusOnly, kText},
    {RecordId::RPE, "TFunct_RPE", kKindSystemStatus, kRpe},
    {RecordId::Zs, "TFunct_Zs", kSystemStatus, kZs},
    {RecordId::SOCKET, "TFunct_SOCKET", kSwitchStatus, kSocket},
    {RecordId::POWER, "TFunct_POWER", kModeStatus, kPower},
    {RecordId::SOLAR, "TFunct_SOLAR", kSolarHeader, kSolar},
    {RecordId::UIf, "TFunct_UIf", kModeStatus, kUif},
    {RecordId::VOLT_TO, "TFunct_VOLT_TO", kStatusOnly, kVoltTo},
    {RecordId::ISO_TO, "TFunct_ISO_TO", kStatusOnly, kIsoTo},
    {RecordId::DIAGN_TO, "TFunct_DIAGN_TO", kStatusOnly, kDiagnTo},
    {RecordId::STEPV_TO, "TFunct_STEPV_TO", kStatusOnly, kStepvTo},
    {RecordId::WITHST_TO, "TFunct_WITHST_TO", kStatusOnly, kWithstTo},
    {RecordId::HV_MT, "TFunct_HV_MT", kNoHeader, kNoUnit5},
    {RecordId::dU_MT, "TFunct_dU_MT", kNoHeader, kNoUnit6},
    {RecordId::R10A_MT, "TFunct_R10A_MT", kNoHeader, kNoUnit5},
    {RecordId::MOhm_MT, "TFunct_MOhm_MT", kNoHeader, kNoUnit4},
    {RecordId::dt_MT, "TFunct_dt_MT", kNoHeader, kNoUnit3},
    {RecordId::CONTVOLT, "TFunct_CONTVOLT", kStatusOnly, kContVolt},
    {RecordId::STEPVOLT, "TFunct_STEPVOLT", kStatusOnly, kContVolt},
    {RecordId::RES_MICRO, "TFunct_RES_MICRO", kModeStatus, kResMicro},
    {RecordId::VOLT_MICRO, "TFunct_VOLT_MICRO", kStatusOnly, kVoltMicro},
};
// Guards the count only; the order is kept by hand.
static_assert(std::size(kRecords) == kRecordCount);

// Builds the generic view of one record: a span over its Slot array and, per HeaderField, a
// pointer to the record's byte for that field when the type declares it.
template <typename Record>
RecordAccess MakeAccess(Record& record) {
    RecordAccess access;
    access.slots = record.Slot;
    // Pointers are placed by HeaderField value, not by the record's header order from kRecords.
    auto set = [&](HeaderField field, std::uint8_t* byte) {
        access.header[static_cast<std::size_t>(field)] = byte;
    };
    // Each requires expression is decided at compile time, so a type without the member leaves
    // that entry as it was; ClearRecord skips null entries.
    if constexpr (requires { record.Status; }) set(H::Status, &record.Status);
    if constexpr (requires { record.System; }) set(H::System, &record.System);
    if constexpr (requires { record.Mode; }) set(H::Mode, &record.Mode);
    if constexpr (requires { record.SubMode; }) set(H::SubMode, &record.SubMode);
    if constexpr (requires { record.Kind; }) set(H::Kind, &record.Kind);
    if constexpr (requires { record.Switch; }) set(H::Switch, &record.Switch);
    if constexpr (requires { record.LimitKind; }) set(H::LimitKind, &record.LimitKind);
    if constexpr (requires { record.Pair; }) set(H::Pair, &record.Pair);
    if constexpr (requires { record.TempKind; }) set(H::TempKind, &record.TempKind);
    if constexpr (requires { record.EnvSource; }) set(H::EnvSource, &record.EnvSource);
    if constexpr (requires { record.InverterPart; }) set(H::InverterPart, &record.InverterPart);
    return access;
}

// One instantiation per record member, so kAccess can be a constant array of plain function
// pointers.
template <auto Member>
RecordAccess Access(TResultsData& data) {
    return MakeAccess(data.*Member);
}

using AccessFunction = RecordAccess (*)(TResultsData&);
// In RecordId order.
constexpr AccessFunction kAccess[] = {
    Access<&TResultsData::VOLT>,       Access<&TResultsData::ISO>,
    Access<&TResultsData::CONT>,       Access<&TResultsData::ZLINE>,
    Access<&TResultsData::ZLOOP>,      Access<&TResultsData::RCD>,
    Access<&TResultsData::EARTH>,      Access<&TResultsData::CURRENT>,
    Access<&TResultsData::SENSOR>,     Access<&TResultsData::IMD>,
    Access<&TResultsData::ISFL>,       Access<&TResultsData::VISUAL>,
    Access<&TResultsData::ERTCONT>,    Access<&TResultsData::POLAR>,
    Access<&TResultsData::CorrCONN>,   Access<&TResultsData::FOLTLOOP>,
    Access<&TResultsData::FULSCHED>,   Access<&TResultsData::DOMSCHED>,
    Access<&TResultsData::FUNCTION>,   Access<&TResultsData::RING>,
    Access<&TResultsData::CONTAT>,     Access<&TResultsData::VARISTOR>,
    Access<&TResultsData::LOOP_Re>,    Access<&TResultsData::REBT_02>,
    Access<&TResultsData::REBT_73>,    Access<&TResultsData::REBT_75>,
    Access<&TResultsData::TCH_VOLT>,   Access<&TResultsData::INC_NEUTR>,
    Access<&TResultsData::VISUAL_DCR>, Access<&TResultsData::VISUAL_DPR>,
    Access<&TResultsData::VISUAL_ICR>, Access<&TResultsData::VISUAL_IPR>,
    Access<&TResultsData::RPE>,        Access<&TResultsData::Zs>,
    Access<&TResultsData::SOCKET>,     Access<&TResultsData::POWER>,
    Access<&TResultsData::SOLAR>,      Access<&TResultsData::UIf>,
    Access<&TResultsData::VOLT_TO>,    Access<&TResultsData::ISO_TO>,
    Access<&TResultsData::DIAGN_TO>,   Access<&TResultsData::STEPV_TO>,
    Access<&TResultsData::WITHST_TO>,  Access<&TResultsData::HV_MT>,
    Access<&TResultsData::dU_MT>,      Access<&TResultsData::R10A_MT>,
    Access<&TResultsData::MOhm_MT>,    Access<&TResultsData::dt_MT>,
    Access<&TResultsData::CONTVOLT>,   Access<&TResultsData::STEPVOLT>,
    Access<&TResultsData::RES_MICRO>,  Access<&TResultsData::VOLT_MICRO>,
};
// As with kRecords, only the count is checked; positions must match RecordId.
static_assert(std::size(kAccess) == kRecordCount);

// In HeaderField order, since HeaderFieldName indexes by the field's value.
constexpr std::string_view kHeaderNames[] = {"Status",   "System",    "Mode",        "SubMode",
                                             "Kind",     "Switch",    "LimitKind",   "Pair",
                                             "TempKind", "EnvSource", "InverterPart"};
static_assert(std::size(kHeaderNames) == kHeaderFieldCount);

}  // namespace

// Looks the name up by position; field must be below kHeaderFieldCount.
std::string_view HeaderFieldName(HeaderField field) {
    return kHeaderNames[static_cast<std::size_t>(field)];
}

// id must index one of the kRecordCount entries.
const RecordInfo& InfoOf(RecordId id) {
    return kRecords[static_cast<std::size_t>(id)];
}

// The view points into data, so it is valid only while that TResultsData lives at the same
// address.
RecordAccess AccessOf(TResultsData& data, RecordId id) {
    return kAccess[static_cast<std::size_t>(id)](data);
}

// Empties one record: every slot's value and unit text, every header byte the type declares set to
// 0, and for POWER the two arrays. For None it returns before any table lookup.
void ClearRecord(TResultsData& data, RecordId id) {
    if (id == RecordId::None) return;
    const RecordAccess access = AccessOf(data, id);
    for (TResultValue& slot : access.slots) {
        slot.Value.clear();
        slot.Unit.clear();
    }
    // Null entries stand for header fields this record type lacks.
    for (std::uint8_t* byte : access.header) {
        if (byte) *byte = 0;
    }
    // POWER keeps its harmonics and scope data outside the Slot array, so they are cleared by
    // name.
    if (id == RecordId::POWER) {
        data.POWER.Harmonics.clear();
        data.POWER.Scope.clear();
    }
}

}  // namespace tessaro::results
