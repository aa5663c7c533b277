#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessaro {

class StructureDocument;
class StructureNode;
struct TStructItemData;

// Lets a view follow the tree without rebuilding it. Each change comes as a pair: the "About"
// call while the tree still has its old shape, then the call after the change.
class StructureObserver {
public:
    virtual ~StructureObserver() = default;
    virtual void ItemAboutToBeInserted(const StructureNode& /*parent*/, size_t /*index*/) {}
    virtual void ItemInserted(const StructureNode& /*parent*/, size_t /*index*/) {}
    virtual void ItemAboutToBeRemoved(const StructureNode& /*parent*/, size_t /*index*/) {}
    virtual void ItemRemoved(const StructureNode& /*parent*/, size_t /*index*/) {}
    // newIndex is the child index the item will have under newParent once moved.
    virtual void ItemAboutToBeMoved(const StructureNode& /*item*/,
                                    const StructureNode& /*newParent*/, size_t /*newIndex*/) {}
    virtual void ItemMoved(const StructureNode& /*item*/) {}
    // The name, type, image or state image of the item changed.
    virtual void ItemChanged(const StructureNode& /*item*/) {}
    // The whole tree was replaced (load, clear).
    virtual void TreeAboutToBeReset() {}
    virtual void TreeReset() {}
};

// Where the report data, the result display and the verdicts keep themselves in step with
// tree edits. The structure code calls these at fixed points; the subsystems that own the
// work plug in here.
class StructureEditHooks {
public:
    virtual ~StructureEditHooks() = default;
    // A new item was added (DE rows: a new Block gets its own data, a new circuit a row).
    virtual void ItemAdded(StructureDocument& /*document*/, StructureNode& /*item*/) {}
    // An item is about to be deleted (DE rows of a circuit and the circuits below it).
    virtual void ItemAboutToBeDeleted(StructureDocument& /*document*/, StructureNode& /*item*/) {}
    // A Measurement left formerParent by a delete or a move (DE rows of the Block above).
    virtual void MeasurementRemoved(StructureDocument& /*document*/,
                                    StructureNode& /*formerParent*/,
                                    const TStructItemData& /*measurement*/) {}
    // A drop moved item under target (Update item data of the Objects above old and new place).
    // formerParent is the item's parent before the drop, in source.
    virtual void ItemMoved(StructureDocument& /*target*/, StructureNode& /*item*/,
                           StructureDocument& /*source*/, StructureNode& /*formerParent*/) {}
    // An item got a new name (report data that shows it).
    virtual void ItemRenamed(StructureDocument& /*document*/, StructureNode& /*item*/) {}
    // The tree changed: verdicts and the result table are due.
    virtual void TreeChanged(StructureDocument& /*document*/) {}
};

// The attachment files that follow items (kept beside the document file).
class AttachmentHooks {
public:
    virtual ~AttachmentHooks() = default;
    // Whether the item or an item below it has attachment files.
    virtual bool SubtreeHasAttachments(const StructureDocument& /*document*/,
                                       const StructureNode& /*item*/) {
        return false;
    }
    // Takes the files of the item and of every item below it out of the folder, where an undo
    // can bring them back until the document is saved or closed.
    virtual void DeleteSubtreeAttachments(StructureDocument& /*document*/,
                                          const StructureNode& /*item*/) {}
    // An undo brought the item back: its files and those of the items below it return.
    virtual void RestoreSubtreeAttachments(StructureDocument& /*document*/,
                                           const StructureNode& /*item*/) {}
    // Moves the files of the item that had oldId in source to copy in target.
    virtual void MoveItemAttachments(StructureDocument& /*source*/, int32_t /*oldId*/,
                                     StructureDocument& /*target*/, StructureNode& /*copy*/) {}
    // Renames the item's files after its name changed.
    virtual void RenameItemAttachments(StructureDocument& /*document*/, StructureNode& /*item*/,
                                       const std::string& /*oldName*/) {}
};

}  // namespace tessaro
