#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/structure/structure_document.h"

namespace tessaro {

inline constexpr int kWrittenFileVersion = 7;
inline constexpr int kWrittenCodePage = 1252;

// The document file's bytes. Renumbers the items as it goes (ID = position in display order);
// onItem runs for each item right after it got its new ID.
std::string SerializeDocument(
    StructureDocument& document,
    const std::function<void(StructureNode& item, int32_t oldId)>& onItem = {});

struct WriteResult {
    bool ok = true;
    std::string error;                          // what went wrong with the file
    std::vector<std::string> attachmentIssues;  // attachment files that could not follow

    explicit operator bool() const { return ok; }
    // The message the program shows when the file could not be written.
    static std::string_view FailureMessageKey();
};

// Writes the document to path atomically: a temporary file beside the target replaces it only
// when the whole write succeeded, so a failed save leaves the old file as it was. The
// attachment files follow the new IDs. On success the document is no longer modified, its
// path is path and it counts as saved.
WriteResult WriteDocument(StructureDocument& document, const std::filesystem::path& path);

}  // namespace tessaro
