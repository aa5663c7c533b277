#pragma once

// The editing commands of a document window as undo steps: each runs the plain command of
// tree_editing or settings_panel and records what it changed in the document's history.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/common/settings_store.h"
#include "core/structure/settings_panel.h"
#include "core/structure/structure_document.h"
#include "core/structure/structure_names.h"
#include "core/structure/tree_editing.h"
#include "core/text/language_texts.h"

namespace tessaro {

// Language keys naming the steps of the Edit menu ("Undo Delete").
namespace undo_step {
inline constexpr std::string_view kAdd = LanguageKey("UndoStepAdd_30");
inline constexpr std::string_view kDelete = LanguageKey("UndoStepDelete_30");
inline constexpr std::string_view kMove = LanguageKey("UndoStepMove_30");
inline constexpr std::string_view kRename = LanguageKey("UndoStepRename_30");
inline constexpr std::string_view kType = LanguageKey("UndoStepType_30");
inline constexpr std::string_view kSetting = LanguageKey("UndoStepSetting_30");
inline constexpr std::string_view kHeader = LanguageKey("UndoStepHeader_30");
inline constexpr std::string_view kEntry = LanguageKey("UndoStepEntry_30");
inline constexpr std::string_view kPaste = LanguageKey("UndoStepPaste_30");
inline constexpr std::string_view kCreateReport = LanguageKey("UndoStepCreate_30");
}  // namespace undo_step

// A key that stays the same for consecutive edits of one thing (keystrokes in one box).
std::string MergeKeyOf(std::string_view what, const void* item, int part = 0);

EditResult AddItemWithUndo(StructureDocument& document, int32_t type, StructureNode* selected);
EditResult DeleteItemWithUndo(StructureDocument& document, StructureNode* item);
// A drop between two documents makes one step in each.
EditResult DragDropWithUndo(const DragRequest& request);
EditResult ChangeTypeWithUndo(StructureDocument& document, StructureNode& item, int32_t newType);
// The keystrokes of one name make one step.
void ApplyNameWithUndo(StructureDocument& document, StructureNode& item, const std::string& name,
                       StructureNames& names, SettingsStore& settings);
void StoreSettingWithUndo(StructureDocument& document, StructureNode* selected,
                          PanelControl control, const SettingsPanelState& panel,
                          int measureEntry = -1);

}  // namespace tessaro
