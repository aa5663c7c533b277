#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

// Reads a whole file as bytes; nothing when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);

// Writes the bytes to a temporary file beside the target and renames it over the target only
// when the whole write succeeded, so that a failed save never damages the old file. Returns an
// empty string on success, otherwise what went wrong.
std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// The same in pieces, for contents too large to build in memory first: Write as often as
// needed, then Commit. Without a successful Commit the target stays as it was and the temporary
// file is removed.
//
// A save can also die with the process or the machine. So the temporary file is named after
// its target (target + ".tmp-" + process + "-" + number) and the next save of that target
// removes what a dead save left; its first byte stays NUL until the whole file is on disk, so
// a partly written temporary file never reads as a document; and the file is flushed to disk
// before the rename and the folder after it, so that after a power loss the target is either
// the old file or the complete new one.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::filesystem::path& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False once anything failed; later writes are then skipped.
    bool Write(std::string_view bytes);
    // Moves where the next Write lands, within what was written (an archive patches its headers
    // after their data); false once anything failed.
    bool Seek(std::uint64_t offset);
    std::uint64_t Position() const { return position_; }
    // Finishes the file and renames it over the target: an empty string on success, otherwise
    // what went wrong (the first failure).
    std::string Commit();
    const std::filesystem::path& TemporaryPath() const { return temporary_; }

private:
    void Discard();

    std::filesystem::path path_;
    std::filesystem::path temporary_;
    std::unique_ptr<char[]> buffer_;  // the stream's; it outlives the stream
    std::FILE* file_ = nullptr;
    std::string error_;
    bool done_ = false;
    bool wroteAnything_ = false;
    char firstByte_ = 0;
    std::uint64_t position_ = 0;
    std::uint64_t size_ = 0;
};

// Removes the temporary files that saves of this target left behind when they died (their
// process is gone); those of saves still running are left alone. Returns how many it removed.
size_t RemoveStaleTemporaryFiles(const std::filesystem::path& target);

// Flushes a folder's entries to disk (a rename is durable only then); false where the system
// cannot do it.
bool SyncFolder(const std::filesystem::path& folder);

// Where the line that starts at `start` ends: the position of its first CR or LF, or the end
// of the bytes. memchr finds the LF at memory speed; the CR is then looked for only within the
// line it ends.
inline size_t LineEndFrom(std::string_view bytes, size_t start) {
    const char* begin = bytes.data() + start;
    const size_t rest = bytes.size() - start;
    const void* lineFeed = std::memchr(begin, '\n', rest);
    const size_t limit =
        lineFeed ? static_cast<size_t>(static_cast<const char*>(lineFeed) - begin) : rest;
    const void* carriageReturn = std::memchr(begin, '\r', limit);
    const size_t length =
        carriageReturn ? static_cast<size_t>(static_cast<const char*>(carriageReturn) - begin)
                       : limit;
    return start + length;
}

// Splits a file's bytes into lines ended by CR LF, LF or a lone CR; the last line need not be
// ended.
template <typename Visitor>
void ForEachLine(std::string_view bytes, Visitor&& visit) {
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = LineEndFrom(bytes, start);
        if (end == bytes.size()) {
            visit(bytes.substr(start));
            return;
        }
        visit(bytes.substr(start, end - start));
        if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ++end;
        start = end + 1;
    }
}

}  // namespace tessaro
