#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/cli_support.h"
#include "cli/command_document.h"
#include "core/results/result_table.h"

namespace tessaro::cli {

// What an export command writes from: the document read with its results, and the result
// table of the named item (or of the root) built as the desktop builds it.
struct ExportSource {
    CommandDocument owned;
    PreparedResults prepared;
    ReadResult read;
    results::ResultTable table;

    StructureDocument& Document() const { return *owned; }
};

// Reads `file` and builds the table with `options`. 0 when done; otherwise the exit code, with
// the reason on stderr for `command` (an unreadable file, an item that is not there). Warnings
// (undecodable lines, a file read only in part) go to stderr as well.
int OpenExportSource(ExportSource& source, std::string_view command, const std::string& file,
                     std::optional<int> itemId, const results::TableOptions& options,
                     std::ostream& err,
                     results::KeepDisplayLines keep = results::KeepDisplayLines::No);

}  // namespace tessaro::cli
