// Feeds arbitrary bytes to the import file conversion and reads its output as a document.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/storage/document_reader.h"
#include "core/storage/kvt_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tessaro::TInstrumentData instrument;
    const std::string converted = tessaro::ConvertImportFile(bytes, instrument, {});
    tessaro::ReadOptions options;
    options.filledByImport = true;
    tessaro::StructureDocument document("All items");
    tessaro::ReadDocumentBytes(document, converted, options);
    return 0;
}
