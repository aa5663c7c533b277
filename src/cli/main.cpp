/*
 * Program entry: it prepares document memory, unties the C++ streams from C stdio, and passes
 * every argument after the program name to RunCli with cout and cerr.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/command_document.h"
#include "platform/document_memory.h"

int main(int argc, char* argv[]) {
    tessaro::platform::UseHugePagesForDocuments();
    std::ios::sync_with_stdio(false);
    tessaro::cli::LeaveDocumentsToProcessEnd(true);  // one command, then the process ends
    const std::vector<std::string> args(argv + 1, argv + argc);
    return tessaro::cli::RunCli(args, std::cout, std::cerr);
}
