#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tessaro {

// A 64-bit fingerprint (FNV-1a) of a file's bytes, fed piece by piece.
class ByteFingerprint {
public:
    void Add(std::string_view bytes);
    uint64_t Value() const { return value_; }

private:
    uint64_t value_ = 14695981039346656037ull;
};

// What a file looked like when this program last read or wrote it. Size and time alone miss a
// change made within the file system's time resolution by a writer that keeps the size; the
// fingerprint alone would mean reading the file for every look.
struct FileStamp {
    uintmax_t size = 0;
    int64_t modified = 0;  // the file system's own ticks; only ever compared for equality
    uint64_t fingerprint = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file as it is now; nothing when it is missing or cannot be read.
std::optional<FileStamp> StampFile(const std::filesystem::path& path);

// The size and time of the file now, with the fingerprint of bytes the caller already knows
// (those it has just written there).
std::optional<FileStamp> StampWrittenFile(const std::filesystem::path& path, uint64_t fingerprint);

}  // namespace tessaro
