// Started by the heap pages test: restarts itself as the programs do, then tells what it got.
#include <cstdio>
#include <cstdlib>

#include "platform/heap_pages.h"

int main(int argc, char* argv[]) {
    tessaro::platform::StartWithHugeHeapPages(argv);
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("%s", tunables ? tunables : "<unset>");
    for (int i = 1; i < argc; ++i)
        std::printf("|%s", argv[i]);
    return 7;
}
