/*
 * Turns each editing command into an undo step. An EditRecorder is made on the document with the
 * step's language key and, for name and setting edits, a merge key; it is told which branches or
 * items to watch before the plain command runs. For add, delete, drop and type change, Commit is
 * called only when the command succeeded, while rename and setting edits always commit.
 */
#include "core/structure/undoable_edits.h"

#include <optional>

#include "core/structure/edit_recorder.h"
#include "core/structure/item_types.h"

namespace tessaro {

// The item's address, written as a decimal number, identifies it, so the key stays the same only
// while the item is the same object; part separates different fields of one item.
std::string MergeKeyOf(std::string_view what, const void* item, int part) {
    return std::string(what) + ":" + std::to_string(reinterpret_cast<std::uintptr_t>(item)) + ":" +
           std::to_string(part);
}

EditResult AddItemWithUndo(StructureDocument& document, int32_t type, StructureNode* selected) {
    EditRecorder recorder(document, undo_step::kAdd);
    const bool underRoot = type == item_type::kObject || type == item_type::kObjectAn;
    // Watches the branch AddItem will insert into: the root for Objects or with no selection,
    // otherwise the selected item.
    recorder.WatchBranch(underRoot || selected == nullptr ? document.Root() : selected);
    const EditResult result = AddItem(document, type, selected);
    if (result.Succeeded()) recorder.Commit();
    return result;
}

EditResult DeleteItemWithUndo(StructureDocument& document, StructureNode* item) {
    EditRecorder recorder(document, undo_step::kDelete);
    // A null item deletes the root, and no branch is watched for it here.
    if (item != nullptr) recorder.WatchBranch(item->Parent());
    const EditResult result = DeleteItem(document, item);
    if (result.Succeeded()) recorder.Commit();
    return result;
}

EditResult DragDropWithUndo(const DragRequest& request) {
    const bool sameDocument = &request.source == &request.target;
    // A drop renumbers the target's items and rebuilds the rows of its Blocks.
    EditRecorder target(request.target, undo_step::kMove);
    // DragDrop may change the target branch, the limit rows of Blocks and every ShowIndex, so all
    // three are watched.
    target.WatchBranch(request.targetItem);
    target.WatchBlocksWithData();
    target.WatchShowIndexes();
    std::optional<EditRecorder> source;
    if (sameDocument) {
        // Within one document the dragged item's former place and everything under it go to the
        // same recorder, giving one step.
        target.WatchBranch(request.dragged.Parent());
        target.WatchItemsBelow(request.dragged);
    } else {
        // Across documents the source gets its own recorder watching the same kinds of change.
        source.emplace(request.source, undo_step::kMove);
        source->WatchBranch(request.dragged.Parent());
        source->WatchBlocksWithData();
        source->WatchShowIndexes();
    }
    const EditResult result = DragDrop(request);
    if (result.Succeeded()) {
        target.Commit();
        if (source) {
            source->Commit();
            // Undone in one document alone, the item would be lost or in both.
            EditHistory::Pair(request.target, request.source);
        }
    }
    return result;
}

EditResult ChangeTypeWithUndo(StructureDocument& document, StructureNode& item, int32_t newType) {
    EditRecorder recorder(document, undo_step::kType);
    recorder.Watch(item);
    const EditResult result = ChangeType(document, item, newType);
    if (result.Succeeded()) recorder.Commit();
    return result;
}

void ApplyNameWithUndo(StructureDocument& document, StructureNode& item, const std::string& name,
                       StructureNames& names, SettingsStore& settings) {
    // Choosing the name the item already has changes nothing worth a step.
    if (name == item.data.Name) {
        // The name is still applied, but the modified flag is set back and no step is recorded.
        const bool modified = document.modified;
        ApplyName(document, item, name, names, settings);
        document.modified = modified;
        return;
    }
    EditRecorder recorder(document, undo_step::kRename, MergeKeyOf("name", &item));
    recorder.WatchUpwards(&item);
    ApplyName(document, item, name, names, settings);
    recorder.Commit();
}

void StoreSettingWithUndo(StructureDocument& document, StructureNode* selected,
                          PanelControl control, const SettingsPanelState& panel, int measureEntry) {
    if (selected == nullptr) return;
    // The control's number is part of the merge key, so edits of one control on one item merge
    // while another control starts a new step.
    EditRecorder recorder(document, undo_step::kSetting,
                          MergeKeyOf("setting", selected, static_cast<int>(control)));
    recorder.Watch(*selected);
    StoreSetting(document, selected, control, panel, measureEntry);
    recorder.Commit();
}

}  // namespace tessaro
