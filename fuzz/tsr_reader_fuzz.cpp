// Feeds arbitrary bytes to the document reader, then writes what it read and reads that again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/storage/document_reader.h"
#include "core/storage/document_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tessaro::ReadOptions options;
    options.filledByImport = size > 0 && (data[0] & 1) != 0;
    tessaro::StructureDocument document("All items");
    if (!tessaro::ReadDocumentBytes(document, bytes, options)) return 0;
    const std::string written = tessaro::SerializeDocument(document);
    tessaro::StructureDocument again("All items");
    if (!tessaro::ReadDocumentBytes(again, written, {}))
        __builtin_trap();  // our own output must read
    // The written file always has its items section, so a root may appear; beyond that only
    // empty measurements may disappear (they are dropped on load), nothing may be added.
    const size_t before = document.Root() ? document.ItemCount() : 1;
    if (again.ItemCount() > before) __builtin_trap();
    return 0;
}
