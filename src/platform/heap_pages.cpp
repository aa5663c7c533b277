#include "platform/heap_pages.h"

// Before the test below: the C library's headers tell whether it is glibc.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#if defined(__linux__) && defined(__GLIBC__)
#include <gnu/libc-version.h>
#include <unistd.h>
#endif

namespace tessaro::platform {

#if defined(__linux__) && defined(__GLIBC__)
namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kHeapPages = "glibc.malloc.hugetlb";

// Huge pages are given to a region that asks for them ("madvise") or to every one ("always").
bool SystemOffersHugePages() {
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(mode, text);
    return text.find("[madvise]") != std::string::npos ||
           text.find("[always]") != std::string::npos;
}

// The tunable came with glibc 2.35.
bool LibraryKnowsTheTunable() {
    int major = 0, minor = 0;
    if (std::sscanf(gnu_get_libc_version(), "%d.%d", &major, &minor) != 2) return false;
    return major > 2 || (major == 2 && minor >= 35);
}

}  // namespace

void StartWithHugeHeapPages(char* argv[]) {
    const char* tunables = std::getenv(kTunables);
    const std::string set = tunables ? tunables : "";
    // Set already: by the user, or by the start before this one.
    if (set.find(kHeapPages) != std::string::npos) return;
    if (!LibraryKnowsTheTunable() || !SystemOffersHugePages()) return;
    const std::string value = (set.empty() ? "" : set + ":") + kHeapPages + "=1";
    if (::setenv(kTunables, value.c_str(), 1) != 0) return;
    ::execv("/proc/self/exe", argv);
    // Not started again: run as we are, and leave the children the environment we found.
    if (tunables)
        ::setenv(kTunables, tunables, 1);
    else
        ::unsetenv(kTunables);
}
#else
void StartWithHugeHeapPages(char* /*argv*/[]) {}
#endif

}  // namespace tessaro::platform
