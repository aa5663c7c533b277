#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/storage_limits.h"
#include "core/structure/structure_document.h"
#include "core/structure/text_lookup.h"

namespace tessaro {

// Where the result decoder plugs into loading. The reader hands over every "FP_String" line
// that starts with "F", with the item's result grammar version, and tells when an item is
// complete.
class FunctionLineSink {
public:
    virtual ~FunctionLineSink() = default;
    virtual void FunctionLine(TStructItemData& item, std::string_view line, int32_t protVer) = 0;
    // The item is complete and in its place: it stays where it is until ItemsRead.
    virtual void ItemLoaded(TStructItemData& /*item*/) {}
    // No more items come (all were read, or reading stopped); once this returns the sink no
    // longer touches them.
    virtual void ItemsRead() {}
    // The instrument data section has been read (the regional variant is derived from it).
    virtual void InstrumentDataRead(TInstrumentData& /*data*/) {}
};

// The highest file version whose keys the reader knows; a higher number is read with the
// keys it shares with this one, and the document counts as read incompletely.
inline constexpr int32_t kHighestKnownVersion = 32;

struct ReadOptions {
    // The document is filled by a download or an import (their end data section is empty).
    bool filledByImport = false;
    FunctionLineSink* sink = nullptr;
    // Texts of the root ("AllItems_15") and of the item that collects orphans ("UnKnown_15").
    TextLookup texts;
    // A larger file is refused before it is read into memory.
    uint64_t maxFileBytes = StorageLimits().maxDocumentBytes;
    // How much of the file ReadDocument holds at a time: large enough that moving on costs
    // nothing next to reading the bytes, small enough to stay in the cache.
    size_t windowBytes = size_t{1} << 18;
};

struct ReadResult {
    bool ok = true;
    size_t errorLine = 0;  // 1-based line of the fault
    std::string error;     // what is wrong, in English, for logs and the command line
    int32_t version = 0;
    // The file was read, but not all of it: what was left out, in English, with its line.
    // The document then carries readIncompletely, so that Save does not overwrite the file.
    std::string warning;
    size_t warningLine = 0;
    // Attachment files that a save which died earlier left on the wrong item and that could
    // not be put right (their names and why).
    std::vector<std::string> attachmentIssues;
    // The attachment folder is there but could not be listed: its files mark no item.
    std::string attachmentListError;

    explicit operator bool() const { return ok; }
    bool Incomplete() const { return ok && !warning.empty(); }
};

// Fills the document from the bytes of a document file. On failure the document is left as it
// was: nothing half-read is ever shown. Bytes that are no document at all (no section line,
// NUL bytes before the first one, nothing) are refused; a leading byte-order mark and CR CR LF
// line ends are read as if they were not there.
ReadResult ReadDocumentBytes(StructureDocument& document, std::string_view bytes,
                             const ReadOptions& options);

// Reads the file, marks the items that have attachment files and remembers the path.
ReadResult ReadDocument(StructureDocument& document, const std::filesystem::path& path,
                        const ReadOptions& options);

}  // namespace tessaro
