/*
 * Carries out the structure tree's editing commands on a StructureDocument: adding, deleting,
 * dragging, copying, retyping and renumbering items. An editing command checks first and, when it
 * refuses, returns kRefused or kTooDeep before touching the tree. Otherwise it changes the nodes
 * through the document, calls the document's EditHooks with TreeChanged after any item-level hook,
 * and marks the document modified. DragDrop re-runs DragOver, then either moves nodes within one
 * document or copies them with CopySubtree and deletes the original across documents, and
 * afterwards reorders limit rows and resets every ShowIndex. RenumberItems and
 * SetShowIndexToPositions derive IDs and ShowIndex from tree order.
 */
#include "core/structure/tree_editing.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "core/structure/item_types.h"
#include "core/text/language_texts.h"

namespace tessaro {
namespace {

using namespace item_type;

// The number after the base name, read as a decimal integer; 0 when it is not one.
int64_t TrailingNumber(std::string_view rest) {
    int64_t value = 0;
    const char* first = rest.data();
    const char* last = rest.data() + rest.size();
    // std::from_chars does not accept a leading plus, so one is skipped by hand: "+7" gives 7,
    // while "+" alone leaves nothing to read and gives 0.
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    // A value too large for int64_t, trailing characters ("3a") or an empty rest all give 0; a
    // negative number such as "-2" passes through and is returned as is.
    if (error != std::errc() || end != last || first == last) return 0;
    return value;
}

void MarkModified(StructureDocument& document) {
    document.modified = true;
}

}  // namespace

// Only kTooDeep has a message; kRefused and kDone return an empty key, so a refused command shows
// nothing.
std::string_view EditResult::MessageKey() const {
    return outcome == EditOutcome::kTooDeep ? LanguageKey("msgMaxLevel_35") : std::string_view();
}

// Only children longer than the base and starting with it count: with base "Object" and children
// "Object1", "Object3", "Objectx" and "Object", the numbers are 1, 3 and 0, and the last is
// skipped, so the result is "Object4". A null parent or no match gives "Object1".
std::string DefaultItemName(const StructureNode* parent, std::string_view baseName) {
    int64_t largest = 0;
    if (parent != nullptr) {
        for (const auto& child : parent->Children()) {
            const std::string_view text = child->Text();
            if (text.size() <= baseName.size() || text.substr(0, baseName.size()) != baseName)
                continue;
            largest = std::max(largest, TrailingNumber(text.substr(baseName.size())));
        }
    }
    return std::string(baseName) + std::to_string(largest + 1);
}

TStructItemData NewItemRecord(const StructureDocument& document) {
    return document.Template();
}

EditResult AddItem(StructureDocument& document, int32_t type, StructureNode* selected) {
    // The root cannot be added as a type, and an unknown type is refused too, both before the
    // template is copied.
    if (!IsKnownItemType(type) || type == kRoot) return {EditOutcome::kRefused};
    TStructItemData record = NewItemRecord(document);

    // In an empty tree the requested type is ignored: the first item is always the root, named by
    // RootText with ShowIndex -1, and only TreeChanged is called, not ItemAdded.
    if (document.Root() == nullptr) {
        record.Type = kRoot;
        record.Name = document.RootText();
        record.ID = document.NextItemId();
        record.ShowIndex = -1;
        ClearNewItemReportData(record);
        StructureNode& root = document.CreateRoot(std::move(record));
        if (document.hasAttachmentFolder) root.stateImage = kStateImageNoAttachments;
        document.EditHooks().TreeChanged(document);
        MarkModified(document);
        return {EditOutcome::kDone, &root};
    }

    StructureNode* parent = nullptr;
    std::string name;
    const std::string baseName = record.Name;
    if (type == kObject || type == kObjectAn) {
        // Objects are numbered among the selected item's children, which is the root whenever
        // the Object command is enabled.
        name = DefaultItemName(selected ? selected : document.Root(), baseName);
        parent = document.Root();
    } else {
        parent = selected ? selected : document.Root();
        name = DefaultItemName(parent, baseName);
    }
    // The new item would sit one level below parent, so a parent already at kMaxItemLevel gives
    // kTooDeep; this is checked after the name is chosen but before anything is inserted.
    if (parent->Level() + 1 > kMaxItemLevel) return {EditOutcome::kTooDeep};

    record.Type = type;
    record.Name = std::move(name);
    record.ID = document.NextItemId();
    record.ShowIndex = 0;
    ClearNewItemReportData(record);
    StructureNode& item = document.InsertChild(*parent, std::move(record));
    if (document.hasAttachmentFolder) item.stateImage = kStateImageNoAttachments;
    // A non-root parent is expanded; the root's flag is set only when nothing was selected, so
    // adding under a selected item leaves the root as it is.
    if (!parent->IsRoot()) parent->expanded = true;
    if (selected == nullptr) document.Root()->expanded = true;
    document.EditHooks().ItemAdded(document, item);
    document.EditHooks().TreeChanged(document);
    MarkModified(document);
    return {EditOutcome::kDone, &item};
}

// On an empty document the first call creates only the root, whatever the type, and the second
// adds one Object under it, named from the template's base name with the number 1.
void CreateNewDocumentTree(StructureDocument& document) {
    AddItem(document, kObject, nullptr);
    AddItem(document, kObject, document.Root());
}

std::string DeleteConfirmationText(const TextLookup& texts, std::string_view languageKey,
                                   std::string_view itemName) {
    const std::string question = texts(LanguageKey("msgDelItemConfirm_3"));
    // For "DEUTSCH" the name comes first ("Item1 question?"); every other language puts the
    // question first ("question Item1?").
    if (languageKey == "DEUTSCH") return std::string(itemName) + " " + question + "?";
    return question + " " + std::string(itemName) + "?";
}

std::string_view DeleteConfirmationCaptionKey() {
    return LanguageKey("mbcConfirmation_20");
}

EditResult DeleteItem(StructureDocument& document, StructureNode* item) {
    // A null item means the root; with no root either, there is nothing to delete.
    if (item == nullptr) item = document.Root();
    if (item == nullptr) return {EditOutcome::kRefused};

    // The hook and the attachment deletion run while the subtree is still in the document; the
    // type, root flag, parent and, for a measurement, a copy of its record are taken beforehand
    // because item is not used after document.Delete.
    document.EditHooks().ItemAboutToBeDeleted(document, *item);
    const bool wasMeasurement = item->data.Type == kMeasurement;
    const bool wasRoot = item->IsRoot();
    StructureNode* formerParent = item->Parent();
    TStructItemData removedRecord;
    if (wasMeasurement) removedRecord = item->data;

    if (document.hasAttachmentFolder)
        document.Attachments().DeleteSubtreeAttachments(document, *item);
    document.Delete(*item);

    if (wasMeasurement && formerParent != nullptr) {
        document.EditHooks().MeasurementRemoved(document, *formerParent, removedRecord);
    }
    // With the root deleted the tree is empty, so AddItem takes its empty-tree case and creates a
    // fresh root only.
    if (wasRoot) AddItem(document, kObject, nullptr);
    document.EditHooks().TreeChanged(document);
    MarkModified(document);
    return {EditOutcome::kDone};
}

// Rules in order: no target refuses. Within one tree, dropping onto the dragged item's current
// parent or onto an item inside the dragged subtree is refused. Across trees, a subtree with
// attachments from a source that keeps an attachment folder cannot go into a target that was never
// saved. In move mode only a sibling in the same tree is accepted; otherwise CanMoveUnder decides
// by the two item types.
bool DragOver(const DragRequest& request) {
    const StructureNode* target = request.targetItem;
    if (target == nullptr) return false;
    const bool sameTree = &request.source == &request.target;
    if (sameTree) {
        if (target == request.dragged.Parent() || target->IsInside(request.dragged)) return false;
    } else if (request.source.hasAttachmentFolder && !request.target.savedOnce &&
               request.source.Attachments().SubtreeHasAttachments(request.source,
                                                                  request.dragged)) {
        return false;
    }
    if (request.moveMode) return sameTree && target->Parent() == request.dragged.Parent();
    return CanMoveUnder(request.dragged.data.Type, target->data.Type);
}

EditResult DragDrop(const DragRequest& request) {
    if (!DragOver(request)) return {EditOutcome::kRefused};
    StructureDocument& source = request.source;
    StructureDocument& target = request.target;
    StructureNode& targetItem = *request.targetItem;
    StructureNode* moved = &request.dragged;
    StructureNode* formerParent = request.dragged.Parent();
    // DragOver does not look for the root; a parentless dragged item is refused here.
    if (formerParent == nullptr) return {EditOutcome::kRefused};  // the root stays where it is

    if (request.moveMode) {
        // The dragged item takes targetItem's index under their common parent, which DragOver
        // ensured is the same in move mode.
        target.Move(*moved, *targetItem.Parent(), targetItem.IndexInParent());
        MarkModified(target);
    } else {
        // The dragged item lands one level below targetItem, so its subtree must fit between
        // targetLevel and kMaxItemLevel; a target already at the limit refuses at once.
        const int targetLevel = targetItem.Level();
        if (targetLevel >= kMaxItemLevel ||
            request.dragged.SubtreeDepth() >= kMaxItemLevel - targetLevel) {
            return {EditOutcome::kTooDeep};
        }
        const bool wasMeasurement = request.dragged.data.Type == kMeasurement;
        TStructItemData movedRecord;
        if (wasMeasurement) movedRecord = request.dragged.data;

        if (&source == &target) {
            // Within one tree a copy would keep every ID; moving the nodes is the same result.
            target.Move(*moved, targetItem);
        } else {
            // The copy gets new IDs and the attachments, then the original is deleted from the
            // source; moved now points at the copy, which the hooks and the result receive.
            moved = &CopySubtree(request.dragged, targetItem, source, target);
            source.Delete(request.dragged);
        }
        // formerParent belongs to the source and survives the delete, since only the dragged
        // subtree was removed.
        if (wasMeasurement) {
            source.EditHooks().MeasurementRemoved(source, *formerParent, movedRecord);
        }
        MarkModified(source);
        MarkModified(target);
    }
    // ReorderLimitRows runs on the target's parent before SetShowIndexToPositions, so it matches
    // rows against the ShowIndex values the items had before this drop.
    if ((targetItem.data.Type == kBlock || targetItem.data.Type == kFuse) && targetItem.Parent()) {
        ReorderLimitRows(*targetItem.Parent());
    }
    target.EditHooks().ItemMoved(target, *moved, source, *formerParent);
    SetShowIndexToPositions(target);
    target.EditHooks().TreeChanged(target);
    // The source gets its own TreeChanged only when it is a different document.
    if (&source != &target) source.EditHooks().TreeChanged(source);
    return {EditOutcome::kDone, moved};
}

// Walks the subtree with an explicit stack in preorder: each popped original is copied as the last
// child of its parent's copy, and its children are pushed last-first so they are copied
// first-first, keeping sibling order. The first copy made is that of item itself and is returned.
// Within one document the IDs are kept.
StructureNode& CopySubtree(const StructureNode& item, StructureNode& newParent,
                           StructureDocument& source, StructureDocument& target) {
    const bool otherTree = &source != &target;
    StructureNode* top = nullptr;
    std::vector<std::pair<const StructureNode*, StructureNode*>> pending{{&item, &newParent}};
    while (!pending.empty()) {
        auto [original, parent] = pending.back();
        pending.pop_back();
        TStructItemData record = original->data;
        const int32_t oldId = record.ID;
        if (otherTree) record.ID = target.NextItemId();
        StructureNode& copy = target.InsertChild(*parent, std::move(record));
        if (target.hasAttachmentFolder) {
            // Only the has-attachments state is carried over; any other state of the original
            // becomes kStateImageNoAttachments.
            copy.stateImage = original->stateImage == kStateImageHasAttachments
                                  ? kStateImageHasAttachments
                                  : kStateImageNoAttachments;
        }
        if (otherTree && source.hasAttachmentFolder) {
            // Attachments are found by the ID the original had before record.ID was replaced.
            source.Attachments().MoveItemAttachments(source, oldId, target, copy);
        }
        copy.expanded = original->expanded;
        if (top == nullptr) top = &copy;
        for (size_t i = original->ChildCount(); i > 0; --i) {
            pending.emplace_back(&original->Child(i - 1), &copy);
        }
    }
    return *top;
}

// The root, an unchanged type, a parent of undefined type and any measurement type all refuse;
// otherwise TypeChangeAllowed decides from the new type, the parent's type and the children's
// types. item.Parent() is read only after the root case has returned.
bool CanChangeType(const StructureNode& item, int32_t newType) {
    if (item.IsRoot() || item.data.Type == newType) return false;
    if (item.Parent()->data.Type == kUndefined) return false;
    if (IsMeasurementType(item.data.Type)) return false;
    std::vector<int32_t> childTypes;
    childTypes.reserve(item.ChildCount());
    for (const auto& child : item.Children())
        childTypes.push_back(child->data.Type);
    return TypeChangeAllowed(newType, item.Parent()->data.Type, childTypes);
}

EditResult ChangeType(StructureDocument& document, StructureNode& item, int32_t newType) {
    if (!CanChangeType(item, newType)) return {EditOutcome::kRefused};
    item.data.Type = newType;
    document.NotifyChanged(item);
    MarkModified(document);
    document.EditHooks().TreeChanged(document);
    return {EditOutcome::kDone, &item};
}

// The root is level 0 and never changes; items at levels 1 to 4 that are still undefined take the
// type at that index of kTypeByLevel, so an undefined item at level 3 becomes a Fuse, and deeper
// items stay undefined. The document is marked modified even when nothing changed.
void RedefineAll(StructureDocument& document) {
    static constexpr int32_t kTypeByLevel[] = {kUndefined, kObject, kBlock, kFuse, kConnection};
    if (document.Root() == nullptr) return;
    std::vector<std::pair<StructureNode*, int>> pending{{document.Root(), 0}};
    while (!pending.empty()) {
        auto [node, level] = pending.back();
        pending.pop_back();
        if (node->data.Type == kUndefined && level >= 1 && level <= 4) {
            node->data.Type = kTypeByLevel[level];
            document.NotifyChanged(*node);
        }
        for (const auto& child : node->Children())
            pending.emplace_back(child.get(), level + 1);
    }
    MarkModified(document);
    document.EditHooks().TreeChanged(document);
}

// Example: a root with children A (with child A1) and B gives A=1 PID -1 BID -1, A1=2 PID 1 BID
// -1, B=3 PID -1 BID 1. The root keeps its ID.
void RenumberItems(StructureDocument& document,
                   const std::function<void(StructureNode& item, int32_t oldId)>& visit) {
    StructureNode* root = document.Root();
    if (root == nullptr) return;
    int32_t position = 0;
    // Each entry carries the previous sibling: depth first, it and its whole subtree are
    // numbered before the entry is reached.
    std::vector<std::pair<StructureNode*, StructureNode*>> pending;
    auto pushChildren = [&pending](StructureNode& parent) {
        for (size_t i = parent.ChildCount(); i > 0; --i) {
            pending.emplace_back(&parent.Child(i - 1), i > 1 ? &parent.Child(i - 2) : nullptr);
        }
    };
    pushChildren(*root);
    while (!pending.empty()) {
        auto [node, previous] = pending.back();
        pending.pop_back();
        const int32_t oldId = node->data.ID;
        // A parent is numbered before its children are pushed, so parent->data.ID already holds
        // the new ID.
        node->data.ID = ++position;
        StructureNode* parent = node->Parent();
        node->data.PID = parent->IsRoot() ? -1 : parent->data.ID;
        node->data.BID = previous ? previous->data.ID : -1;
        if (visit) visit(*node, oldId);
        pushChildren(*node);
    }
    // The IDs changed under the document, so its index is rebuilt after the last one.
    document.RebuildIndex();
}

void SetShowIndexToPositions(StructureDocument& document) {
    int32_t position = 0;
    // Counts from 0 in the order ForEachItem visits the items.
    document.ForEachItem([&position](StructureNode& node) { node.data.ShowIndex = position++; });
}

// MutableRare is reached only when RareData exists, and nothing changes without rows. Example:
// rows [Block, item 5, item 3, item 9] with descendants of ShowIndex 3 then 5 become [item 3, item
// 5, item 9, Block].
void ReorderLimitRows(StructureNode& parent) {
    TProtocolValues* values =
        parent.data.RareData ? parent.data.MutableRare().ProtocolData.Values.get() : nullptr;
    if (values == nullptr || values->LimitRows.empty()) return;
    std::vector<TLimitRow> rows = std::move(values->LimitRows);
    std::vector<bool> taken(rows.size(), false);
    std::vector<TLimitRow> ordered;
    ordered.reserve(rows.size());
    // Takes the first unused non-Block row with that number, so duplicate rows are matched one per
    // item in tree order.
    auto takeRowOf = [&](int32_t itemNumber) {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!taken[i] && rows[i].RowKind != LimitRowKind::kBlock &&
                rows[i].ItemNumber == itemNumber) {
                taken[i] = true;
                ordered.push_back(std::move(rows[i]));
                return;
            }
        }
    };
    std::vector<StructureNode*> pending;
    for (size_t i = parent.ChildCount(); i > 0; --i)
        pending.push_back(&parent.Child(i - 1));
    while (!pending.empty()) {
        StructureNode* node = pending.back();
        pending.pop_back();
        // A measurement contributes no row, and its children are not visited either.
        if (IsMeasurementType(node->data.Type)) continue;
        takeRowOf(node->data.ShowIndex);
        for (size_t i = node->ChildCount(); i > 0; --i)
            pending.push_back(&node->Child(i - 1));
    }
    // Leftover item rows keep their original order; all Block rows follow after them.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!taken[i] && rows[i].RowKind != LimitRowKind::kBlock)
            ordered.push_back(std::move(rows[i]));
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!taken[i] && rows[i].RowKind == LimitRowKind::kBlock)
            ordered.push_back(std::move(rows[i]));
    }
    values->LimitRows = std::move(ordered);
}

}  // namespace tessaro
