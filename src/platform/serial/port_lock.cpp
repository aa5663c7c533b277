#include "platform/serial/port_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace tessaro::platform {
namespace fs = std::filesystem;
namespace {

// The owner written in a lock file: ten characters of process id (binary ids of very old
// programs are not met on current systems).
long OwnerOf(const fs::path& file) {
    std::ifstream in(file);
    long pid = 0;
    if (!(in >> pid)) return 0;
    return pid;
}

bool Alive(long pid) {
    return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace

fs::path PortLock::DefaultFolder() {
    if (const char* folder = std::getenv("TESSARO_LOCK_DIR")) return folder;
    return "/var/lock";
}

PortLock::PortLock(fs::path folder) : folder_(std::move(folder)) {}

PortLock::~PortLock() {
    Release();
}

std::string PortLock::LockName(const std::string& device) {
    std::error_code error;
    std::string path = fs::weakly_canonical(device, error).string();
    if (error || path.empty()) path = device;
    if (path.starts_with("/dev/")) {
        path.erase(0, 5);
    } else {
        path = fs::path(path).filename().string();
    }
    for (char& c : path) {
        if (c == '/') c = '_';
    }
    return "LCK.." + path;
}

PortLock::Outcome PortLock::Acquire(const std::string& device) {
    Release();
    holder_ = 0;
    std::error_code error;
    if (folder_.empty() || !fs::is_directory(folder_, error)) return Outcome::kNoLockFolder;
    const fs::path lock = folder_ / LockName(device);
    // Written whole under a private name, then linked into place: a reader never sees a lock
    // file without its owner, and of two programs only one link succeeds.
    const fs::path draft = folder_ / ("LTMP." + std::to_string(getpid()));
    const int fd = ::open(draft.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Outcome::kNoLockFolder;
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(getpid()));
    const bool written = ::write(fd, text, static_cast<size_t>(length)) == length;
    ::close(fd);
    if (!written) {
        ::unlink(draft.c_str());
        return Outcome::kNoLockFolder;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::link(draft.c_str(), lock.c_str()) == 0) {
            ::unlink(draft.c_str());
            taken_ = lock;
            return Outcome::kTaken;
        }
        if (errno != EEXIST) break;
        const long owner = OwnerOf(lock);
        // A lock of this very process is a second port object on the same device: in use too.
        if (Alive(owner) || owner == 0) {
            holder_ = owner;
            ::unlink(draft.c_str());
            return Outcome::kHeld;
        }
        ::unlink(lock.c_str());  // its owner is gone
    }
    ::unlink(draft.c_str());
    return Outcome::kNoLockFolder;
}

void PortLock::Release() {
    if (taken_.empty()) return;
    // Only our own lock goes: a program that took a stale one over keeps its lock.
    if (OwnerOf(taken_) == static_cast<long>(getpid())) ::unlink(taken_.c_str());
    taken_.clear();
}

}  // namespace tessaro::platform
