#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/structure/structure_document.h"

namespace tessaro {

// The folder of attached files beside a document: ".Plant.TSR_data" for Plant.TSR.
std::filesystem::path AttachmentFolderOf(const std::filesystem::path& document);

// The item ID of an attachment name "item name_ID_rest": the text between the first and the
// second "_" as a decimal number; 0 when it is not one.
int32_t AttachmentIdOf(std::string_view fileName);

// Reads the item ID of a document's attachment names. New names never hold "_" before the ID,
// but folders written before (and by other programs) name files after items whose names hold
// "_" as they are: "Main_Board_5_x.pdf" is item 5 "Main_Board" although the rule reads
// "Board". A name that starts with such an item's whole name and ID belongs to that item;
// every other name is read by the rule.
class AttachmentIdReader {
public:
    AttachmentIdReader() = default;
    explicit AttachmentIdReader(const StructureDocument& document);
    // An item the document may no longer hold (a name before a rename, an item moved away).
    void Add(std::string_view itemName, int32_t id);
    int32_t IdOf(std::string_view fileName) const;
    // AttachmentNewName, with the rest taken after the whole item name and ID where the file
    // starts with one this reader knows.
    std::string NewName(std::string_view fileName, std::string_view itemName, int32_t id) const;

private:
    std::vector<std::pair<std::string, int32_t>> prefixes_;  // "Main_Board_5_", longest first
};

// Every file of the folder (no sub-folders); a missing folder gives nothing. When files are
// found and a document is given, its attachment flag is set.
std::vector<std::string> ListAttachments(const std::filesystem::path& folder,
                                         StructureDocument* document = nullptr);
// Every file of the folder (no sub-folders) in the order the folder gives them, without a list
// of them all. A missing folder is no error; error says why a folder that is there could not be
// listed, wholly or in part.
void ForEachAttachment(const std::filesystem::path& folder,
                       const std::function<void(std::string_view name)>& visit,
                       std::error_code& error);
// ListAttachments with the error of ForEachAttachment (what was listed is given).
std::vector<std::string> ListAttachments(const std::filesystem::path& folder,
                                         std::error_code& error);
std::vector<std::string> AttachmentsOfItem(int32_t id, const std::filesystem::path& folder,
                                           StructureDocument* document = nullptr);
// The same, with the IDs read by `reader`.
std::vector<std::string> AttachmentsOfItem(int32_t id, const std::filesystem::path& folder,
                                           const AttachmentIdReader& reader);

// The name of an attachment after its item got a new name or ID: the item name, "_", the ID
// and the old name from its second "_" on. Path separators in the item name are replaced, so
// that the result is always a plain file name inside the attachment folder, and so is "_", so
// that every reader of the folder finds the ID between the first and the second "_".
std::string AttachmentNewName(std::string_view fileName, std::string_view itemName, int32_t id);

// Where the files of deleted items wait for an undo: a hidden folder inside the attachment
// folder, which no listing of attachments looks into.
std::filesystem::path DeletedAttachmentsFolderOf(const std::filesystem::path& document);
// The files of deleted items go for good, once the file no longer holds their items (saved in
// place); an attachment folder left empty goes with them.
void PurgeDeletedAttachments(const std::filesystem::path& document);
// The files of deleted items go back into the attachment folder: the file on disk still holds
// their items (the document was closed without saving, or saved elsewhere).
void ReturnDeletedAttachments(const std::filesystem::path& document);

// Deletes the folder with everything in it; a missing folder is fine.
bool DeleteFolderTree(const std::filesystem::path& folder);

// After loading: items with files get state image 76, every other item 77, and the document
// its attachment flag; without files nothing is marked. Returns why a folder that is there
// could not be listed (the folder and the reason); empty when it could.
std::string MarkAttachedItems(StructureDocument& document);

// The attachment side of tree edits (delete, move between documents, rename).
class FileAttachments : public AttachmentHooks {
public:
    bool SubtreeHasAttachments(const StructureDocument& document,
                               const StructureNode& item) override;
    void DeleteSubtreeAttachments(StructureDocument& document, const StructureNode& item) override;
    void RestoreSubtreeAttachments(StructureDocument& document, const StructureNode& item) override;
    void MoveItemAttachments(StructureDocument& source, int32_t oldId, StructureDocument& target,
                             StructureNode& copy) override;
    void RenameItemAttachments(StructureDocument& document, StructureNode& item,
                               const std::string& oldName) override;
};

}  // namespace tessaro
