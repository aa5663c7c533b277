/*
 * Joins the subsystem command lists into one table, built on the first call in the group order
 * that --help shows; duplicate names are not checked, so a repeated name would appear twice.
 */
#include "cli/cli_command.h"

namespace tessaro::cli {

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = [] {
        std::vector<Command> all;
        for (auto group : {DocumentCommands(), ResultCommands(), LinkCommands(), DownloadCommands(),
                           UploadCommands(), ReportCommands(), PvExportCommands(),
                           SheetExportCommands(), GraphCommands()}) {
            all.insert(all.end(), group.begin(), group.end());
        }
        return all;
    }();
    return commands;
}

}  // namespace tessaro::cli
