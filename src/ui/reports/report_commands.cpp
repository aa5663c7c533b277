/*
 * Connects the File menu and toolbar report actions to the active document and runs each report:
 * Header Setup, the light report and structure print previews, and the certificate sheets. Each
 * preview fills a PreparedReport with a ReportRenderer and a page source under a wait cursor. It
 * reports length or depth problems through MessageService and then runs ReportPreview modally. The
 * header dialog is created once as a child of the main window and found again by its object name,
 * so its report date persists. The texts that renderers paint with are built once for the run.
 */
#include "ui/reports/report_commands.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QGuiApplication>

#include "core/reports/certificate_fill.h"
#include "core/reports/certificate_print.h"
#include "core/reports/certificate_problems.h"
#include "core/reports/light_report.h"
#include "core/reports/report_edits.h"
#include "core/reports/structure_print.h"
#include "core/structure/item_types.h"
#include "ui/app_context.h"
#include "ui/document_window.h"
#include "ui/main_window.h"
#include "ui/message_service.h"
#include "ui/qt_translations.h"
#include "ui/reports/certificate/certificate_window.h"
#include "ui/reports/header_dialog.h"
#include "ui/reports/report_preview.h"
#include "ui/results/result_panel.h"
#include "ui/text_codec.h"

namespace tessaro::ui {

namespace {

// One header dialog for the whole run: its date stays what the user last set.
TfrmHeader& HeaderDialog(TfrmMainForm& window) {
    // Finds the dialog by the object name "frmHeader" that its constructor sets. A new one is
    // parented to the window, so Qt deletes it together with the window.
    if (auto* dialog = window.findChild<TfrmHeader*>("frmHeader")) return *dialog;
    return *new TfrmHeader(window.Context(), window.Messages(), &window);
}

// The texts the renderer's cell painter reads must outlive it: one set for the run.
const results::ResultTexts& RunTexts(AppContext& context) {
    // A function-local static built on the first call from that call's context. Later calls return
    // it unchanged.
    static const results::ResultTexts texts = results::ResultTexts::Of(context.texts);
    return texts;
}

void ShowLightReport(TfrmMainForm& window) {
    TfrmChildForm* document = window.ActiveDocument();
    if (document == nullptr) return;
    AppContext& context = window.Context();
    // The light report takes its date from the header dialog. If Header Setup was never opened,
    // the dialog is created here and its date is today.
    TfrmHeader& header = HeaderDialog(window);
    PreparedReport report;
    report.renderer = std::make_unique<ReportRenderer>(RunTexts(context));
    const results::ResultTable& table = document->Results()->Table();
    // The renderer gets the address of the document's result table.
    report.renderer->SetTable(&table);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    auto light = std::make_unique<reports::LightReport>(
        table, reports::ContentOf(document->Document(), header.ReportDateText()),
        report.renderer->Metrics(), context.Lookup());
    QGuiApplication::restoreOverrideCursor();
    // A length problem is reported first, but the preview is still shown.
    if (const std::string_view key = light->Lengths().MessageKey(); !key.empty())
        window.Messages().Information(context.Text("RepPrintPrevHint_30"), context.Text(key));
    report.pages = std::move(light);
    report.title = context.Text("RepPrintPrevHint_30");
    ReportPreview preview(context, window.Messages(), std::move(report), &window);
    preview.exec();
}

void ShowStructurePrint(TfrmMainForm& window) {
    TfrmChildForm* document = window.ActiveDocument();
    if (document == nullptr) return;
    AppContext& context = window.Context();
    PreparedReport report;
    report.renderer = std::make_unique<ReportRenderer>(RunTexts(context));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The page band carries the document caption and today's date, not the date set in the header
    // dialog.
    auto print = std::make_unique<reports::StructurePrint>(
        document->Document(), report.renderer->Metrics(), context.Lookup(),
        reports::StructurePageBand{ToBytes(document->Caption()),
                                   ToBytes(DateText(QDate::currentDate()))});
    QGuiApplication::restoreOverrideCursor();
    report.title = context.Text("StrPrintPrevHint_30");
    // A depth cut is reported, but the preview still opens.
    if (print->DepthCut())
        window.Messages().Information(report.title, context.Text("msgStructureTooDeep_70"));
    report.pages = std::move(print);
    ReportPreview preview(context, window.Messages(), std::move(report), &window);
    preview.exec();
}

// The certificate is made for the selected root (every Object) or the selected Object; with
// nothing or anything else selected there is nothing to make.
StructureNode* CertificateTop(TfrmChildForm& document) {
    // A selected root or Object is the top. With nothing selected, or a node of another type, null
    // is returned and the callers stop.
    StructureNode* node = document.SelectedNode();
    if (node == nullptr) return nullptr;
    return node->IsRoot() || node->data.Type == item_type::kObject ? node : nullptr;
}

// Walks the whole subtree without stopping early, and is true if any Object in it has its
// certificate marked Created.
bool HasCertificate(StructureNode& top) {
    bool created = false;
    ForEachInSubtree(top, [&](StructureNode& node) {
        if (node.data.Type == item_type::kObject && node.data.Rare().ProtocolData_DE.Created)
            created = true;
    });
    return created;
}

}  // namespace

// When creating over an existing certificate, only a Yes answer continues. BuildCertificate fills
// the document's pages in place, in Create or Preview mode. Problems are collected through
// sources.problems, which points to the local vector.
void OpenCertificate(TfrmMainForm& window, bool create) {
    TfrmChildForm* document = window.ActiveDocument();
    if (document == nullptr) return;
    AppContext& context = window.Context();
    StructureNode* top = CertificateTop(*document);
    if (top == nullptr) return;
    const QString caption = context.Text("PROReport_20");
    if (create && HasCertificate(*top) &&
        window.Messages().Question(context.Text("mbcConfirmation_20"),
                                   context.Text("msgRecreateReport_70"), false) != Answer::Yes) {
        return;
    }
    StructureDocument& structure = document->Document();
    reports::TFileProtData_DE& pages = document->CertificatePages();
    // This renderer is only used for its metrics, to measure where the structure starts.
    ReportRenderer measure(RunTexts(context));
    std::vector<reports::CellProblem> problems;
    reports::CertificateSources sources = document->CertificateSources();
    sources.problems = &problems;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    reports::BuildCertificate(structure, top,
                              create ? reports::BuildMode::Create : reports::BuildMode::Preview,
                              pages, reports::StructureStartsFor(measure.Metrics()), sources);
    QGuiApplication::restoreOverrideCursor();
    // With no pages, the message is shown and the sheets are never opened.
    if (pages.PageCount() == 0) {
        window.Messages().Information(caption, context.Text("msgNothingToPrint_50"));
        return;
    }
    if (!problems.empty()) {
        window.Messages().Information(
            caption,
            context.Text(reports::CellProblemsMessageKey()) + "\n\n" +
                QString::fromUtf8(reports::CellProblemLines(problems, context.Lookup()).c_str()));
    }
    if (pages.truncated)
        window.Messages().Information(caption, context.Text("msgReportTooLong_70"));
    if (pages.structureCut)
        window.Messages().Information(caption, context.Text("msgStructureTooDeep_70"));
    // The sheet editor starts at page 1. Pages here count from 1.
    pages.currentPage = 1;
    TfrmProtocols_DE sheets(context, window.Messages(), structure, pages, &window);
    // Another program holds the document: its certificate is shown and printed, not edited.
    if (document->IsReadOnly()) sheets.SetReadOnly();
    sheets.exec();
    // The sheets may have changed the document, so its caption and the command states are
    // refreshed after the dialog closes.
    document->RefreshCaption();
    window.UpdateCommandState();
}

// Passing &window as the context object makes Qt disconnect these lambdas when the window is
// destroyed. Each preview is reached both from a menu item and from a toolbar button.
void ConnectReportCommands(TfrmMainForm& window) {
    QObject::connect(window.Action("mmFilePROCreate"), &QAction::triggered, &window,
                     [&window] { OpenCertificate(window, true); });
    QObject::connect(window.Action("mmFilePROPreview"), &QAction::triggered, &window,
                     [&window] { OpenCertificate(window, false); });
    QObject::connect(window.Action("mmFileHeadSetUp"), &QAction::triggered, &window, [&window] {
        TfrmChildForm* document = window.ActiveDocument();
        TfrmHeader& header = HeaderDialog(window);
        // Reloaded at every opening. With no document the dialog shows the last-used texts.
        header.Load(document ? &document->Document() : nullptr,
                    document != nullptr && document->IsReadOnly());
        header.exec();
        window.UpdateCommandState();
    });
    for (const char* name : {"mmFilePreview", "tbnLightReportPreview"}) {
        QObject::connect(window.Action(name), &QAction::triggered, &window,
                         [&window] { ShowLightReport(window); });
    }
    for (const char* name : {"mmFilePrintStructure", "tbnStructPrintPreview"}) {
        QObject::connect(window.Action(name), &QAction::triggered, &window,
                         [&window] { ShowStructurePrint(window); });
    }
}

}  // namespace tessaro::ui
