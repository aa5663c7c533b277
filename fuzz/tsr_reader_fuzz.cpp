// Feeds arbitrary bytes to the document reader, then writes what it read and reads that again.
// The same bytes opened as a file a few bytes at a time must read the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/common/file_io.h"

#include "core/storage/document_reader.h"
#include "core/storage/document_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tessaro::ReadOptions options;
    options.filledByImport = size > 0 && (data[0] & 1) != 0;
    tessaro::StructureDocument document("All items");
    const tessaro::ReadResult read = tessaro::ReadDocumentBytes(document, bytes, options);

    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("tsr_reader_fuzz_" + std::to_string(::getpid()) + ".TSR");
    if (!tessaro::WriteFileAtomically(file, bytes).empty()) __builtin_trap();
    tessaro::ReadOptions windowed = options;
    windowed.windowBytes = 1 + (size > 0 ? data[size - 1] % 97 : 0);
    tessaro::StructureDocument opened("All items");
    const tessaro::ReadResult fromFile = tessaro::ReadDocument(opened, file, windowed);
    if (fromFile.ok != read.ok || fromFile.error != read.error || fromFile.warning != read.warning)
        __builtin_trap();
    if (!read) return 0;
    if (tessaro::SerializeDocument(opened) != tessaro::SerializeDocument(document))
        __builtin_trap();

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
