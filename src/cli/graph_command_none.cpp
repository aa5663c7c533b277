#include <ostream>

#include "cli/cli_command.h"

namespace tessaro::cli {

// Built without the desktop libraries: charts need the Qt chart painters.
std::vector<Command> GraphCommands() {
    return {
        {"graph", "FILE --item ID -o OUT.png|OUT.pdf",
         "not available in this build (it needs the desktop libraries)",
         [](const std::vector<std::string>&, std::ostream&, std::ostream& err) {
             err << "tessaro-cli graph: this build has no chart support\n";
             return 1;
         }},
    };
}

}  // namespace tessaro::cli
