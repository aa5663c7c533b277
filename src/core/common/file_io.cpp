/*
 * Reads whole files and saves them through a temporary file beside the target, which is renamed
 * over it only after a complete, flushed write. A save runs the constructor, then Write and Seek
 * as needed, then Commit; a failure at any step, or destruction without Commit, discards the
 * temporary file. The constructor first sweeps temporaries of the same target left by dead
 * processes. A mutex-guarded set of this process's live temporaries, shared by all writers, keeps
 * that sweep off files still being written.
 */
#include "core/common/file_io.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <process.h>
// The process number that names temporary files and tells the sweep which ones belong to this
// process.
#define TESSARO_PID() _getpid()
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#define TESSARO_PID() getpid()
#endif

namespace tessaro {

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size <= 0) return bytes;
    in.seekg(0, std::ios::beg);
    // Appended piece by piece: sizing the string first would fill a large document's memory
    // with zeros only to overwrite it.
    bytes.reserve(static_cast<size_t>(size));
    std::array<char, 1 << 16> piece;
    while (bytes.size() < static_cast<size_t>(size)) {
        in.read(piece.data(), static_cast<std::streamsize>(std::min(
                                  piece.size(), static_cast<size_t>(size) - bytes.size())));
        // A file that shrank while being read gives nothing rather than shortened content.
        if (in.gcount() <= 0) return std::nullopt;
        bytes.append(piece.data(), static_cast<size_t>(in.gcount()));
    }
    return bytes;
}

std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    AtomicFileWriter writer(path);
    writer.Write(bytes);
    return writer.Commit();
}

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";

// Temporary files this process is writing now: a stale-file sweep must not take them.
std::mutex activeMutex;
std::set<std::filesystem::path>& ActiveTemporaries() {
    static std::set<std::filesystem::path> active;
    return active;
}

// fflush only hands the stream's buffer to the system; _commit or fsync then waits until the
// device holds it.
bool FlushToDisk(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

bool ProcessIsRunning(long pid) {
#ifdef _WIN32
    (void)pid;
    return true;  // a file still open elsewhere cannot be deleted there anyway
#else
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
    // Signal 0 only checks that the process exists, and EPERM means it exists under another user.
    // The range test keeps a number too large for pid_t from wrapping into another process's
    // number.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

// The process number of a temporary file name of ours for this target, if it is one.
std::optional<long> TemporaryFileProcess(std::string_view name, std::string_view target) {
    // For target "a.tsr", the name "a.tsr.tmp-1234-7" gives 1234; both digit groups after the mark
    // must be non-empty.
    if (name.size() <= target.size() + kTemporaryMark.size() ||
        name.substr(0, target.size()) != target)
        return std::nullopt;
    std::string_view rest = name.substr(target.size());
    if (rest.substr(0, kTemporaryMark.size()) != kTemporaryMark) return std::nullopt;
    rest.remove_prefix(kTemporaryMark.size());
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return std::nullopt;
    const auto allDigits = [](std::string_view digits) {
        return std::all_of(digits.begin(), digits.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!allDigits(rest.substr(0, dash)) || !allDigits(rest.substr(dash + 1))) return std::nullopt;
    // At most nine digits always fit std::stol, even where long has 32 bits.
    if (dash > 9) return std::nullopt;
    return std::stol(std::string(rest.substr(0, dash)));
}

}  // namespace

size_t RemoveStaleTemporaryFiles(const std::filesystem::path& target) {
    namespace fs = std::filesystem;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string targetName = target.filename().string();
    size_t removed = 0;
    std::error_code error;
    // With error codes, the walk stops quietly at an unreadable folder and returns what it removed
    // so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const auto process = TemporaryFileProcess(name, targetName);
        if (!process) continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
        // A file with this process's number that is not in the active set has no writer left to
        // own it, so it is removed like a dead one.
        if (*process == static_cast<long>(TESSARO_PID())) {
            std::lock_guard lock(activeMutex);
            if (ActiveTemporaries().contains(it->path())) continue;
        } else if (ProcessIsRunning(*process)) {
            continue;
        }
        std::error_code removeError;
        // Files that cannot be removed are skipped and not counted.
        if (fs::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

bool SyncFolder(const std::filesystem::path& folder) {
#ifdef _WIN32
    (void)folder;
    return false;
#else
    const std::string name = folder.empty() ? std::string(".") : folder.string();
    const int descriptor = open(name.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) return false;
    const bool synced = fsync(descriptor) == 0;
    close(descriptor);
    return synced;
#endif
}

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& path) : path_(path) {
    // A process-wide counter keeps apart the names of writers in the same process, on any thread.
    static std::atomic<unsigned> counter{0};
    RemoveStaleTemporaryFiles(path);
    temporary_ = path;
    temporary_ += std::string(kTemporaryMark) + std::to_string(TESSARO_PID()) + "-" +
                  std::to_string(counter++);
    {
        std::lock_guard lock(activeMutex);
        // Registered before the file exists, so a sweep running on another thread never finds it
        // unregistered.
        ActiveTemporaries().insert(temporary_);
    }
    // "x": never follow or reuse whatever already sits under this name.
    file_ = std::fopen(temporary_.string().c_str(), "wbx");
    if (file_ == nullptr) {
        // With file_ null, every Write and Seek returns false, and Commit discards and returns
        // this message.
        error_ = "cannot create " + temporary_.string();
        return;
    }
    // Documents and exports run to tens of megabytes: the stream's default buffer would hand
    // them to the system a few kilobytes at a time, each a system call.
    constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
    buffer_ = std::make_unique<char[]>(kBufferBytes);
    // setvbuf must come before any output on the stream.
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (!done_) Discard();
    std::lock_guard lock(activeMutex);
    ActiveTemporaries().erase(temporary_);
}

bool AtomicFileWriter::Write(std::string_view bytes) {
    if (file_ == nullptr || !error_.empty()) return false;
    if (bytes.empty()) return true;
    const std::uint64_t start = position_;
    // Writing "PK.." puts a 0 and then "K.." in the file; Commit later writes the 'P' over the 0.
    if (start == 0) {
        // The real first byte goes in last: until then the file reads as no document.
        firstByte_ = bytes.front();
        wroteAnything_ = true;
        if (std::fputc(0, file_) == EOF) {
            error_ = "cannot write " + temporary_.string();
            Discard();
            return false;
        }
        bytes.remove_prefix(1);
        position_ = 1;
    }
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        error_ = "cannot write " + temporary_.string();
        Discard();
        return false;
    }
    position_ += bytes.size();
    // size_ keeps the furthest byte written, which is the limit for Seek.
    size_ = std::max(size_, position_);
    return true;
}

bool AtomicFileWriter::Seek(std::uint64_t offset) {
    if (file_ == nullptr || !error_.empty()) return false;
    // fseek takes a long, so larger offsets fail, and any failed seek discards the whole save.
    if (offset > size_ || offset > static_cast<std::uint64_t>(std::numeric_limits<long>::max()) ||
        std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
        error_ = "cannot write " + temporary_.string();
        Discard();
        return false;
    }
    position_ = offset;
    return true;
}

std::string AtomicFileWriter::Commit() {
    if (done_) return error_;
    if (file_ != nullptr && error_.empty()) {
        // The order matters: the data must reach the file before the first byte is put back, and
        // FlushToDisk then pushes both to the device. An empty save has no byte to restore.
        const bool complete =
            std::fflush(file_) == 0 &&
            (!wroteAnything_ ||
             (std::fseek(file_, 0, SEEK_SET) == 0 &&
              std::fputc(static_cast<unsigned char>(firstByte_), file_) != EOF)) &&
            FlushToDisk(file_);
        if (!complete) error_ = "cannot write " + temporary_.string();
    }
    if (!error_.empty()) {
        Discard();
        return error_;
    }
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    done_ = true;
    std::error_code error;
    if (!closed) {
        error_ = "cannot write " + temporary_.string();
    } else {
        // std::filesystem::rename replaces an existing target.
        std::filesystem::rename(temporary_, path_, error);
        if (error) error_ = "cannot replace " + path_.string() + ": " + error.message();
    }
    if (!error_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
        return error_;
    }
    // The folder flush's result is ignored: on Windows it always fails, and the data is already in
    // place.
    SyncFolder(path_.parent_path());
    return error_;
}

void AtomicFileWriter::Discard() {
    done_ = true;
    // done_ is set first, so a later Commit returns the stored error without touching anything.
    if (file_ == nullptr) return;  // nothing was created
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
}

}  // namespace tessaro
