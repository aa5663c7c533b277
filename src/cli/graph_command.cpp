/*
 * Draws the graph stored in one document item into an image or PDF file without a display, by
 * running the desktop chart widgets on Qt's offscreen platform. RunGraph parses the arguments,
 * reads the document, finds the item and lets GraphKindOf decide what it holds. A time record
 * fills a measurement graph window that is shown offscreen, so its layout sizes the chart. A PV
 * curve is drawn as two views, current over voltage and power over voltage, optionally with a
 * cursor. WriteCharts chooses PDF by the file extension and image writing otherwise. Argument
 * errors exit 2, a missing item or graph or a failed write exits 1, and a partial read gives
 * kExitIncomplete.
 */
#include <QApplication>
#include <QChartView>
#include <charconv>
#include <optional>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/cli_support.h"
#include "core/pv/item_graphs.h"
#include "core/results/display_markup.h"
#include "core/storage/document_reader.h"
#include "ui/message_service.h"
#include "ui/pv/chart_output.h"
#include "ui/pv/measurement_graph_window.h"
#include "ui/pv/pv_chart_view.h"

namespace tessaro::cli {
namespace {

using namespace tessaro::results;

// Charts need a GUI application object, but never a display.
void ChartApplication() {
    // argc and argv are static because QApplication keeps using them for its whole life.
    static int argc = 1;
    static char name[] = "tessaro-cli";
    static char* argv[] = {name, nullptr};
    // The offscreen platform is set only when QT_QPA_PLATFORM is unset, so a platform chosen in
    // the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application is created once and never deleted; a second call reuses the existing
    // instance.
    if (QCoreApplication::instance() == nullptr) new QApplication(argc, argv);
}

// The command line shows no message boxes; a chart window never asks anything here.
class SilentMessages : public ui::MessageService {
public:
    void Information(const QString&, const QString&) override {}
    // Every question is answered No, and Choose returns -1 so that no option is picked.
    tessaro::Answer Question(const QString&, const QString&, bool) override {
        return tessaro::Answer::No;
    }
    int Choose(const QString&, const QString&, const QStringList&) override { return -1; }
};

QString WriteCharts(const QString& path, const std::vector<QWidget*>& charts) {
    // ".pdf" is matched in any letter case. Every other extension goes to image writing, which
    // receives no texts.
    if (path.endsWith(".pdf", Qt::CaseInsensitive)) {
        return ui::WriteChartsPdf(path, charts, ResultTexts::Of(CliTexts()));
    }
    return ui::WriteChartsImage(path, charts);
}

int RunGraph(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
    std::string file, outPath;
    std::optional<int> itemId;
    // The cursor is used only for PV curves; a time record ignores it.
    std::optional<std::size_t> cursor;
    auto fail = [&](const std::string& message) {
        err << "tessaro-cli graph: " << message << "\n";
        return 2;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--item" || arg == "-o" || arg == "--cursor") {
            if (i + 1 >= args.size()) return fail(arg + " needs a value");
            const std::string& value = args[++i];
            if (arg == "-o") {
                outPath = value;
                continue;
            }
            int number = 0;
            // The whole value must parse as an int. "12x" fails because end stops before the x.
            // "-3" parses but is rejected by number < 0.
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), number);
            if (error != std::errc() || end != value.data() + value.size() || number < 0)
                return fail(arg + " needs a whole number, not '" + value + "'");
            if (arg == "--item")
                itemId = number;
            else
                cursor = static_cast<std::size_t>(number);
            continue;
        }
        // Every argument that is not an option or its value is taken as the document, and only one
        // is allowed.
        if (!file.empty()) return fail("one document only ('" + arg + "' is one too many)");
        file = arg;
    }
    if (file.empty()) return fail("no document given");
    // Unlike pv-export, the graph command has no root default; an item ID is required.
    if (!itemId) return fail("say which item: --item ID");
    if (outPath.empty()) return fail("no output file given (-o OUT.png or OUT.pdf)");

    StructureDocument document;
    const ReadResult read = ReadDocument(document, file, CliReadOptions());
    if (!read) return FailUnreadable(err, "graph", file, read);
    const StructureNode* item = document.FindById(*itemId);
    if (item == nullptr) {
        err << "tessaro-cli graph: no item with ID " << *itemId << " in " << file << "\n";
        return 1;
    }
    // A partial read only produces a warning here; it decides the exit code at the end.
    WarnIncomplete(err, file, read);
    const LanguageTexts& language = CliTexts();
    // The decoded results depend on the document's region code and are used both to classify the
    // item and to build its PV curve.
    DocumentResults results(document.instrumentData.RegionCode, UnitTexts::FromLanguage(language));
    // Qt is started only after the arguments, the file and the item have passed their checks.
    ChartApplication();
    QString error;
    // error stays empty unless WriteCharts reports a problem.
    switch (pv::GraphKindOf(item->data, results)) {
        case pv::GraphKind::None:
            err << "tessaro-cli graph: item " << *itemId << " holds no graph\n";
            return 1;
        case pv::GraphKind::TimeRecord: {
            SilentMessages messages;
            ui::MeasurementGraphWindow window(language, messages);
            window.Fill(pv::ParseGraphString(item->data.Rare().GraphString));
            // The chart takes its size from the window's layout, which a shown window applies
            // (on the offscreen platform nothing appears).
            window.resize(1000, 680);
            window.show();
            // The pending events are processed so the shown window lays out its chart before it is
            // written.
            QApplication::processEvents();
            error = WriteCharts(QString::fromLocal8Bit(outPath.c_str()), {window.ChartView()});
            break;
        }
        case pv::GraphKind::PvCurve: {
            const pv::PvCharts charts = pv::BuildPvCharts(pv::ItemCurve(item->data, results));
            ui::PvChartView current(ui::PvChartTextsOf(language, false));
            ui::PvChartView power(ui::PvChartTextsOf(language, true));
            // The PV views are never shown, so they get their size directly.
            for (ui::PvChartView* view : {&current, &power})
                view->resize(1000, 600);
            current.SetData(charts.currentOverVoltage);
            power.SetData(charts.powerOverVoltage);
            // The same cursor index is placed on both charts.
            if (cursor) {
                current.ShowCursorAt(*cursor);
                power.ShowCursorAt(*cursor);
            }
            error = WriteCharts(QString::fromLocal8Bit(outPath.c_str()), {&current, &power});
            break;
        }
    }
    if (!error.isEmpty()) {
        err << "tessaro-cli graph: " << outPath << ": " << error.toStdString() << "\n";
        return 1;
    }
    // A write failure has already returned 1, so kExitIncomplete applies only to a written file.
    return read.Incomplete() ? kExitIncomplete : 0;
}

}  // namespace

std::vector<Command> GraphCommands() {
    return {{"graph", kGraphUsage, kGraphSummary, RunGraph}};
}

}  // namespace tessaro::cli
