#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/structure/text_lookup.h"

namespace tessaro {

// A packed document is a ZIP archive of a document file and its attachment folder. Only the
// extensions ".TSRX" and ".tsrx" mark one; any other spelling is an import file.
bool IsPackedDocumentPath(const std::filesystem::path& path);

// The document an archive unpacks to: its path without the last character.
std::filesystem::path PackedDocumentTarget(const std::filesystem::path& archive);

// The question asked before an existing document is replaced.
std::string OverwriteQuestion(const std::filesystem::path& document, const TextLookup& texts);

struct UnpackResult {
    enum class Outcome { kUnpacked, kDeclined, kFailed };
    Outcome outcome = Outcome::kUnpacked;
    std::filesystem::path document;  // the unpacked document file
    std::string_view messageKey;     // the message to show, if any
    std::string error;               // what went wrong, in English

    bool Unpacked() const { return outcome == Outcome::kUnpacked; }
};

// Unpacks every entry into the archive's folder, keeping folder names and replacing files.
// When the document exists, confirmOverwrite decides; yes deletes its attachment folder
// first. An entry with an absolute path or a ".." part refuses the whole archive before
// anything is written.
UnpackResult UnpackDocument(
    const std::filesystem::path& archive,
    const std::function<bool(const std::filesystem::path& existing)>& confirmOverwrite);

}  // namespace tessaro
