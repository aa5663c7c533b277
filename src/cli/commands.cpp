#include "cli/cli_command.h"

namespace tessaro::cli {

// Subcommands arrive with the features they drive; each adds one row here.
const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {};
    return commands;
}

}  // namespace tessaro::cli
