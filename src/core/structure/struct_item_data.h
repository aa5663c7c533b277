#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/structure/display_layout.h"
#include "core/structure/line_list.h"
#include "core/structure/value_ptr.h"

namespace tessaro {

// The setting boxes of the settings panel and the item's address in the instrument. Most items
// of a downloaded document never carry any of them, so the record keeps them apart (see
// TStructItemData::Settings).
struct TItemSettings {
    std::string Phase;
    std::string Number = "1";
    std::string CrossSection;
    std::string Wiring;
    std::string Insulation;
    std::string CircuitBreaker;
    std::string TripTime;
    std::string RcdType;
    std::string NominalCurrent;
    std::string DiffCurrent;
    std::string Comment;
    std::string Loc1;
    std::string Loc2;
    std::string Loc3;
    std::string Loc4;
};

// Row kinds of the general protocol values' limit rows, as older files name them.
enum class LimitRowKind : int32_t { kNone = 0, kBlock = 1, kFuse = 2, kRcd = 3, kLightningRod = 4 };

// One limit row of a Block, MPE, Fuse or RCD (texts 1-18 at index 0-17).
struct TLimitRow {
    std::array<std::string, 18> Texts;
    int32_t ItemNumber = 0;
    LimitRowKind RowKind = LimitRowKind::kNone;
};

// One row of a Lightning rod (texts 1-9 at index 0-8).
struct TLightningRodRow {
    std::array<std::string, 9> Texts;
    int32_t ItemNumber = 0;
    LimitRowKind RowKind = LimitRowKind::kNone;
};

// The general protocol values that older document files carry. Nothing in this program shows
// or writes them; they are kept with their item. Index k-1 holds text or flag k.
struct TProtocolValues {
    std::array<std::string, 14> ObjectTexts;
    std::array<std::string, 6> BlockTexts;
    std::array<bool, 32> BlockChecks{};
    std::array<std::string, 20> RodTexts;
    std::array<std::string, 2> RodExtraTexts;
    std::array<bool, 24> RodChecks{};
    std::vector<TLimitRow> LimitRows;
    std::vector<TLightningRodRow> RodRows;
    std::string RodPicture;  // the bytes of the lightning-rod sketch (a bitmap file)
};

struct TProtocolData {
    ValuePtr<TProtocolValues> Values;
    bool Created = false;
    bool Used = false;
};

// One circuit row of the DE report's sheet 2: Fields[0..19] are row texts 1-20.
struct TFuseRCD_PrVal_DE {
    std::array<std::string, 20> Fields;
    int32_t ItemNumber = 0;
    int32_t SortKey = 0;
    uint8_t Flag1 = 0;
    uint8_t Flag2 = 0;
};

using TDeviceArrRow = std::array<std::string, 22>;

// The DE report data of an Object or Block. Index n-1 holds text or check n of its sheet.
// The check arrays are kept apart (the file always stores 84, 2 and 8 values).
struct TProtDataOBFR_DE {
    std::array<std::string, 29> Texts_P1;
    std::array<std::string, 5> Texts_P2;
    std::array<std::string, 60> Texts_P3;
    std::array<std::string, 4> Texts_P4;
    std::array<bool, 84> Checks_P1{};
    std::array<bool, 2> Checks_P2{};
    std::array<bool, 8> Checks_P3{};
    std::vector<TFuseRCD_PrVal_DE> Rows_P2;
    std::array<TDeviceArrRow, 25> Devices_P3;
};

struct TProtocolData_DE {
    ValuePtr<TProtDataOBFR_DE> Data;  // empty until the item has DE report data
    bool Created = false;
};

// Report records of other report styles. Files of those styles carry them; this program reads
// their flags and running numbers and otherwise only copies them along with their item.
struct TProtocolData_AN {
    bool Created = false;
};
struct TProtocolData_NCIC {
    bool Created = false;
};
struct TProtocolData_REBT {
    bool Created = false;
};
struct TProtocolData_SINA {
    bool Created = false;
};
struct TProtocolData_HD384 {
    bool Created = false;
};
struct TProtocolData_KEHE {
    bool Created = false;
};
struct TProtocolData_PV {
    bool Created = false;
};
struct TProtocolData_RS {
    bool Created = false;
};

inline constexpr uint8_t kVerdictNothingToJudge = 5;
inline constexpr uint8_t kALineCodeDefault = 5;

// What few items carry: the report records and running numbers of the report styles, the
// setting boxes and a measurement's graph. A whole site is a hundred thousand measurements
// that carry none of it; kept apart, they pay one pointer for all of it.
struct TRareItemData {
    std::string GraphString;
    ValuePtr<TItemSettings> SettingsData;
    TProtocolData ProtocolData;
    TProtocolData_DE ProtocolData_DE;
    int32_t REBT_ShowIndex = 0;
    int32_t ShowIndex_SINA = 0;
    int32_t HD384_ShowIndex = 0;
    int32_t KEHE_ShowIndex = 0;
    int32_t ShowIndex_NCIC = 0;
    int32_t PV_ShowIndex = 0;
    TProtocolData_AN ProtocolData_AN;
    TProtocolData_NCIC ProtocolData_NCIC;
    TProtocolData_REBT ProtocolData_REBT;
    TProtocolData_SINA ProtocolData_SINA;
    TProtocolData_HD384 ProtocolData_HD384;
    TProtocolData_KEHE ProtocolData_KEHE;
    TProtocolData_PV ProtocolData_PV;
    TProtocolData_RS ProtocolData_RS;
};

// The record of one structure item. A copy is deep: the two line lists and every report
// record are the copy's own.
struct TStructItemData {
    // The members are ordered by size rather than by meaning: a whole-site document holds a
    // hundred thousand records, and padding between them cost megabytes.
    std::string Name;
    // The result lines the file or the download stored. The display lines made from FpLines
    // are not kept here: a result table makes them for the rows it shows.
    LineList ResultLines;
    LineList FpLines;
    DisplayLayout Layout;
    ValuePtr<TRareItemData> RareData;
    int32_t ID = -1;
    int32_t PID = -1;
    int32_t BID = -1;
    int32_t Type = -1;
    int32_t TableRow = 0;
    int32_t ShowIndex = 0;
    int32_t SubResultCount = 0;
    int32_t ProtVer = 1;
    std::array<uint8_t, 5> Measures{};
    uint8_t Verdict = kVerdictNothingToJudge;
    uint8_t ALineCode = kALineCodeDefault;
    // The result table's marks, 0 or 1, in one byte: the record then fills its last word.
    uint8_t TableHeaderRow : 1 = 0;
    uint8_t TableSubHeaderRow : 1 = 0;
    uint8_t TableVisible : 1 = 0;
    uint8_t TableHeaderDone : 1 = 0;

    // The rarely carried data; an item without any reads the defaults.
    const TRareItemData& Rare() const;
    TRareItemData& MutableRare() { return RareData.Ensure(); }
    // The setting texts; an item that never had any reads the defaults.
    const TItemSettings& Settings() const;
    TItemSettings& MutableSettings() { return MutableRare().SettingsData.Ensure(); }

    bool MeasureIsSet(int entry) const;
    void SetMeasure(int entry, bool set);
};

// Clears every report's "Created" flag.
void ClearCreatedFlags(TStructItemData& item);
// What a new item starts without: the general protocol values of its own type, the RS record
// and every "Created" flag.
void ClearNewItemReportData(TStructItemData& item);
// The measures a new item of the type starts with.
std::array<uint8_t, 5> DefaultMeasuresOf(int32_t type);

}  // namespace tessaro
