#pragma once

#include <string>
#include <vector>

#include "core/common/settings_store.h"

namespace tessaro {

// The File menu's list of recently opened documents. Every open and save appends, oldest
// first; a path equal to the newest entry is not appended again, but an older duplicate is
// (opening A, B, A lists A twice). Only the four newest are stored, in "File_1" (newest) to
// "File_4".
class RecentFileList {
public:
    static constexpr int kStoredCount = 4;

    // The path becomes the newest entry; an older entry naming the same file leaves the list.
    void Add(const std::string& path);
    // The k-th newest path (k from 1); empty when the list is shorter.
    std::string Newest(int k) const;
    int Size() const { return static_cast<int>(paths_.size()); }

    void Load(const SettingsStore& settings);
    void Save(SettingsStore& settings) const;

private:
    std::vector<std::string> paths_;  // oldest first
};

// Whether two paths name the same file: equal once resolved against the file system
// ("..", ".", symbolic links), or equal as written when they cannot be resolved.
bool SameDocumentPath(const std::string& a, const std::string& b);

// The menu form of a path: its tail from a folder separator on, after "...", once the tail is
// longer than 15 characters; a short path stays whole. Both "\" and "/" separate folders.
std::string ShortenedPath(const std::string& path);

// "1: " to "4: " followed by the shortened path: the caption of recent entry k.
std::string RecentEntryCaption(int k, const std::string& path);

}  // namespace tessaro
