/*
 * Writes the PV analysis of a document's result table, either to stdout or to the file given with
 * -o. RunPvExport parses one document, an optional item ID and an output path, and lets
 * OpenExportSource read the file and build the table with default options. It then passes the
 * document, the table and the decoded results to the analysis writer. Argument errors exit 2,
 * reading and item failures use OpenExportSource's code, a failed file write exits 1, and a
 * partial read gives kExitIncomplete.
 */
#include <optional>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/cli_support.h"
#include "cli/export_source.h"
#include "core/pv/analysis_export.h"
#include "core/results/document_pass.h"
#include "core/results/result_table.h"
#include "core/storage/document_reader.h"

namespace tessaro::cli {
namespace {

using namespace tessaro::results;

// Writes the PV analysis file of the measurements the result table shows: those of the root
// with "SUB Items", or of the named item and its sub-items.
int RunPvExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string file, outPath;
    std::optional<int> itemId;
    auto fail = [&](const std::string& message) {
        err << "tessaro-cli pv-export: " << message << "\n";
        return 2;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--item" || arg == "-o") {
            if (i + 1 >= args.size()) return fail(arg + " needs a value");
            const std::string& value = args[++i];
            if (arg == "-o") {
                outPath = value;
                continue;
            }
            // WholeArgument gives no value for input that is not a whole number, and that is
            // reported as a usage error.
            itemId = WholeArgument(value);
            if (!itemId) return fail("--item needs an item ID, not '" + value + "'");
            continue;
        }
        if (!file.empty()) return fail("one document only ('" + arg + "' is one too many)");
        file = arg;
    }
    if (file.empty()) return fail("no document given");

    ExportSource source;
    // A non-zero code already has its reason on stderr and is passed through unchanged.
    if (const int failed = OpenExportSource(source, "pv-export", file, itemId, TableOptions{}, err))
        return failed;
    StructureDocument& document = source.Document();
    const ResultTable& table = source.table;
    const LanguageTexts& language = CliTexts();
    DocumentResults results(document.instrumentData.RegionCode, UnitTexts::FromLanguage(language));
    // The exit code depends only on the read, and it is fixed before anything is written.
    const int done = source.read.Incomplete() ? kExitIncomplete : 0;
    if (outPath.empty()) {
        // Each piece is streamed to stdout. The sink returns the stream's state, so the writer
        // learns when output has failed.
        pv::WriteAnalysis(document, table, results, language, {}, [&out](std::string_view piece) {
            out << piece;
            return static_cast<bool>(out);
        });
        return done;
    }
    if (const std::string problem =
            pv::WriteAnalysisFile(document, table, results, language, outPath);
        !problem.empty()) {
        err << "tessaro-cli pv-export: " << outPath << ": " << problem << "\n";
        return 1;
    }
    return done;
}

}  // namespace

std::vector<Command> PvExportCommands() {
    return {
        {"pv-export", "FILE [--item ID] [-o OUT.txt]",
         "the PV analysis file (tab-separated, one row per function line) of the root's "
         "measurements, or of the named item's",
         RunPvExport},
    };
}

}  // namespace tessaro::cli
