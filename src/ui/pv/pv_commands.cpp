/*
 * Wires the main window's graph, PV analysis and PV module actions to handlers working on the
 * active document's selected structure node. DrawGraph asks pv::GraphKindOf which graph the node
 * holds and fills either the time-record window, shown without blocking, or the PV curve dialog,
 * run modally; both are found by object name and made once as children of the main window.
 * AnalysePv writes an analysis file named by pv::AnalysisFileName into the analysis folder, then
 * opens the workbook from the program folder through the context's opener. ShowModules reloads and
 * runs the module dialog.
 */
#include "ui/pv/pv_commands.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <filesystem>

#include "core/pv/analysis_export.h"
#include "core/pv/item_graphs.h"
#include "ui/app_context.h"
#include "ui/document_window.h"
#include "ui/main_window.h"
#include "ui/message_service.h"
#include "ui/pv/measurement_graph_window.h"
#include "ui/pv/pv_graph_window.h"
#include "ui/pv/pv_module_window.h"
#include "ui/results/result_panel.h"
#include "ui/text_codec.h"

namespace tessaro::ui {
namespace {

// The setting naming the folder of the PV analysis files; by default "PV" in the user's data.
constexpr const char* kAnalysisFolderSetting = "PVAnalyseFolder";
constexpr const char* kAnalysisWorkbook = "TS_PVAnalyse.xls";

// A non-empty setting is used as it stands, with no check that the folder exists.
std::filesystem::path AnalysisFolder(const AppContext& context) {
    const std::string folder = context.settings->ReadString(kAnalysisFolderSetting, "");
    if (!folder.empty()) return folder;
    return context.paths.userDataDir / "PV";
}

// Both graph windows live for the whole run once made.
template <typename Window>
Window& GraphWindow(TfrmMainForm& window, const char* name) {
    // The object name is the key: the first call makes the window as a child of the main window
    // under that name, and later calls return the same window with its state kept.
    if (auto* existing = window.findChild<Window*>(name)) return *existing;
    auto* made = new Window(window.Context().texts, window.Messages(), &window);
    made->setObjectName(name);
    return *made;
}

void DrawGraph(TfrmMainForm& window) {
    TfrmChildForm* document = window.ActiveDocument();
    const StructureNode* node = document ? document->SelectedNode() : nullptr;
    if (node == nullptr) return;
    // The results are built from the document's region code and the language's unit texts, and
    // decide how the node's data is read as a graph.
    results::DocumentResults results(document->Document().instrumentData.RegionCode,
                                     results::UnitTexts::FromLanguage(window.Context().texts));
    switch (pv::GraphKindOf(node->data, results)) {
        case pv::GraphKind::None:
            return;
        case pv::GraphKind::TimeRecord: {
            // Shown without blocking and raised in front, so the time-record window stays open
            // beside the main window.
            auto& graph = GraphWindow<MeasurementGraphWindow>(window, "frmGraph");
            graph.Fill(pv::ParseGraphString(node->data.Rare().GraphString));
            graph.show();
            graph.raise();
            return;
        }
        case pv::GraphKind::PvCurve: {
            auto& graph = GraphWindow<TfrmGraph_SOLAR>(window, "frmGraph_SOLAR");
            graph.Fill(pv::ItemCurve(node->data, results));
            // Runs modally; exec returns only when the dialog is closed.
            graph.exec();
            return;
        }
    }
}

void AnalysePv(TfrmMainForm& window) {
    TfrmChildForm* document = window.ActiveDocument();
    const StructureNode* node = document ? document->SelectedNode() : nullptr;
    if (node == nullptr) return;
    AppContext& context = window.Context();
    results::DocumentResults results(document->Document().instrumentData.RegionCode,
                                     results::UnitTexts::FromLanguage(context.texts));
    // An empty name means the node has nothing to analyse, so nothing is written.
    const std::string_view name = pv::AnalysisFileName(node->data, results);
    if (name.empty()) return;
    const std::filesystem::path target = AnalysisFolder(context) / name;
    // The wait cursor covers only the file write and is restored before any message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A non-empty return is the problem text, shown after the target path.
    const std::string problem = pv::WriteAnalysisFile(
        document->Document(), document->Results()->Table(), results, context.texts, target);
    QApplication::restoreOverrideCursor();
    const QString caption = window.windowTitle();
    if (!problem.empty()) {
        window.Messages().Information(caption, FromBytes(target.string() + ": " + problem));
        return;
    }
    // Lets pending events, such as repaints held back during the write, run before the workbook is
    // looked for and opened.
    QCoreApplication::processEvents();
    const std::filesystem::path workbook = context.paths.programFolder / kAnalysisWorkbook;
    std::error_code error;
    // The error-code overload returns false on failure, so an unreadable path counts as a missing
    // workbook.
    if (!std::filesystem::exists(workbook, error)) {
        window.Messages().Information(caption, "PV Analyse application does not exist!");
        return;
    }
    // The desktop's spreadsheet application, through the handler of the workbook's type.
    if (!context.opener->Open(workbook.string()).empty())
        window.Messages().Information(caption, "Microsoft Excell  can not be found!");
}

// The dialog is made on first use with the main window's serial port, link state and transfer
// window; its constructor names it, so later calls find it. Each call reloads it, which empties
// its instrument list, then runs it modally.
void ShowModules(TfrmMainForm& window) {
    auto* modules = window.findChild<TfrmPVModuls*>("frmPVModuls");
    if (modules == nullptr) {
        modules = new TfrmPVModuls(window.Context(), window.Messages(), window.Port(),
                                   window.Link(), window.TransferWindow(), &window);
    }
    modules->Reload();
    modules->exec();
}

}  // namespace

// The menu item and the toolbar button of each command reach the same handler; each connection has
// the window as context, so it ends when the window is destroyed.
void ConnectPvCommands(TfrmMainForm& window) {
    for (const char* name : {"mmFileDrawGraph", "tbnGraph"}) {
        QObject::connect(window.Action(name), &QAction::triggered, &window,
                         [&window] { DrawGraph(window); });
    }
    for (const char* name : {"mmFilePVAnalyse", "tbnPVAnalyse"}) {
        QObject::connect(window.Action(name), &QAction::triggered, &window,
                         [&window] { AnalysePv(window); });
    }
    QObject::connect(window.Action("mmInstrPVModul"), &QAction::triggered, &window,
                     [&window] { ShowModules(window); });
}

}  // namespace tessaro::ui
