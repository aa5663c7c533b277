#pragma once

#include "core/storage/document_lock.h"

namespace tessaro::platform {

// The running program as document locks see it: the logged-in user, this computer's name, this
// process and the wall clock.
class SystemLockEnvironment : public LockEnvironment {
public:
    std::string UserName() override;
    std::string HostName() override;
    int64_t ProcessId() override;
    std::chrono::system_clock::time_point Now() override;
    bool ProcessRuns(int64_t pid) override;
};

}  // namespace tessaro::platform
