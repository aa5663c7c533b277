#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/storage/storage_limits.h"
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
// When the document exists, confirmOverwrite decides; yes replaces its attachment folder too.
//
// Nothing in the folder changes until the whole archive has been checked and extracted:
// entries go into a hidden staging folder first (sizes and checksums verified), and only then
// take the place of the old files, which come back if anything fails on the way. An archive is
// refused before anything is written when an entry would land outside the folder (absolute
// path, drive letter, ".."), would replace the archive itself, is a symbolic link, or when the
// entries expand beyond the limits; an existing folder on the way that is a symbolic link is
// never written through.
UnpackResult UnpackDocument(
    const std::filesystem::path& archive,
    const std::function<bool(const std::filesystem::path& existing)>& confirmOverwrite,
    const StorageLimits& limits = {});

}  // namespace tessaro
