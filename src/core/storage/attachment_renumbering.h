#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/structure/structure_document.h"

namespace tessaro {

// Keeps the attachment files in step while a document is written: each item's files follow
// its new ID. At the same path the files are renamed in place; at another path they are
// copied into the new document's folder and the old folder stays as it was.
//
// A save may die at any moment, so nothing is changed before the whole change is planned and
// written down: the plan goes into a journal beside the attachment folder (written
// atomically) together with a fingerprint of the new document file, then the document file
// replaces the old one, then the plan is carried out and the journal removed. Whoever opens
// or saves the document next and finds a journal finishes the plan when the document file on
// disk is the new one, and rolls it back when it is still the old one, so the files and the
// document always agree. Renames go through a hidden sub-folder in two steps, so that a file
// that takes another file's old name never meets it.
class AttachmentRenumbering {
public:
    AttachmentRenumbering(const StructureDocument& document, const std::filesystem::path& newPath);

    // One item as it is written: its ID before this save, its new ID and its name.
    void Item(int32_t oldId, int32_t newId, const std::string& itemName);

    // Before the document file replaces the old one: copies files for another path into a
    // staging folder and writes the journal. documentFingerprint identifies the new document
    // file's bytes. An empty string on success; otherwise the save must not go on.
    std::string Prepare(uint64_t documentFingerprint);
    // After the document file was replaced: carries the plan out and removes the journal.
    // Returns the files that could not follow their items (with the reason).
    std::vector<std::string> Apply();
    // The document file was not replaced: undoes Prepare.
    void Abandon();

private:
    struct Move {
        std::string from;  // name in the old folder
        std::string to;    // name in the new folder
    };

    bool active_ = false;
    bool samePlace_ = false;
    std::filesystem::path oldFolder_;
    std::filesystem::path newFolder_;
    // One listing of the old folder, by the ID in the file names; an item takes its files out.
    std::unordered_map<int32_t, std::vector<std::string>> filesById_;
    std::set<std::string> staying_;  // files whose name this save does not change
    std::vector<Move> moves_;
    std::vector<std::string> problems_;
    bool prepared_ = false;
};

// A 64-bit fingerprint (FNV-1a) of a document file's bytes, fed piece by piece.
class DocumentFingerprint {
public:
    void Add(std::string_view bytes);
    uint64_t Value() const { return value_; }

private:
    uint64_t value_ = 14695981039346656037ull;
};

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
