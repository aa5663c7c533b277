/*
 * Writes one of three PDF reports from a document: a light report of the result table, a structure
 * print, or the certificate of Objects (--pro). RunReport parses and cross-checks the options,
 * starts an offscreen QApplication, reads the document with its results and display lines, and
 * selects the root or the item or Object given by ID. It then builds a PageSource for the chosen
 * kind. ui::WritePdf renders those pages through the ReportRenderer whose metrics the page sources
 * were laid out with. CertificatePages makes missing certificate data as Create does, or all of it
 * with --create, and reads user settings without writing them.
 */
#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <charconv>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "cli/cli_command.h"
#include "cli/cli_support.h"
#include "cli/command_document.h"
#include "core/reports/certificate_fill.h"
#include "core/reports/certificate_print.h"
#include "core/reports/certificate_problems.h"
#include "core/reports/certificate_settings.h"
#include "core/reports/light_report.h"
#include "core/reports/structure_print.h"
#include "core/results/document_pass.h"
#include "core/results/document_results.h"
#include "core/results/report_values.h"
#include "core/results/result_table.h"
#include "core/storage/document_reader.h"
#include "core/structure/item_types.h"
#include "platform/file_settings_store.h"
#include "platform/paths.h"
#include "ui/qt_translations.h"
#include "ui/reports/report_renderer.h"
#include "ui/text_codec.h"

namespace tessaro::cli {
namespace {

using namespace tessaro::results;

// Fonts and PDF writing need a GUI application object, but never a display.
QApplication& ReportApplication() {
    // argc and argv are static because QApplication keeps using them for its whole life.
    static int argc = 1;
    static char name[] = "tessaro-cli";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The static pointer is set on the first call. An existing QApplication is reused; otherwise a
    // new one is made and never deleted.
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

struct DetailWord {
    std::string_view word;
    DetailLevel level;
};
// The words are unique, so at most one entry matches a --detail value.
constexpr DetailWord kDetailWords[] = {
    {"full", DetailLevel::Full}, {"medium", DetailLevel::Medium}, {"low", DetailLevel::Low}};

enum class ReportKind { Light, Structure, Certificate };

// The Objects of the branch whose certificate data was never made.
std::vector<StructureNode*> ObjectsWithoutCertificate(StructureNode& top) {
    std::vector<StructureNode*> missing;
    ForEachInSubtree(top, [&](StructureNode& node) {
        // An Object counts as missing when its ProtocolData_DE was never marked Created.
        if (node.data.Type == item_type::kObject && !node.data.Rare().ProtocolData_DE.Created)
            missing.push_back(&node);
    });
    return missing;
}

// The certificate of the Object (or of every Object). Each Object prints what was entered, as
// "Preview" shows it; an Object without certificate data gets it made as "Create" makes it
// (fresh numbers, filled from the measurements, with the user's installation names), and
// stderr says so. When asked, every Object's data is made afresh. The command line never writes
// settings and loads no last-used texts.
std::unique_ptr<reports::PageSource> CertificatePages(StructureDocument& document,
                                                      StructureNode& top, bool create,
                                                      reports::TFileProtData_DE& table,
                                                      const reports::ReportMetrics& metrics,
                                                      const LanguageTexts& language,
                                                      const std::string& file, std::ostream& err) {
    // The empty in-memory store is used when OpenUserSettings returns null, so the installation
    // names and print settings come from an empty store.
    MemorySettingsStore none;
    const platform::Paths paths = platform::DiscoverPaths();
    std::unique_ptr<SettingsStore> stored = platform::OpenUserSettings(paths.settingsFile);
    const SettingsStore& settings = stored ? *stored : static_cast<const SettingsStore&>(none);
    InstallationNames names;
    names.Load(settings, TextLookupOf(language));
    results::DocumentResults decoded(document.instrumentData.RegionCode,
                                     results::UnitTexts::FromLanguage(language));
    reports::CertificateSources sources;
    sources.results = &decoded;
    sources.conflictText = language.TextOf(results::ConflictTextKey());
    sources.names = &names;
    // Cells whose values cannot be read fully are collected here while the data is created, and
    // reported after the pages are built.
    std::vector<reports::CellProblem> problems;
    sources.problems = &problems;
    // Both paths run BuildPages in Create mode before CreateReportData on the same node. With
    // --create this covers the whole branch, using structure starts from the metrics.
    if (create) {
        reports::BuildPages(document, &top, reports::BuildMode::Create, table,
                            reports::StructureStartsFor(metrics));
        reports::CreateReportData(document, top, sources);
    } else {
        for (StructureNode* object : ObjectsWithoutCertificate(top)) {
            // Numbers only the Object's own items, as "Create" on that Object does.
            reports::BuildPages(document, object, reports::BuildMode::Create, table, {});
            reports::CreateReportData(document, *object, sources);
            err << "tessaro-cli report: " << file << ": Object '" << ToUtf8(object->data.Name)
                << "' (ID " << object->data.ID
                << ") had no certificate data; it was made from the measurements\n";
        }
        // After any missing Objects are made, the whole branch is laid out in Preview mode.
        reports::BuildPages(document, &top, reports::BuildMode::Preview, table,
                            reports::StructureStartsFor(metrics));
    }
    // The certificate is still written: each of these cells shows what its readable values give.
    for (const reports::CellProblem& problem : problems) {
        // One stderr line is written per problem cell, and the certificate is still produced.
        err << "tessaro-cli report: " << file << ": a cell shows only part of its values, "
            << reports::CellProblemLine(problem, TextLookupOf(language)) << " is not a number\n";
    }
    // The print settings come from the same store as the names, whether that is the user file or
    // the empty one.
    const reports::CertificateSettings print = reports::CertificateSettings::Read(settings);
    return std::make_unique<reports::CertificatePrint>(
        document, table, metrics, TextLookupOf(language), print.PrintOptions());
}

void WarnStructureCut(std::ostream& err, const LanguageTexts& language) {
    err << "tessaro-cli: warning: " << ToUtf8(language.TextOf("msgStructureTooDeep_70")) << "\n";
}

int RunReport(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
    std::string file, outPath;
    std::optional<ReportKind> kind;
    std::optional<int> itemId;
    std::optional<int> objectId;
    bool create = false;
    TableOptions options;
    auto fail = [&](const std::string& message) {
        err << "tessaro-cli report: " << message << "\n";
        return 2;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A kind flag may be repeated, but kinds may not be mixed: "--light --light" passes, while
        // "--light --pro" fails.
        if (arg == "--light" || arg == "--structure" || arg == "--pro") {
            const ReportKind asked = arg == "--light"       ? ReportKind::Light
                                     : arg == "--structure" ? ReportKind::Structure
                                                            : ReportKind::Certificate;
            if (kind && *kind != asked)
                return fail("--light, --structure and --pro exclude each other");
            kind = asked;
            continue;
        }
        if (arg == "--create") {
            create = true;
            continue;
        }
        if (arg == "--detail" || arg == "--item" || arg == "--object" || arg == "-o") {
            if (i + 1 >= args.size()) return fail(arg + " needs a value");
            const std::string& value = args[++i];
            if (arg == "-o") {
                outPath = value;
            } else if (arg == "--item" || arg == "--object") {
                int id = 0;
                const auto [end, error] =
                    std::from_chars(value.data(), value.data() + value.size(), id);
                if (error != std::errc() || end != value.data() + value.size())
                    return fail(arg + " needs an item ID, not '" + value + "'");
                (arg == "--item" ? itemId : objectId) = id;
            } else {
                const DetailWord* found = nullptr;
                for (const DetailWord& word : kDetailWords)
                    if (word.word == value) found = &word;
                // An unknown word is rejected. --detail is accepted with every kind, but only the
                // light report's table uses it.
                if (!found) return fail("--detail is full, medium or low, not '" + value + "'");
                options.detail = found->level;
            }
            continue;
        }
        if (!file.empty()) return fail("one document only ('" + arg + "' is one too many)");
        file = arg;
    }
    if (file.empty()) return fail("no document given");
    if (!kind) return fail("say which report: --light, --structure or --pro");
    // Together, these checks keep --item and --object from both being set: --object needs --pro,
    // and --pro refuses --item.
    if ((objectId || create) && *kind != ReportKind::Certificate)
        return fail("--object and --create go with --pro");
    if (itemId && *kind == ReportKind::Certificate) return fail("--pro takes --object, not --item");
    if (outPath.empty()) return fail("no output file given (-o OUT.pdf)");

    // Qt is started before the document is read, because fonts and PDF writing need the
    // application object.
    ReportApplication();
    const CommandDocument owned;
    StructureDocument& document = *owned;
    PreparedResults prepared;
    const ReadResult read =
        ReadWithResults(document, file, prepared, results::KeepDisplayLines::Yes);
    if (!read) return FailUnreadable(err, "report", file, read);
    const LanguageTexts& language = CliTexts();
    const ResultTexts& texts = prepared.texts;

    StructureNode* selected = document.Root();
    if (itemId || objectId) {
        // At most one of itemId and objectId is set here, so the ID comes from whichever one
        // exists.
        const int id = itemId ? *itemId : *objectId;
        selected = document.FindById(id);
        if (selected == nullptr) {
            err << "tessaro-cli report: no item with ID " << id << " in " << file << "\n";
            return 1;
        }
        if (objectId && selected->data.Type != item_type::kObject) {
            err << "tessaro-cli report: item " << id << " is no Object\n";
            return 1;
        }
    }
    // Root() can be null, for example when a file read only in part lacks its root.
    if (selected == nullptr) {
        err << "tessaro-cli report: " << file << " holds no items\n";
        return 1;
    }
    // Every page source is laid out with this renderer's metrics, and the same renderer then draws
    // the PDF.
    ui::ReportRenderer renderer(texts);
    ResultTable table;
    std::unique_ptr<reports::PageSource> pages;
    reports::TFileProtData_DE certificateTable;
    if (*kind == ReportKind::Certificate) {
        pages = CertificatePages(document, *selected, create, certificateTable, renderer.Metrics(),
                                 language, file, err);
        // A certificate cut short for structure depth only produces a warning.
        if (certificateTable.structureCut) WarnStructureCut(err, language);
    } else if (*kind == ReportKind::Light) {
        // The light report always includes sub-items, whatever other table options were given.
        options.subItems = true;
        results::DisplayLineMaker maker = prepared.LineMaker(document);
        table.Build(document, selected, options, maker);
        renderer.SetTable(&table);
        // The date is today's, formatted for the command line's language.
        const QString date =
            ui::DateText(QDate::currentDate(), ui::LanguageLocale(CliLanguageKey()));
        auto report = std::make_unique<reports::LightReport>(
            table, reports::ContentOf(document, ui::ToBytes(date)), renderer.Metrics(),
            TextLookupOf(language));
        // An empty key means the lengths fit. Otherwise the text is translated as a warning and
        // the report is still written.
        if (const std::string_view key = report->Lengths().MessageKey(); !key.empty())
            err << "tessaro-cli: warning: " << ToUtf8(language.TextOf(key)) << "\n";
        pages = std::move(report);
    } else {
        const QString date =
            ui::DateText(QDate::currentDate(), ui::LanguageLocale(CliLanguageKey()));
        // The page band shows the file name without its folders, together with today's date.
        auto print = std::make_unique<reports::StructurePrint>(
            document, renderer.Metrics(), TextLookupOf(language),
            reports::StructurePageBand{
                ui::ToBytes(QFileInfo(QString::fromLocal8Bit(file.c_str())).fileName()),
                ui::ToBytes(date)});
        if (print->DepthCut()) WarnStructureCut(err, language);
        pages = std::move(print);
    }
    // The partial-read warning comes after the pages are built and before the empty-report check.
    WarnIncomplete(err, file, read);
    // An empty report exits 1 with a reason that depends on the kind: certificates need an Object,
    // while the other reports name the item types they print.
    if (pages->PageCount() == 0) {
        err << "tessaro-cli report: " << file
            << (*kind == ReportKind::Certificate
                    ? ": nothing to print (no Object)\n"
                    : ": nothing to print (no Block, lightning rod, MPE item, inverter or "
                      "distribution board)\n");
        return 1;
    }
    const QString error = ui::WritePdf(QString::fromLocal8Bit(outPath.c_str()), *pages, renderer,
                                       QString::fromLocal8Bit(file.c_str()));
    if (!error.isEmpty()) {
        err << "tessaro-cli report: " << outPath << ": " << error.toStdString() << "\n";
        return 1;
    }
    // kExitIncomplete marks a PDF written from a file that was read only in part.
    return read.Incomplete() ? kExitIncomplete : 0;
}

}  // namespace

std::vector<Command> ReportCommands() {
    return {{"report", kReportUsage, kReportSummary, RunReport}};
}

}  // namespace tessaro::cli
