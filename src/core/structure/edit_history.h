#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/structure/document_header.h"
#include "core/structure/struct_item_data.h"
#include "core/structure/tree_change_log.h"

namespace tessaro {

class StructureDocument;
class StructureNode;

// An item's record as it was at one moment, without the result lines (no edit changes them, and
// a measurement's lines are the bulk of a document).
struct ItemState {
    StructureNode* node = nullptr;
    TStructItemData record;
    int32_t stateImage = 0;
    bool expanded = false;
};

// A report number an edit changed.
struct ShowIndexChange {
    StructureNode* node = nullptr;
    int32_t before = 0;
    int32_t after = 0;
};

// The texts of the print header dialog.
struct HeaderAndComments {
    PrintHeader header;
    std::vector<std::string> comments;
};

struct EditStep;

// The two steps of one move between documents: the item left one document and came into the
// other, so the two are undone and redone together or not at all. A step that goes (its
// document closed, or the step fell out of its history) leaves its side empty.
struct StepPair {
    StructureDocument* documents[2] = {nullptr, nullptr};
    EditStep* steps[2] = {nullptr, nullptr};
};

// One undoable edit: what the tree's shape did, and the records, report numbers and header texts
// it touched, before and after. It holds only what the edit changed, never the whole document.
struct EditStep {
    EditStep() = default;
    EditStep(const EditStep&) = delete;
    EditStep& operator=(const EditStep&) = delete;
    ~EditStep();

    std::string_view nameKey;  // language key naming the step ("Undo Delete")
    // Consecutive steps with the same key become one (the keystrokes of one box).
    std::string mergeKey;
    TreeChangeLog tree;
    std::vector<ItemState> before;
    std::vector<ItemState> after;
    // The report numbers a renumbering edit changed (only those).
    bool renumbers = false;
    std::vector<ShowIndexChange> showIndexChanges;
    std::optional<HeaderAndComments> textsBefore;
    std::optional<HeaderAndComments> textsAfter;
    // Changes of state that lives beside the document (the certificate window's page texts):
    // each puts its "after" (forward) or its "before" back.
    std::vector<std::function<void(bool forward)>> besides;
    // Set for the two steps of a move between documents; `pairSide` is this step's side.
    std::shared_ptr<StepPair> pair;
    int pairSide = 0;
};

// Why the last Undo or Redo did nothing although a step was there.
enum class StepRefusal {
    None,
    // The step moved items between two documents, and the other one has changes after its half
    // of the move, or was closed: undoing one half alone would lose the items or double them.
    OtherDocument,
};
// The language key of the message that says why (empty for None).
std::string_view RefusalMessageKey(StepRefusal refusal);

// The steps of one document, newest last, bounded to the newest kDepth. It knows which step
// count matches the file on disk, and keeps the document's modified mark in step with it.
class EditHistory {
public:
    static constexpr size_t kDepth = 100;

    EditHistory();
    ~EditHistory();
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    bool CanUndo() const { return applied_ > 0; }
    bool CanRedo() const { return applied_ < steps_.size(); }
    // Language keys naming the next step to undo or redo (empty when none).
    std::string_view UndoNameKey() const;
    std::string_view RedoNameKey() const;

    // A step that was just done: it drops the steps that could have been redone.
    void Push(StructureDocument& document, std::unique_ptr<EditStep> step);
    bool Undo(StructureDocument& document);
    bool Redo(StructureDocument& document);
    // After an Undo or Redo that returned false with a step there: why.
    StepRefusal Refusal() const { return refusal_; }
    // Makes the two newest steps of two documents one move between them (see StepPair).
    static void Pair(StructureDocument& first, StructureDocument& second);

    // The document now matches its file (opened or saved).
    void MarkClean();
    bool AtCleanPoint() const { return clean_ == applied_; }
    // Forgets every step (an edit that cannot be undone). A modified document then has no
    // state left that matches its file.
    void Clear(bool documentModified);

private:
    bool Step(StructureDocument& document, bool forward);
    // Undoes the newest done step or redoes the next one, without looking at its pair.
    void ApplyNext(StructureDocument& document, bool forward);
    void Apply(StructureDocument& document, EditStep& step, bool forward);
    // The other half of a paired step when it can go with `step` now; null otherwise.
    static EditHistory* OtherHalf(const EditStep& step, bool forward, StructureDocument** other);
    void SyncModified(StructureDocument& document) const;

    std::deque<std::unique_ptr<EditStep>> steps_;
    size_t applied_ = 0;               // steps_[0, applied_) are done
    std::optional<size_t> clean_ = 0;  // applied_ of the state on disk; none: unreachable
    StepRefusal refusal_ = StepRefusal::None;
};

// Taking and putting back an item's record (besides the tree, what most of a step holds).
ItemState CaptureItem(StructureNode& node);
void RestoreItem(const ItemState& state);

}  // namespace tessaro
