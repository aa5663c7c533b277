/*
 * Keeps the attachment files of a document in a hidden folder beside it and ties each file to an
 * item by the ID in its name, "item name_ID_rest". AttachmentIdReader finds that ID, first by the
 * "name_ID_" prefixes of known items (needed when a name holds "_") and else by the plain rule.
 * Files of deleted items wait in a sub-folder of the attachment folder for an undo and are later
 * purged or returned. Moving or renaming an item renames its files, and MarkAttachedItems sets
 * each item's state image from one listing of the folder.
 */
#include "core/storage/attachments.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <system_error>

#include "core/structure/tree_change_log.h"

namespace tessaro {
namespace fs = std::filesystem;

// Named after the document's whole file name: "/docs/plan.tsr" gives "/docs/.plan.tsr_data".
fs::path AttachmentFolderOf(const fs::path& document) {
    return document.parent_path() / ("." + document.filename().string() + "_data");
}

// The plain rule reads the text between the first and the second "_": "Report_42_scan.png" gives
// 42. It gives 0 when there is no second "_", when that text is empty, is not wholly a number
// ("a_4x_b") or overflows int32_t, so 0 also stands for "no ID".
int32_t AttachmentIdOf(std::string_view fileName) {
    const size_t first = fileName.find('_');
    if (first == std::string_view::npos) return 0;
    const size_t second = fileName.find('_', first + 1);
    if (second == std::string_view::npos) return 0;
    const std::string_view text = fileName.substr(first + 1, second - first - 1);
    int32_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
    return id;
}

// Registers every item but the root. Without a root the reader stays empty and IdOf uses only the
// plain rule.
AttachmentIdReader::AttachmentIdReader(const StructureDocument& document) {
    if (document.Root() == nullptr) return;
    ForEachInSubtree(*document.Root(), [this](const StructureNode& node) {
        if (!node.IsRoot()) Add(node.data.Name, node.data.ID);
    });
}

// Names without "_" are skipped because the plain rule already reads their ID. For "a_b" with ID 7
// the prefix is "a_b_7_". upper_bound keeps the list longest-first, so a prefix is tried before
// any shorter one it starts with; equal lengths keep their order of adding, and duplicates stay.
void AttachmentIdReader::Add(std::string_view itemName, int32_t id) {
    if (itemName.find('_') == std::string_view::npos) return;
    std::string prefix = std::string(itemName) + "_" + std::to_string(id) + "_";
    const auto longer = [](const auto& a, const auto& b) {
        return a.first.size() > b.first.size();
    };
    const std::pair<std::string, int32_t> entry{std::move(prefix), id};
    prefixes_.insert(std::upper_bound(prefixes_.begin(), prefixes_.end(), entry, longer), entry);
}

// The first match in the longest-first order wins, so "a_b_7_x" is read as 7 and not by the plain
// rule, which would give 0.
int32_t AttachmentIdReader::IdOf(std::string_view fileName) const {
    for (const auto& [prefix, id] : prefixes_) {
        if (fileName.starts_with(prefix)) return id;
    }
    return AttachmentIdOf(fileName);
}

// Subfolders are skipped, so the staging folder of deleted files is never visited. A missing
// folder counts as empty and not as an error. Any other error stays in `error` and stops the walk.
// An entry whose type cannot be read is visited as a file.
void ForEachAttachment(const fs::path& folder,
                       const std::function<void(std::string_view name)>& visit,
                       std::error_code& error) {
    error.clear();
    fs::directory_iterator it(folder, error);
    if (error == std::errc::no_such_file_or_directory) {
        error.clear();
        return;
    }
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) continue;
        visit(it->path().filename().string());
    }
}

// Sorted by name, so callers never see directory order.
std::vector<std::string> ListAttachments(const fs::path& folder, std::error_code& error) {
    std::vector<std::string> names;
    ForEachAttachment(
        folder, [&](std::string_view name) { names.emplace_back(name); }, error);
    std::sort(names.begin(), names.end());
    return names;
}

// The listing error is dropped. The flag is only ever set here, never cleared, and only when files
// were found.
std::vector<std::string> ListAttachments(const fs::path& folder, StructureDocument* document) {
    std::error_code error;
    std::vector<std::string> names = ListAttachments(folder, error);
    if (!names.empty() && document != nullptr) document->hasAttachmentFolder = true;
    return names;
}

// Without a document the default reader knows no prefixes and reads IDs by the plain rule alone.
std::vector<std::string> AttachmentsOfItem(int32_t id, const fs::path& folder,
                                           StructureDocument* document) {
    std::vector<std::string> names = ListAttachments(folder, document);
    const AttachmentIdReader reader =
        document != nullptr ? AttachmentIdReader(*document) : AttachmentIdReader();
    std::erase_if(names, [&](const std::string& name) { return reader.IdOf(name) != id; });
    return names;
}

std::vector<std::string> AttachmentsOfItem(int32_t id, const fs::path& folder,
                                           const AttachmentIdReader& reader) {
    std::vector<std::string> names = ListAttachments(folder);
    std::erase_if(names, [&](const std::string& name) { return reader.IdOf(name) != id; });
    return names;
}

namespace {

// "item name_ID" and the rest of an old name (its "_" and what follows).
std::string NameWithRest(std::string_view itemName, int32_t id, std::string_view oldRest) {
    // The item name's "_" becomes "-" so the new name reads back by the plain rule as well. Path
    // characters are replaced in both parts. Example: "a/b_c", 5, "_scan.png" gives
    // "a-b-c_5_scan.png".
    std::string safeName(itemName);
    for (char& c : safeName) {
        // An item name is outside input: it must not turn the name into a path.
        if (c == '/' || c == '\\' || c == ':' || c == '\0' || c == '_') c = '-';
    }
    std::string rest(oldRest);
    for (char& c : rest) {
        if (c == '/' || c == '\\' || c == '\0') c = '-';
    }
    return safeName + "_" + std::to_string(id) + rest;
}

// The rest of a name by the rule: from its second "_" on; empty without one.
std::string_view RestByRule(std::string_view fileName) {
    // "Report_42_scan.png" gives "_scan.png"; "Report_42" gives an empty rest.
    const size_t first = fileName.find('_');
    const size_t second = first == std::string_view::npos ? first : fileName.find('_', first + 1);
    return second == std::string_view::npos ? std::string_view() : fileName.substr(second);
}

}  // namespace

std::string AttachmentNewName(std::string_view fileName, std::string_view itemName, int32_t id) {
    return NameWithRest(itemName, id, RestByRule(fileName));
}

// The rest is cut one character short of the prefix so that it keeps the prefix's last "_". For
// prefix "a_b_7_" and "a_b_7_x.png" the rest is "_x.png", and new name "c" with ID 9 gives
// "c_9_x.png".
std::string AttachmentIdReader::NewName(std::string_view fileName, std::string_view itemName,
                                        int32_t id) const {
    for (const auto& entry : prefixes_) {
        if (fileName.starts_with(entry.first))
            return NameWithRest(itemName, id, fileName.substr(entry.first.size() - 1));
    }
    return AttachmentNewName(fileName, itemName, id);
}

fs::path DeletedAttachmentsFolderOf(const fs::path& document) {
    return AttachmentFolderOf(document) / ".tessaro-deleted";
}

// Errors are ignored. The attachment folder goes only when the staging folder was its last
// content.
void PurgeDeletedAttachments(const fs::path& document) {
    if (document.empty()) return;
    std::error_code error;
    const fs::path staged = DeletedAttachmentsFolderOf(document);
    if (!fs::exists(staged, error)) return;
    fs::remove_all(staged, error);
    // Only an emptied folder goes: remove() refuses one that holds anything.
    fs::remove(AttachmentFolderOf(document), error);
}

// Each staged file goes back under its own name. A file whose rename fails stays staged, and then
// the staging folder stays too.
void ReturnDeletedAttachments(const fs::path& document) {
    if (document.empty()) return;
    std::error_code error;
    const fs::path staged = DeletedAttachmentsFolderOf(document);
    if (!fs::exists(staged, error)) return;
    const fs::path folder = AttachmentFolderOf(document);
    for (const std::string& file : ListAttachments(staged))
        fs::rename(staged / file, folder / file, error);
    fs::remove(staged, error);  // only when every file went back
}

// A folder that is not there counts as deleted, since remove_all reports no error for it.
bool DeleteFolderTree(const fs::path& folder) {
    std::error_code error;
    fs::remove_all(folder, error);
    return !error;
}

namespace {

// The set of item IDs that have files, from one listing of the folder.
std::set<int32_t> IdsWithFiles(const fs::path& folder, const AttachmentIdReader& reader) {
    std::set<int32_t> ids;
    for (const std::string& name : ListAttachments(folder))
        ids.insert(reader.IdOf(name));
    return ids;
}

// Moves a file; across file systems it copies and deletes. A target that exists is kept.
bool MoveFile(const fs::path& from, const fs::path& to) {
    // The exists test keeps a file already at the target, which matters where rename would replace
    // it. The copy fallback covers a rename that fails, such as across file systems. A source that
    // cannot be removed after the copy still counts as moved.
    std::error_code error;
    if (fs::exists(to, error)) return false;
    fs::rename(from, to, error);
    if (!error) return true;
    fs::copy_file(from, to, error);
    if (error) return false;
    fs::remove(from, error);
    return true;
}

}  // namespace

// Returns the listing error text or an empty string. When no file is found, the marks and the
// folder flag stay as they were. Only items whose mark changes are notified. A partial listing
// still marks by the files it did see.
std::string MarkAttachedItems(StructureDocument& document) {
    if (document.path.empty() || document.Root() == nullptr) return {};
    const fs::path folder = AttachmentFolderOf(document.path);
    const AttachmentIdReader reader(document);
    std::set<int32_t> ids;
    std::error_code error;
    ForEachAttachment(
        folder, [&](std::string_view name) { ids.insert(reader.IdOf(name)); }, error);
    const std::string listError = error ? folder.string() + ": " + error.message() : std::string();
    if (ids.empty()) return listError;
    document.hasAttachmentFolder = true;
    document.ForEachItem([&](StructureNode& node) {
        const int32_t image =
            ids.contains(node.data.ID) ? kStateImageHasAttachments : kStateImageNoAttachments;
        if (node.stateImage == image) return;
        node.stateImage = image;
        document.NotifyChanged(node);
    });
    return listError;
}

// Lists the folder on every call. It is false at once when the document has no folder flag or no
// path.
bool FileAttachments::SubtreeHasAttachments(const StructureDocument& document,
                                            const StructureNode& item) {
    if (!document.hasAttachmentFolder || document.path.empty()) return false;
    const std::set<int32_t> ids =
        IdsWithFiles(AttachmentFolderOf(document.path), AttachmentIdReader(document));
    bool found = false;
    ForEachInSubtree(
        item, [&](const StructureNode& node) { found = found || ids.contains(node.data.ID); });
    return found;
}

// Files of every ID in the subtree are staged for an undo. An older staged file of the same name
// is removed first, because MoveFile would refuse to replace it. The flag is cleared once the
// folder holds no files, as subfolders do not count.
void FileAttachments::DeleteSubtreeAttachments(StructureDocument& document,
                                               const StructureNode& item) {
    if (document.path.empty()) return;
    const fs::path folder = AttachmentFolderOf(document.path);
    std::set<int32_t> ids;
    ForEachInSubtree(item, [&](const StructureNode& node) { ids.insert(node.data.ID); });
    std::error_code error;
    const AttachmentIdReader reader(document);
    const fs::path staged = DeletedAttachmentsFolderOf(document.path);
    for (const std::string& file : ListAttachments(folder)) {
        if (!ids.contains(reader.IdOf(file))) continue;
        // Kept for an undo; a file that cannot be kept is deleted, as it was before.
        fs::create_directories(staged, error);
        fs::remove(staged / file, error);  // an older copy of the same item's file
        if (!MoveFile(folder / file, staged / file)) fs::remove(folder / file, error);
    }
    if (ListAttachments(folder).empty()) document.hasAttachmentFolder = false;
}

// The reader holds only the subtree's names, which read the staged files' IDs. A staged file whose
// name is already taken in the folder is not moved and stays staged.
void FileAttachments::RestoreSubtreeAttachments(StructureDocument& document,
                                                const StructureNode& item) {
    if (document.path.empty()) return;
    const fs::path staged = DeletedAttachmentsFolderOf(document.path);
    std::set<int32_t> ids;
    AttachmentIdReader reader;
    ForEachInSubtree(item, [&](const StructureNode& node) {
        ids.insert(node.data.ID);
        reader.Add(node.data.Name, node.data.ID);
    });
    const fs::path folder = AttachmentFolderOf(document.path);
    bool returned = false;
    for (const std::string& file : ListAttachments(staged)) {
        if (ids.contains(reader.IdOf(file)) && MoveFile(staged / file, folder / file))
            returned = true;
    }
    // The marks of the tree follow the folder as they do after opening.
    if (returned) MarkAttachedItems(document);
}

// The moved item's old ID and name are added to the reader because the item is no longer in the
// source. The first attachment of the target creates its folder and gives every target item the
// "no attachments" mark. Files keep their names when the ID stays the same. Only the moves that
// succeeded are recorded for undo and redo.
void FileAttachments::MoveItemAttachments(StructureDocument& source, int32_t oldId,
                                          StructureDocument& target, StructureNode& copy) {
    if (source.path.empty() || target.path.empty()) return;
    const fs::path from = AttachmentFolderOf(source.path);
    AttachmentIdReader reader(source);
    reader.Add(copy.data.Name, oldId);  // the item has left the source
    const std::vector<std::string> files = AttachmentsOfItem(oldId, from, reader);
    if (files.empty()) return;
    const fs::path to = AttachmentFolderOf(target.path);
    if (!target.hasAttachmentFolder) {
        std::error_code error;
        fs::create_directories(to, error);
        target.hasAttachmentFolder = true;
        target.ForEachItem([&](StructureNode& node) {
            node.stateImage = kStateImageNoAttachments;
            target.NotifyChanged(node);
        });
    }
    copy.stateImage = kStateImageHasAttachments;
    target.NotifyChanged(copy);
    std::vector<std::pair<std::string, std::string>> moved;  // old name, new name
    for (const std::string& file : files) {
        const std::string name =
            copy.data.ID == oldId ? file : reader.NewName(file, copy.data.Name, copy.data.ID);
        if (MoveFile(from / file, to / name)) moved.emplace_back(file, name);
    }
    // An undo of the move takes the files back to the item's old place and name, a redo along
    // again: the two documents' steps go together, so both folders are there.
    if (TreeChangeLog* log = target.ChangeLog(); log != nullptr && !moved.empty()) {
        log->Besides([from, to, moved](bool forward) {
            for (const auto& [oldName, newName] : moved) {
                if (forward)
                    MoveFile(from / oldName, to / newName);
                else
                    MoveFile(to / newName, from / oldName);
            }
        });
    }
}

// The old name is added so that files still named after it are found and renamed; the longest
// matching prefix sets the rest. A new name that is already taken is refused by MoveFile, and that
// file keeps its old name.
void FileAttachments::RenameItemAttachments(StructureDocument& document, StructureNode& item,
                                            const std::string& oldName) {
    if (document.path.empty()) return;
    const fs::path folder = AttachmentFolderOf(document.path);
    AttachmentIdReader reader(document);
    reader.Add(oldName, item.data.ID);  // the files still carry the name before the rename
    for (const std::string& file : AttachmentsOfItem(item.data.ID, folder, reader)) {
        const std::string name = reader.NewName(file, item.data.Name, item.data.ID);
        if (name != file) MoveFile(folder / file, folder / name);
    }
}

}  // namespace tessaro
