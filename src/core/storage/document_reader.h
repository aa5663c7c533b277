#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/structure/structure_document.h"
#include "core/structure/text_lookup.h"

namespace tessaro {

// Where the result decoder plugs into loading. The reader hands over every "FP_String" line
// that starts with "F", with the item's result grammar version, and tells when an item is
// complete (so that display lines and graph data of measurements can be made from it).
class FunctionLineSink {
public:
    virtual ~FunctionLineSink() = default;
    virtual void FunctionLine(TStructItemData& item, std::string_view line, int32_t protVer) = 0;
    virtual void ItemLoaded(TStructItemData& /*item*/) {}
    // The instrument data section has been read (the regional variant is derived from it).
    virtual void InstrumentDataRead(TInstrumentData& /*data*/) {}
};

struct ReadOptions {
    // The document is filled by a download or an import (their end data section is empty).
    bool filledByImport = false;
    FunctionLineSink* sink = nullptr;
    // Texts of the root ("AllItems_15") and of the item that collects orphans ("UnKnown_15").
    TextLookup texts;
};

struct ReadResult {
    bool ok = true;
    size_t errorLine = 0;  // 1-based line of the fault
    std::string error;     // what is wrong, in English, for logs and the command line
    int32_t version = 0;

    explicit operator bool() const { return ok; }
};

// Every file version the reader accepts; files below 2 are read as version 1.
bool IsReadableVersion(int32_t version);

// Fills the document from the bytes of a document file. On failure the document is left as it
// was: nothing half-read is ever shown.
ReadResult ReadDocumentBytes(StructureDocument& document, std::string_view bytes,
                             const ReadOptions& options);

// Reads the file, marks the items that have attachment files and remembers the path.
ReadResult ReadDocument(StructureDocument& document, const std::filesystem::path& path,
                        const ReadOptions& options);

}  // namespace tessaro
