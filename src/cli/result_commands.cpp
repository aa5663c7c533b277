#include "cli/cli_command.h"

namespace tessaro::cli {

std::vector<Command> ResultCommands() { return {}; }

}  // namespace tessaro::cli
