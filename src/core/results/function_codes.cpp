/*
 * Describes, as compile-time tables, how the fields of each function code's line are decoded. Each
 * code has a list of FieldRule rows naming a field or field span, an action, a target slot and
 * optional conditions on mode, system, gate, protocol, code or an already filled slot. The small
 * builders keep each row short; value maps turn header tokens into numbers and token texts turn
 * tokens into strings. kCodes binds every code to its record, its number, its rule table and its
 * header options. A fixed array built at compile time gives FindFunctionCode a direct lookup,
 * while RecordOfFunction scans kCodes.
 */
#include "core/results/function_codes.h"

namespace tessaro::results {
namespace {

using H = HeaderField;

// ---- rule builders, so that each row reads like the field table ----

constexpr FieldRule Slot(int field, int slot) {
    // Every single-field builder starts from this one, with first equal to last, and then
    // overrides only the action or adds its own member.
    FieldRule rule;
    rule.first = rule.last = field;
    rule.action = Action::Slot;
    rule.slot = slot;
    return rule;
}
constexpr FieldRule Dash(int field, int slot) {
    // Built from Slot, so only the action changes; field and slot stay as given.
    FieldRule rule = Slot(field, slot);
    rule.action = Action::SlotDash;
    return rule;
}
constexpr FieldRule Pre(int field, int slot, std::string_view name) {
    // The name is kept as a string_view; every call here passes a string literal, which has static
    // storage, so the view stays valid inside the constexpr tables.
    FieldRule rule = Slot(field, slot);
    rule.action = Action::Prefix;
    rule.prefixName = name;
    return rule;
}
constexpr FieldRule PreDash(int field, int slot, std::string_view name) {
    // Same as Pre with the dash variant of the action, so field, slot and prefix name are shared.
    FieldRule rule = Pre(field, slot, name);
    rule.action = Action::PrefixDash;
    return rule;
}
// Stores the map by address, so the map must outlive the rule; every map passed here is a
// namespace-scope constexpr object.
constexpr FieldRule Map(int field, HeaderField header, const ValueMap& map) {
    FieldRule rule;
    rule.first = rule.last = field;
    rule.action = Action::Map;
    rule.header = header;
    rule.map = &map;
    return rule;
}
// The token texts are kept as a span over one of the arrays below, with the same lifetime rule as
// Map.
constexpr FieldRule Text(int field, int slot, std::span<const TokenText> texts) {
    FieldRule rule = Slot(field, slot);
    rule.action = Action::SlotText;
    rule.texts = texts;
    return rule;
}
// One rule covers the fields first through last, and its slot member holds firstSlot; the rule is
// no longer single-field.
constexpr FieldRule Range(int first, int last, int firstSlot) {
    FieldRule rule = Slot(first, firstSlot);
    rule.last = last;
    rule.action = Action::Range;
    return rule;
}
// The span follows from the list length: kModuleBlock has eighteen entries, so List(19,
// kModuleBlock) covers fields 19 to 36, and an empty list would give last = first - 1.
constexpr FieldRule List(int first, std::span<const ListSlot> list) {
    FieldRule rule;
    rule.first = first;
    rule.last = first + static_cast<int>(list.size()) - 1;
    rule.action = Action::List;
    rule.list = list;
    return rule;
}
// The base for rules that write no slot and carry no name or map: Ign, Err, Nothing and Elements.
constexpr FieldRule Plain(int first, int last, Action action) {
    FieldRule rule;
    rule.first = first;
    rule.last = last;
    rule.action = action;
    return rule;
}
// Single-field form; the two-argument overload below covers a span, as in Ign(12, 13).
constexpr FieldRule Ign(int field) {
    return Plain(field, field, Action::Ignore);
}
constexpr FieldRule Ign(int first, int last) {
    return Plain(first, last, Action::Ignore);
}
// Marks a field with the Error action, used in the RCD tables for fields that certain mode groups
// should not carry.
constexpr FieldRule Err(int field) {
    return Plain(field, field, Action::Error);
}
// The Nothing action over a span, as k80 uses from field 10 to kLastField.
constexpr FieldRule Nothing(int first, int last) {
    return Plain(first, last, Action::Nothing);
}
// Carries a slot like Slot; k66 passes -1 for a count that goes to no slot.
constexpr FieldRule Count(int field, int slot) {
    FieldRule rule = Slot(field, slot);
    rule.action = Action::Count;
    return rule;
}
// Always reaches kLastField, so it takes every field from first to the end of the line.
constexpr FieldRule Elements(int first) {
    FieldRule rule = Plain(first, kLastField, Action::Elements);
    return rule;
}

// Short names so that mode, system and gate masks read compactly in the rows; M takes single
// values and R an inclusive range, both as 32-bit masks.
constexpr std::uint32_t M(auto... values) {
    return Bits(values...);
}
constexpr std::uint32_t R(int low, int high) {
    return BitRange(low, high);
}

// ---- value maps ----

constexpr MapEntry kNEntries[] = {{"0", 0}, {"1", 5}, {"2", 1}, {"3", 2}};
// The first four entries match kN; tokens "4" and "5" add the values 9 and 10.
constexpr MapEntry kNPlusEntries[] = {{"0", 0}, {"1", 5}, {"2", 1}, {"3", 2}, {"4", 9}, {"5", 10}};
// Unlike kN, token "0" maps to 3 and tokens "1" to "3" shift down to 0 to 2.
constexpr MapEntry kTEntries[] = {{"0", 3}, {"1", 0}, {"2", 1}, {"3", 2}};
// kO and every Same(count) map read this array, and Same takes a leading part, so its entries must
// stay in order from "0" to "6".
constexpr MapEntry kSame0to6[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3},
                                  {"4", 4}, {"5", 5}, {"6", 6}};
// Tokens "0" to "5" keep their value and "255" becomes 6.
constexpr MapEntry kYEntries[] = {{"0", 0}, {"1", 1}, {"2", 2},  {"3", 3},
                                  {"4", 4}, {"5", 5}, {"255", 6}};

constexpr ValueMap kN{kNEntries};          // status, newer codes
constexpr ValueMap kNPlus{kNPlusEntries};  // status with the extremes HIGH and LOW
constexpr ValueMap kT{kTEntries};          // status, insulation testers
constexpr ValueMap kO{kSame0to6};          // status, older codes
constexpr ValueMap kY{kYEntries};          // earthing system

// Takes the first count entries of kSame0to6, so Same(3) maps "0", "1" and "2" to themselves;
// count may not exceed seven.
constexpr ValueMap Same(int count) {
    return ValueMap{std::span(kSame0to6).first(count)};
}
constexpr ValueMap kSame0to1 = Same(2);
constexpr ValueMap kSame0to2 = Same(3);
constexpr ValueMap kSame0to3 = Same(4);
constexpr ValueMap kSame0to4 = Same(5);
constexpr ValueMap kSame0to5 = Same(6);
constexpr ValueMap kSame0to6Map = Same(7);

constexpr MapEntry k51ModeEntries[] = {{"0", 0}, {"1", 1}, {"2", 2}};
constexpr ValueMap k51Mode{k51ModeEntries};

// Not in value order: token "1" gives 17, while tokens "10" to "15" give 3 to 8 and "16" to "21"
// give 10 to 15.
constexpr MapEntry k52ModeEntries[] = {{"0", 0},   {"1", 17},  {"10", 3},  {"11", 4},  {"12", 5},
                                       {"13", 6},  {"14", 7},  {"15", 8},  {"16", 10}, {"17", 11},
                                       {"18", 12}, {"19", 13}, {"20", 14}, {"21", 15}};
constexpr ValueMap k52Mode{k52ModeEntries, Unlisted::WholeOrFail, 0, 2, 9};

constexpr MapEntry k53ModeEntries[] = {{"1", 3},  {"2", 4},  {"10", 6},  {"11", 7},
                                       {"12", 8}, {"13", 9}, {"14", 10}, {"15", 11}};
constexpr ValueMap k53Mode{k53ModeEntries};

constexpr MapEntry k54ModeEntries[] = {
    {"1", 0},  {"2", 1},  {"3", 2},   {"4", 3},   {"10", 4},  {"11", 5},  {"12", 6},  {"13", 7},
    {"14", 8}, {"15", 9}, {"16", 10}, {"17", 11}, {"18", 12}, {"19", 13}, {"20", 14}, {"21", 15}};
constexpr ValueMap k54Mode{k54ModeEntries};

// Tokens "5" to "7" map to 24 to 26, the values kPvInsulation selects together with 0.
constexpr MapEntry k55ModeEntries[] = {{"0", 0},   {"1", 10},  {"2", 11},  {"3", 12},  {"4", 13},
                                       {"5", 24},  {"6", 25},  {"7", 26},  {"8", 14},  {"9", 15},
                                       {"10", 16}, {"11", 17}, {"12", 18}, {"13", 19}, {"14", 20},
                                       {"15", 21}, {"16", 22}, {"17", 23}};
constexpr ValueMap k55Mode{k55ModeEntries};

// Only tokens "0" and "4"; k58 reads token "4" as mode 1.
constexpr MapEntry k58ModeEntries[] = {{"0", 0}, {"4", 1}};
constexpr ValueMap k58Mode{k58ModeEntries};

constexpr MapEntry k61ModeEntries[] = {{"2", 3}, {"3", 4}, {"4", 5}, {"7", 6}};
constexpr ValueMap k61Mode{k61ModeEntries};

constexpr MapEntry k62ModeEntries[] = {{"5", 3}, {"6", 4}};
constexpr ValueMap k62Mode{k62ModeEntries};

// Rotates the tokens: "0" gives 2, "1" gives 0 and "2" gives 1.
constexpr MapEntry k64SwitchEntries[] = {{"0", 2}, {"1", 0}, {"2", 1}};
constexpr ValueMap k64Switch{k64SwitchEntries};

constexpr MapEntry k65ModeEntries[] = {{"1", 0}, {"2", 1}, {"3", 2}, {"6", 3}};
constexpr ValueMap k65Mode{k65ModeEntries};

constexpr MapEntry k66ModeEntries[] = {{"1", 0}, {"2", 1}, {"3", 2}, {"4", 3}, {"5", 4}};
constexpr ValueMap k66Mode{k66ModeEntries};
constexpr MapEntry kTempKindEntries[] = {{"1", 0}, {"2", 1}};
constexpr ValueMap kTempKind{kTempKindEntries};

constexpr MapEntry k67ModeEntries[] = {{"1", 0}, {"2", 1}};
constexpr ValueMap k67Mode{k67ModeEntries};

// Swaps 1 and 2. In k14 and k69 the gate M(2) picks "LimR" and M(1) picks "LimI", so token "1"
// selects the resistance limit and token "2" the current limit.
constexpr MapEntry kLimitKindEntries[] = {{"0", 0}, {"1", 2}, {"2", 1}};
constexpr ValueMap kLimitKind{kLimitKindEntries};

constexpr MapEntry k80ModeEntries[] = {{"0", 0}, {"1", 1}, {"2", 4}, {"3", 3}, {"4", 2}};
// The only map given Unlisted::Keep; tokens "2" and "4" swap to 4 and 2, and "3" keeps 3.
constexpr ValueMap k80Mode{k80ModeEntries, Unlisted::Keep};

// Tokens "0" and "255" give kLeave and "1" to "5" give themselves. k1 applies this map to field 6
// after kY has set the system from field 5.
constexpr MapEntry kSystemOverrideEntries[] = {{"0", kLeave}, {"1", 1}, {"2", 2},       {"3", 3},
                                               {"4", 4},      {"5", 5}, {"255", kLeave}};
constexpr ValueMap kSystemOverride{kSystemOverrideEntries};

// Token "10" has no entry. Tokens "11" to "14" give 10 to 13 and "20" to "29" give 14 to 23, which
// is the range kSingleR names.
constexpr MapEntry k2ModeEntries[] = {
    {"0", 0},   {"1", 1},   {"2", 2},   {"3", 3},   {"4", 4},   {"5", 5},   {"6", 6},   {"7", 7},
    {"8", 8},   {"9", 9},   {"11", 10}, {"12", 11}, {"13", 12}, {"14", 13}, {"20", 14}, {"21", 15},
    {"22", 16}, {"23", 17}, {"24", 18}, {"25", 19}, {"26", 20}, {"27", 21}, {"28", 22}, {"29", 23}};
constexpr ValueMap k2Mode{k2ModeEntries};

// Listed out of token order: "3" gives 17, "98" gives 9 and "99" gives 16, and k4 selects modes by
// these mapped values.
constexpr MapEntry k4ModeEntries[] = {{"0", 0},  {"1", 1},   {"2", 2},  {"3", 17},
                                      {"98", 9}, {"99", 16}, {"10", 3}, {"11", 4},
                                      {"12", 5}, {"13", 6},  {"14", 7}, {"15", 8}};
constexpr ValueMap k4Mode{k4ModeEntries, Unlisted::WholeOrFail, 0, 4, 9};

// Tokens "1" and "3" both map to 2, and "9" gives 12, the mode whose fields 6 to 8 k5 reads into
// slots 17 to 19.
constexpr MapEntry k5ModeEntries[] = {{"0", 0},  {"1", 2},  {"2", 1},   {"3", 2},
                                      {"5", 5},  {"9", 12}, {"10", 6},  {"11", 7},
                                      {"12", 8}, {"13", 9}, {"14", 10}, {"15", 11}};
constexpr ValueMap k5Mode{k5ModeEntries};

constexpr MapEntry k6ModeEntries[] = {
    {"0", 0},  {"1", 1},  {"2", 2},   {"3", 3},   {"10", 4},  {"11", 5},  {"12", 6},  {"13", 7},
    {"14", 8}, {"15", 9}, {"16", 10}, {"17", 11}, {"18", 12}, {"19", 13}, {"20", 14}, {"21", 15}};
constexpr ValueMap k6Mode{k6ModeEntries};

// Reverses each half: "0" to "5" give 5 to 0 and "6" to "11" give 11 to 6.
constexpr MapEntry k16KindEntries[] = {{"0", 5}, {"1", 4}, {"2", 3},  {"3", 2},
                                       {"4", 1}, {"5", 0}, {"6", 11}, {"7", 10},
                                       {"8", 9}, {"9", 8}, {"10", 7}, {"11", 6}};
constexpr ValueMap k16Kind{k16KindEntries};

// Token "3" gives 0 and tokens "0" to "2" shift up to 1 to 3.
constexpr MapEntry k17ModeEntries[] = {{"0", 1}, {"1", 2}, {"2", 3}, {"3", 0}, {"4", 4}};
constexpr ValueMap k17Mode{k17ModeEntries};

constexpr MapEntry kPairEntries[] = {{"0", 1}, {"1", 2}, {"2", 3}};
// Tokens "0" to "2" give 1 to 3; any other token falls to the default 0.
constexpr ValueMap kPair{kPairEntries, Unlisted::UseDefault, 0};

constexpr MapEntry k25ModeEntries[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"4", 3}, {"5", 4}, {"6", 5}};
constexpr ValueMap k25Mode{k25ModeEntries};
// "255" gives 3, the same value as "3".
constexpr MapEntry k25StatusEntries[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3},
                                         {"4", 4}, {"5", 5}, {"6", 6}, {"255", 3}};
constexpr ValueMap k25Status{k25StatusEntries};

constexpr MapEntry k27ModeEntries[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"4", 3}, {"5", 4}};
constexpr ValueMap k27Mode{k27ModeEntries};

constexpr MapEntry k40KindEntries[] = {{"1", 0}, {"2", 1}};
constexpr ValueMap k40Kind{k40KindEntries};

// ---- token texts ----

constexpr TokenText kDeviceTypeOrEmpty[] = {
    {"0", ""}, {"1", "B"}, {"2", "C"}, {"3", "D"}, {"4", "Fuse"}};
// Differs from kDeviceTypeOrEmpty only in token "0", which gives "-" instead of an empty text.
constexpr TokenText kDeviceTypeOrDash[] = {
    {"0", "-"}, {"1", "B"}, {"2", "C"}, {"3", "D"}, {"4", "Fuse"}};
// These texts are what WhenSlot later compares: k17 and k27 test the slot for "7" or "200".
constexpr TokenText kTestCurrent[] = {{"0", "7"}, {"1", "200"}};
constexpr TokenText kProtectiveDevice[] = {{"0", "FUSE"}, {"1", "RCD"}};
constexpr TokenText kTestLead[] = {{"0", "Plug"}, {"1", "Universal"}};

// ---- slot lists ----

// The PV module block: eighteen fields in this order.
constexpr ListSlot kModuleBlock[] = {
    {48, {}}, {49, {}}, {54, {}}, {55, {}}, {50, {}}, {51, {}}, {53, {}}, {52, {}}, {56, "alfa"},
    {57, {}}, {58, {}}, {59, {}}, {60, {}}, {61, {}}, {63, {}}, {62, {}}, {64, {}}, {65, {}}};

// Wraps the array in a struct because a function cannot return a built-in array, and Slots below
// must return its list by value.
template <std::size_t N>
struct SlotList {
    ListSlot slots[N];
};
template <typename... Numbers>
constexpr auto Slots(Numbers... slots) {
    // Each number becomes a ListSlot with an empty name; the cast to std::uint8_t keeps only the
    // low eight bits, so slot numbers must stay below 256.
    return SlotList<sizeof...(Numbers)>{{ListSlot{static_cast<std::uint8_t>(slots), {}}...}};
}
// Thirty-five slots, so List(5, k67Mode0.slots) covers fields 5 to 39.
constexpr auto k67Mode0 = Slots(0, 1, 5, 6, 16, 17, 19, 10, 18, 20, 27, 21, 22, 28, 29, 23, 30, 24,
                                25, 31, 32, 26, 33, 8, 13, 9, 14, 40, 44, 41, 45, 42, 46, 43, 47);
// Thirty-one slots, so mode 1 covers fields 5 to 35.
constexpr auto k67Mode1 = Slots(2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 19, 34, 35, 36, 37, 38,
                                39, 48, 50, 52, 49, 51, 53, 42, 46, 54, 43, 47, 55);

// ---- newer codes ----

constexpr FieldRule k51[] = {
    Map(4, H::Status, kN),
    Map(5, H::System, kY),
    Map(6, H::Mode, k51Mode),
    Slot(7, 3).Systems(M(2)),
    Slot(7, 0),
    Dash(8, 4).Systems(M(2)),
    Dash(8, 1),
    Dash(9, 5).Systems(M(2)),
    Dash(9, 2),
    Slot(10, 6),
};

// The masks hold mapped modes, not tokens: 10 to 15 come from tokens "16" to "21" and 17 from
// token "1".
constexpr std::uint32_t kDropModes52 = R(10, 15) | M(17);
// Mode 0 and modes 3 to 8, which come from tokens "0" and "10" to "15". Fields 11 to 13 have one
// prefix and slot per group, so which one applies depends on the mode.
constexpr std::uint32_t kIscRatioModes52 = M(0) | R(3, 8);
constexpr FieldRule k52[] = {
    Map(3, H::Mode, k52Mode),
    Map(4, H::Status, kN),
    Slot(5, 4),
    Pre(6, 5, "FUSE_I"),
    Pre(7, 6, "FUSE_t"),
    Slot(8, 8).Tarvo(true),
    Slot(8, 7),
    Pre(9, 0, "Z"),
    Pre(10, 1, "Isc"),
    Pre(11, 16, "dU_lim").Modes(kDropModes52),
    Pre(12, 17, "dU").Modes(kDropModes52),
    Pre(13, 18, "Z_ref").Modes(kDropModes52),
    Pre(11, 19, "Isc038").Modes(kIscRatioModes52),
    Pre(12, 20, "Isc076").Modes(kIscRatioModes52),
    Pre(13, 21, "Isc115").Modes(kIscRatioModes52),
};

// Used with Systems, these masks split the impedance fields of k53 and k5 by earthing system.
constexpr std::uint32_t kTnOrIt = M(1, 2);
constexpr std::uint32_t kReducedVoltage = R(3, 5);
// With a system in kReducedVoltage, fields 10 and 11 go to slots 4 and 3 in crossed order, unlike
// the Z, Isc, R, Xl order for kTnOrIt.
constexpr FieldRule k53[] = {
    Map(3, H::Mode, k53Mode),
    Map(4, H::Status, kN),
    Slot(5, 8),
    Pre(6, 9, "FUSE_I"),
    Pre(7, 10, "FUSE_t"),
    Slot(8, 12).Tarvo(true),
    Slot(8, 11),
    Pre(9, 0, "Z").Systems(kTnOrIt),
    Pre(10, 1, "Isc").Systems(kTnOrIt),
    Pre(11, 6, "R").Systems(kTnOrIt),
    Pre(12, 7, "Xl").Systems(kTnOrIt),
    Slot(9, 2).Systems(kReducedVoltage),
    Slot(10, 4).Systems(kReducedVoltage),
    Slot(11, 3).Systems(kReducedVoltage),
    Slot(12, 5).Systems(kReducedVoltage),
};

// RCD mode groups.
constexpr std::uint32_t kTripTime = M(0) | R(7, 9);
// Each group is one base mode plus three more. Through k54Mode the base modes come from tokens "1"
// to "4"; for example kTripCurrent is modes 1 and 10 to 12, from tokens "2" and "16" to "18".
constexpr std::uint32_t kTripCurrent = M(1) | R(10, 12);
constexpr std::uint32_t kAutomatic = M(2) | R(13, 15);
// The contact-voltage group is mapped modes 3 to 6, which k54Mode gives for tokens "4" and "10" to
// "12".
constexpr std::uint32_t kContactVoltage = R(3, 6);

// Under the newer protocol the automatic group gets t2 times at fields 10 and 11, and each later
// value moves two fields on: t5_0 from 10 to 12, t12_0 from 12 to 14, Id_0 from 14 to 16. Fields
// 17 and 18 carry rules only under that protocol.
constexpr FieldRule k54[] = {
    Map(3, H::Mode, k54Mode),
    Map(4, H::Status, kN),
    Pre(5, 19, "Idn"),
    Slot(6, 20),
    Slot(7, 22).Modes(R(1, 6) | R(10, 15)),
    Slot(7, 21).Modes(M(0) | R(7, 9)),
    // field 8
    Slot(8, 22).Modes(kTripTime),
    Pre(8, 0, "I").Modes(kTripCurrent),
    Pre(8, 8, "t1_0").Modes(kAutomatic),
    Slot(8, 3).Modes(kContactVoltage).Systems(kTnOrIt),
    // field 9
    Pre(9, 2, "t").Modes(kTripTime),
    Slot(9, 1).Modes(kTripCurrent),
    Pre(9, 9, "t1_180").Modes(kAutomatic),
    Slot(9, 16).Modes(kContactVoltage).Systems(kTnOrIt),
    // field 10
    Slot(10, 3).Modes(kTripTime),
    Pre(10, 2, "t").Modes(kTripCurrent),
    Pre(10, 12, "t2_0").Modes(kAutomatic).NewerProtocol(true),
    Pre(10, 10, "t5_0").Modes(kAutomatic),
    Slot(10, 23).Modes(kContactVoltage),
    // field 11
    Slot(11, 3).Modes(kTripTime),
    Slot(11, 3).Modes(kTripCurrent),
    Pre(11, 13, "t2_180").Modes(kAutomatic).NewerProtocol(true),
    Pre(11, 11, "t5_180").Modes(kAutomatic),
    Err(11).Modes(kContactVoltage),
    // field 12
    Err(12).Modes(kTripTime | kTripCurrent | kContactVoltage),
    Pre(12, 10, "t5_0").Modes(kAutomatic).NewerProtocol(true),
    Pre(12, 6, "t12_0").Modes(kAutomatic),
    // field 13
    Err(13).Modes(kTripTime | kTripCurrent | kContactVoltage),
    Pre(13, 11, "t5_180").Modes(kAutomatic).NewerProtocol(true),
    Pre(13, 7, "t12_180").Modes(kAutomatic),
    // field 14
    Err(14).Modes(kTripTime | kTripCurrent | kContactVoltage),
    Pre(14, 6, "t12_0").Modes(kAutomatic).NewerProtocol(true),
    Pre(14, 14, "Id_0").Modes(kAutomatic),
    // field 15
    Err(15).Modes(kTripTime | kTripCurrent | kContactVoltage),
    Pre(15, 7, "t12_180").Modes(kAutomatic).NewerProtocol(true),
    Pre(15, 15, "Id_180").Modes(kAutomatic),
    // field 16
    Pre(16, 14, "Id_0").Modes(kAutomatic).NewerProtocol(true),
    Slot(16, 3).Modes(kAutomatic).NewerProtocol(false),
    // fields 17 and 18, every mode
    Pre(17, 15, "Id_180").NewerProtocol(true),
    Slot(18, 3).NewerProtocol(true),
};

// Mode 0 and modes 24 to 26 (tokens "0", "5" to "7") read fields 7 and 8 like mode 11 (token "2"):
// "Rln" into slot 0 and the next value into slot 7.
constexpr std::uint32_t kPvInsulation = M(0) | R(24, 26);
constexpr FieldRule k55[] = {
    Map(3, H::Mode, k55Mode),
    Map(4, H::Status, kN),
    Slot(5, 14),
    PreDash(6, 15, "Lim"),
    Pre(7, 1, "Rlpe").Modes(M(10)),
    Pre(7, 0, "Rln").Modes(M(11)),
    Pre(7, 4, "R1R2").Modes(M(12)),
    Pre(7, 2, "Rnpe").Modes(M(13)),
    Pre(7, 3, "R").Modes(R(14, 23)),
    Pre(7, 0, "Rln").Modes(kPvInsulation),
    Slot(8, 8).Modes(M(10)),
    Slot(8, 7).Modes(M(11)),
    Slot(8, 11).Modes(M(12)),
    Slot(8, 9).Modes(M(13)),
    Slot(8, 10).Modes(R(14, 23)),
    Slot(8, 7).Modes(kPvInsulation),
    Slot(9, 17),
    Slot(10, 16),
    Slot(11, 18),
};

// Field 5 is read with the dash action into slot 4 in every mode, while fields 7 and 8 are read
// only in mode 1.
constexpr FieldRule k56[] = {
    Map(3, H::Mode, kSame0to1), Map(4, H::Status, kN),  Dash(5, 4), Slot(6, 1),
    Slot(7, 2).Modes(M(1)),     Slot(8, 3).Modes(M(1)),
};

// Field 5 is ignored; mode 3 reads a "Dist" value from field 6 and slot 5 from field 7, while Rc
// and Rp are read in every mode but 2.
constexpr FieldRule k57[] = {
    Map(3, H::Mode, kSame0to4),
    Map(4, H::Status, kN),
    Ign(5),
    Dash(6, 4).Modes(R(0, 2) | M(4)),
    PreDash(6, 6, "Dist").Modes(M(3)),
    Slot(7, 0).Modes(R(0, 2) | M(4)),
    Slot(7, 5).Modes(M(3)),
    Pre(8, 2, "Rc").Modes(M(0, 1, 3, 4)),
    Pre(9, 3, "Rp").Modes(M(0, 1, 3, 4)),
};

// Mode 1 (token "4") reads fields 5 and 6 as I1 and I2; mode 0 reads field 5 with the dash action
// into slot 1 and field 6 as I.
constexpr FieldRule k58[] = {
    Map(3, H::Mode, k58Mode),   Map(4, H::Status, kN),       Dash(5, 1).Modes(M(0)),
    Pre(6, 0, "I").Modes(M(0)), Pre(5, 2, "I1").Modes(M(1)), Pre(6, 3, "I2").Modes(M(1)),
};

// Only mapped modes 3 to 6 (tokens "2", "3", "4", "7") have value rules, and field 6 goes to a
// different slot in each.
constexpr FieldRule k61[] = {
    Map(3, H::Mode, k61Mode), Map(4, H::Status, kN),     Dash(5, 10).Modes(R(3, 6)),
    Slot(6, 0).Modes(M(3)),   Slot(6, 1).Modes(M(4)),    Slot(6, 2).Modes(M(5)),
    Slot(6, 11).Modes(M(6)),  Slot(7, 8).Modes(R(3, 6)), Slot(8, 9).Modes(R(3, 6)),
};

// Field 6 swaps by mode: mode 4 (token "6") fills slot 0 and mode 3 (token "5") fills slot 1.
constexpr FieldRule k62[] = {
    Map(3, H::Mode, k62Mode),  Map(4, H::Status, kN),  Dash(5, 5).Modes(M(3, 4)),
    Slot(6, 0).Modes(M(4)),    Slot(6, 1).Modes(M(3)), Slot(7, 3).Modes(M(3, 4)),
    Slot(8, 4).Modes(M(3, 4)),
};

// No mode map: after the status, fields 5 to 11 go to fixed slots, with fields 8 to 11 out of slot
// order.
constexpr FieldRule k63[] = {
    Map(4, H::Status, kN), Slot(5, 0),  Slot(6, 1), Slot(7, 2), Slot(8, 5), Slot(9, 6),
    Slot(10, 3),           Slot(11, 4),
};

// Field 3 feeds the Switch header through k64Switch rather than a mode.
constexpr FieldRule k64[] = {
    Map(3, H::Switch, k64Switch),
    Map(4, H::Status, kN),
    Slot(5, 4),
    Slot(6, 0),
    Slot(7, 1),
    Slot(8, 2),
    Slot(9, 3),
};

// Mode 0 reads fields 5 to 10 as a range from slot 0. Modes 2 and 3 read a count at field 7 and
// then the elements from field 8 to the end.
constexpr FieldRule k65[] = {
    Map(3, H::Mode, k65Mode), Map(4, H::Status, kN),    Range(5, 10, 0).Modes(M(0)),
    Slot(5, 0).Modes(M(1)),   Slot(6, 6).Modes(M(1)),   Slot(7, 7).Modes(M(1)),
    Slot(8, 8).Modes(M(1)),   Slot(5, 4).Modes(M(2)),   Slot(6, 5).Modes(M(2)),
    Count(7, 12).Modes(M(2)), Elements(8).Modes(M(2)),  Slot(5, 9).Modes(M(3)),
    Slot(6, 10).Modes(M(3)),  Count(7, 14).Modes(M(3)), Elements(8).Modes(M(3)),
};

// The module block is eighteen fields long: fields 19 to 36 in modes 0 and 4 and 13 to 30 in mode
// 1, so mode 4's count sits at 37, right after the block. Mode 2 gates on the InverterPart value
// of field 5, mapped 0 to 2 as itself.
constexpr FieldRule k66[] = {
    Map(3, H::Mode, k66Mode),
    Map(4, H::Status, kN),
    // 0: panel
    Range(5, 14, 0).Modes(M(0)),
    Map(15, H::TempKind, kTempKind).Modes(M(0)),
    Map(16, H::EnvSource, kSame0to2).Modes(M(0)),
    Slot(17, 10).Modes(M(0)),
    Slot(18, 11).Modes(M(0)),
    List(19, kModuleBlock).Modes(M(0)),
    // 1: open-circuit voltage and short-circuit current
    Slot(5, 12).Modes(M(1)),
    Slot(6, 13).Modes(M(1)),
    Slot(7, 14).Modes(M(1)),
    Slot(8, 15).Modes(M(1)),
    Map(9, H::TempKind, kTempKind).Modes(M(1)),
    Map(10, H::EnvSource, kSame0to2).Modes(M(1)),
    Slot(11, 10).Modes(M(1)),
    Slot(12, 11).Modes(M(1)),
    List(13, kModuleBlock).Modes(M(1)),
    // 2: inverter, by the part of its values the line carries
    Map(5, H::InverterPart, kSame0to2).Modes(M(2)),
    Range(6, 12, 22).Modes(M(2)).Gates(M(0)),
    Range(6, 8, 26).Modes(M(2)).Gates(M(1)),
    Range(6, 12, 22).Modes(M(2)).Gates(M(2)),
    Range(13, 24, 35).Modes(M(2)).Gates(M(2)),
    Range(25, 30, 29).Modes(M(2)).Gates(M(2)),
    Slot(31, 47).Modes(M(2)).Gates(M(2)),
    // 3: environment
    Map(5, H::TempKind, kTempKind).Modes(M(3)),
    Map(6, H::EnvSource, kSame0to2).Modes(M(3)),
    Slot(7, 10).Modes(M(3)),
    Slot(8, 11).Modes(M(3)),
    // 4: I-U curve
    Slot(5, 12).Modes(M(4)),
    Slot(6, 14).Modes(M(4)),
    Slot(7, 13).Modes(M(4)),
    Slot(8, 15).Modes(M(4)),
    Slot(9, 16).Modes(M(4)),
    Slot(10, 19).Modes(M(4)),
    Slot(11, 17).Modes(M(4)),
    Slot(12, 20).Modes(M(4)),
    Slot(13, 18).Modes(M(4)),
    Slot(14, 21).Modes(M(4)),
    Map(15, H::TempKind, kTempKind).Modes(M(4)),
    Map(16, H::EnvSource, kSame0to2).Modes(M(4)),
    Slot(17, 10).Modes(M(4)),
    Slot(18, 11).Modes(M(4)),
    List(19, kModuleBlock).Modes(M(4)),
    Count(37, -1).Modes(M(4)),
    Elements(38).Modes(M(4)),
};

// After status and mode, each mode reads its whole line through one slot list.
constexpr FieldRule k67[] = {
    Map(3, H::Mode, k67Mode),
    Map(4, H::Status, kN),
    List(5, k67Mode0.slots).Modes(M(0)),
    List(5, k67Mode1.slots).Modes(M(1)),
};

constexpr FieldRule k68[] = {
    Map(4, H::Status, kN),
    Pre(5, 2, "Lim"),
    Pre(6, 0, "Isc1"),
    Pre(7, 1, "Isc2"),
};

// The limit field 6 is read by gate on the LimitKind value from field 5. Fields 7 to 10 go to R1,
// I1, R2 and I2, which is slots 0, 2, 1, 3.
constexpr FieldRule k69[] = {
    Map(4, H::Status, kN),
    Map(5, H::LimitKind, kLimitKind),
    Pre(6, 5, "LimR").Gates(M(2)),
    Pre(6, 4, "LimI").Gates(M(1)),
    Pre(7, 0, "R1"),
    Pre(8, 2, "I1"),
    Pre(9, 1, "R2"),
    Pre(10, 3, "I2"),
};

// Also used for code 72 in kCodes, so both codes share one field layout.
constexpr FieldRule k71[] = {
    Map(4, H::Status, kN), Ign(5),      Slot(6, 4),  Slot(7, 2), Slot(8, 3), Dash(9, 5),
    Slot(10, 6),           Slot(11, 0), Slot(12, 1),
};

// Mode 4 reads field 6 with the dash action into slot 4 and field 7 into slot 0; mode 3 reads
// field 6 into slot 6 and field 7 as "ro". Rc and Rp are read in every mode.
constexpr FieldRule k73[] = {
    Map(3, H::Mode, kSame0to4),  Map(4, H::Status, kN),  Ign(5),
    Dash(6, 4).Modes(M(4)),      Dash(6, 6).Modes(M(3)), Slot(7, 0).Modes(M(4)),
    Pre(7, 5, "ro").Modes(M(3)), Pre(8, 2, "Rc"),        Pre(9, 3, "Rp"),
};

// Modes 1 to 4 read fields 5 to 9 and nothing from field 10 to the end; mode 0 uses a longer
// layout up to field 18 with fields 12 and 13 ignored. Status uses kNPlus.
constexpr FieldRule k80[] = {
    Map(3, H::Mode, k80Mode),  Map(4, H::Status, kNPlus),
    Slot(5, 0).Modes(R(1, 4)), Slot(6, 1).Modes(R(1, 4)),
    Slot(7, 2).Modes(R(1, 4)), Slot(8, 4).Modes(R(1, 4)),
    Slot(9, 5).Modes(R(1, 4)), Nothing(10, kLastField).Modes(R(1, 4)),
    Ign(5).Modes(M(0)),        Slot(6, 0).Modes(M(0)),
    Slot(7, 3).Modes(M(0)),    Slot(8, 4).Modes(M(0)),
    Slot(9, 6).Modes(M(0)),    Slot(10, 5).Modes(M(0)),
    Slot(11, 7).Modes(M(0)),   Ign(12, 13).Modes(M(0)),
    Slot(14, 1).Modes(M(0)),   Slot(15, 2).Modes(M(0)),
    Slot(16, 8).Modes(M(0)),   Slot(17, 9).Modes(M(0)),
    Slot(18, 10).Modes(M(0)),
};

// After the status, two fields go to slots 0 and 1.
constexpr FieldRule k81[] = {Map(4, H::Status, kNPlus), Slot(5, 0), Slot(6, 1)};

// ---- older codes ----

constexpr FieldRule k1[] = {
    Map(4, H::Status, kO),
    Map(5, H::System, kY),
    Map(6, H::System, kSystemOverride),
    Map(7, H::Mode, kSame0to3),
    Slot(8, 0).Modes(M(0)).Systems(M(1)),
    Slot(8, 3),
    Slot(9, 1).Modes(M(0)).Systems(M(1)),
    Slot(9, 4),
    Slot(10, 2).Modes(M(0)).Systems(M(1)),
    Slot(10, 5),
    Slot(11, 6),
};

// Mapped modes 14 to 23, from k2Mode tokens "20" to "29", all read one plain R value.
constexpr std::uint32_t kSingleR = R(14, 23);
// Codes 2 and 102 share this table. ForCode makes the system field depend on code: for code 2 in
// modes 0, 1, 2, 6, 7, 8 it is field 9, while code 102 reads field 13 in every mode.
constexpr FieldRule k2[] = {
    Map(3, H::Mode, k2Mode),
    Map(4, H::Status, kO),
    Slot(5, 14),
    Pre(6, 15, "Lim"),
    // field 7
    Pre(7, 0, "Rln").Modes(M(0, 3, 5, 11)),
    Pre(7, 1, "Rlpe").Modes(M(1, 4, 10)),
    Pre(7, 2, "Rnpe").Modes(M(2, 13)),
    Pre(7, 4, "R1R2").Modes(M(6, 9, 12)),
    Pre(7, 5, "R1R3").Modes(M(7)),
    Pre(7, 6, "R2R3").Modes(M(8)),
    Pre(7, 3, "R").Modes(kSingleR),
    // field 8
    Pre(8, 1, "Rlpe").Modes(M(3, 5)),
    Pre(8, 2, "Rnpe").Modes(M(4)),
    Pre(8, 5, "R1R3").Modes(M(9)),
    Slot(8, 7).Modes(M(0, 11)),
    Slot(8, 8).Modes(M(1, 10)),
    Slot(8, 9).Modes(M(2, 13)),
    Slot(8, 11).Modes(M(6, 12)),
    Slot(8, 12).Modes(M(7)),
    Slot(8, 13).Modes(M(8)),
    Slot(8, 10).Modes(kSingleR),
    // field 9
    Pre(9, 2, "Rnpe").Modes(M(3)),
    Pre(9, 6, "R2R3").Modes(M(9)),
    Slot(9, 8).Modes(M(4)),
    Slot(9, 7).Modes(M(5)),
    Map(9, H::System, kY).Modes(M(0, 1, 2, 6, 7, 8)).ForCode(2),
    // fields 10 to 13
    Slot(10, 7).Modes(M(3)),
    Slot(10, 9).Modes(M(4)),
    Slot(10, 8).Modes(M(5)),
    Slot(10, 11).Modes(M(9)),
    Slot(11, 8).Modes(M(3)),
    Slot(11, 12).Modes(M(9)),
    Map(11, H::System, kY).Modes(M(4, 5)),
    Slot(12, 9).Modes(M(3)),
    Slot(12, 13).Modes(M(9)),
    Map(13, H::System, kY).ForCode(102),
    Map(13, H::System, kY).Modes(M(3, 9)),
};

// In mode 2, fields 6 and 7 fill slots 7 and 8 only when slot 0, which field 5 fills in that mode,
// holds "0". The ForCode rules read the system from field 7, 9 or 10 for code 3 only; both codes
// read it from field 12.
constexpr FieldRule k3[] = {
    Map(3, H::Mode, kSame0to5),
    Map(4, H::Status, kO),
    Slot(5, 4).Modes(M(0, 1, 3, 4)),
    Slot(5, 0).Modes(M(2)),
    Pre(5, 7, "FUSE_I").Modes(M(5)),
    Slot(6, 1).Modes(M(0, 1, 3, 4)),
    Slot(6, 7).Modes(M(2)).WhenSlot(0, SlotTest::Equals, "0"),
    Slot(6, 8).Modes(M(5)),
    Slot(7, 2).Modes(M(1, 3)),
    Slot(7, 8).Modes(M(2)).WhenSlot(0, SlotTest::Equals, "0"),
    Slot(7, 12).Modes(M(5)),
    Map(7, H::System, kY).Modes(M(0, 4)).ForCode(3),
    Slot(8, 3).Modes(M(1, 3)),
    Slot(8, 9).Modes(M(2)),
    Slot(8, 11).Modes(M(5)),
    Slot(9, 10).Modes(M(2)),
    Slot(9, 5).Modes(M(5)),
    Map(9, H::System, kY).Modes(M(1, 3)).ForCode(3),
    Slot(10, 5).Modes(M(2)),
    Map(10, H::System, kY).Modes(M(5)).ForCode(3),
    Slot(11, 6),
    Map(12, H::System, kY),
};

// Slot 7 from field 8 depends on slot 4, which field 5 fills. The system field is field 14 for
// code 4 in mode 0, field 18 for code 104, field 17 in modes 1 and 9, and field 19 in modes 2 and
// 16.
constexpr FieldRule k4[] = {
    Map(3, H::Mode, k4Mode),
    Map(4, H::Status, kO),
    Slot(5, 4),
    Pre(6, 5, "FUSE_I"),
    Pre(7, 6, "FUSE_t"),
    Slot(8, 16).Modes(M(17)),
    Slot(8, 7).Tarvo(false).WhenSlot(4, SlotTest::NotEmpty),
    Slot(8, 8),
    Pre(9, 17, "dU").Modes(M(17)),
    Pre(9, 0, "Z"),
    Pre(10, 1, "Isc"),
    Slot(11, 0).Modes(M(17)),
    Pre(11, 2, "R"),
    Slot(12, 18).Modes(M(17)),
    Pre(12, 3, "Xl"),
    Slot(13, 9).Modes(M(1, 9)),
    Slot(13, 11).Modes(M(2, 16)),
    Slot(14, 10).Modes(M(1, 9)),
    Slot(14, 12).Modes(M(2, 16)),
    Map(14, H::System, kY).Modes(M(0)).ForCode(4),
    Slot(15, 15).Modes(M(1, 9)),
    Slot(15, 13).Modes(M(2, 16)),
    Slot(16, 14).Modes(M(2, 16)),
    Slot(17, 15).Modes(M(2, 16)),
    Map(17, H::System, kY).Modes(M(1, 9)),
    Map(18, H::System, kY).ForCode(104),
    Map(19, H::System, kY).Modes(M(2, 16)),
};

// Field 5 maps the system, which then splits fields 10 to 13 by kTnOrIt or kReducedVoltage. Slot
// 11 from field 9 depends on slot 8, which field 6 fills outside mode 12.
constexpr FieldRule k5[] = {
    Map(3, H::Mode, k5Mode),
    Map(4, H::Status, kO),
    Map(5, H::System, kY),
    Slot(6, 17).Modes(M(12)),
    Slot(6, 8),
    Slot(7, 18).Modes(M(12)),
    Pre(7, 9, "FUSE_I"),
    Slot(8, 19).Modes(M(12)),
    Pre(8, 10, "FUSE_t"),
    Slot(9, 11).Tarvo(false).WhenSlot(8, SlotTest::NotEmpty),
    Slot(9, 12),
    Pre(10, 0, "Z").Systems(kTnOrIt),
    Pre(11, 1, "Isc").Systems(kTnOrIt),
    Pre(12, 6, "R").Systems(kTnOrIt),
    Pre(13, 7, "Xl").Systems(kTnOrIt),
    Slot(10, 2).Systems(kReducedVoltage),
    Slot(11, 4).Systems(kReducedVoltage),
    Pre(12, 3, "Isc1").Systems(kReducedVoltage),
    Pre(13, 5, "Isc2").Systems(kReducedVoltage),
    Slot(14, 13).Modes(M(1)),
    Slot(15, 14),
    Slot(16, 15),
    Slot(17, 16),
    Ign(18),
};

// Contact-voltage modes split fields 9 to 12 by the system from field 5. Field 15 is read into
// slot 3 in the automatic group and has the Nothing rule otherwise.
constexpr FieldRule k6[] = {
    Map(3, H::Mode, k6Mode),
    Map(4, H::Status, kO),
    Map(5, H::System, kY),
    Pre(6, 19, "Idn"),
    Slot(7, 20),
    Slot(8, 21).Modes(kTripTime),
    Slot(8, 22),
    // field 9
    Slot(9, 22).Modes(kTripTime),
    Pre(9, 0, "I").Modes(kTripCurrent),
    Pre(9, 6, "t12_0").Modes(kAutomatic),
    Slot(9, 3).Modes(kContactVoltage).Systems(kTnOrIt),
    Slot(9, 4).Modes(kContactVoltage).Systems(kReducedVoltage),
    // field 10
    Pre(10, 2, "t").Modes(kTripTime),
    Slot(10, 1).Modes(kTripCurrent),
    Pre(10, 7, "t12_180").Modes(kAutomatic),
    Slot(10, 16).Modes(kContactVoltage).Systems(kTnOrIt),
    Slot(10, 17).Modes(kContactVoltage).Systems(kReducedVoltage),
    // field 11
    Slot(11, 3).Modes(kTripTime),
    Pre(11, 2, "t").Modes(kTripCurrent),
    Pre(11, 8, "t1_0").Modes(kAutomatic),
    Slot(11, 5).Modes(kContactVoltage).Systems(kReducedVoltage),
    Slot(11, 23).Modes(kContactVoltage).Systems(kTnOrIt),
    // fields 12 to 17
    Err(12).Modes(kTripTime | kTripCurrent),
    Pre(12, 9, "t1_180").Modes(kAutomatic),
    Slot(12, 18).Modes(kContactVoltage).Systems(kReducedVoltage),
    Err(13).Modes(kTripTime | kTripCurrent | kContactVoltage),
    Pre(13, 10, "t5_0").Modes(kAutomatic),
    Err(14).Modes(kTripTime | kTripCurrent | kContactVoltage),
    Pre(14, 11, "t5_180").Modes(kAutomatic),
    Slot(15, 3).Modes(kAutomatic),
    Nothing(15, 15),
    Err(16).Modes(kTripTime | kTripCurrent | kContactVoltage),
    Pre(16, 12, "t2_0").Modes(kAutomatic),
    Err(17).Modes(kTripTime | kTripCurrent | kContactVoltage),
    Pre(17, 13, "t2_180").Modes(kAutomatic),
};

// ForCode reads the system from field 7 in mode 2 and field 9 in mode 0 for code 8 only; both
// codes read field 10.
constexpr FieldRule k8[] = {
    Map(3, H::Mode, kSame0to3),
    Map(4, H::Status, kO),
    Slot(5, 4).Modes(R(0, 2)),
    Pre(5, 6, "Dist").Modes(M(3)),
    Slot(6, 0).Modes(R(0, 2)),
    Pre(7, 2, "Rc").Modes(M(0)),
    Pre(7, 1, "Re").Modes(M(1)),
    Pre(7, 5, "ro").Modes(M(3)),
    Map(7, H::System, kY).Modes(M(2)).ForCode(8),
    Pre(8, 2, "Rc").Modes(M(1, 3)),
    Pre(8, 3, "Rp").Modes(M(0)),
    Pre(9, 3, "Rp").Modes(M(1, 3)),
    Map(9, H::System, kY).Modes(M(0)).ForCode(8),
    Map(10, H::System, kY),
};

constexpr FieldRule k9[] = {
    Map(4, H::Status, kO),
    Slot(5, 1),
    Pre(6, 0, "I"),
    Map(7, H::System, kY),
};

constexpr FieldRule k13[] = {
    Map(4, H::Status, kO),
    Slot(5, 1),
    Slot(6, 0),
    Map(7, H::System, kY),
};

// Same slots as k69 with a different field order: fields 7 to 10 are I1, I2, R1, R2, which is
// slots 2, 3, 0, 1.
constexpr FieldRule k14[] = {
    Map(4, H::Status, kO),
    Map(5, H::LimitKind, kLimitKind),
    Pre(6, 5, "LimR").Gates(M(2)),
    Pre(6, 4, "LimI").Gates(M(1)),
    Pre(7, 2, "I1"),
    Pre(8, 3, "I2"),
    Pre(9, 0, "R1"),
    Pre(10, 1, "R2"),
    Map(11, H::System, kY),
};

// Field 8 is ignored and the system is read from field 9.
constexpr FieldRule k15[] = {
    Map(4, H::Status, kO), Pre(5, 2, "Lim"), Pre(6, 0, "Isc1"),
    Pre(7, 1, "Isc2"),     Ign(8),           Map(9, H::System, kY),
};

// Field 3 feeds the Kind header, reversed by k16Kind, and field 5 uses SlotByKind, so no slot is
// named in the row.
constexpr FieldRule k16[] = {
    Map(3, H::Kind, k16Kind),
    Map(4, H::Status, kO),
    Plain(5, 5, Action::SlotByKind),
};

// In mode 0, field 5 writes "7" or "200" into slot 4 through kTestCurrent. Fields 8 to 10 then
// branch on that text: field 8 is the system when it is "7", and a value when it is "200".
constexpr FieldRule k17[] = {
    Map(3, H::Mode, k17Mode),
    Map(4, H::Status, kO),
    Slot(5, 3).Modes(M(1, 3)),
    Text(5, 5, kDeviceTypeOrEmpty).Modes(M(2, 4)),
    Text(5, 4, kTestCurrent).Modes(M(0)),
    Slot(6, 0).Modes(M(1, 3)),
    Slot(6, 6).Modes(M(2, 4)),
    Slot(6, 3).Modes(M(0)),
    Slot(7, 1).Modes(M(1, 3)),
    Slot(7, 7).Modes(M(2, 4)),
    Slot(7, 0).Modes(M(0)),
    Slot(8, 2).Modes(M(1, 3)),
    Slot(8, 8).Modes(M(2, 4)),
    Slot(8, 1).Modes(M(0)).WhenSlot(4, SlotTest::Equals, "200"),
    Map(8, H::System, kY).Modes(M(0)).WhenSlot(4, SlotTest::Equals, "7"),
    Slot(9, 0).Modes(M(2, 4)),
    Map(9, H::System, kY).Modes(M(1, 3)),
    Slot(9, 2).Modes(M(0)).WhenSlot(4, SlotTest::Equals, "200"),
    Slot(10, 1).Modes(M(2, 4)),
    Map(10, H::System, kY).Modes(M(0)).WhenSlot(4, SlotTest::Equals, "200"),
    Slot(11, 2).Modes(M(2, 4)),
    Map(12, H::System, kY).Modes(M(2, 4)),
};

// Field 3 (SubMode, 0 to 2) gates three layouts: the pair test with its own mode map at field 5,
// the single R test, and the L-PE and N-PE test.
constexpr FieldRule k18[] = {
    Map(3, H::SubMode, kSame0to2),
    Map(4, H::Status, kO),
    // pair test
    Map(5, H::Mode, kSame0to5).Gates(M(0)),
    Slot(6, 14).Gates(M(0)),
    Pre(7, 15, "Lim").Gates(M(0)),
    Pre(8, 0, "Rln").Gates(M(0)).Modes(M(0, 3, 5)),
    Pre(8, 1, "Rlpe").Gates(M(0)).Modes(M(1, 4)),
    Pre(8, 2, "Rnpe").Gates(M(0)).Modes(M(2)),
    Pre(9, 1, "Rlpe").Gates(M(0)).Modes(M(3, 5)),
    Pre(9, 2, "Rnpe").Gates(M(0)).Modes(M(4)),
    Slot(9, 8).Gates(M(0)).Modes(M(1)),
    Slot(9, 9).Gates(M(0)).Modes(M(2)),
    Slot(9, 7).Gates(M(0)).Modes(M(0)),
    Pre(10, 2, "Rnpe").Gates(M(0)).Modes(M(3)),
    Slot(10, 8).Gates(M(0)).Modes(M(4)),
    Slot(10, 7).Gates(M(0)).Modes(M(5)),
    Map(10, H::System, kY).Gates(M(0)).Modes(R(0, 2)),
    Slot(11, 7).Gates(M(0)).Modes(M(3)),
    Slot(11, 9).Gates(M(0)).Modes(M(4)),
    Slot(11, 8).Gates(M(0)).Modes(M(5)),
    Slot(12, 8).Gates(M(0)).Modes(M(3)),
    Map(12, H::System, kY).Gates(M(0)).Modes(M(4, 5)),
    Slot(13, 9).Gates(M(0)).Modes(M(3)),
    Map(14, H::System, kY).Gates(M(0)).Modes(M(3)),
    // single R
    Pre(5, 15, "Lim").Gates(M(1)),
    Pre(6, 3, "R").Gates(M(1)),
    Slot(7, 10).Gates(M(1)),
    Map(8, H::System, kY).Gates(M(1)),
    // L-PE and N-PE
    Pre(5, 15, "Lim").Gates(M(2)),
    Pre(6, 1, "Rlpe").Gates(M(2)),
    Slot(7, 8).Gates(M(2)),
    Pre(8, 2, "Rnpe").Gates(M(2)),
    Slot(9, 9).Gates(M(2)),
    Map(10, H::System, kY).Gates(M(2)),
};

// Mode 3 reads field 6 into the Pair header; field 6 also has an unconditioned system rule, and
// field 7 is read as the system in every mode.
constexpr FieldRule k19[] = {
    Map(3, H::Mode, kSame0to6Map),
    Map(4, H::Status, kO),
    Slot(5, 0).Modes(R(0, 3)),
    Slot(5, 1).Modes(R(4, 6)),
    Map(6, H::Pair, kPair).Modes(M(3)),
    Map(6, H::System, kY),
    Map(7, H::System, kY),
};

// Modes 0 to 3 read a pair and the system from fields 6 and 7; modes 4 to 6 read plain slots
// there. Modes 5 and 6 have three more values before the system at field 11.
constexpr FieldRule k20[] = {
    Map(3, H::Mode, kSame0to6Map),
    Map(4, H::Status, kO),
    Slot(5, 0).Modes(R(0, 3)),
    Slot(5, 1).Modes(R(4, 6)),
    Map(6, H::Pair, kPair).Modes(R(0, 3)),
    Slot(6, 2).Modes(R(4, 6)),
    Map(7, H::System, kY).Modes(R(0, 3)),
    Slot(7, 3).Modes(R(4, 6)),
    Map(8, H::System, kY).Modes(M(4)),
    Slot(8, 4).Modes(M(5, 6)),
    Slot(9, 5).Modes(M(5, 6)),
    Slot(10, 6).Modes(M(5, 6)),
    Map(11, H::System, kY).Modes(M(5, 6)),
};

// Mode 0 reads the device type text from field 6 into slot 5; mode 1 reads the protective device
// into slot 4 and the device type from field 7.
constexpr FieldRule k21[] = {
    Map(3, H::Mode, kSame0to1),
    Map(4, H::Status, kO),
    Map(5, H::System, kY),
    Text(6, 5, kDeviceTypeOrDash).Modes(M(0)),
    Text(6, 4, kProtectiveDevice).Modes(M(1)),
    Slot(7, 6).Modes(M(0)),
    Text(7, 5, kDeviceTypeOrDash).Modes(M(1)),
    Slot(8, 7).Modes(M(0)),
    Slot(8, 8).Modes(M(1)),
    Slot(9, 8).Modes(M(0)),
    Slot(9, 10).Modes(M(1)),
    Slot(10, 9).Modes(M(0)),
    Slot(10, 11).Modes(M(1)),
    Slot(11, 1).Modes(M(0)),
    Slot(11, 0).Modes(M(1)).Systems(kTnOrIt),
    Slot(11, 2).Modes(M(1)).Systems(kReducedVoltage),
    Slot(12, 3).Modes(M(1)).Systems(kReducedVoltage),
};

// Shared by every code whose entry points here: after the status, two fields go to slots 0 and 1.
constexpr FieldRule kTextRecord[] = {Map(4, H::Status, kO), Slot(5, 0), Slot(6, 1)};

// Status uses k25Status, where "255" counts as "3". The system field moves from 10 to 12 in mode
// 2.
constexpr FieldRule k25[] = {
    Map(3, H::Mode, k25Mode),
    Map(4, H::Status, k25Status),
    Slot(5, 0),
    Slot(6, 1),
    Slot(7, 2),
    Slot(8, 3).Modes(M(0, 2)),
    Slot(8, 4).Modes(M(1)),
    Slot(8, 8).Modes(R(3, 5)),
    Slot(9, 5).Modes(M(0)),
    Slot(9, 6).Modes(M(1)),
    Slot(9, 4).Modes(M(2)),
    Slot(9, 9).Modes(R(3, 5)),
    Map(10, H::System, kY).Modes(M(0, 1) | R(3, 5)),
    Slot(10, 5).Modes(M(2)),
    Slot(11, 6).Modes(M(2)),
    Slot(11, 10).Modes(R(3, 5)),
    Map(12, H::System, kY).Modes(M(2)),
};

constexpr FieldRule k26[] = {Map(4, H::Status, kO), Slot(5, 0), Map(6, H::System, kY)};

// In mode 2, field 5 writes "7" or "200" into slot 6, and fields 8 and 9 branch on that text just
// as k17 does.
constexpr FieldRule k27[] = {
    Map(3, H::Mode, k27Mode),
    Map(4, H::Status, kO),
    Text(5, 6, kTestCurrent).Modes(M(2)),
    Text(5, 7, kTestLead).Modes(M(0, 1)),
    Slot(6, 5),
    Slot(7, 0).Modes(M(0, 4)),
    Slot(7, 1).Modes(M(1, 3)),
    Slot(7, 2).Modes(M(2)),
    Slot(8, 3).Modes(M(0, 1, 3, 4)),
    Slot(8, 3).Modes(M(2)).WhenSlot(6, SlotTest::Equals, "200"),
    Map(8, H::System, kY).Modes(M(2)).WhenSlot(6, SlotTest::Equals, "7"),
    Slot(9, 4).Modes(M(0, 1, 3, 4)),
    Slot(9, 4).Modes(M(2)).WhenSlot(6, SlotTest::Equals, "200"),
    Map(10, H::System, kY).Modes(R(0, 4)),
};

// Field 7 takes the "It" prefix into slot 4, while fields 8 and 9 fill slots 0 and 1.
constexpr FieldRule k28[] = {
    Map(4, H::Status, kO),  Slot(5, 2), Slot(6, 3), Pre(7, 4, "It"), Slot(8, 0), Slot(9, 1),
    Map(10, H::System, kY),
};

constexpr FieldRule k29[] = {Map(4, H::Status, kO), Slot(5, 0), Map(6, H::System, kY)};

constexpr FieldRule k33[] = {
    Map(4, H::Status, kO), Slot(5, 2), Slot(6, 0), Slot(7, 1), Map(8, H::System, kY),
};

constexpr FieldRule k35[] = {
    Map(4, H::Status, kO), Slot(5, 4),      Pre(6, 0, "Z"),         Pre(7, 1, "Isc"),
    Pre(8, 2, "R"),        Pre(9, 3, "Xl"), Map(10, H::System, kY),
};

// Fields 5 to 10 go to scattered slots 3, 10, 18, 17, 16 and 14; the system comes from field 11.
constexpr FieldRule k116[] = {
    Map(4, H::Status, kO), Slot(5, 3),  Slot(6, 10),  Slot(7, 18),
    Slot(8, 17),           Slot(9, 16), Slot(10, 14), Map(11, H::System, kY),
};

// Field 3 feeds the Kind header through k40Kind, and status uses the newer kN map.
constexpr FieldRule k40[] = {
    Map(3, H::Kind, k40Kind),
    Map(4, H::Status, kN),
    Slot(5, 0),
    Slot(6, 1),
};

constexpr FieldRule k41[] = {
    Map(4, H::Status, kN), Slot(5, 2), Slot(6, 3), Slot(7, 0), Slot(8, 1), Map(9, H::System, kY),
};

constexpr FieldRule k42[] = {
    Map(4, H::Status, kN), Slot(5, 2), Slot(6, 3), Slot(7, 0), Slot(8, 1), Slot(9, 4),
};

// ---- insulation testers and machine testers ----

constexpr FieldRule k201[] = {
    Map(4, H::Status, kN), Slot(5, 0), Slot(6, 1), Slot(7, 2), Slot(8, 3),
};

// Also the rule table of code 207 in kCodes. Fields 5 to 12 form a range from slot 0, and status
// uses kT.
constexpr FieldRule k202[] = {
    Map(4, H::Status, kT),
    Range(5, 12, 0),
    Slot(13, 8),
    Slot(14, 9),
};

// After the range from field 5 to 16, the t1 to t3 prefixes take slots 12 to 14.
constexpr FieldRule k204[] = {
    Map(4, H::Status, kT), Range(5, 16, 0), Pre(17, 12, "t1"), Pre(18, 13, "t2"),
    Pre(19, 14, "t3"),     Slot(20, 15),    Slot(21, 16),
};

constexpr FieldRule k206[] = {
    Map(4, H::Status, kT),
    Range(5, 25, 0),
    Slot(26, 21),
    Slot(27, 22),
};

// The machine-tester tables have no status or mode map; fields from 3 on go straight to slots or
// are ignored.
constexpr FieldRule k301[] = {
    Slot(3, 2), Ign(4), Slot(5, 3), Slot(6, 1), Slot(7, 0), Ign(8),
};
constexpr FieldRule k302[] = {
    Slot(3, 2), Slot(4, 4), Slot(5, 3), Slot(6, 0), Ign(7, 8),
};
constexpr FieldRule k303[] = {
    Slot(3, 1), Slot(4, 2), Slot(5, 3), Slot(6, 0), Ign(7, 8),
};
constexpr FieldRule k304[] = {
    Slot(3, 2), Ign(4, 5), Slot(6, 1), Slot(7, 0), Ign(8),
};
constexpr FieldRule k305[] = {
    Slot(3, 1),
    Ign(4, 6),
    Slot(7, 0),
    Ign(8),
};

// ---- the code table, in the order of the function codes ----

using RI = RecordId;
// Codes 51 to 81 and 301 to 305 carry these flags; codes 52 to 54 add kSystemStartsAt1.
constexpr std::uint8_t kNewer = kEndsAtBang;
constexpr std::uint8_t kNewerSystem1 = kEndsAtBang | kSystemStartsAt1;

// Codes 101 to 127 reuse the tables of codes 1 to 27. Where the fifth member names a header other
// than Status, it is the one that table's Gates masks test: LimitKind for 14, 114 and 69, SubMode
// for 18 and InverterPart for 66. Entries whose third member is 0 are never found by
// RecordOfFunction.
constexpr FunctionCode kCodes[] = {
    {1, RI::VOLT, 1, k1},
    {2, RI::ISO, 2, k2},
    {3, RI::CONT, 3, k3},
    {4, RI::ZLINE, 4, k4},
    {5, RI::ZLOOP, 5, k5},
    {6, RI::RCD, 6, k6},
    {8, RI::EARTH, 8, k8},
    {9, RI::CURRENT, 9, k9},
    {13, RI::SENSOR, 13, k13},
    {14, RI::IMD, 14, k14, H::LimitKind},
    {15, RI::ISFL, 15, k15},
    {16, RI::VISUAL, 0, k16},
    {17, RI::ERTCONT, 17, k17},
    {18, RI::ISO, 18, k18, H::SubMode},
    {19, RI::POLAR, 19, k19},
    {20, RI::CorrCONN, 20, k20},
    {21, RI::FOLTLOOP, 21, k21},
    {22, RI::FULSCHED, 0, kTextRecord},
    {23, RI::DOMSCHED, 0, kTextRecord},
    {24, RI::FUNCTION, 0, kTextRecord},
    {25, RI::RING, 25, k25},
    {26, RI::POLAR, 26, k26},
    {27, RI::CONTAT, 27, k27},
    {28, RI::VARISTOR, 28, k28},
    {29, RI::LOOP_Re, 29, k29},
    {30, RI::REBT_02, 0, kTextRecord},
    {31, RI::REBT_73, 0, kTextRecord},
    {32, RI::REBT_75, 0, kTextRecord},
    {33, RI::TCH_VOLT, 33, k33},
    {35, RI::INC_NEUTR, 35, k35},
    {36, RI::VISUAL_DCR, 0, kTextRecord},
    {37, RI::VISUAL_DPR, 0, kTextRecord},
    {38, RI::VISUAL_ICR, 0, kTextRecord},
    {39, RI::VISUAL_IPR, 0, kTextRecord},
    {40, RI::RPE, 40, k40},
    {41, RI::VARISTOR, 41, k41},
    {42, RI::Zs, 42, k42},
    {51, RI::VOLT, 51, k51, H::Status, kNewer},
    {52, RI::ZLINE, 52, k52, H::Status, kNewerSystem1},
    {53, RI::ZLOOP, 53, k53, H::Status, kNewerSystem1},
    {54, RI::RCD, 54, k54, H::Status, kNewerSystem1},
    {55, RI::ISO, 55, k55, H::Status, kNewer},
    {56, RI::CONT, 56, k56, H::Status, kNewer},
    {57, RI::EARTH, 57, k57, H::Status, kNewer},
    {58, RI::CURRENT, 58, k58, H::Status, kNewer},
    {61, RI::RING, 61, k61, H::Status, kNewer},
    {62, RI::CONTAT, 62, k62, H::Status, kNewer},
    {63, RI::RING, 63, k63, H::Status, kNewer},
    {64, RI::SOCKET, 64, k64, H::Status, kNewer},
    {65, RI::POWER, 65, k65, H::Status, kNewer},
    {66, RI::SOLAR, 66, k66, H::InverterPart, kNewer},
    {67, RI::UIf, 67, k67, H::Status, kNewer},
    {68, RI::ISFL, 68, k68, H::Status, kNewer},
    {69, RI::IMD, 69, k69, H::LimitKind, kNewer},
    {71, RI::CONTVOLT, 71, k71, H::Status, kNewer},
    {72, RI::STEPVOLT, 72, k71, H::Status, kNewer},
    {73, RI::EARTH, 73, k73, H::Status, kNewer},
    {80, RI::RES_MICRO, 80, k80, H::Status, kNewer},
    {81, RI::VOLT_MICRO, 81, k81, H::Status, kNewer},
    {101, RI::VOLT, 1, k1},
    {102, RI::ISO, 2, k2},
    {103, RI::CONT, 3, k3},
    {104, RI::ZLINE, 4, k4},
    {105, RI::ZLOOP, 5, k5},
    {106, RI::RCD, 6, k6},
    {108, RI::EARTH, 8, k8},
    {109, RI::CURRENT, 9, k9},
    {113, RI::SENSOR, 13, k13},
    {114, RI::IMD, 14, k14, H::LimitKind},
    {115, RI::ISFL, 15, k15},
    {116, RI::ISO, 116, k116},
    {125, RI::RING, 25, k25},
    {127, RI::CONTAT, 27, k27},
    {201, RI::VOLT_TO, 201, k201},
    {202, RI::ISO_TO, 202, k202},
    {204, RI::DIAGN_TO, 204, k204},
    {206, RI::STEPV_TO, 206, k206},
    {207, RI::WITHST_TO, 207, k202},
    {301, RI::HV_MT, 0, k301, H::Status, kNewer},
    {302, RI::dU_MT, 0, k302, H::Status, kNewer},
    {303, RI::R10A_MT, 0, k303, H::Status, kNewer},
    {304, RI::MOhm_MT, 0, k304, H::Status, kNewer},
    {305, RI::dt_MT, 0, k305, H::Status, kNewer},
};

// Direct index by code for the hot path.
struct CodeIndex {
    // 306 places cover codes 0 to 305, and 305 is the highest code in kCodes.
    std::int16_t position[306];
    // Every place starts at -1, so a code with no entry reads as absent.
    constexpr CodeIndex() : position() {
        for (auto& entry : position)
            entry = -1;
        // A code of 306 or more would index past the array during constant evaluation and fail to
        // compile. A repeated code would keep the later entry's position.
        for (std::size_t i = 0; i < std::size(kCodes); ++i) {
            position[kCodes[i].code] = static_cast<std::int16_t>(i);
        }
    }
};
constexpr CodeIndex kCodeIndex;

}  // namespace

std::span<const FunctionCode> AllFunctionCodes() {
    return kCodes;
}

// Any code outside 0 to 305, and any code in range without an entry, such as 7, gives nullptr.
const FunctionCode* FindFunctionCode(int code) {
    if (code < 0 || code >= static_cast<int>(std::size(kCodeIndex.position))) return nullptr;
    const int position = kCodeIndex.position[code];
    return position < 0 ? nullptr : &kCodes[position];
}

// A linear scan over function numbers, not codes. The first entry in table order wins, so 1 finds
// code 1's record before code 101's. Zero or a negative number returns None at once, since several
// entries carry 0.
RecordId RecordOfFunction(int functionNumber) {
    if (functionNumber <= 0) return RecordId::None;
    for (const FunctionCode& entry : kCodes) {
        if (entry.functionNumber == functionNumber) return entry.record;
    }
    return RecordId::None;
}

}  // namespace tessaro::results
