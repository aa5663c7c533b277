#include "cli/cli_command.h"

namespace tessaro::cli {

std::vector<Command> LinkCommands() { return {}; }

}  // namespace tessaro::cli
