#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "platform/heap_pages.h"

int main(int argc, char* argv[]) {
    tessaro::platform::StartWithHugeHeapPages(argv);
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return tessaro::cli::RunCli(args, std::cout, std::cerr);
}
