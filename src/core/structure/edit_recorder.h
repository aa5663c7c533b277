#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/structure/edit_history.h"

namespace tessaro {

class StructureDocument;
class StructureNode;

// Records one edit of a document as an undo step. Made before the edit: it attaches a change log
// to the document and takes the records the edit may touch (the Watch calls); Commit after a
// successful edit takes them again and pushes the step. A recorder that is not committed leaves
// no step. While another recorder is active on the document, this one does nothing.
class EditRecorder {
public:
    EditRecorder(StructureDocument& document, std::string_view nameKey, std::string mergeKey = {});
    ~EditRecorder();
    EditRecorder(const EditRecorder&) = delete;
    EditRecorder& operator=(const EditRecorder&) = delete;

    void Watch(StructureNode& node);
    // The node and every item above it.
    void WatchUpwards(StructureNode* node);
    // What keeping the certificate rows in step touches around an edit at `place`: the items
    // above it, and the circuits of the nearest Block at or above it (a row refresh marks them).
    void WatchBranch(StructureNode* place);
    // Every Block that holds report data, with its circuits (a move renumbers all their rows).
    void WatchBlocksWithData();
    // The non-measurement items of top's subtree.
    void WatchItemsBelow(StructureNode& top);
    void WatchShowIndexes();
    void WatchHeaderAndComments();
    // A change of state beside the document that undo and redo must follow: `apply(false)` puts
    // the state before the edit back, `apply(true)` the state after it.
    void Besides(std::function<void(bool forward)> apply);

    void Commit();

private:
    void WatchCircuitsOf(StructureNode& block);

    StructureDocument& document_;
    std::unique_ptr<EditStep> step_;  // null when inactive or committed
    std::unordered_set<const StructureNode*> watched_;
    std::vector<std::pair<StructureNode*, int32_t>> showIndexesBefore_;
};

}  // namespace tessaro
