#include "core/structure/edit_history.h"

#include <algorithm>

#include "core/structure/structure_document.h"

namespace tessaro {

EditStep::~EditStep() {
    if (!pair) return;
    pair->documents[pairSide] = nullptr;
    pair->steps[pairSide] = nullptr;
}

std::string_view RefusalMessageKey(StepRefusal refusal) {
    return refusal == StepRefusal::OtherDocument ? "msgUndoOtherDocument_35" : "";
}

EditHistory::EditHistory() = default;
EditHistory::~EditHistory() = default;

std::string_view EditHistory::UndoNameKey() const {
    return CanUndo() ? steps_[applied_ - 1]->nameKey : std::string_view();
}

std::string_view EditHistory::RedoNameKey() const {
    return CanRedo() ? steps_[applied_]->nameKey : std::string_view();
}

namespace {

// Folds the later of two keystroke steps into the earlier: the earlier keeps its "before", the
// later brings its "after" and whatever it touched besides.
void MergeInto(EditStep& earlier, EditStep& later) {
    for (ItemState& state : later.before) {
        const bool known = std::any_of(earlier.before.begin(), earlier.before.end(),
                                       [&](const ItemState& s) { return s.node == state.node; });
        if (!known) earlier.before.push_back(std::move(state));
    }
    for (ItemState& state : later.after) {
        auto same = std::find_if(earlier.after.begin(), earlier.after.end(),
                                 [&](const ItemState& s) { return s.node == state.node; });
        if (same != earlier.after.end()) {
            *same = std::move(state);
        } else {
            earlier.after.push_back(std::move(state));
        }
    }
    if (later.textsAfter) {
        if (!earlier.textsBefore) earlier.textsBefore = std::move(later.textsBefore);
        earlier.textsAfter = std::move(later.textsAfter);
    }
    // Kept in order: undone last to first, they put back the earliest "before".
    for (auto& change : later.besides)
        earlier.besides.push_back(std::move(change));
}

bool Mergeable(const EditStep& earlier, const EditStep& later) {
    return !later.mergeKey.empty() && later.mergeKey == earlier.mergeKey && earlier.tree.Empty() &&
           later.tree.Empty() && !earlier.renumbers && !later.renumbers;
}

}  // namespace

void EditHistory::Push(StructureDocument& document, std::unique_ptr<EditStep> step) {
    if (clean_ && *clean_ > applied_) clean_.reset();  // the saved state was among the redo steps
    steps_.resize(applied_);
    // A step is never merged across the saved state, or the "*" could not come back.
    if (!steps_.empty() && clean_ != applied_ && Mergeable(*steps_.back(), *step)) {
        MergeInto(*steps_.back(), *step);
    } else {
        steps_.push_back(std::move(step));
        ++applied_;
        if (steps_.size() > kDepth) {
            steps_.pop_front();
            --applied_;
            if (clean_) clean_ = *clean_ == 0 ? std::nullopt : std::optional<size_t>(*clean_ - 1);
        }
    }
    SyncModified(document);
}

void EditHistory::Pair(StructureDocument& first, StructureDocument& second) {
    EditHistory& a = first.history;
    EditHistory& b = second.history;
    if (!a.CanUndo() || !b.CanUndo()) return;
    auto pair = std::make_shared<StepPair>();
    pair->documents[0] = &first;
    pair->documents[1] = &second;
    pair->steps[0] = a.steps_[a.applied_ - 1].get();
    pair->steps[1] = b.steps_[b.applied_ - 1].get();
    pair->steps[0]->pair = pair;
    pair->steps[0]->pairSide = 0;
    pair->steps[1]->pair = pair;
    pair->steps[1]->pairSide = 1;
}

EditHistory* EditHistory::OtherHalf(const EditStep& step, bool forward, StructureDocument** other) {
    const int side = 1 - step.pairSide;
    StructureDocument* document = step.pair->documents[side];
    const EditStep* half = step.pair->steps[side];
    if (document == nullptr || half == nullptr) return nullptr;
    EditHistory& history = document->history;
    // Only when the other half is the very next step there: anything done after it in the other
    // document stands on its result.
    const bool next = forward
                          ? history.CanRedo() && history.steps_[history.applied_].get() == half
                          : history.CanUndo() && history.steps_[history.applied_ - 1].get() == half;
    if (!next) return nullptr;
    *other = document;
    return &history;
}

bool EditHistory::Undo(StructureDocument& document) {
    return Step(document, false);
}

bool EditHistory::Redo(StructureDocument& document) {
    return Step(document, true);
}

bool EditHistory::Step(StructureDocument& document, bool forward) {
    refusal_ = StepRefusal::None;
    if (forward ? !CanRedo() : !CanUndo()) return false;
    const EditStep& step = *steps_[forward ? applied_ : applied_ - 1];
    StructureDocument* other = nullptr;
    EditHistory* otherHistory = nullptr;
    if (step.pair) {
        otherHistory = OtherHalf(step, forward, &other);
        if (otherHistory == nullptr) {
            refusal_ = StepRefusal::OtherDocument;
            return false;
        }
    }
    // The document the items went into goes first either way: out of it before they return
    // where they came from, into it again before they leave there.
    if (otherHistory != nullptr && step.pairSide == 1) otherHistory->ApplyNext(*other, forward);
    ApplyNext(document, forward);
    if (otherHistory != nullptr && step.pairSide == 0) otherHistory->ApplyNext(*other, forward);
    return true;
}

void EditHistory::ApplyNext(StructureDocument& document, bool forward) {
    if (forward)
        ++applied_;
    else
        --applied_;
    Apply(document, *steps_[forward ? applied_ - 1 : applied_], forward);
}

void EditHistory::Apply(StructureDocument& document, EditStep& step, bool forward) {
    TreeChangeLog* recording = document.ChangeLog();
    document.SetChangeLog(nullptr);
    if (forward) {
        step.tree.Redo(document);
    } else {
        step.tree.Undo(document);
    }
    const std::vector<ItemState>& states = forward ? step.after : step.before;
    for (const ItemState& state : states) {
        const std::string nameNow = state.node->data.Name;
        RestoreItem(state);
        // Attachment files carry their item's name; they follow it back.
        if (document.hasAttachmentFolder && nameNow != state.node->data.Name &&
            document.FindById(state.node->data.ID) == state.node) {
            document.Attachments().RenameItemAttachments(document, *state.node, nameNow);
        }
    }
    for (const ShowIndexChange& change : step.showIndexChanges)
        change.node->data.ShowIndex = forward ? change.after : change.before;
    if (forward) {
        for (const auto& change : step.besides)
            change(true);
    } else {
        for (auto change = step.besides.rbegin(); change != step.besides.rend(); ++change)
            (*change)(false);
    }
    if (const auto& texts = forward ? step.textsAfter : step.textsBefore) {
        document.printHeader = texts->header;
        document.reportComments = texts->comments;
    }
    for (const ItemState& state : states)
        document.NotifyChanged(*state.node);
    document.SetChangeLog(recording);
    SyncModified(document);
    document.EditHooks().TreeChanged(document);
}

void EditHistory::MarkClean() {
    clean_ = applied_;
}

void EditHistory::Clear(bool documentModified) {
    steps_.clear();
    applied_ = 0;
    clean_ = documentModified ? std::nullopt : std::optional<size_t>(0);
}

void EditHistory::SyncModified(StructureDocument& document) const {
    document.modified = !AtCleanPoint();
}

ItemState CaptureItem(StructureNode& node) {
    // The result lines stay with the node: moved aside for the copy, then moved back.
    LineList results = std::move(node.data.ResultLines);
    LineList functionLines = std::move(node.data.FpLines);
    ItemState state{&node, node.data, node.stateImage, node.expanded};
    node.data.ResultLines = std::move(results);
    node.data.FpLines = std::move(functionLines);
    return state;
}

void RestoreItem(const ItemState& state) {
    StructureNode& node = *state.node;
    TStructItemData record = state.record;
    record.ResultLines = std::move(node.data.ResultLines);
    record.FpLines = std::move(node.data.FpLines);
    // IDs are the document index's and the save's business: a save may have renumbered since.
    record.ID = node.data.ID;
    record.PID = node.data.PID;
    record.BID = node.data.BID;
    node.data = std::move(record);
    node.stateImage = state.stateImage;
    node.expanded = state.expanded;
}

}  // namespace tessaro
