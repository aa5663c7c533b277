#pragma once

#include <filesystem>
#include <string>

namespace tessaro::platform {

// The lock file that Linux serial programs agree on: "LCK.." + the device's name under /dev
// ("/" as "_") in the lock folder, holding the owner's process id as ten characters and a
// newline. A lock whose owner is gone is stale and is taken over.
class PortLock {
public:
    enum class Outcome {
        kTaken,         // the lock is ours until Release
        kHeld,          // a living process holds it: the port is in use
        kNoLockFolder,  // this machine keeps no lock files (or we may not write them)
    };

    // The folder is /var/lock unless TESSARO_LOCK_DIR names another; an empty value turns
    // lock files off.
    static std::filesystem::path DefaultFolder();

    explicit PortLock(std::filesystem::path folder = DefaultFolder());
    ~PortLock();
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;

    Outcome Acquire(const std::string& device);
    void Release();
    // The process that holds the lock after kHeld.
    long Holder() const { return holder_; }

    // "LCK..ttyUSB0" for /dev/ttyUSB0 and links to it, "LCK..pts_3" for /dev/pts/3.
    static std::string LockName(const std::string& device);

private:
    std::filesystem::path folder_;
    std::filesystem::path taken_;
    long holder_ = 0;
};

}  // namespace tessaro::platform
