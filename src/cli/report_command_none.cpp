#include <ostream>

#include "cli/cli_command.h"

namespace tessaro::cli {

// Built without the desktop libraries: reports need fonts and a PDF writer.
std::vector<Command> ReportCommands() {
    return {
        {"report", "FILE --light|--structure [--detail full|medium|low] [--item ID] -o OUT.pdf",
         "not available in this build (it needs the desktop libraries)",
         [](const std::vector<std::string>&, std::ostream&, std::ostream& err) {
             err << "tessaro-cli report: this build has no report support\n";
             return 1;
         }},
    };
}

}  // namespace tessaro::cli
