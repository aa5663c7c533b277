#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/document_reader.h"
#include "core/structure/document_header.h"
#include "core/structure/text_lookup.h"

namespace tessaro {

// Hexadecimal numbers of import files, read leniently: 0-9, a-f and A-F count as digits, any
// other character counts 0; each character shifts the value by one digit. Empty is 0.
int32_t HexValue(std::string_view text);

// Splits an "F" line of the codes 22, 23, 24, 30, 31 and 32 into one line per fixed-width
// piece of its fifth field; other lines come back unchanged.
std::vector<std::string> SplitFunctionLine(std::string_view line);

// The name of a measurement from its "#PN" display line: the first text run when the line
// type is "N"; empty otherwise.
std::string MeasurementNameOf(std::string_view displayLine);

// Converts the bytes of an import file into a document file (the intermediate document). The
// header block overwrites fields 1-11 of instrument.
std::string ConvertImportFile(std::string_view importBytes, TInstrumentData& instrument,
                              const TextLookup& texts);

struct ImportResult {
    bool ok = true;
    std::string_view messageKey;  // the message to show when not ok
    std::string error;            // what went wrong, in English
    std::filesystem::path intermediateFile;
};

// The file side of importing: converts the import file into "#Import" + n + "#" in the
// results folder and reads that into the document, which then takes the import file's path
// with the extension ".TSR", stays unsaved and carries the imported instrument data.
ImportResult ImportDocument(StructureDocument& document, const std::filesystem::path& importFile,
                            const std::filesystem::path& resultsFolder, int importNumber,
                            TInstrumentData& instrument, const ReadOptions& options);

}  // namespace tessaro
