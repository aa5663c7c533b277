/*
 * Implements the tree nodes and the document that owns them. Nodes own their children through
 * unique_ptr, come from a reading's arena or the heap, and are torn down and walked with explicit
 * stacks rather than recursion. The document routes every change of the tree's shape through
 * methods that tell observers before and after, keep the ID index and item count in step and,
 * except ReplaceTree, write to an attached change log. The ID index is built lazily on the first
 * lookup and kept in step afterwards; ReplaceTree and RebuildIndex drop it again.
 */
#include "core/structure/structure_document.h"

#include <algorithm>

#include "core/structure/item_types.h"
#include "core/structure/tree_change_log.h"

namespace tessaro {

std::unique_ptr<StructureNode> StructureNode::Make(TStructItemData record, RecordArena* arena) {
    bool inArena = false;
    void* memory =
        AllocateRecordPiece(sizeof(StructureNode), alignof(StructureNode), arena, inArena);
    auto* node = ::new (memory) StructureNode(std::move(record));
    node->inArena_ = inArena;
    return std::unique_ptr<StructureNode>(node);
}

void StructureNode::operator delete(StructureNode* node, std::destroying_delete_t) {
    // Read before the destructor runs, since the member is gone afterwards; the memory then goes
    // back to the arena or the heap as recorded.
    const bool inArena = node->inArena_;
    node->~StructureNode();
    FreeRecordPiece(node, inArena);
}

StructureNode::~StructureNode() {
    if (!children_) return;
    // Tear the subtree down without recursion: a loaded chain may be thousands of levels deep.
    ChildList pending = std::move(*children_);
    while (!pending.empty()) {
        std::unique_ptr<StructureNode> node = std::move(pending.back());
        pending.pop_back();
        if (!node->children_) continue;
        for (auto& child : *node->children_)
            pending.push_back(std::move(child));
        // With children_ gone, destroying node at the end of the iteration recurses no further:
        // the pending stack grows instead of the call depth.
        node->children_.reset();
    }
}

const StructureNode::ChildList& StructureNode::Children() const {
    // Leaves share one static empty list, so reading children never allocates a list.
    static const ChildList kNone;
    return children_ ? *children_ : kNone;
}

StructureNode::ChildList& StructureNode::MutableChildren() {
    if (!children_) children_ = std::make_unique<ChildList>();
    return *children_;
}

int32_t StructureNode::Image() const {
    return ItemImageIndex(ShownImageType(data.Type, data.Rare().GraphString));
}

size_t StructureNode::IndexInParent() const {
    if (parent_ == nullptr) return 0;
    const ChildList& siblings = parent_->Children();
    // Linear in the number of siblings; a node not found among them also yields 0.
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) return i;
    }
    return 0;
}

int StructureNode::Level() const {
    int level = 0;
    for (const StructureNode* node = parent_; node != nullptr; node = node->parent_)
        ++level;
    return level;
}

bool StructureNode::IsInside(const StructureNode& other) const {
    for (const StructureNode* node = this; node != nullptr; node = node->parent_) {
        if (node == &other) return true;
    }
    return false;
}

int StructureNode::SubtreeDepth() const {
    int deepest = 0;
    // Example: a node with a child that has a child gives 2; each depth travels with its node on
    // the stack.
    std::vector<std::pair<const StructureNode*, int>> pending{{this, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const auto& child : node->Children())
            pending.emplace_back(child.get(), depth + 1);
    }
    return deepest;
}

void ForEachInSubtree(StructureNode& top, const std::function<void(StructureNode&)>& visit) {
    std::vector<StructureNode*> pending{&top};
    while (!pending.empty()) {
        StructureNode* node = pending.back();
        pending.pop_back();
        visit(*node);
        // Children are pushed last first so that popping visits them in order: for A, B, C the
        // stack gets C, B, A, and A comes next.
        for (size_t i = node->ChildCount(); i > 0; --i)
            pending.push_back(&node->Child(i - 1));
    }
}

void ForEachInSubtree(const StructureNode& top,
                      const std::function<void(const StructureNode&)>& visit) {
    std::vector<const StructureNode*> pending{&top};
    while (!pending.empty()) {
        const StructureNode* node = pending.back();
        pending.pop_back();
        visit(*node);
        for (size_t i = node->ChildCount(); i > 0; --i)
            pending.push_back(&node->Child(i - 1));
    }
}

StructureDocument::StructureDocument(std::string rootText) : rootText_(std::move(rootText)) {}

StructureDocument::~StructureDocument() = default;

StructureNode* StructureDocument::FindById(int32_t id) const {
    EnsureIndex();
    // Negative IDs and those beyond the vector fall through to the map, as does an ID whose dense
    // slot is null.
    if (id >= 0 && static_cast<size_t>(id) < denseIndex_.size() && denseIndex_[id] != nullptr) {
        return denseIndex_[id];
    }
    const auto found = sparseIndex_.find(id);
    return found == sparseIndex_.end() ? nullptr : found->second;
}

void StructureDocument::EnsureIndex() const {
    if (indexed_) return;
    // Set before the walk, because AddToIndex calls FindById, which would otherwise start the
    // build again.
    indexed_ = true;
    if (root_) ForEachInSubtree(*root_, [this](StructureNode& node) { AddToIndex(node); });
}

void StructureDocument::AddToIndex(StructureNode& node) const {
    const int32_t id = node.data.ID;
    if (FindById(id) != nullptr) return;  // a repeated ID of a loaded file: the first one wins
    // The vector may reach four times the item count plus 65536: with 1000 items, an ID of 69535
    // goes to the vector and 69536 to the map.
    const size_t denseLimit = 4 * itemCount_ + 65536;
    if (id >= 0 && static_cast<size_t>(id) < denseLimit) {
        if (static_cast<size_t>(id) >= denseIndex_.size()) {
            // Growth at least doubles: size 10 and ID 12 give size 20, so rising IDs resize
            // rarely.
            denseIndex_.resize(std::max(static_cast<size_t>(id) + 1, denseIndex_.size() * 2),
                               nullptr);
        }
        denseIndex_[id] = &node;
    } else {
        sparseIndex_.emplace(id, &node);
    }
}

void StructureDocument::RemoveFromIndex(StructureNode& node) const {
    const int32_t id = node.data.ID;
    // Only the entry that points at this node is cleared, so a repeated ID's winner stays indexed
    // when a loser leaves.
    if (id >= 0 && static_cast<size_t>(id) < denseIndex_.size() && denseIndex_[id] == &node) {
        denseIndex_[id] = nullptr;
        return;
    }
    const auto found = sparseIndex_.find(id);
    if (found != sparseIndex_.end() && found->second == &node) sparseIndex_.erase(found);
}

void StructureDocument::IndexSubtree(StructureNode& top) {
    // If the index is not built yet, EnsureIndex already walks the attached subtree; the
    // AddToIndex calls below then find each ID and skip, while the count still rises.
    EnsureIndex();
    ForEachInSubtree(top, [this](StructureNode& node) {
        AddToIndex(node);
        ++itemCount_;
    });
}

void StructureDocument::UnindexSubtree(StructureNode& top) {
    // Building the index here, while the subtree is still attached, lets the removals below find
    // its entries.
    EnsureIndex();
    ForEachInSubtree(top, [this](StructureNode& node) {
        RemoveFromIndex(node);
        --itemCount_;
    });
}

StructureNode& StructureDocument::CreateRoot(TStructItemData record) {
    Clear();
    Notify([](StructureObserver& o) { o.TreeAboutToBeReset(); });
    root_ = std::make_unique<StructureNode>(std::move(record));
    IndexSubtree(*root_);
    Notify([](StructureObserver& o) { o.TreeReset(); });
    if (changeLog_) changeLog_->Inserted(*root_);
    return *root_;
}

StructureNode& StructureDocument::InsertChild(StructureNode& parent, TStructItemData record,
                                              size_t index) {
    return InsertSubtree(parent, std::make_unique<StructureNode>(std::move(record)), index);
}

StructureNode& StructureDocument::InsertSubtree(StructureNode& parent,
                                                std::unique_ptr<StructureNode> subtree,
                                                size_t index) {
    index = std::min(index, parent.ChildCount());
    // Observers hear of the insert before the node is linked and again after it is indexed, both
    // times with the clamped index.
    Notify([&](StructureObserver& o) { o.ItemAboutToBeInserted(parent, index); });
    StructureNode& node = *subtree;
    node.parent_ = &parent;
    StructureNode::ChildList& children = parent.MutableChildren();
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(index), std::move(subtree));
    IndexSubtree(node);
    Notify([&](StructureObserver& o) { o.ItemInserted(parent, index); });
    if (changeLog_) changeLog_->Inserted(node);
    return node;
}

std::unique_ptr<StructureNode> StructureDocument::Detach(StructureNode& node) {
    if (changeLog_) changeLog_->AboutToBeRemoved(node);
    // The root is unindexed while root_ still owns it; afterwards the document has no tree.
    if (&node == root_.get()) {
        Notify([](StructureObserver& o) { o.TreeAboutToBeReset(); });
        UnindexSubtree(node);
        std::unique_ptr<StructureNode> old = std::move(root_);
        Notify([](StructureObserver& o) { o.TreeReset(); });
        return old;
    }
    StructureNode& parent = *node.parent_;
    // The position is taken before observers are told, since they get the index of the node that
    // is about to go.
    const size_t index = node.IndexInParent();
    Notify([&](StructureObserver& o) { o.ItemAboutToBeRemoved(parent, index); });
    UnindexSubtree(node);
    StructureNode::ChildList& siblings = parent.MutableChildren();
    std::unique_ptr<StructureNode> detached = std::move(siblings[index]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(index));
    detached->parent_ = nullptr;
    Notify([&](StructureObserver& o) { o.ItemRemoved(parent, index); });
    return detached;
}

void StructureDocument::Move(StructureNode& node, StructureNode& newParent, size_t index) {
    StructureNode& oldParent = *node.parent_;
    const size_t oldIndex = node.IndexInParent();
    // The index the node will have once it is out of its old place.
    size_t finalIndex = index;
    // Example: moving child 1 of four within the same parent to SIZE_MAX gives countAfterRemoval
    // 3, so the node ends at index 3, the last.
    const size_t countAfterRemoval = newParent.ChildCount() - (&oldParent == &newParent ? 1 : 0);
    finalIndex = std::min(finalIndex, countAfterRemoval);
    Notify([&](StructureObserver& o) { o.ItemAboutToBeMoved(node, newParent, finalIndex); });
    StructureNode::ChildList& oldSiblings = oldParent.MutableChildren();
    std::unique_ptr<StructureNode> owned = std::move(oldSiblings[oldIndex]);
    oldSiblings.erase(oldSiblings.begin() + static_cast<std::ptrdiff_t>(oldIndex));
    // The ID index is left alone because the nodes stay in the same document.
    owned->parent_ = &newParent;
    StructureNode::ChildList& newSiblings = newParent.MutableChildren();
    newSiblings.insert(newSiblings.begin() + static_cast<std::ptrdiff_t>(finalIndex),
                       std::move(owned));
    Notify([&](StructureObserver& o) { o.ItemMoved(node); });
    if (changeLog_) changeLog_->Moved(node, oldParent, oldIndex);
}

void StructureDocument::Delete(StructureNode& node) {
    std::unique_ptr<StructureNode> removed = Detach(node);
    // Without a change log, removed frees the subtree when this returns.
    if (changeLog_) changeLog_->Keep(std::move(removed));
}

void StructureDocument::SetId(StructureNode& node, int32_t id) {
    // An unchanged ID returns early; otherwise the node is unindexed under its old ID first. If
    // another node already holds the new ID, that node keeps the index entry.
    if (node.data.ID == id) return;
    EnsureIndex();
    RemoveFromIndex(node);
    node.data.ID = id;
    AddToIndex(node);
}

void StructureDocument::ReplaceTree(std::unique_ptr<StructureNode> root) {
    Notify([](StructureObserver& o) { o.TreeAboutToBeReset(); });
    root_ = std::move(root);
    if (root_) root_->parent_ = nullptr;
    RebuildIndex();
    Notify([](StructureObserver& o) { o.TreeReset(); });
}

void StructureDocument::RebuildIndex() {
    // Swapping with an empty vector frees its memory, which clear would keep.
    std::vector<StructureNode*>().swap(denseIndex_);
    sparseIndex_.clear();
    indexed_ = false;
    itemCount_ = 0;
    // The count is kept exact, but the index waits for the next lookup.
    if (root_) ForEachInSubtree(*root_, [this](StructureNode&) { ++itemCount_; });
}

void StructureDocument::NotifyChanged(StructureNode& node) {
    Notify([&](StructureObserver& o) { o.ItemChanged(node); });
}

void StructureDocument::ForEachItem(const std::function<void(StructureNode&)>& visit) {
    if (root_) ForEachInSubtree(*root_, visit);
}

void StructureDocument::AddObserver(StructureObserver* observer) {
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
        observers_.push_back(observer);
    }
}

void StructureDocument::RemoveObserver(StructureObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

}  // namespace tessaro
