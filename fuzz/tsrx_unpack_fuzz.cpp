// Arbitrary bytes as a packed document, unpacked over an existing document with attachments:
// whatever happens, nothing may land outside the folder, and a failed unpack must leave the
// existing files exactly as they were.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/common/file_io.h"
#include "core/storage/packed_document.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file())
            contents[fs::relative(it->path(), folder).generic_string()] =
                tessaro::ReadFileBytes(it->path()).value_or("?");
    }
    return contents;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path root =
        fs::temp_directory_path() / ("tessaro-unpack-fuzz-" + std::to_string(getpid()));
    const fs::path folder = root / "site";
    fs::remove_all(root);
    fs::create_directories(folder / ".Plant.TSR_data");
    // Plain writes: the harness needs no durability, only speed.
    std::ofstream(folder / "Plant.TSR", std::ios::binary) << "old document";
    std::ofstream(folder / ".Plant.TSR_data" / "Hall_1_a.jpg", std::ios::binary) << "old picture";
    const fs::path archive = folder / "Plant.TSRX";
    std::ofstream(archive, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const auto before = Contents(folder);

    tessaro::StorageLimits limits;
    limits.maxUnpackedBytes = 4 << 20;
    const tessaro::UnpackResult result = tessaro::UnpackDocument(
        archive, [](const fs::path&) { return true; }, limits);
    if (result.outcome == tessaro::UnpackResult::Outcome::kFailed && result.messageKey.empty() &&
        Contents(folder) != before) {
        __builtin_trap();  // a refused or damaged archive changed the folder
    }
    for (const auto& entry : fs::directory_iterator(root)) {
        if (entry.path() != folder) __builtin_trap();  // something landed beside the folder
    }
    fs::remove_all(root);
    return 0;
}
