#include "cli/cli_command.h"

#include <filesystem>
#include <ostream>

#include "core/common/variant.h"

namespace tessaro::cli {
namespace {

void PrintHelp(std::ostream& out) {
    out << "tessaro-cli " << variant::kVersionText << " - " << variant::kProductTitle
        << " from the command line\n\n"
        << "Usage: tessaro-cli COMMAND [ARGUMENTS]\n\n"
        << "Commands:\n";
    for (const Command& command : Commands()) {
        out << "  " << command.name << " " << command.usage << "\n      " << command.summary
            << "\n";
    }
    out << "\nOptions:\n  --help     show this text\n  --version  show the version\n\n"
        << "Environment:\n  TESSARO_HOME  keep settings and user data under this folder\n";
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp(out);
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        out << "tessaro-cli " << variant::kVersionText << "\n";
        return 0;
    }
    for (const Command& command : Commands()) {
        if (command.name != args[0]) continue;
        // A file system refusal that slipped past a check ends the job with its message, not
        // with an abort; what is written is written atomically, so nothing is half done.
        try {
            return command.run(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
        } catch (const std::filesystem::filesystem_error& error) {
            err << "tessaro-cli: " << error.what() << "\n";
            return 1;
        }
    }
    err << "tessaro-cli: unknown command '" << args[0] << "' (see tessaro-cli --help)\n";
    return 2;
}

}  // namespace tessaro::cli
