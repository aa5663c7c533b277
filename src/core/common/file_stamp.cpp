/*
 * Builds file stamps from the file system's size and modification ticks plus an FNV-1a
 * fingerprint. The fingerprint is either computed by reading the file in 64 KiB pieces or supplied
 * by a caller that has just written the bytes.
 */
#include "core/common/file_stamp.h"

#include <fstream>
#include <system_error>
#include <vector>

namespace tessaro {
namespace {

std::optional<int64_t> ModifiedTicks(const std::filesystem::path& path) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    // The raw tick count of the file clock; its epoch does not matter, since stamps are only
    // compared for equality.
    return static_cast<int64_t>(time.time_since_epoch().count());
}

}  // namespace

void ByteFingerprint::Add(std::string_view bytes) {
    uint64_t value = value_;
    for (const char c : bytes) {
        value ^= static_cast<unsigned char>(c);
        // Each byte is XORed in, and then the value is multiplied by the 64-bit FNV prime,
        // wrapping modulo 2^64.
        value *= 1099511628211ull;
    }
    value_ = value;
}

std::optional<FileStamp> StampFile(const std::filesystem::path& path) {
    // Time and size first: a writer that finishes while the bytes are read leaves a newer
    // time behind, so the stamp can only ever look older than the bytes, never newer.
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    const auto modified = ModifiedTicks(path);
    if (error || !modified) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    ByteFingerprint fingerprint;
    std::vector<char> buffer(size_t{1} << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = in.gcount();
        // The last read comes up short and ends the loop, but its gcount bytes still count.
        if (got > 0) fingerprint.Add(std::string_view(buffer.data(), static_cast<size_t>(got)));
    }
    // bad() marks a read error; eof and fail alone just mean the end was reached.
    if (in.bad()) return std::nullopt;
    return FileStamp{size, *modified, fingerprint.Value()};
}

std::optional<FileStamp> StampWrittenFile(const std::filesystem::path& path,
                                          uint64_t fingerprint) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    const auto modified = ModifiedTicks(path);
    if (error || !modified) return std::nullopt;
    return FileStamp{size, *modified, fingerprint};
}

}  // namespace tessaro
