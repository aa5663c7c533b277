#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace tessaro::test_support {

// The user the permission cases run as: tests run as root in CI, and root is refused nothing.
inline constexpr uid_t kUnprivilegedId = 65534;

// What a job run in a child process gave back.
struct ChildOutcome {
    bool exited = false;  // false when it died of a signal or an exception escaped the job
    int signal = 0;
    std::string report;  // what the job returned
};

// Runs the job in a forked child, as the unprivileged user when this process is root, so that
// permission refusals happen as they do for a user; a crash of the job shows in the outcome
// instead of ending the test program.
inline ChildOutcome RunUnprivileged(const std::function<std::string()>& job) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {false, 0, "pipe failed"};
    const pid_t child = fork();
    if (child < 0) return {false, 0, "fork failed"};
    if (child == 0) {
        close(pipeEnds[0]);
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedId) != 0 ||
                               setuid(kUnprivilegedId) != 0))
            _exit(3);
        // Nothing may leave the child: an exception would run the rest of the test program in
        // it. One that escapes the job counts as the crash it would be.
        std::string report;
        try {
            report = job();
        } catch (const std::exception& error) {
            report = std::string("uncaught exception: ") + error.what();
            if (write(pipeEnds[1], report.data(), report.size()) < 0) _exit(5);
            _exit(5);
        } catch (...) {
            _exit(5);
        }
        size_t written = 0;
        while (written < report.size()) {
            const ssize_t n = write(pipeEnds[1], report.data() + written, report.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            written += static_cast<size_t>(n);
        }
        close(pipeEnds[1]);
        _exit(0);
    }
    close(pipeEnds[1]);
    ChildOutcome outcome;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        outcome.report.append(buffer, static_cast<size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

// Hands a file or folder tree to the unprivileged user (a no-op for other users, who own what
// they made).
// How the system words a refusal: the text follows the process locale ("Keine Berechtigung" in
// a German region), as the messages built from it do.
inline std::string RefusalText(int error = EACCES) {
    return std::system_category().message(error);
}

inline void GiveToUnprivileged(const std::filesystem::path& path) {
    if (geteuid() != 0) return;
    std::error_code error;
    if (lchown(path.c_str(), kUnprivilegedId, kUnprivilegedId) != 0) return;
    if (!std::filesystem::is_directory(path, error)) return;
    for (std::filesystem::recursive_directory_iterator it(path, error), end; !error && it != end;
         it.increment(error)) {
        if (lchown(it->path().c_str(), kUnprivilegedId, kUnprivilegedId) != 0) return;
    }
}

}  // namespace tessaro::test_support
