#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/text/language_texts.h"

namespace tessaro {

// Documents live on shared folders, and two programs (two desktops, a desktop and a script)
// may open the same file. The one that opens it for editing puts a lock file beside it, named
// and shaped the way office programs do it, so that the next one can tell who has it:
//
//   folder/.~lock.NAME#   holding one line   USER,HOST,SINCE,PID;
//
// SINCE is UTC as 2024-05-01T10:22:03Z; PID lets a program on the same computer see that the
// holder is gone. Commas, semicolons and line breaks in names are written as "_".

// The facts of the running program a lock needs; the platform supplies them, tests fake them.
class LockEnvironment {
public:
    virtual ~LockEnvironment() = default;
    virtual std::string UserName() = 0;
    virtual std::string HostName() = 0;
    virtual int64_t ProcessId() = 0;
    virtual std::chrono::system_clock::time_point Now() = 0;
    // Whether a process of this computer with that number still runs.
    virtual bool ProcessRuns(int64_t pid) = 0;
};

struct LockHolder {
    std::string user;
    std::string host;
    std::string since;  // as written: UTC, 2024-05-01T10:22:03Z
    int64_t pid = 0;
};

std::filesystem::path LockFileOf(const std::filesystem::path& document);

std::string FormatLockLine(const LockHolder& holder);
// Nothing when the text is not a lock line of this shape.
std::optional<LockHolder> ParseLockLine(std::string_view text);

std::string LockTimeText(std::chrono::system_clock::time_point time);
// Whole seconds from `since` to `now`; nothing when `since` is not a time of ours.
std::optional<int64_t> LockAgeSeconds(std::string_view since,
                                      std::chrono::system_clock::time_point now);

enum class LockState {
    Free,           // no lock file
    Ours,           // this very program holds it
    HeldHere,       // another program on this computer that still runs
    HeldElsewhere,  // a program on another computer: whether it runs cannot be told
    Stale,          // a program on this computer that no longer runs
    Unreadable,     // a lock file that cannot be read or makes no sense
};

struct LockProbe {
    LockState state = LockState::Free;
    LockHolder holder;  // for the held, stale and our own states
    std::string error;  // why an unreadable lock could not be read
};

// Who holds the document now, if anybody.
LockProbe ProbeLock(const std::filesystem::path& document, LockEnvironment& environment);
// A lock that means "another program may be working on this file".
bool HeldByAnother(LockState state);

// What a user who opens a document another program holds is told, and whether the lock may be
// broken from there: never one a live program on this computer holds, which can be seen to
// run.
struct HeldDocumentQuestion {
    std::string_view messageKey;
    bool mayBreak = false;
};
HeldDocumentQuestion QuestionForHeldDocument(LockState state);

// The lock file this program wrote; it goes when released or destroyed, unless someone broke it
// and put their own there meanwhile.
class DocumentLock {
public:
    DocumentLock() = default;
    ~DocumentLock() { Release(); }
    DocumentLock(DocumentLock&& other) noexcept;
    DocumentLock& operator=(DocumentLock&& other) noexcept;
    DocumentLock(const DocumentLock&) = delete;
    DocumentLock& operator=(const DocumentLock&) = delete;

    bool Held() const { return !lockFile_.empty(); }
    const std::filesystem::path& LockFile() const { return lockFile_; }
    void Release();

private:
    friend struct LockAttempt TryLockDocument(const std::filesystem::path&, LockEnvironment&, bool);
    std::filesystem::path lockFile_;
    std::string line_;  // what we wrote, to recognise our own file
};

enum class LockOutcome {
    Acquired,     // there was no lock
    TookOver,     // the lock of a program on this computer that no longer runs was replaced
    Broken,       // another's lock was replaced because the caller said so
    Held,         // another program holds it (probe says who); nothing was changed
    CannotWrite,  // the folder refuses the lock file (error says why)
};

struct LockAttempt {
    LockOutcome outcome = LockOutcome::CannotWrite;
    LockProbe probe;  // the lock found before, when there was one
    std::string error;
    DocumentLock lock;  // held for Acquired, TookOver and Broken

    bool Locked() const { return lock.Held(); }
};

// Puts this program's lock beside the document. A stale lock of this computer is taken over;
// another's lock (live, of another computer or unreadable) is replaced only with
// breakExisting, the user's deliberate choice. The lock file appears whole or not at all, and
// of two programs that try at once only one gets it.
LockAttempt TryLockDocument(const std::filesystem::path& document, LockEnvironment& environment,
                            bool breakExisting = false);

}  // namespace tessaro
