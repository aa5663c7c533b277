// The commands that draw (reports, graphs) need the desktop libraries, which take longer to
// load and much more memory than any other command needs. This command line runs without them
// and hands those commands to the drawing command line installed beside it.
#include <ostream>

#include "cli/cli_command.h"
#include "platform/program_beside.h"

namespace tessaro::cli {
namespace {

constexpr const char* kDrawingProgram = "tessaro-cli-draw";

Command DrawnElsewhere(std::string_view name, std::string_view usage, std::string_view summary) {
    return {name, usage, summary,
            [name](const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
                std::vector<std::string> forwarded{std::string(name)};
                forwarded.insert(forwarded.end(), args.begin(), args.end());
                const std::string problem =
                    platform::HandOverTo(platform::ProgramBeside(kDrawingProgram), forwarded);
                err << "tessaro-cli " << name
                    << ": not available in this installation (it needs the desktop libraries: "
                    << problem << ")\n";
                return 1;
            }};
}

}  // namespace

std::vector<Command> ReportCommands() {
    return {DrawnElsewhere("report", kReportUsage, kReportSummary)};
}

std::vector<Command> GraphCommands() {
    return {DrawnElsewhere("graph", kGraphUsage, kGraphSummary)};
}

}  // namespace tessaro::cli
