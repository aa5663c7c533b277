/*
 * Answers the document lock's questions from the operating system: the user running the program,
 * this computer's name, this process's id, the wall-clock time, and whether a recorded id still
 * belongs to a running process. Each answer is looked up afresh on every call.
 */
#include "platform/lock_environment.h"

#include <cstdlib>
#include <limits>

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tessaro::platform {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

std::string SystemLockEnvironment::UserName() {
#ifdef _WIN32
    return Environment("USERNAME");
#else
    // The effective user's password entry comes first; USER and then LOGNAME serve without one,
    // and an empty string results when none is set.
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name) return entry->pw_name;
    std::string name = Environment("USER");
    return name.empty() ? Environment("LOGNAME") : name;
#endif
}

std::string SystemLockEnvironment::HostName() {
#ifdef _WIN32
    return Environment("COMPUTERNAME");
#else
    char name[256] = {};
    // One byte is held back, so a name cut at the buffer's end still ends in the zero the array
    // starts with.
    if (gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
#endif
}

int64_t SystemLockEnvironment::ProcessId() {
#ifdef _WIN32
    return static_cast<int64_t>(GetCurrentProcessId());
#else
    return static_cast<int64_t>(getpid());
#endif
}

std::chrono::system_clock::time_point SystemLockEnvironment::Now() {
    return std::chrono::system_clock::now();
}

bool SystemLockEnvironment::ProcessRuns(int64_t pid) {
#ifdef _WIN32
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    // Access denied means the process exists under another account, so it counts as running.
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#else
    // Zero, negatives and ids too large for pid_t are refused, since kill would otherwise address
    // a process group or every process.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
    // A process of another user answers "not permitted", and still runs.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

}  // namespace tessaro::platform
