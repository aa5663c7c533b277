#include <QApplication>
#include <QDate>
#include <QLocale>
#include <charconv>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/cli_support.h"
#include "core/reports/light_report.h"
#include "core/reports/structure_print.h"
#include "core/results/document_pass.h"
#include "core/results/document_results.h"
#include "core/results/result_table.h"
#include "core/storage/document_reader.h"
#include "ui/reports/report_renderer.h"
#include "ui/text_codec.h"

namespace tessaro::cli {
namespace {

using namespace tessaro::results;

// Fonts and PDF writing need a GUI application object, but never a display.
QApplication& ReportApplication() {
    static int argc = 1;
    static char name[] = "tessaro-cli";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

struct DetailWord {
    std::string_view word;
    DetailLevel level;
};
constexpr DetailWord kDetailWords[] = {
    {"full", DetailLevel::Full}, {"medium", DetailLevel::Medium}, {"low", DetailLevel::Low}};

int RunReport(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
    std::string file, outPath;
    std::optional<bool> light;
    std::optional<int> itemId;
    TableOptions options;
    auto fail = [&](const std::string& message) {
        err << "tessaro-cli report: " << message << "\n";
        return 2;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--light" || arg == "--structure") {
            if (light && *light != (arg == "--light"))
                return fail("--light and --structure exclude each other");
            light = arg == "--light";
            continue;
        }
        if (arg == "--detail" || arg == "--item" || arg == "-o") {
            if (i + 1 >= args.size()) return fail(arg + " needs a value");
            const std::string& value = args[++i];
            if (arg == "-o") {
                outPath = value;
            } else if (arg == "--item") {
                int id = 0;
                const auto [end, error] =
                    std::from_chars(value.data(), value.data() + value.size(), id);
                if (error != std::errc() || end != value.data() + value.size())
                    return fail("--item needs an item ID, not '" + value + "'");
                itemId = id;
            } else {
                const DetailWord* found = nullptr;
                for (const DetailWord& word : kDetailWords)
                    if (word.word == value) found = &word;
                if (!found) return fail("--detail is full, medium or low, not '" + value + "'");
                options.detail = found->level;
            }
            continue;
        }
        if (!file.empty()) return fail("one document only ('" + arg + "' is one too many)");
        file = arg;
    }
    if (file.empty()) return fail("no document given");
    if (!light) return fail("say which report: --light or --structure");
    if (outPath.empty()) return fail("no output file given (-o OUT.pdf)");

    ReportApplication();
    StructureDocument document;
    const ReadResult read = ReadDocument(document, file, CliReadOptions());
    if (!read) return FailUnreadable(err, "report", file, read);
    const LanguageTexts& language = CliTexts();
    const ResultTexts texts = PrepareResults(document).texts;

    StructureNode* selected = document.Root();
    if (itemId) {
        selected = document.FindById(*itemId);
        if (selected == nullptr) {
            err << "tessaro-cli report: no item with ID " << *itemId << " in " << file << "\n";
            return 1;
        }
    }
    ui::ReportRenderer renderer(texts);
    ResultTable table;
    std::unique_ptr<reports::PageSource> pages;
    if (*light) {
        options.subItems = true;
        table.Build(document, selected, options);
        renderer.SetTable(&table);
        const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
        auto report = std::make_unique<reports::LightReport>(
            table, reports::ContentOf(document, ui::ToBytes(date)), renderer.Metrics(),
            TextLookupOf(language));
        if (const std::string_view key = report->Lengths().MessageKey(); !key.empty())
            err << "tessaro-cli: warning: " << ToUtf8(language.TextOf(key)) << "\n";
        pages = std::move(report);
    } else {
        pages = std::make_unique<reports::StructurePrint>(document, renderer.Metrics(),
                                                          TextLookupOf(language));
    }
    WarnIncomplete(err, file, read);
    if (pages->PageCount() == 0) {
        err << "tessaro-cli report: " << file
            << ": nothing to print (no Block, lightning rod, MPE item, inverter or distribution "
               "board)\n";
        return 1;
    }
    const QString error = ui::WritePdf(QString::fromLocal8Bit(outPath.c_str()), *pages, renderer,
                                       QString::fromLocal8Bit(file.c_str()));
    if (!error.isEmpty()) {
        err << "tessaro-cli report: " << outPath << ": " << error.toStdString() << "\n";
        return 1;
    }
    return read.Incomplete() ? kExitIncomplete : 0;
}

}  // namespace

std::vector<Command> ReportCommands() {
    return {
        {"report", "FILE --light|--structure [--detail full|medium|low] [--item ID] -o OUT.pdf",
         "the light report or the structure print as a PDF file (A4, fonts embedded)", RunReport},
    };
}

}  // namespace tessaro::cli
