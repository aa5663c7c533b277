#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::cli {

// One subcommand of tessaro-cli. Each job of the program that scripts need gets one; the
// table in commands.cpp lists them all.
struct Command {
    std::string_view name;
    std::string_view usage;    // arguments after the name, for --help
    std::string_view summary;  // one line
    std::function<int(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)>
        run;
};

// Every subcommand, in the order --help lists them.
const std::vector<Command>& Commands();

// The commands of each subsystem, each in a file of its own.
std::vector<Command> DocumentCommands();     // show, save-as, import, unpack
std::vector<Command> ResultCommands();       // decode, export
std::vector<Command> LinkCommands();         // ports, identify
std::vector<Command> DownloadCommands();     // download, replay
std::vector<Command> UploadCommands();       // send, instrument-data
std::vector<Command> ReportCommands();       // report
std::vector<Command> PvExportCommands();     // pv-export
std::vector<Command> SheetExportCommands();  // export-sheet
std::vector<Command> GraphCommands();        // graph

// The drawing commands are built twice: drawn in the program that links the desktop libraries,
// handed to it by the one that does not. Both list them alike.
inline constexpr std::string_view kReportUsage =
    "FILE --light|--structure|--pro [--detail full|medium|low] [--item ID] [--object ID] "
    "[--create] -o OUT.pdf";
inline constexpr std::string_view kReportSummary =
    "the light report, the structure print or the test certificate (--pro: all sheets; each "
    "Object's entered certificate, one made from the measurements for an Object without one, "
    "or all made afresh with --create) as a PDF file (A4, fonts embedded)";
inline constexpr std::string_view kGraphUsage = "FILE --item ID [--cursor N] -o OUT.png|OUT.pdf";
inline constexpr std::string_view kGraphSummary =
    "the item's graph as Draw Graph shows it: the I-U and P-U charts of a PV curve, or an "
    "insulation tester's measurement graph (PDF: one landscape page per chart; --cursor puts "
    "the cursor on point N)";

// Runs the command line; returns the process exit code.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tessaro::cli
