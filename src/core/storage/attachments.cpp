#include "core/storage/attachments.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <system_error>

namespace tessaro {
namespace fs = std::filesystem;

fs::path AttachmentFolderOf(const fs::path& document) {
    return document.parent_path() / ("." + document.filename().string() + "_data");
}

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

std::vector<std::string> ListAttachments(const fs::path& folder, std::error_code& error) {
    std::vector<std::string> names;
    ForEachAttachment(
        folder, [&](std::string_view name) { names.emplace_back(name); }, error);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ListAttachments(const fs::path& folder, StructureDocument* document) {
    std::error_code error;
    std::vector<std::string> names = ListAttachments(folder, error);
    if (!names.empty() && document != nullptr) document->hasAttachmentFolder = true;
    return names;
}

std::vector<std::string> AttachmentsOfItem(int32_t id, const fs::path& folder,
                                           StructureDocument* document) {
    std::vector<std::string> names = ListAttachments(folder, document);
    std::erase_if(names, [id](const std::string& name) { return AttachmentIdOf(name) != id; });
    return names;
}

std::string AttachmentNewName(std::string_view fileName, std::string_view itemName, int32_t id) {
    std::string safeName(itemName);
    for (char& c : safeName) {
        // An item name is outside input: it must not turn the name into a path.
        if (c == '/' || c == '\\' || c == ':' || c == '\0') c = '-';
    }
    std::string rest;
    const size_t first = fileName.find('_');
    const size_t second = first == std::string_view::npos ? first : fileName.find('_', first + 1);
    if (second != std::string_view::npos) rest = std::string(fileName.substr(second));
    for (char& c : rest) {
        if (c == '/' || c == '\\' || c == '\0') c = '-';
    }
    return safeName + "_" + std::to_string(id) + rest;
}

bool DeleteFolderTree(const fs::path& folder) {
    std::error_code error;
    fs::remove_all(folder, error);
    return !error;
}

namespace {

// The set of item IDs that have files, from one listing of the folder.
std::set<int32_t> IdsWithFiles(const fs::path& folder) {
    std::set<int32_t> ids;
    for (const std::string& name : ListAttachments(folder))
        ids.insert(AttachmentIdOf(name));
    return ids;
}

// Moves a file; across file systems it copies and deletes. A target that exists is kept.
bool MoveFile(const fs::path& from, const fs::path& to) {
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

void MarkAttachedItems(StructureDocument& document) {
    if (document.path.empty() || document.Root() == nullptr) return;
    const std::set<int32_t> ids = IdsWithFiles(AttachmentFolderOf(document.path));
    if (ids.empty()) return;
    document.hasAttachmentFolder = true;
    document.ForEachItem([&](StructureNode& node) {
        node.stateImage =
            ids.contains(node.data.ID) ? kStateImageHasAttachments : kStateImageNoAttachments;
        document.NotifyChanged(node);
    });
}

bool FileAttachments::SubtreeHasAttachments(const StructureDocument& document,
                                            const StructureNode& item) {
    if (!document.hasAttachmentFolder || document.path.empty()) return false;
    const std::set<int32_t> ids = IdsWithFiles(AttachmentFolderOf(document.path));
    bool found = false;
    ForEachInSubtree(
        item, [&](const StructureNode& node) { found = found || ids.contains(node.data.ID); });
    return found;
}

void FileAttachments::DeleteSubtreeAttachments(StructureDocument& document,
                                               const StructureNode& item) {
    if (document.path.empty()) return;
    const fs::path folder = AttachmentFolderOf(document.path);
    std::set<int32_t> ids;
    ForEachInSubtree(item, [&](const StructureNode& node) { ids.insert(node.data.ID); });
    std::error_code error;
    for (const std::string& file : ListAttachments(folder)) {
        if (ids.contains(AttachmentIdOf(file))) fs::remove(folder / file, error);
    }
    if (ListAttachments(folder).empty()) {
        DeleteFolderTree(folder);
        document.hasAttachmentFolder = false;
    }
}

void FileAttachments::MoveItemAttachments(StructureDocument& source, int32_t oldId,
                                          StructureDocument& target, StructureNode& copy) {
    if (source.path.empty() || target.path.empty()) return;
    const fs::path from = AttachmentFolderOf(source.path);
    const std::vector<std::string> files = AttachmentsOfItem(oldId, from);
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
    for (const std::string& file : files) {
        const std::string name =
            copy.data.ID == oldId ? file : AttachmentNewName(file, copy.data.Name, copy.data.ID);
        MoveFile(from / file, to / name);
    }
}

void FileAttachments::RenameItemAttachments(StructureDocument& document, StructureNode& item,
                                            const std::string& /*oldName*/) {
    if (document.path.empty()) return;
    const fs::path folder = AttachmentFolderOf(document.path);
    for (const std::string& file : AttachmentsOfItem(item.data.ID, folder)) {
        const std::string name = AttachmentNewName(file, item.data.Name, item.data.ID);
        if (name != file) MoveFile(folder / file, folder / name);
    }
}

}  // namespace tessaro
