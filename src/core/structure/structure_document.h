#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/common/file_stamp.h"
#include "core/structure/document_header.h"
#include "core/structure/edit_history.h"
#include "core/structure/record_arena.h"
#include "core/structure/struct_item_data.h"
#include "core/structure/structure_observer.h"

namespace tessaro {

struct TreeAssembly;

// State images of the tree.
inline constexpr int32_t kStateImageNone = -1;
inline constexpr int32_t kStateImageHasAttachments = 76;
inline constexpr int32_t kStateImageNoAttachments = 77;

// One node of a structure tree: it owns its record and its children.
class StructureNode {
public:
    explicit StructureNode(TStructItemData record) noexcept : data(std::move(record)) {}
    ~StructureNode();
    StructureNode(const StructureNode&) = delete;
    StructureNode& operator=(const StructureNode&) = delete;
    // A node in the arena of a reading (null: the heap, as `new StructureNode` does).
    static std::unique_ptr<StructureNode> Make(TStructItemData record, RecordArena* arena);
    // Gives the memory back to where it came from.
    static void operator delete(StructureNode* node, std::destroying_delete_t);

    TStructItemData data;
    int32_t stateImage = kStateImageNone;
    bool expanded = false;
    // The worst verdict of the measurements anywhere below the item, as the verdict passes
    // left it (5: none judged). A Block keeps the verdict of its own measurements; this is
    // how a view tells that a circuit under it failed.
    std::uint8_t branchVerdict = 5;

private:
    bool inArena_ = false;  // declared here, where the record's padding has room for it

public:
    // The display text is the item's name.
    const std::string& Text() const { return data.Name; }
    int32_t Image() const;
    StructureNode* Parent() const { return parent_; }
    using ChildList = std::vector<std::unique_ptr<StructureNode>>;
    size_t ChildCount() const { return children_ ? children_->size() : 0; }
    StructureNode& Child(size_t index) const { return *(*children_)[index]; }
    const ChildList& Children() const;
    // Position among the parent's children (0 for a node without parent).
    size_t IndexInParent() const;
    // The root is level 0.
    int Level() const;
    bool IsRoot() const { return parent_ == nullptr; }
    // Whether this node is other or lies below it.
    bool IsInside(const StructureNode& other) const;
    // The deepest level below this node minus its own level (0 without children).
    int SubtreeDepth() const;

private:
    friend class StructureDocument;
    friend struct TreeAssembly;  // the document reader builds a loaded tree in one piece
    ChildList& MutableChildren();

    StructureNode* parent_ = nullptr;
    // Most items of a large document are measurements without children: they pay a pointer.
    std::unique_ptr<ChildList> children_;
};

// The levels the desktop's tree shows of a deeper file (editing stops at level 10); the prints
// stop there as well.
inline constexpr int kDeepestShownLevel = 500;

// Visits the node and everything below it depth first, children in order, without recursion
// (a file may hold a chain of any depth).
void ForEachInSubtree(StructureNode& top, const std::function<void(StructureNode&)>& visit);
void ForEachInSubtree(const StructureNode& top,
                      const std::function<void(const StructureNode&)>& visit);

// A structure document: the tree with its records, the item template, the ID counter and
// what the document file keeps beside the tree. All changes of the tree's shape go through
// this class, so that the ID index and the observers stay in step.
class StructureDocument {
public:
    explicit StructureDocument(std::string rootText = "");
    ~StructureDocument();
    StructureDocument(const StructureDocument&) = delete;
    StructureDocument& operator=(const StructureDocument&) = delete;

    // --- the tree ---
    StructureNode* Root() const { return root_.get(); }
    const std::string& RootText() const { return rootText_; }
    void SetRootText(std::string text) { rootText_ = std::move(text); }
    size_t ItemCount() const { return itemCount_; }  // the root included
    // The item with this ID; null if none. IDs are unique except in a loaded file that repeats
    // one: then the first of them is found (until the next save renumbers).
    StructureNode* FindById(int32_t id) const;

    StructureNode& CreateRoot(TStructItemData record);
    // Inserts a new node under parent at index (at the end when index is past the end).
    StructureNode& InsertChild(StructureNode& parent, TStructItemData record,
                               size_t index = SIZE_MAX);
    // Adds a whole detached subtree (the IDs of its items enter the index).
    StructureNode& InsertSubtree(StructureNode& parent, std::unique_ptr<StructureNode> subtree,
                                 size_t index = SIZE_MAX);
    // Takes the node and its subtree out of the tree (the root too).
    std::unique_ptr<StructureNode> Detach(StructureNode& node);
    // Frees the node with its subtree, unless a change log keeps it for an undo.
    void Delete(StructureNode& node);
    // Moves a node within this tree so that it ends at index among newParent's children
    // (counted without the node itself); the caller makes sure newParent is not inside node.
    void Move(StructureNode& node, StructureNode& newParent, size_t index = SIZE_MAX);
    void SetId(StructureNode& node, int32_t id);
    // Replaces the whole tree, e.g. by a loaded one, and rebuilds the index.
    void ReplaceTree(std::unique_ptr<StructureNode> root);
    void Clear() { ReplaceTree(nullptr); }
    // Forgets the index; it is made again from the tree when an ID is next looked up.
    void RebuildIndex();
    // Tells observers that an item's text, type or images changed.
    void NotifyChanged(StructureNode& node);

    void ForEachItem(const std::function<void(StructureNode&)>& visit);

    // While a log is attached, every change of the tree's shape is written to it (null: none).
    void SetChangeLog(TreeChangeLog* log) { changeLog_ = log; }
    TreeChangeLog* ChangeLog() const { return changeLog_; }

    // --- identifiers and the template ---
    int32_t IdCounter() const { return idCounter_; }
    void SetIdCounter(int32_t value) { idCounter_ = value; }
    int32_t NextItemId() { return ++idCounter_; }
    TStructItemData& Template() { return template_; }
    const TStructItemData& Template() const { return template_; }

    // --- document state ---
    bool modified = false;
    bool savedOnce = false;
    bool hasAttachmentFolder = false;
    // The file was only partly read (item blocks the reader never reached, a cut-off block, a
    // newer format): saving over it would destroy what was not read, so Save asks first.
    bool readIncompletely = false;
    std::filesystem::path path;
    // The file at path as this document last read or wrote it: a save compares it with the
    // file on disk, so that changes another program made meanwhile are never written over
    // unasked.
    std::optional<FileStamp> fileStamp;
    std::vector<std::string> nameHistory;  // newest first
    TInstrumentData instrumentData;
    PrintHeader printHeader;
    std::vector<std::string> reportComments;
    std::vector<std::string> endTableLines;  // kept as read, written back
    // The steps Undo and Redo walk; it decides `modified` once an edit went through it.
    EditHistory history;

    // --- listeners ---
    void AddObserver(StructureObserver* observer);
    void RemoveObserver(StructureObserver* observer);
    void SetEditHooks(StructureEditHooks* hooks) { editHooks_ = hooks; }
    void SetAttachmentHooks(AttachmentHooks* hooks) { attachmentHooks_ = hooks; }
    StructureEditHooks& EditHooks() { return editHooks_ ? *editHooks_ : noEditHooks_; }
    AttachmentHooks& Attachments() {
        return attachmentHooks_ ? *attachmentHooks_ : noAttachmentHooks_;
    }

private:
    void IndexSubtree(StructureNode& top);
    void UnindexSubtree(StructureNode& top);
    void AddToIndex(StructureNode& node) const;
    void RemoveFromIndex(StructureNode& node) const;
    void EnsureIndex() const;
    template <typename Call>
    void Notify(Call&& call) {
        for (StructureObserver* observer : observers_)
            call(*observer);
    }

    std::string rootText_;
    std::unique_ptr<StructureNode> root_;
    // IDs are small and dense (positions and counter values): most live in a vector indexed
    // by ID; whatever a loaded file holds beyond that goes to the map.
    // Made on the first lookup after a new tree: a command that reads a whole site and never
    // looks an ID up does not pay a megabyte for it. Once made, every change keeps it in step.
    mutable std::vector<StructureNode*> denseIndex_;
    mutable std::unordered_map<int32_t, StructureNode*> sparseIndex_;
    mutable bool indexed_ = true;
    size_t itemCount_ = 0;
    int32_t idCounter_ = -1;
    TStructItemData template_;
    std::vector<StructureObserver*> observers_;
    StructureEditHooks* editHooks_ = nullptr;
    TreeChangeLog* changeLog_ = nullptr;
    AttachmentHooks* attachmentHooks_ = nullptr;
    StructureEditHooks noEditHooks_;
    AttachmentHooks noAttachmentHooks_;
};

}  // namespace tessaro
