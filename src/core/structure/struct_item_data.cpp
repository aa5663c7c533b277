/*
 * Reads and writes the parts of an item record that live behind RareData: reads fall back to
 * static defaults so that a plain item never allocates, while writes go through the Mutable
 * accessors that create the data. The Measures bitset and clearing a new item's report data live
 * here too.
 */
#include "core/structure/struct_item_data.h"

#include "core/structure/item_types.h"

namespace tessaro {

const TRareItemData& TStructItemData::Rare() const {
    // A shared default is returned for every item without rare data; callers get a const
    // reference, so nothing is created on read.
    static const TRareItemData kNone;
    const TRareItemData* rare = RareData.get();
    return rare ? *rare : kNone;
}

const TItemSettings& TStructItemData::Settings() const {
    static const TItemSettings kDefaults;
    const TItemSettings* settings = Rare().SettingsData.get();
    return settings ? *settings : kDefaults;
}

bool TStructItemData::MeasureIsSet(int entry) const {
    // Entries beyond the five bytes' 40 bits read as unset; SetMeasure ignores them likewise.
    if (entry < 0 || entry >= 40) return false;
    return (Measures[entry / 8] >> (entry % 8)) & 1;
}

void TStructItemData::SetMeasure(int entry, bool set) {
    if (entry < 0 || entry >= 40) return;
    const auto bit = static_cast<uint8_t>(1u << (entry % 8));
    if (set) {
        Measures[entry / 8] |= bit;
    } else {
        Measures[entry / 8] &= static_cast<uint8_t>(~bit);
    }
}

void ClearCreatedFlags(TStructItemData& item) {
    TRareItemData* rare = item.RareData.get();
    if (rare == nullptr) return;  // nothing was ever created
    rare->ProtocolData.Created = false;
    rare->ProtocolData_AN.Created = false;
    rare->ProtocolData_NCIC.Created = false;
    rare->ProtocolData_DE.Created = false;
    rare->ProtocolData_REBT.Created = false;
    rare->ProtocolData_SINA.Created = false;
    rare->ProtocolData_HD384.Created = false;
    rare->ProtocolData_KEHE.Created = false;
    rare->ProtocolData_PV.Created = false;
    rare->ProtocolData_RS.Created = false;
}

void ClearNewItemReportData(TStructItemData& item) {
    ClearCreatedFlags(item);
    TRareItemData* rare = item.RareData.get();
    if (rare == nullptr) return;
    rare->ProtocolData_RS = {};
    TProtocolValues* values = rare->ProtocolData.Values.get();
    if (values == nullptr) return;
    // Only the general values of the item's own type are cleared; other types' values and the
    // limit and rod rows stay.
    switch (item.Type) {
        case item_type::kObject:
            values->ObjectTexts = {};
            break;
        case item_type::kBlock:
        case item_type::kMpe:
            values->BlockTexts = {};
            values->BlockChecks = {};
            break;
        case item_type::kLightningRod:
            values->RodTexts = {};
            values->RodExtraTexts = {};
            values->RodChecks = {};
            break;
        default:
            break;
    }
}

std::array<uint8_t, 5> DefaultMeasuresOf(int32_t type) {
    TStructItemData scratch;
    for (const MeasureDefaults& row : MeasureDefaultsTable()) {
        if (row.type != type) continue;
        // Example: a row with entries 2 to 4 sets bits 2, 3 and 4 of byte 0, giving 0x1C.
        for (int entry = row.firstEntry; entry <= row.lastEntry; ++entry)
            scratch.SetMeasure(entry, true);
    }
    return scratch.Measures;
}

}  // namespace tessaro
