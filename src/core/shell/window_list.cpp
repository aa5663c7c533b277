/*
 * Computes cascade offsets, captions and Window menu entries for document windows from their
 * paths.
 */
#include "core/shell/window_list.h"

#include <cmath>

namespace tessaro {

int CascadeOffset(int openDocumentCount) {
    // Rounded to the nearest pixel: 3 documents give 3 x 17 x 1.35 = 68.85, so 69.
    return static_cast<int>(std::lround(openDocumentCount * 17 * 1.35));
}

std::string FileNamePart(const std::string& path) {
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string DocumentCaption(const std::string& path, const std::string& prefix) {
    if (prefix.empty()) return FileNamePart(path);
    return prefix + "     (" + FileNamePart(path) + ")";
}

std::vector<WindowEntry> WindowMenuEntries(const std::vector<OpenWindow>& windowsActiveFirst) {
    constexpr size_t kMaxEntries = 12;
    std::vector<WindowEntry> entries;
    for (size_t i = 0; i < windowsActiveFirst.size() && i < kMaxEntries; ++i) {
        // Menu captions show only the file name, never the prefix, and only the first (active)
        // window is checked.
        entries.push_back({FileNamePart(windowsActiveFirst[i].path), windowsActiveFirst[i].serial, i == 0});
    }
    return entries;
}

}  // namespace tessaro
