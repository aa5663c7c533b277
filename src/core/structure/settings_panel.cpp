/*
 * Carries values between a selected item's record and the settings panel, and from the panel into
 * the template that new items copy. PanelStateOf reads a record into panel state, StoreSetting
 * writes back one changed control and FillTemplate fills the template; the last two walk the same
 * box table instead of naming fields. ApplyName and LeaveName handle the name box while typing and
 * on leaving it, keeping the name history that NameSuggestions offers.
 */
#include "core/structure/settings_panel.h"

#include <algorithm>
#include <charconv>

#include "core/structure/item_types.h"
#include "core/text/language_texts.h"

namespace tessaro {
namespace {

using P = PanelControl;

// The member pointer lets FillTemplate and StoreSetting copy any box with panel.values.*box.field;
// a field without a row here is neither stored nor inherited.
constexpr std::array kSettingBoxes = {
    SettingBox{P::kPhase, &TItemSettings::Phase, "PHASE", LanguageKey("lbPhase_15")},
    SettingBox{P::kCrossSection, &TItemSettings::CrossSection, "CROSS_SECTION",
               LanguageKey("lbCrossSect_15")},
    SettingBox{P::kWiring, &TItemSettings::Wiring, "WIRING_TYPE", LanguageKey("lbWiring_15")},
    SettingBox{P::kInsulation, &TItemSettings::Insulation, "INSULATION_TYPE",
               LanguageKey("lbInsulation_15")},
    SettingBox{P::kCircuitBreaker, &TItemSettings::CircuitBreaker, "CIRCUIT_BREAKER",
               LanguageKey("lbCircBreak_15")},
    SettingBox{P::kTripTime, &TItemSettings::TripTime, "TRIPING_TIME", LanguageKey("lbTime_15")},
    SettingBox{P::kRcdType, &TItemSettings::RcdType, "RCD_TYPE", LanguageKey("lbType_15")},
    SettingBox{P::kNominalCurrent, &TItemSettings::NominalCurrent, "NOM_CURRENT",
               LanguageKey("lbNomCurr_15")},
    SettingBox{P::kDiffCurrent, &TItemSettings::DiffCurrent, "DIFF_CURRENT",
               LanguageKey("lbDiffCurr_15")},
};

// Only for these four types does the panel load and store the box texts.
bool HasSettingBoxes(int32_t type) {
    using namespace item_type;
    return type == kObject || type == kBlock || type == kFuse || type == kRcd;
}

// Reads the whole text as a decimal number and falls back to 1 on anything unusable: "12" gives
// 12; "", "5x", "0", "-3" and an out-of-range value give 1; and "2500" is capped to 1000.
int NumberValue(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1) return 1;
    return std::min(value, 1000);
}

}  // namespace

std::span<const SettingBox> SettingBoxTable() {
    return kSettingBoxes;
}

std::string MeasureEntryKey(int entry) {
    return "Measure" + std::to_string(entry) + "_70";
}

SettingsPanelState PanelStateOf(const StructureNode& item) {
    SettingsPanelState state;
    const TStructItemData& data = item.data;
    state.name = data.Name;
    state.nameEnabled = !item.IsRoot() && !IsMeasurementType(data.Type);
    state.settingBoxesEnabled = HasSettingBoxes(data.Type);
    // Box texts come only for types with boxes, but Comment and Number come for every type, Number
    // normalised: a stored "0" shows as "1".
    if (state.settingBoxesEnabled) state.values = data.Settings();
    state.values.Comment = data.Settings().Comment;
    state.values.Number = std::to_string(NumberValue(data.Settings().Number));
    // Bits outside the type's ranges stay clear; the enabled range stays -1 to -1 when no row
    // matches the type.
    for (const MeasureDefaults& row : MeasureDefaultsTable()) {
        if (row.type != data.Type) continue;
        state.firstMeasureEntry = row.firstEntry;
        state.lastMeasureEntry = row.lastEntry;
        for (int entry = row.firstEntry; entry <= row.lastEntry; ++entry) {
            if (data.MeasureIsSet(entry))
                state.measures[entry / 8] |= static_cast<uint8_t>(1u << (entry % 8));
        }
    }
    return state;
}

void FillTemplate(StructureDocument& document, int32_t type, const SettingsPanelState& panel,
                  const StructureNames& names) {
    TStructItemData& record = document.Template();
    record.Type = type;
    record.Name = names.DefaultNameOf(type);
    TItemSettings& settings = record.MutableSettings();
    settings.Number = std::to_string(NumberValue(panel.values.Number));
    // Objects keep the box texts the template already holds; other types take the panel's texts,
    // or empty ones while the boxes are disabled.
    if (type != item_type::kObject) {
        for (const SettingBox& box : kSettingBoxes) {
            settings.*box.field =
                panel.settingBoxesEnabled ? panel.values.*box.field : std::string();
        }
    }
    settings.Comment = panel.values.Comment;
    record.Measures = DefaultMeasuresOf(type);
    record.TableRow = 0;
}

void StoreSetting(StructureDocument& document, StructureNode* selected, PanelControl control,
                  const SettingsPanelState& panel, int measureEntry) {
    if (selected == nullptr) return;
    // Set before the control is matched, so even a tag with no case or table row marks the
    // document as modified.
    document.modified = true;
    TStructItemData& data = selected->data;
    switch (control) {
        case P::kName:
            data.Name = panel.name;
            document.NotifyChanged(*selected);
            return;
        case P::kNumber:
            data.MutableSettings().Number = std::to_string(NumberValue(panel.values.Number));
            return;
        case P::kComment:
            data.MutableSettings().Comment = panel.values.Comment;
            return;
        case P::kMeasures:
            // Entries outside 0 to 39, including the default -1, are dropped: the five bytes hold
            // 40 bits.
            if (measureEntry >= 0 && measureEntry < 40) {
                const bool checked = (panel.measures[measureEntry / 8] >> (measureEntry % 8)) & 1;
                data.SetMeasure(measureEntry, checked);
            }
            return;
        default:
            break;
    }
    for (const SettingBox& box : kSettingBoxes) {
        if (box.control == control) data.MutableSettings().*box.field = panel.values.*box.field;
    }
}

void ApplyName(StructureDocument& document, StructureNode& item, const std::string& name,
               StructureNames& names, SettingsStore& settings) {
    document.modified = true;
    item.data.Name = name;
    document.NotifyChanged(item);
    const std::vector<std::string>& list = names.NameListOf(item.data.Type);
    // Only a name found verbatim in the type's list becomes the type's default.
    if (std::find(list.begin(), list.end(), name) != list.end()) {
        names.SelectDefaultName(item.data.Type, name, settings);
    }
    document.EditHooks().ItemRenamed(document, item);
}

void LeaveName(StructureDocument& document, StructureNode& item, const std::string& nameOnEnter) {
    auto& history = document.nameHistory;
    // A name already in the history keeps its place instead of moving to the front.
    if (std::find(history.begin(), history.end(), item.data.Name) == history.end()) {
        history.insert(history.begin(), item.data.Name);
    }
    // A name that slips out of the ten newest must be new again when it is typed once more.
    if (history.size() > kNameHistorySize) history.resize(kNameHistorySize);
    // Renames attachments only when the name really changed since the box was entered, so entering
    // and leaving the box renames nothing.
    if (document.hasAttachmentFolder && item.data.Name != nameOnEnter) {
        document.Attachments().RenameItemAttachments(document, item, nameOnEnter);
    }
}

std::vector<std::string> NameSuggestions(const StructureDocument& document,
                                         const StructureNames& names, int32_t type) {
    std::vector<std::string> suggestions = names.NameListOf(type);
    const size_t newest = std::min<size_t>(document.nameHistory.size(), kNameHistorySize);
    // A name that is both in the list and in the history appears twice.
    suggestions.insert(suggestions.end(), document.nameHistory.begin(),
                       document.nameHistory.begin() + static_cast<std::ptrdiff_t>(newest));
    return suggestions;
}

}  // namespace tessaro
