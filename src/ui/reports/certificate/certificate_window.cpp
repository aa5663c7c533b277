/*
 * Hosts the certificate dialog: four sheet forms sit in scroll areas on a stacked widget, and the
 * kind of the page shown picks which one is visible. All forms share one CertificateModel, which
 * holds the current page and stores their edits. The window's menu and toolbar actions are found
 * again by object name through Action, so BuildMenus must run before anything that enables them.
 * Copy keeps the selected grid cells as byte strings in copied_, and Paste lays them out with
 * PlanPaste. Printing and the PDF build a fresh CertificatePrint from the current settings, while
 * structure_ only feeds the on-screen drawing.
 */
#include "ui/reports/certificate/certificate_window.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

#include "core/reports/certificate_print.h"
#include "core/reports/grid_paste.h"
#include "core/text/language_texts.h"
#include "ui/app_context.h"
#include "ui/message_service.h"
#include "ui/reports/certificate/sheet_form.h"
#include "ui/reports/logo_file.h"
#include "ui/reports/pdf_file_dialog.h"
#include "ui/reports/report_renderer.h"
#include "ui/text_codec.h"

namespace tessaro::ui {
namespace {

// The texts are built on the first call from the context passed then; every later call returns
// those same texts.
const results::ResultTexts& CertificateTexts(AppContext& context) {
    static const results::ResultTexts texts = results::ResultTexts::Of(context.texts);
    return texts;
}

}  // namespace

// Members are initialised in declaration order, so model_ and settings_ exist before renderer_;
// without a settings store the settings are the defaults.
TfrmProtocols_DE::TfrmProtocols_DE(AppContext& context, MessageService& messages,
                                   StructureDocument& document, reports::TFileProtData_DE& pages,
                                   QWidget* parent)
    : QDialog(parent),
      context_(context),
      messages_(messages),
      pages_(pages),
      model_(document, pages, context.settings.get()),
      settings_(context.settings ? reports::CertificateSettings::Read(*context.settings)
                                 : reports::CertificateSettings()),
      renderer_(std::make_unique<ReportRenderer>(CertificateTexts(context))) {
    setObjectName(QStringLiteral("frmProtocols_DE"));
    setWindowTitle(context.Text("PROReport_20"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // BuildMenus calls layout(), so the QVBoxLayout must exist first; its actions must exist
    // before ShowPage and UpdateEditCommands look them up by name.
    BuildMenus();
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);
    const reports::Wording wording = settings_.SheetWording();
    // Made once and handed to all four forms for drawing the structure sheet of the page shown.
    structure_ = std::make_unique<reports::CertificatePrint>(
        document, pages, renderer_->Metrics(), context.Lookup(), settings_.PrintOptions());
    // Sheet n goes to index n - 1 in scrolls_, forms_ and the stack; ShowPage relies on this when
    // it turns a sheet number into a stack index.
    for (int sheet = 1; sheet <= 4; ++sheet) {
        auto* scroll = new QScrollArea(stack_);
        scroll->setBackgroundRole(QPalette::Dark);
        reports::SheetLayout sheetLayout =
            reports::CertificateSheet(sheet, wording, context.Lookup());
        // The labels are fitted to the renderer's metrics before the form takes the layout.
        reports::FitLabels(sheetLayout, renderer_->Metrics());
        auto* form = new SheetForm(sheetLayout, model_, *renderer_, scroll);
        form->SetStructureSource(structure_.get());
        scroll->setWidget(form);
        stack_->addWidget(scroll);
        scrolls_[static_cast<std::size_t>(sheet - 1)] = scroll;
        forms_[static_cast<std::size_t>(sheet - 1)] = form;
        connect(form, &SheetForm::DeviceCellTrimmed, this,
                &TfrmProtocols_DE::TellDeviceCellTrimmed);
        // Only forms that built a grid (sheets 2 and 3) get the context menu and selection hooks.
        if (QTableWidget* grid = form->Grid()) {
            connect(grid, &QTableWidget::customContextMenuRequested, this,
                    &TfrmProtocols_DE::ShowGridMenu);
            connect(grid, &QTableWidget::itemSelectionChanged, this,
                    &TfrmProtocols_DE::UpdateEditCommands);
        }
    }
    // Focus moving between a grid, its cell editor and other controls changes whether Copy and
    // Paste apply, so every application-wide focus change refreshes them; the destructor cuts this
    // connection.
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateEditCommands(); });
    ApplyPrintOptions();
    // A stored current page below 1, such as 0, opens page 1.
    ShowPage(pages.currentPage < 1 ? 1 : pages.currentPage);
}

// Only the forms are disabled; the menus, navigator and print actions belong to the window and
// keep working.
void TfrmProtocols_DE::SetReadOnly() {
    for (SheetForm* form : forms_)
        if (form != nullptr) form->setEnabled(false);
}

TfrmProtocols_DE::~TfrmProtocols_DE() {
    // The sheets are destroyed after this; a focus change on the way must not reach the
    // edit commands of a half-destroyed window.
    disconnect(qApp, nullptr, this, nullptr);
}

// Returns nullptr when no child has that object name; the names used must match those set in
// BuildMenus.
QAction* TfrmProtocols_DE::Action(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name));
}

void TfrmProtocols_DE::BuildMenus() {
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    auto* tools = new QToolBar(this);
    layout()->addWidget(tools);
    // Each action is a named child of the window, which is how Action finds it later.
    auto action = [this](const char* name, const QString& text, const QString& hint = {}) {
        auto* created = new QAction(text, this);
        created->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty()) created->setToolTip(hint);
        return created;
    };
    const auto Text = [this](std::string_view key) { return context_.Text(key); };

    QMenu* report = bar->addMenu(Text("pmReport_15"));
    QAction* setup =
        action("mmReportPagSetUpDE", Text("pmPageSetup_15"), Text("ReportPageSetup_Hint_70"));
    QAction* print =
        action("mmReportPrintDE", Text("pmReportPrint_15"), Text("PrintReport_Hint_70"));
    QAction* pdf = action("mmReportPdfDE", Text("PrevSavePdf_20"));
    QAction* close = action("mmReportCloseDE", Text("pmReportClose_15"));
    report->addActions({setup, print, pdf});
    report->addSeparator();
    report->addAction(close);
    connect(setup, &QAction::triggered, this, &TfrmProtocols_DE::PageSetup);
    connect(print, &QAction::triggered, this, &TfrmProtocols_DE::Print);
    connect(pdf, &QAction::triggered, this, &TfrmProtocols_DE::SavePdfAs);
    connect(close, &QAction::triggered, this, &QDialog::accept);

    QMenu* edit = bar->addMenu(Text("mmEdit_15"));
    QAction* copy = action("mmEditCopyDE", Text("mmEditCopy_15"));
    QAction* paste = action("mmEditPasteDE", Text("mmEditPaste_15"));
    edit->addActions({copy, paste});
    connect(copy, &QAction::triggered, this, &TfrmProtocols_DE::Copy);
    connect(paste, &QAction::triggered, this, &TfrmProtocols_DE::Paste);

    QMenu* page = bar->addMenu(Text("pmPage_15"));
    struct Move {
        const char* name;
        std::string_view key, hint;
        const char* symbol;
        int target;  // 0 first, 1 previous, 2 next, 3 last
    };
    const Move moves[] = {
        {"mmPageFirstDE", LanguageKey("pmPageFirst_15"), LanguageKey("FirstHint_70"), "|<", 0},
        {"mmPagePrevDE", LanguageKey("pmPagePrev_15"), LanguageKey("PrevHint_70"), "<", 1},
        {"mmPageNextDE", LanguageKey("pmPageNext_15"), LanguageKey("NextHint_70"), ">", 2},
        {"mmPageLastDE", LanguageKey("pmPageLast_15"), LanguageKey("LastHint_70"), ">|", 3}};
    for (const Move& move : moves) {
        QAction* item = action(move.name, Text(move.key), Text(move.hint));
        page->addAction(item);
        // The toolbar twin is named with a "tbn" prefix, e.g. "tbnmmPageNextDE", which
        // UpdateNavigator enables along with the menu item.
        QAction* button =
            action((std::string("tbn") + move.name).c_str(), move.symbol, Text(move.hint));
        tools->addAction(button);
        const int target = move.target;
        // With 5 pages and page 1 shown: First and Previous give 1, so nothing happens; Next gives
        // 2 and Last gives 5. An empty page table does nothing.
        auto go = [this, target] {
            const int current = model_.CurrentPage();
            const int count = model_.PageCount();
            if (count == 0) return;
            const int next = target == 0   ? 1
                             : target == 1 ? std::max(1, current - 1)
                             : target == 2 ? std::min(count, current + 1)
                                           : count;
            if (next != current) ShowPage(next);
        };
        connect(item, &QAction::triggered, this, go);
        connect(button, &QAction::triggered, this, go);
    }
    tools->addSeparator();
    // One QAction serves both the Report menu and the toolbar, so they share enabled state and
    // trigger.
    tools->addAction(print);
    tools->addAction(setup);

    QMenu* logo = bar->addMenu(Text("mmLogo_15"));
    QAction* insert = action("mmPictInsertDE", Text("pmPictInsert_15"), Text("InsertLogo_Hint_70"));
    QAction* clear = action("mmPictClearDE", Text("pmPictClear_15"));
    // The E-CHECK item starts from the stored setting; toggled carries the new state to SetECheck.
    QAction* eCheck = action("mmEcheck", QStringLiteral("E-CHECK"));
    eCheck->setCheckable(true);
    eCheck->setChecked(settings_.eCheck);
    logo->addActions({insert, clear, eCheck});
    tools->addAction(insert);
    connect(insert, &QAction::triggered, this, &TfrmProtocols_DE::InsertLogo);
    connect(clear, &QAction::triggered, this, &TfrmProtocols_DE::ClearLogo);
    connect(eCheck, &QAction::toggled, this, &TfrmProtocols_DE::SetECheck);
}

SheetForm* TfrmProtocols_DE::ShownForm() const {
    // Every stack page is a QScrollArea made by the constructor; qobject_cast yields nullptr if
    // its widget is not a SheetForm.
    return qobject_cast<SheetForm*>(static_cast<QScrollArea*>(stack_->currentWidget())->widget());
}

void TfrmProtocols_DE::ShowPage(int page) {
    // When the model refuses the page, the stack stays as it was, but the navigator and edit
    // commands are still refreshed.
    if (model_.ShowPage(page)) {
        // The page kind counts from 0: kind 1 shows sheet 2 at stack index 1.
        const int sheet = static_cast<int>(model_.ShownPage()->kind) + 1;
        SheetForm* form = Form(sheet);
        stack_->setCurrentIndex(sheet - 1);
        form->Load();
        if (!isMaximized()) {
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            // A form 800×1100 on a 1920×1080 screen gives width min(832, 1728) = 832 and height
            // min(1200, 972) = 972; a maximised window keeps its size.
            resize(std::min(static_cast<int>(form->width() * 1.04), screen.width() * 9 / 10),
                   std::min(form->height() + 100, screen.height() * 9 / 10));
        }
        form->setFocus();
    }
    UpdateNavigator();
    UpdateEditCommands();
}

void TfrmProtocols_DE::UpdateNavigator() {
    const int current = model_.CurrentPage();
    const int count = model_.PageCount();
    // First and Previous need a page before the current one; Next and Last need one after it. With
    // 3 pages and page 1 shown, only Next and Last are on.
    for (const char* name :
         {"mmPageFirstDE", "mmPagePrevDE", "tbnmmPageFirstDE", "tbnmmPagePrevDE"})
        Action(name)->setEnabled(count > 0 && current >= 2);
    for (const char* name : {"mmPageNextDE", "mmPageLastDE", "tbnmmPageNextDE", "tbnmmPageLastDE"})
        Action(name)->setEnabled(count > 0 && current < count);
}

// Gives the shown form's grid only while that grid itself has the focus, so the edit commands are
// off during cell editing and on sheets without a grid.
QTableWidget* TfrmProtocols_DE::FocusedGrid() const {
    SheetForm* form = ShownForm();
    QTableWidget* grid = form ? form->Grid() : nullptr;
    // While a cell is edited its editor, not the grid, has the focus.
    return grid != nullptr && QApplication::focusWidget() == grid ? grid : nullptr;
}

void TfrmProtocols_DE::UpdateEditCommands() {
    const bool enabled = FocusedGrid() != nullptr;
    Action("mmEditCopyDE")->setEnabled(enabled);
    // Paste also needs an earlier copy; copied_ belongs to the window and survives page changes.
    Action("mmEditPasteDE")->setEnabled(enabled && !copied_.empty());
}

// The menu reuses the Edit actions, so their enabled state carries over; the position arrives in
// viewport coordinates and is mapped to the screen.
void TfrmProtocols_DE::ShowGridMenu(const QPoint& position) {
    QTableWidget* grid = FocusedGrid();
    if (grid == nullptr) return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("pmCopyPaste_DE"));
    menu.addAction(Action("mmEditCopyDE"));
    menu.addAction(Action("mmEditPasteDE"));
    menu.exec(grid->viewport()->mapToGlobal(position));
}

void TfrmProtocols_DE::Copy() {
    QTableWidget* grid = FocusedGrid();
    if (grid == nullptr) return;
    // Only the first range is copied; the grid's ContiguousSelection mode allows at most one.
    const QList<QTableWidgetSelectionRange> ranges = grid->selectedRanges();
    if (ranges.isEmpty()) return;
    const QTableWidgetSelectionRange range = ranges.front();
    // copied_ is cleared only once a range exists. Rows 2–3 by columns 1–2 give a 2×2 block, and
    // cells without an item copy as empty strings.
    copied_.clear();
    for (int r = range.topRow(); r <= range.bottomRow(); ++r) {
        std::vector<std::string> row;
        for (int c = range.leftColumn(); c <= range.rightColumn(); ++c) {
            QTableWidgetItem* item = grid->item(r, c);
            row.push_back(item ? ToBytes(item->text()) : std::string());
        }
        copied_.push_back(std::move(row));
    }
    // A brief wait cursor, restored after 120 ms, marks that the copy happened.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QTimer::singleShot(120, [] { QGuiApplication::restoreOverrideCursor(); });
    UpdateEditCommands();
}

void TfrmProtocols_DE::Paste() {
    QTableWidget* grid = FocusedGrid();
    SheetForm* form = ShownForm();
    if (grid == nullptr || copied_.empty()) return;
    const QList<QTableWidgetSelectionRange> ranges = grid->selectedRanges();
    // Without a selection range, the current cell alone is the target, as left, top, right,
    // bottom.
    reports::CellRange selection{grid->currentColumn(), grid->currentRow(), grid->currentColumn(),
                                 grid->currentRow()};
    if (!ranges.isEmpty()) {
        const QTableWidgetSelectionRange& range = ranges.front();
        selection = {range.leftColumn(), range.topRow(), range.rightColumn(), range.bottomRow()};
    }
    // On sheet 2 only the rows the model reports as existing circuits count, matching the rows
    // Load left enabled; other sheets use every grid row.
    const int usable = form->Sheet() == 2 ? model_.ExistingCircuitRows() : grid->rowCount();
    // PlanPaste decides from the block, the target, the column count and the usable rows whether
    // the paste fits and which cells to write; when it does not fit, nothing is written.
    const reports::PastePlan plan =
        reports::PlanPaste(copied_, selection, grid->columnCount(), usable);
    if (!plan.fits) {
        messages_.Information(windowTitle(), context_.Text("msgPasteDifer_35"));
        return;
    }
    model_.BeginPaste();  // the cells make one undo step
    // Each setText raises cellChanged, which the form's StoreCell turns into a model store; cells
    // without an item are skipped.
    for (const reports::CellWrite& write : plan.writes) {
        if (QTableWidgetItem* item = grid->item(write.row, write.column))
            item->setText(FromBytes(write.text));  // the grid stores it (cellChanged)
    }
    model_.EndPaste();
    grid->clearSelection();
    // QTableWidgetSelectionRange takes top, left, bottom, right, an order unlike CellRange's, and
    // marks the pasted area.
    grid->setRangeSelected(QTableWidgetSelectionRange(plan.selection.top, plan.selection.left,
                                                      plan.selection.bottom, plan.selection.right),
                           true);
}

// Each form takes these options and zeroes its own left and top margins for the screen.
void TfrmProtocols_DE::ApplyPrintOptions() {
    const reports::CertificatePrintOptions options = settings_.PrintOptions();
    for (SheetForm* form : forms_)
        form->SetPrintOptions(options);
}

void TfrmProtocols_DE::SetECheck(bool on) {
    settings_.eCheck = on;
    if (context_.settings) context_.settings->WriteBool(reports::kECheckSetting, on);
    // The check is set only when it differs; the toggled signal this raises calls SetECheck once
    // more, which finds the check already matching.
    if (QAction* item = Action("mmEcheck"); item->isChecked() != on) item->setChecked(on);
    ApplyPrintOptions();
}

void TfrmProtocols_DE::InsertLogo() {
    // ChooseLogo stores the chosen path under the logo setting; it is read back into settings_
    // only when a settings store exists.
    if (!ChooseLogo(this, context_, messages_, reports::kCertificateLogoSetting)) return;
    if (context_.settings)
        settings_.logoPath = context_.settings->ReadString(reports::kCertificateLogoSetting, "");
    ApplyPrintOptions();
}

void TfrmProtocols_DE::ClearLogo() {
    // Cleared in memory even without a settings store, so the sheets and printing drop the logo
    // for this session.
    settings_.logoPath.clear();
    if (context_.settings) settings_.WriteLogo(*context_.settings);
    ApplyPrintOptions();
}

void TfrmProtocols_DE::PageSetup() {
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("PageSetupDialog"));
    // The menu text loses its "...", e.g. "Page setup..." becomes "Page setup".
    dialog.setWindowTitle(context_.Text("pmPageSetup_15").remove("..."));
    auto* form = new QFormLayout(&dialog);
    std::int32_t* margins[] = {&settings_.marginTop, &settings_.marginLeft, &settings_.marginRight,
                               &settings_.marginBottom};
    const std::string_view keys[] = {LanguageKey("labMrgTop_70"), LanguageKey("labMrgLeft_70"),
                                     LanguageKey("labMrgRight_70"), LanguageKey("labMrgBottom_70")};
    // Margins are kept in hundredths of a millimetre: the boxes show them all, so that OK
    // without a change keeps what was set.
    QDoubleSpinBox* boxes[4];
    for (int i = 0; i < 4; ++i) {
        boxes[i] = new QDoubleSpinBox(&dialog);
        boxes[i]->setObjectName(QStringLiteral("PageSetupMargin%1").arg(i));
        boxes[i]->setDecimals(2);
        boxes[i]->setRange(0, 20);
        boxes[i]->setSingleStep(0.5);
        boxes[i]->setSuffix(QStringLiteral(" mm"));
        // marginTop 1250 shows as 12.50 mm.
        boxes[i]->setValue(*margins[i] / 100.0);
        form->addRow(context_.Text(keys[i]), boxes[i]);
    }
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(context_.Text("btnOK_8"), QDialogButtonBox::AcceptRole);
    buttons->addButton(context_.Text("btnCancel_8"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // Cancel leaves settings_ and the stored settings untouched.
    if (dialog.exec() != QDialog::Accepted) return;
    for (int i = 0; i < 4; ++i)
        *margins[i] = static_cast<std::int32_t>(std::lround(boxes[i]->value() * 100));
    if (context_.settings) settings_.WritePageSetup(*context_.settings);
}

void TfrmProtocols_DE::Print() {
    if (model_.PageCount() == 0) return;
    // The window stays disabled while the dialog and printing run, and is enabled again on every
    // path.
    setEnabled(false);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(windowTitle());
    printer.setFromTo(1, model_.PageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() == QDialog::Accepted) {
        // first 0 and last -1 are passed when no page range was chosen. A range is made 0-based:
        // pages 2 to 4 give first 1, last 3, and a "to" of 0 runs to the last page.
        int first = 0, last = -1;
        if (printer.printRange() == QPrinter::PageRange) {
            first = std::max(1, printer.fromPage()) - 1;
            last = (printer.toPage() > 0 ? printer.toPage() : model_.PageCount()) - 1;
        }
        // Built afresh so that margin, logo and E-CHECK changes made in this window are printed.
        const reports::CertificatePrint pages(model_.Document(), pages_, renderer_->Metrics(),
                                              context_.Lookup(), settings_.PrintOptions());
        // Each sheet prints in its own orientation (sheet 2 landscape).
        if (const QString error = PrintPages(printer, pages, *renderer_, first, last);
            !error.isEmpty()) {
            messages_.Information(windowTitle(), context_.Text("msgPrintFailed_50") + " " + error);
        }
    }
    setEnabled(true);
}

void TfrmProtocols_DE::TellDeviceCellTrimmed() {
    // Said once the edit is over, and once for all the cells of a paste.
    if (trimmedMessagePending_) return;
    // The first trimmed cell queues one message for when control returns to the event loop;
    // further signals before it runs, as from the cells of one paste, are dropped.
    trimmedMessagePending_ = true;
    QTimer::singleShot(0, this, [this] {
        trimmedMessagePending_ = false;
        messages_.Information(windowTitle(), context_.Text("msgDeviceCellEnd_50"));
    });
}

// Uses the current settings like Print; on an error the user is shown the path and error text, and
// the result is false.
bool TfrmProtocols_DE::SavePdf(const QString& path) {
    const reports::CertificatePrint pages(model_.Document(), pages_, renderer_->Metrics(),
                                          context_.Lookup(), settings_.PrintOptions());
    const QString error = WritePdf(path, pages, *renderer_, windowTitle());
    if (error.isEmpty()) return true;
    messages_.Information(windowTitle(),
                          context_.Text("msgPdfFailed_50") + " " + path + "\n" + error);
    return false;
}

void TfrmProtocols_DE::SavePdfAs() {
    const QString path = AskPdfPath(this, context_);
    // An empty path, as when the dialog is cancelled, writes nothing.
    if (!path.isEmpty()) SavePdf(path);
}

}  // namespace tessaro::ui
