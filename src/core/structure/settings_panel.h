#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/common/settings_store.h"
#include "core/structure/structure_document.h"
#include "core/structure/structure_names.h"

namespace tessaro {

// Controls of the settings panel by their tags.
enum class PanelControl : int {
    kName = 101,
    kPhase = 102,
    kNumber = 103,
    kCrossSection = 104,
    kWiring = 105,
    kInsulation = 106,
    kCircuitBreaker = 107,
    kTripTime = 108,
    kRcdType = 109,
    kNominalCurrent = 110,
    kDiffCurrent = 111,
    kComment = 112,
    kMeasures = 200,
};

// One setting box: its tag, the record field it edits, the names-file section of its values
// and the language key of its label.
struct SettingBox {
    PanelControl control;
    std::string TItemSettings::*field;
    std::string_view valueSection;
    std::string_view labelKey;
};
// The ten text boxes that new items inherit (phase to differential current), in panel order.
std::span<const SettingBox> SettingBoxTable();

// Entries of the measures list and their language keys ("Measure0_70" ...).
inline constexpr int kMeasureEntryCount = 17;
std::string MeasureEntryKey(int entry);

// What the panel holds: the values of the selected item, which new items inherit.
struct SettingsPanelState {
    std::string name;
    bool nameEnabled = true;
    TItemSettings values;  // the box texts; Number is the number box's value
    bool settingBoxesEnabled = false;
    std::array<uint8_t, 5> measures{};
    // Entries of the measures list that are enabled for the item's type.
    int firstMeasureEntry = -1;
    int lastMeasureEntry = -1;
};

// Fills the panel from a record (ShowItem).
SettingsPanelState PanelStateOf(const StructureNode& item);

// Fills the document's template for a new item of the type from the panel: the type, the
// type's default name as base name, the panel's number, its setting texts (not for Objects,
// and only while the boxes are enabled), its comment and the type's default measures.
void FillTemplate(StructureDocument& document, int32_t type, const SettingsPanelState& panel,
                  const StructureNames& names);

// A change of a setting box, the number box, the comment box or a measures entry (the entry
// for kMeasures) goes into the selected item. Nothing happens without a selected item.
void StoreSetting(StructureDocument& document, StructureNode* selected, PanelControl control,
                  const SettingsPanelState& panel, int measureEntry = -1);

// The name box changed while item is selected: the item takes the name; a name of the type's
// list becomes the type's default.
void ApplyName(StructureDocument& document, StructureNode& item, const std::string& name,
               StructureNames& names, SettingsStore& settings);
// How many of the newest typed names a document keeps.
inline constexpr size_t kNameHistorySize = 10;

// The name box lost the focus: the name enters the history and the item's attachment files
// follow the name the item had when the box was entered.
void LeaveName(StructureDocument& document, StructureNode& item, const std::string& nameOnEnter);

// The name box's suggestions: the type's names list and the ten newest history names.
std::vector<std::string> NameSuggestions(const StructureDocument& document,
                                         const StructureNames& names, int32_t type);

}  // namespace tessaro
