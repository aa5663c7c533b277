#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace tessaro {

class StructureDocument;
class StructureNode;

// The changes of a tree's shape made by one editing command, in order, so that they can be
// taken back and made again. Nodes are kept by identity: a node that leaves the tree stays alive
// in the log, and the same node returns, so that later steps still find it.
class TreeChangeLog {
public:
    TreeChangeLog();
    ~TreeChangeLog();
    TreeChangeLog(TreeChangeLog&&) noexcept;
    TreeChangeLog& operator=(TreeChangeLog&&) noexcept;

    // Called by the document while the log is attached to it.
    void Inserted(StructureNode& node);
    void AboutToBeRemoved(StructureNode& node);
    // The document freed a removed node: the log keeps it instead.
    void Keep(std::unique_ptr<StructureNode> removed);
    void Moved(StructureNode& node, StructureNode& oldParent, size_t oldIndex);
    // Something the edit did outside the tree (files it moved): `apply(false)` takes it back
    // after the tree was, `apply(true)` makes it again after the tree was.
    void Besides(std::function<void(bool forward)> apply) { besides_.push_back(std::move(apply)); }

    bool Empty() const { return changes_.empty(); }
    // The document must have the shape the log left (Undo) or found (Redo).
    void Undo(StructureDocument& document);
    void Redo(StructureDocument& document);

private:
    enum class Kind { kInserted, kRemoved, kMoved };
    struct Change {
        Change(Kind what, StructureNode* changed, StructureNode* at, size_t position,
               StructureNode* from = nullptr, size_t fromPosition = 0)
            : kind(what),
              node(changed),
              parent(at),
              index(position),
              oldParent(from),
              oldIndex(fromPosition) {}
        Kind kind;
        StructureNode* node;
        StructureNode* parent;  // after the change; before it for kRemoved; null for the root
        size_t index;
        StructureNode* oldParent;  // kMoved only
        size_t oldIndex;
        std::unique_ptr<StructureNode> held;  // the node while it is out of the tree
    };

    static void TakeOut(StructureDocument& document, Change& change);
    static void PutBack(StructureDocument& document, Change& change, StructureNode* parent,
                        size_t index);

    std::vector<Change> changes_;
    std::vector<std::function<void(bool forward)>> besides_;
};

}  // namespace tessaro
