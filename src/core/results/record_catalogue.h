#pragma once

// What each result record holds, slot by slot: kind, default unit and the label the result
// table shows. The decoder, the unit routine and the command line read records through this.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/results/result_records.h"

namespace tessaro::results {

// The header bytes that occur in the records.
enum class HeaderField : std::uint8_t {
    Status,
    System,
    Mode,
    SubMode,
    Kind,
    Switch,
    LimitKind,
    Pair,
    TempKind,
    EnvSource,
    InverterPart
};
inline constexpr std::size_t kHeaderFieldCount = 11;
std::string_view HeaderFieldName(HeaderField field);

enum class SlotKind : std::uint8_t {
    Value,   // a TResultValue
    String,  // a plain string (Value only)
    Array    // stands for a dynamic array of the record; holds nothing itself
};

// A default unit that starts with "Unit_" is a language key (UnitTexts resolves it).
struct SlotInfo {
    SlotKind kind = SlotKind::Value;
    std::string_view unit;
    std::string_view name;  // empty when the slot has no label of its own
};

struct RecordInfo {
    RecordId id;
    std::string_view name;                // the type name, "TFunct_VOLT"
    std::span<const HeaderField> header;  // in record order, extra byte fields last
    std::span<const SlotInfo> slots;
};

const RecordInfo& InfoOf(RecordId id);

// Pointers into one record of a work area.
struct RecordAccess {
    std::span<TResultValue> slots;
    std::array<std::uint8_t*, kHeaderFieldCount> header{};  // null when the record lacks it

    std::uint8_t* Header(HeaderField field) const {
        return header[static_cast<std::size_t>(field)];
    }
};

RecordAccess AccessOf(TResultsData& data, RecordId id);

// Empties values, units, header bytes and arrays of one record.
void ClearRecord(TResultsData& data, RecordId id);

}  // namespace tessaro::results
