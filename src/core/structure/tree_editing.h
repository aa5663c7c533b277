#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/structure/structure_document.h"
#include "core/structure/text_lookup.h"

namespace tessaro {

// How an editing command ended. A view shows the message of MessageKey() in an information
// box when it is not empty; a refusal without a key is silent (a refused drop).
enum class EditOutcome {
    kDone,
    kRefused,  // not allowed here; nothing changed
    kTooDeep,  // would exceed the level limit; nothing changed
};

struct EditResult {
    EditOutcome outcome = EditOutcome::kDone;
    StructureNode* item = nullptr;  // the new, moved or changed item

    bool Succeeded() const { return outcome == EditOutcome::kDone; }
    std::string_view MessageKey() const;
};

// The name of a new item: the base name followed by one more than the largest number that
// follows the base name among the children of parent (none: 1).
std::string DefaultItemName(const StructureNode* parent, std::string_view baseName);

// A copy of the document's item template with its own line lists.
TStructItemData NewItemRecord(const StructureDocument& document);

// Adds an item of the type. The caller has filled the template for the type (FillTemplate):
// its Name is the base of the default name. An empty tree gets its root only. Objects go
// under the root, anything else under the selected item (the root when none).
EditResult AddItem(StructureDocument& document, int32_t type, StructureNode* selected);

// A new document: the root and one Object named after the template's base name.
void CreateNewDocumentTree(StructureDocument& document);

// The question asked before a delete; German puts the name first.
std::string DeleteConfirmationText(const TextLookup& texts, std::string_view languageKey,
                                   std::string_view itemName);
// The caption of that question.
std::string_view DeleteConfirmationCaptionKey();

// Deletes the item (null: the root) with its subtree, after the user confirmed. Deleting the
// root recreates an empty root.
EditResult DeleteItem(StructureDocument& document, StructureNode* item);

// A drag of the source tree's selected item onto targetItem of the target tree.
struct DragRequest {
    StructureDocument& source;
    StructureNode& dragged;
    StructureDocument& target;
    StructureNode* targetItem;
    bool moveMode = false;  // the Move up/down switch: reorder among siblings
};

bool DragOver(const DragRequest& request);
// Performs the drop (it re-checks DragOver). A drop is always a move, also between documents.
EditResult DragDrop(const DragRequest& request);

// Copies item with its subtree as the last child of newParent. Into another document every
// copy gets a new ID of the target and the attachment files move along.
StructureNode& CopySubtree(const StructureNode& item, StructureNode& newParent,
                           StructureDocument& source, StructureDocument& target);

bool CanChangeType(const StructureNode& item, int32_t newType);
EditResult ChangeType(StructureDocument& document, StructureNode& item, int32_t newType);

// Undefined items become Object, Block, Fuse or Connection by their level (1-4).
void RedefineAll(StructureDocument& document);

// The numbering of a save: every item but the root, in display order, gets its position as ID
// (the first Object is 1); PID is the parent's ID (-1 under the root), BID the previous
// sibling's (-1 for a first child). visit runs for each item right after it got its new ID.
void RenumberItems(StructureDocument& document,
                   const std::function<void(StructureNode& item, int32_t oldId)>& visit = {});

// Sets ShowIndex of every item to its position in display order (root 0).
void SetShowIndexToPositions(StructureDocument& document);

// Puts the limit rows of parent's general protocol values in tree order (rows of the items
// below it, by item number = ShowIndex, depth first, measurements skipped); the Block's own
// row goes last; rows that match no item are kept, before that last row.
void ReorderLimitRows(StructureNode& parent);

}  // namespace tessaro
