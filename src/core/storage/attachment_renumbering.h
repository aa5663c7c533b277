#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/common/file_stamp.h"
#include "core/storage/attachments.h"
#include "core/storage/move_plan.h"
#include "core/structure/structure_document.h"

namespace tessaro {

// Keeps the attachment files in step while a document is written: each item's files follow
// its new ID. At the same path the files are renamed in place; at another path they are
// copied into the new document's folder and the old folder stays as it was.
//
// A save may die at any moment, so nothing is changed before the whole change is planned and
// written down: the plan goes into a journal beside the attachment folder (written
// atomically) together with a fingerprint of the new document file; then the files are moved
// or copied aside, then the document file replaces the old one, then the files take their new
// names and the journal is removed. A folder that refuses the moves refuses the save before
// the document file is touched. Whoever opens
// or saves the document next and finds a journal finishes the plan when the document file on
// disk is the new one, and rolls it back when it is still the old one, so the files and the
// document always agree. Renames go through a hidden sub-folder in two steps, so that a file
// that takes another file's old name never meets it.
class AttachmentRenumbering {
public:
    // `ids` reads the item IDs of the files as the items had them before the save numbered them.
    AttachmentRenumbering(const StructureDocument& document, const std::filesystem::path& newPath,
                          AttachmentIdReader ids = {});

    // One item as it is written: its ID before this save, its new ID and its name.
    void Item(int32_t oldId, int32_t newId, const std::string& itemName);

    // Before the document file replaces the old one: writes the journal and carries the plan
    // out as far as it can be without the new file (files for another path are copied into a
    // staging folder, files renamed in place are moved into the hidden sub-folder), so that a
    // folder that refuses shows before anything is committed. documentFingerprint identifies
    // the new document file's bytes. An empty string on success; otherwise why the files cannot
    // follow, everything is as it was and the save must not go on.
    std::string Prepare(uint64_t documentFingerprint);
    // After the document file was replaced: finishes the plan and removes the journal (which
    // stays when some file could not be put in place, so that the next open finishes it).
    // Returns the files that could not follow their items (with the reason).
    std::vector<std::string> Apply();
    // The document file was not replaced: undoes Prepare.
    void Abandon();

private:
    void Plan();
    std::string CopyIntoStaging();
    std::string MoveOutBeforeCommit();

    bool active_ = false;
    bool samePlace_ = false;
    std::filesystem::path oldFolder_;
    std::filesystem::path newFolder_;
    std::string listError_;  // the old folder is there but could not be listed
    // The old folder's whole listing (plan_.names) and the moves of the files that change.
    MovePlan plan_;
    // (ID in the file name, index into the listing) by ID; an item that takes its files marks
    // their entries claimed.
    std::vector<std::pair<int32_t, uint32_t>> byId_;
    AttachmentIdReader reader_;  // the IDs and names of the files, as the items had them
    std::vector<std::string> problems_;
    bool prepared_ = false;
};

// The journal and the check for a changed file must agree on a file's fingerprint.
using DocumentFingerprint = ByteFingerprint;

// Finishes or rolls back a renumbering that a dead save of this document left, by the
// fingerprint of the document file's bytes as they are now. Returns what could not be put
// right; nothing when there was no journal.
std::vector<std::string> RecoverAttachmentRenumbering(const std::filesystem::path& document,
                                                      uint64_t documentFingerprint);
// The same for the document file's bytes at hand (the fingerprint is taken only when there is
// a journal).
std::vector<std::string> RecoverAttachmentRenumberingOf(const std::filesystem::path& document,
                                                        std::string_view documentBytes);
// The same, reading the document file for its fingerprint.
std::vector<std::string> RecoverAttachmentRenumbering(const std::filesystem::path& document);

// The journal of a document's attachment renumbering.
std::filesystem::path AttachmentJournalOf(const std::filesystem::path& document);

}  // namespace tessaro
