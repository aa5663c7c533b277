/*
 * Runs the heap pages probe through a shell under three environments. It checks three things: what
 * GLIBC_TUNABLES held in the restarted probe, that its arguments arrive unchanged even when one
 * holds a space, and that its exit code 7 comes back. RestartExpected decides from the glibc
 * version and the kernel's transparent huge page mode whether the hugetlb tunable should have been
 * added.
 */
#include "platform/heap_pages.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

namespace {

struct ProbeRun {
    std::string output;
    int exitCode = -1;
};

ProbeRun RunProbe(const std::string& environment) {
    // HEAP_PAGES_PROBE is a string literal joined to the literals around it, and the single quotes
    // keep "two words" as one argument for the shell.
    const std::string command = environment + " '" HEAP_PAGES_PROBE "' 'two words' last";
    ProbeRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 256> buffer{};
    while (const size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), read);
    const int status = pclose(pipe);
    // A probe ended by a signal leaves exitCode at -1, which fails the check for 7.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Where the restart is worth making: glibc 2.35 or later, and huge pages given on request.
bool RestartExpected() {
#if defined(__linux__) && defined(__GLIBC__)
    int major = 0, minor = 0;
    std::sscanf(gnu_get_libc_version(), "%d.%d", &major, &minor);
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(mode, text);
    // The kernel file marks the active mode in brackets, as in "always [madvise] never"; only
    // madvise or always count as huge pages on request.
    const bool offered =
        text.find("[madvise]") != std::string::npos || text.find("[always]") != std::string::npos;
    return offered && (major > 2 || (major == 2 && minor >= 35));
#else
    return false;
#endif
}

TEST(HeapPages, TheRestartAddsTheTunableOnceAndKeepsArgumentsAndExitCode) {
    const bool restart = RestartExpected();
    const struct {
        const char* environment;
        std::string expected;
    } cases[] = {
        {"env -u GLIBC_TUNABLES", restart ? "glibc.malloc.hugetlb=1" : "<unset>"},
        {"env GLIBC_TUNABLES=glibc.malloc.check=0",
         restart ? "glibc.malloc.check=0:glibc.malloc.hugetlb=1" : "glibc.malloc.check=0"},
        // The user's own choice stands, either way.
        {"env GLIBC_TUNABLES=glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0"},
    };
    for (const auto& c : cases) {
        const ProbeRun run = RunProbe(c.environment);
        EXPECT_EQ(run.output, c.expected + "|two words|last") << c.environment;
        EXPECT_EQ(run.exitCode, 7) << c.environment;
    }
}

}  // namespace
