/*
 * Records one edit of a structure document as an undo step. The constructor hangs the step's tree
 * log on the document unless a log is already there, in which case every call here does nothing.
 * The Watch calls capture each touched item's record once, before the edit changes it. Commit
 * detaches the log, captures the same items again, keeps only the report numbers that moved, and
 * hands the step to the document's history, where it may be folded into the previous step.
 */
#include "core/structure/edit_recorder.h"

#include "core/structure/item_types.h"
#include "core/structure/structure_document.h"

namespace tessaro {

using namespace item_type;

EditRecorder::EditRecorder(StructureDocument& document, std::string_view nameKey,
                           std::string mergeKey)
    : document_(document) {
    // Another recorder is active: step_ stays null, so this one records and pushes nothing.
    if (document.ChangeLog() != nullptr) return;
    step_ = std::make_unique<EditStep>();
    step_->nameKey = nameKey;
    step_->mergeKey = std::move(mergeKey);
    document.SetChangeLog(&step_->tree);
}

EditRecorder::~EditRecorder() {
    // Only an uncommitted recorder still holds the log; its step is dropped here without reaching
    // the history.
    if (step_) document_.SetChangeLog(nullptr);
}

void EditRecorder::Watch(StructureNode& node) {
    // The set keeps the first capture, so a node watched twice keeps its state from before the
    // edit.
    if (!step_ || !watched_.insert(&node).second) return;
    step_->before.push_back(CaptureItem(node));
}

void EditRecorder::WatchUpwards(StructureNode* node) {
    for (; node != nullptr; node = node->Parent())
        Watch(*node);
}

void EditRecorder::WatchBranch(StructureNode* place) {
    WatchUpwards(place);
    // Only the nearest Block at or above place has its circuits watched; Blocks further up do not.
    for (StructureNode* node = place; node != nullptr; node = node->Parent()) {
        if (node->data.Type == kBlock) {
            WatchCircuitsOf(*node);
            return;
        }
    }
}

void EditRecorder::WatchCircuitsOf(StructureNode& block) {
    std::vector<StructureNode*> pending;
    for (const auto& child : block.Children())
        pending.push_back(child.get());
    while (!pending.empty()) {
        StructureNode* node = pending.back();
        pending.pop_back();
        const int32_t type = node->data.Type;
        // The walk goes down only through fuses, RCDs and connections; a nested Block or any other
        // item ends that branch.
        if (type != kFuse && type != kRcd && type != kConnection) continue;
        Watch(*node);
        for (const auto& child : node->Children())
            pending.push_back(child.get());
    }
}

void EditRecorder::WatchBlocksWithData() {
    if (!step_) return;
    document_.ForEachItem([this](StructureNode& node) {
        if (node.data.Type != kBlock || !node.data.Rare().ProtocolData_DE.Data) return;
        Watch(node);
        WatchCircuitsOf(node);
    });
}

void EditRecorder::WatchItemsBelow(StructureNode& top) {
    if (!step_) return;
    ForEachInSubtree(top, [this](StructureNode& node) {
        if (!IsMeasurementType(node.data.Type)) Watch(node);
    });
}

void EditRecorder::WatchShowIndexes() {
    // A second call changes nothing: the first snapshot of every item's number stands.
    if (!step_ || step_->renumbers) return;
    step_->renumbers = true;
    showIndexesBefore_.reserve(document_.ItemCount());
    document_.ForEachItem([this](StructureNode& node) {
        showIndexesBefore_.emplace_back(&node, node.data.ShowIndex);
    });
}

void EditRecorder::WatchHeaderAndComments() {
    if (step_ && !step_->textsBefore)
        step_->textsBefore = HeaderAndComments{document_.printHeader, document_.reportComments};
}

void EditRecorder::Besides(std::function<void(bool forward)> apply) {
    if (step_) step_->besides.push_back(std::move(apply));
}

void EditRecorder::Commit() {
    if (!step_) return;
    document_.SetChangeLog(nullptr);
    // after gets one entry per watched node, in the same order as before.
    for (const ItemState& state : step_->before)
        step_->after.push_back(CaptureItem(*state.node));
    // Items the edit removed still carry their last number, so every watched item is compared.
    for (const auto& [node, before] : showIndexesBefore_) {
        if (node->data.ShowIndex != before)
            step_->showIndexChanges.push_back({node, before, node->data.ShowIndex});
    }
    // textsAfter is set exactly when textsBefore was, so a step without watched header texts
    // leaves them alone on undo and redo.
    if (step_->textsBefore)
        step_->textsAfter = HeaderAndComments{document_.printHeader, document_.reportComments};
    // Push takes the step and leaves step_ null, so the destructor does nothing.
    document_.history.Push(document_, std::move(step_));
}

}  // namespace tessaro
