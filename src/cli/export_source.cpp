/*
 * Reads a document together with its prepared results and builds the result table that export
 * commands write from, starting at the root or at the item whose ID is given. A failure returns a
 * non-zero exit code after a line on stderr. Undecodable lines and a partial read only produce
 * warnings, so the table is still built.
 */
#include "cli/export_source.h"

namespace tessaro::cli {

int OpenExportSource(ExportSource& source, std::string_view command, const std::string& file,
                     std::optional<int> itemId, const results::TableOptions& options,
                     std::ostream& err, results::KeepDisplayLines keep) {
    StructureDocument& document = source.Document();
    source.read = ReadWithResults(document, file, source.prepared, keep);
    if (!source.read) return FailUnreadable(err, std::string(command), file, source.read);
    if (source.prepared.undecodable) WarnUndecodable(err);
    // A file read only in part may lack its root; the table is then empty.
    StructureNode* start = document.Root();
    if (itemId) {
        start = document.FindById(*itemId);
        if (start == nullptr) {
            err << "tessaro-cli " << command << ": no item with ID " << *itemId << " in " << file
                << "\n";
            return 1;
        }
    }
    results::DisplayLineMaker maker = source.prepared.LineMaker(document);
    source.table.Build(document, start, options, maker);
    // The partial-read warning comes after the table is built and still returns 0; callers check
    // source.read.Incomplete() themselves to choose their exit code.
    WarnIncomplete(err, file, source.read);
    return 0;
}

}  // namespace tessaro::cli
