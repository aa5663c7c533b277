#include "cli/cli_command.h"

namespace tessaro::cli {

std::vector<Command> DocumentCommands() { return {}; }

}  // namespace tessaro::cli
