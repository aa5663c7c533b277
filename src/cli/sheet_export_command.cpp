/*
 * Implements export-sheet. It parses the document, an optional item and a required -o path, then
 * opens the table through OpenExportSource, as export does. From the document, that table, a
 * DocumentResults for the document's region and two SheetTexts callbacks, it builds a
 * sheets::MeasurementSheet and hands it to WriteSheetFile with the CSV dialect of the CLI
 * language. Usage errors exit with 2, a failed write with 1, and a partly read document with
 * kExitIncomplete.
 */
#include <optional>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/cli_support.h"
#include "cli/export_source.h"
#include "core/results/document_pass.h"
#include "core/results/result_table.h"
#include "core/sheets/sheet_files.h"
#include "core/storage/document_reader.h"
#include "core/text/language_texts.h"

namespace tessaro::cli {
namespace {

using namespace tessaro::results;

// The measurements Export would write, as a spreadsheet: the root with "SUB Items" unless an
// item is named (then its own measurements, and its sub-items' with --sub).
int RunSheetExport(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
    std::string file, outPath;
    std::optional<int> itemId;
    // --sub matters only together with --item; without an item, sub-items are always included.
    bool subItems = false;
    auto fail = [&](const std::string& message) {
        err << "tessaro-cli export-sheet: " << message << "\n";
        return 2;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--sub") {
            subItems = true;
        } else if (arg == "--item" || arg == "-o") {
            if (i + 1 >= args.size()) return fail(arg + " needs a value");
            const std::string& value = args[++i];
            if (arg == "-o") {
                outPath = value;
                continue;
            }
            itemId = WholeArgument(value);
            if (!itemId) return fail("--item needs an item ID, not '" + value + "'");
        } else if (!file.empty()) {
            return fail("one document only ('" + arg + "' is one too many)");
        } else {
            file = arg;
        }
    }
    if (file.empty()) return fail("no document given");
    // -o is required because this command writes nothing to stdout; its out stream goes unused.
    if (outPath.empty()) return fail("no output file (-o OUT.xlsx or -o OUT.csv)");

    TableOptions options;
    // No --item gives the root with its sub-items; "--item 7" gives that item alone, or with its
    // sub-items if --sub is given.
    options.subItems = !itemId || subItems;
    ExportSource source;
    if (const int failed = OpenExportSource(source, "export-sheet", file, itemId, options, err))
        return failed;
    StructureDocument& document = source.Document();

    const LanguageTexts& language = CliTexts();
    // The region comes from the document's instrument data here, whereas decode takes it from
    // --region.
    DocumentResults results(document.instrumentData.RegionCode, UnitTexts::FromLanguage(language));
    sheets::SheetTexts texts;
    // Both callbacks capture locals by reference; they stay valid because sheet is used and
    // discarded inside this function.
    texts.text = [&language](std::string_view key) { return language.TextOf(key); };
    texts.coded = [&source](int row) { return source.prepared.texts.Coded(row); };
    sheets::MeasurementSheet sheet(document, source.table, results, texts);
    if (const std::string problem =
            sheets::WriteSheetFile(sheet, outPath, sheets::CsvDialectFor(CliLanguageKey()));
        !problem.empty()) {
        err << "tessaro-cli export-sheet: " << outPath << ": " << problem << "\n";
        return 1;
    }
    // Reached only after a successful write, so an incomplete read still produces the file.
    return source.read.Incomplete() ? kExitIncomplete : 0;
}

}  // namespace

std::vector<Command> SheetExportCommands() {
    return {
        {"export-sheet", "FILE [--item ID] [--sub] -o OUT.xlsx|OUT.csv",
         "the measurements as a spreadsheet: one row per function line, where, when, what and "
         "the verdict, then one column per quantity with its unit, values as numbers",
         RunSheetExport},
    };
}

}  // namespace tessaro::cli
