#pragma once

// The grammar of the function lines as data: which record each code fills, the value maps and
// the action of every field. function_codes.cpp holds the tables; the decoder interprets them.

#include <climits>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/results/record_catalogue.h"

namespace tessaro::results {

// ---- value maps: a token of a field becomes a header byte ----

struct MapEntry {
    std::string_view token;
    std::uint8_t value;
};
// An entry with this value leaves the header byte as it is.
inline constexpr std::uint8_t kLeave = 0xFF;

enum class Unlisted : std::uint8_t {
    Error,        // sets the format error flag
    UseDefault,   // stores `otherwise`
    Keep,         // leaves the byte, no flag
    WholeOrFail,  // a whole number in [wholeLow, wholeHigh] stores `otherwise`; another whole
                  // number is an error; a text that is no number ends the decode
};

struct ValueMap {
    std::span<const MapEntry> entries;
    Unlisted unlisted = Unlisted::Error;
    std::uint8_t otherwise = 0;
    int wholeLow = 0, wholeHigh = -1;
};

// A token that becomes the text of a slot.
struct TokenText {
    std::string_view token;
    std::string_view text;
};

// One element of a run of fields that go to a list of slots (the PV module block).
struct ListSlot {
    std::uint8_t slot;
    std::string_view prefixName;  // empty: stored as sent
};

// ---- field actions ----

enum class Action : std::uint8_t {
    Slot,        // the text into the slot
    SlotDash,    // as Slot; a text starting with "-" is stored as "-"
    Prefix,      // prefix split off into a unit (prefixName), the number into the slot
    PrefixDash,  // as Prefix, with the dash rule first
    Map,         // token through a value map into a header byte
    SlotText,    // token through a token table into the slot's text
    SlotByKind,  // into the plain-string slot `Kind` mod 6
    Range,       // fields first..last into slots slot.. in order
    List,        // fields first..last into the slots of `list` in order
    Ignore,      // skipped without a check
    Error,       // sets the format error flag
    Nothing,     // does nothing, no flag
    Count,       // the count of a dynamic array (harmonics, scope, curve points) into a slot
    Elements,    // the fields after a count: the array elements
};

enum class SlotTest : std::uint8_t { None, Empty, NotEmpty, Equals };

inline constexpr std::uint32_t kAnyValue = 0xFFFFFFFFu;
inline constexpr int kLastField = INT_MAX;

// Bit masks over small header values (Mode 0 to 31, System 0 to 7).
template <typename... Values>
constexpr std::uint32_t Bits(Values... values) {
    return ((std::uint32_t{1} << values) | ...);
}
constexpr std::uint32_t BitRange(int low, int high) {
    std::uint32_t mask = 0;
    for (int value = low; value <= high; ++value)
        mask |= std::uint32_t{1} << value;
    return mask;
}

// One row of a code's field table: an action for a field (or a run of fields) under a
// condition. For each field the first row that lists it and whose condition holds acts; a
// field listed only by rows whose condition fails does nothing; a field no row lists is an
// error (field 3: ignored).
struct FieldRule {
    int first = 0, last = 0;
    Action action = Action::Nothing;
    int slot = -1;
    std::string_view prefixName;
    HeaderField header = HeaderField::Status;
    const ValueMap* map = nullptr;
    std::span<const TokenText> texts;
    std::span<const ListSlot> list;

    // Condition.
    std::uint32_t modes = kAnyValue;    // Mode of the record
    std::uint32_t gates = kAnyValue;    // the code's gate byte (SubMode, LimitKind, ...)
    std::uint32_t systems = kAnyValue;  // System of the record
    int code = 0;                       // 0: any code of the row's table
    std::int8_t newerProtocol = -1;     // 1: protocol version above 1; 0: 1 or less
    std::int8_t tarvo = -1;             // 1: regional variant "Tarvo"; 0: any other
    SlotTest test = SlotTest::None;
    int testSlot = -1;
    std::string_view testText;

    constexpr FieldRule Modes(std::uint32_t mask) const {
        FieldRule rule = *this;
        rule.modes = mask;
        return rule;
    }
    constexpr FieldRule Gates(std::uint32_t mask) const {
        FieldRule rule = *this;
        rule.gates = mask;
        return rule;
    }
    constexpr FieldRule Systems(std::uint32_t mask) const {
        FieldRule rule = *this;
        rule.systems = mask;
        return rule;
    }
    constexpr FieldRule ForCode(int onlyCode) const {
        FieldRule rule = *this;
        rule.code = onlyCode;
        return rule;
    }
    constexpr FieldRule NewerProtocol(bool newer) const {
        FieldRule rule = *this;
        rule.newerProtocol = newer ? 1 : 0;
        return rule;
    }
    constexpr FieldRule Tarvo(bool tarvoVariant) const {
        FieldRule rule = *this;
        rule.tarvo = tarvoVariant ? 1 : 0;
        return rule;
    }
    constexpr FieldRule WhenSlot(int slotNumber, SlotTest slotTest,
                                 std::string_view text = {}) const {
        FieldRule rule = *this;
        rule.test = slotTest;
        rule.testSlot = slotNumber;
        rule.testText = text;
        return rule;
    }
};

// ---- the code table ----

enum CodeFlag : std::uint8_t {
    kNoFlags = 0,
    kSystemStartsAt1 = 1,  // System is 1 before the first field
    kEndsAtBang = 2,       // the scan ends at a "!" right after a ";"
};

struct FunctionCode {
    int code;
    RecordId record;
    int functionNumber;  // 0: the unit routine is not called
    std::span<const FieldRule> rules;
    HeaderField gate = HeaderField::Status;  // the byte `FieldRule::gates` tests
    std::uint8_t flags = kNoFlags;
};

// Every listed code, in ascending order.
std::span<const FunctionCode> AllFunctionCodes();

// nullptr for a code the table does not list.
const FunctionCode* FindFunctionCode(int code);

// The record the unit routine fills for a function number; RecordId::None when none.
RecordId RecordOfFunction(int functionNumber);

}  // namespace tessaro::results
