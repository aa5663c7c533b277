/*
 * Records one edit's tree changes (inserts, removals and moves) in order, so Undo can replay them
 * newest first and Redo oldest first on the same document. Inserted and Moved are called after the
 * change and AboutToBeRemoved before the node leaves. Keep then hands the detached subtree to its
 * removal entry, so the log owns every subtree that is out of the tree. The callbacks in besides_
 * run after the tree steps, with false on undo and true on redo.
 */
#include "core/structure/tree_change_log.h"

#include "core/structure/structure_document.h"

namespace tessaro {
namespace {

// A node that returns to the tree may carry an ID the tree gave away meanwhile (a save numbers
// the items afresh): it takes a new one, so that every ID still finds one item.
void GiveFreeIds(StructureDocument& document, StructureNode& top) {
    ForEachInSubtree(top, [&document](StructureNode& node) {
        // This runs before the subtree is inserted, so a hit can only be another item already in
        // the tree; the returning node then takes NextItemId.
        if (document.FindById(node.data.ID) != nullptr) node.data.ID = document.NextItemId();
    });
}

}  // namespace

TreeChangeLog::TreeChangeLog() = default;
TreeChangeLog::~TreeChangeLog() = default;
TreeChangeLog::TreeChangeLog(TreeChangeLog&&) noexcept = default;
TreeChangeLog& TreeChangeLog::operator=(TreeChangeLog&&) noexcept = default;

void TreeChangeLog::Inserted(StructureNode& node) {
    // The position is taken after the insert, which is where Redo puts the node back.
    changes_.push_back(Change{Kind::kInserted, &node, node.Parent(), node.IndexInParent()});
}

void TreeChangeLog::AboutToBeRemoved(StructureNode& node) {
    // The position is taken while the node is still attached, so Undo can put it back at the same
    // index.
    changes_.push_back(Change{Kind::kRemoved, &node, node.Parent(), node.IndexInParent()});
}

void TreeChangeLog::Keep(std::unique_ptr<StructureNode> removed) {
    // Searches newest first, so the latest removal of this node receives it; with no matching
    // entry, the subtree is destroyed when removed goes out of scope.
    for (auto change = changes_.rbegin(); change != changes_.rend(); ++change) {
        if (change->kind == Kind::kRemoved && change->node == removed.get()) {
            change->held = std::move(removed);
            return;
        }
    }
}

void TreeChangeLog::Moved(StructureNode& node, StructureNode& oldParent, size_t oldIndex) {
    // parent and index hold the new place for Redo; oldParent and oldIndex hold the former place
    // for Undo.
    changes_.push_back(
        Change{Kind::kMoved, &node, node.Parent(), node.IndexInParent(), &oldParent, oldIndex});
}

void TreeChangeLog::TakeOut(StructureDocument& document, Change& change) {
    // The log takes ownership of the detached subtree, which lives on until PutBack or the log's
    // destruction.
    change.held = document.Detach(*change.node);
}

void TreeChangeLog::PutBack(StructureDocument& document, Change& change, StructureNode* parent,
                            size_t index) {
    // Nothing held means nothing to return, as with a removal that Keep never received.
    if (!change.held) return;
    GiveFreeIds(document, *change.held);
    // A null parent means the node was the root, so it replaces the whole tree.
    if (parent == nullptr) {
        document.ReplaceTree(std::move(change.held));
    } else {
        document.InsertSubtree(*parent, std::move(change.held), index);
    }
}

void TreeChangeLog::Undo(StructureDocument& document) {
    // Reverse order lets each step see the tree as it stood right after that step, which its
    // recorded indices refer to.
    for (auto change = changes_.rbegin(); change != changes_.rend(); ++change) {
        switch (change->kind) {
            case Kind::kInserted:
                TakeOut(document, *change);
                break;
            case Kind::kRemoved:
                PutBack(document, *change, change->parent, change->index);
                // Attachments are restored whether or not the document has an attachment folder.
                document.Attachments().RestoreSubtreeAttachments(document, *change->node);
                break;
            case Kind::kMoved:
                document.Move(*change->node, *change->oldParent, change->oldIndex);
                break;
        }
    }
    for (auto apply = besides_.rbegin(); apply != besides_.rend(); ++apply)
        (*apply)(false);
}

void TreeChangeLog::Redo(StructureDocument& document) {
    for (Change& change : changes_) {
        switch (change.kind) {
            case Kind::kInserted:
                PutBack(document, change, change.parent, change.index);
                break;
            case Kind::kRemoved:
                // Files are taken out only when the document has an attachment folder, and before
                // the node is detached.
                if (document.hasAttachmentFolder)
                    document.Attachments().DeleteSubtreeAttachments(document, *change.node);
                TakeOut(document, change);
                break;
            case Kind::kMoved:
                document.Move(*change.node, *change.parent, change.index);
                break;
        }
    }
    for (const auto& apply : besides_)
        apply(true);
}

}  // namespace tessaro
