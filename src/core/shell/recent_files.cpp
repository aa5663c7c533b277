/*
 * Keeps the recent-document list oldest first, matches paths by resolved file identity, and maps
 * the list to settings keys and menu captions.
 */
#include "core/shell/recent_files.h"

#include <filesystem>

namespace tessaro {

bool SameDocumentPath(const std::string& a, const std::string& b) {
    if (a == b) return true;
    auto canonical = [](const std::string& path) {
        std::error_code error;
        // Each side resolves on its own; one that fails falls back to its lexical form, so "a/./b"
        // still equals "a/b".
        std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
        if (error) resolved = std::filesystem::path(path).lexically_normal();
        return resolved;
    };
    return canonical(a) == canonical(b);
}

void RecentFileList::Add(const std::string& path) {
    // Each document once: a path opened again moves to the front instead of pushing another
    // entry out of the four the menu shows.
    std::erase_if(paths_, [&](const std::string& entry) { return SameDocumentPath(entry, path); });
    paths_.push_back(path);
}

std::string RecentFileList::Newest(int k) const {
    // k = 1 reads the last element, which is the newest; k = 0 or k beyond the size gives empty.
    if (k < 1 || k > Size()) return {};
    return paths_[paths_.size() - static_cast<size_t>(k)];
}

void RecentFileList::Load(const SettingsStore& settings) {
    paths_.clear();
    // Stored newest first; kept oldest first.
    for (int k = kStoredCount; k >= 1; --k) {
        const std::string path = settings.ReadString("File_" + std::to_string(k), "");
        if (!path.empty()) paths_.push_back(path);
    }
}

void RecentFileList::Save(SettingsStore& settings) const {
    // An empty string goes to each key beyond the list's end, clearing what a longer list left
    // there.
    for (int k = 1; k <= kStoredCount; ++k) settings.WriteString("File_" + std::to_string(k), Newest(k));
}

std::string ShortenedPath(const std::string& path) {
    std::string tail;
    for (size_t i = path.size(); i-- > 0;) {
        tail.insert(tail.begin(), path[i]);
        // The tail includes its separator: for "C:\Data\Projects\roof.tsr" the cut falls at
        // "\Projects\roof.tsr" (18 characters), giving "...\Projects\roof.tsr".
        if ((path[i] == '\\' || path[i] == '/') && tail.size() > 15) return "..." + tail;
    }
    return tail;
}

std::string RecentEntryCaption(int k, const std::string& path) {
    return std::to_string(k) + ": " + ShortenedPath(path);
}

}  // namespace tessaro
