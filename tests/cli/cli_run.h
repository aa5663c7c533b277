#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_command.h"

namespace tessaro::cli::test {

// One run of the command line in this process: exit code and both outputs.
struct CliRun {
    int code;
    std::string out;
    std::string err;
};

inline CliRun RunWith(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = RunCli(args, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace tessaro::cli::test
