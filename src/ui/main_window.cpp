/*
 * Builds the program's main window. The constructor lays out the toolbar dock above the MDI area
 * and builds commands, menus and toolbars; StartUp then selects the forced model and creates the
 * serial port, progress window and port dialog, and sets every text. Command enabling is
 * recomputed from a CommandContext gathered from the counters, the model key, the port and the
 * active document, and the results are pushed into actions looked up by object name. Document
 * windows report changes and closes through DocumentStateChanged and DocumentClosed. RunShutdown
 * closes them one at a time before the settings are saved, and CreateInstrumentDataDialog must run
 * after StartUp.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "core/common/variant.h"
#include "core/shell/window_list.h"
#include "core/structure/structure_names.h"
#include "core/text/help_page.h"
#include "platform/serial/serial_port_factory.h"
#include "ui/app_context.h"
#include "ui/aux_windows.h"
#include "ui/document_window.h"
#include "ui/help_window.h"
#include "ui/icons.h"
#include "ui/link/com_port_dialog.h"
#include "ui/link/instrument_data_dialog.h"
#include "ui/link/transfer_window.h"
#include "ui/message_service.h"
#include "ui/start_hint.h"
#include "ui/text_codec.h"
#include "ui/toolbar_dock.h"

namespace tessaro::ui {

namespace {

QString ApplicationTitle() {
    return QString::fromLatin1(variant::kApplicationTitle);
}

}  // namespace

TfrmMainForm::TfrmMainForm(AppContext& context, MessageService& messages, QWidget* parent)
    : QMainWindow(parent),
      context_(context),
      messages_(messages),
      mdiArea_(new QMdiArea),
      toolbarDock_(new ToolbarDock) {
    setWindowTitle(ApplicationTitle());
    setWindowIcon(ApplicationIcon());
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbarDock_);
    layout->addWidget(mdiArea_, 1);
    mdiArea_->setBackground(QColor(0x8a9aa9));
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(central);
    BuildCommands();
    BuildMenus();
    BuildToolbars();
    // Each activation change refreshes the add commands and the enabling, and points the
    // instrument data dialog at the active document's data. With no active document, the dialog
    // keeps what it showed.
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        RefreshAddCommands();
        UpdateCommandState();
        TfrmChildForm* active = ActiveDocument();
        if (instrDataDialog_ && active)
            instrDataDialog_->ShowInstrumentData(active->Document().instrumentData);
    });
    resize(1200, 780);
}

TfrmMainForm::~TfrmMainForm() {
    // Document windows still open go down with the MDI area after this window's own members;
    // their activation changes must not reach commands that are already gone.
    mdiArea_->disconnect(this);
}

bool TfrmMainForm::StartUp() {
    // Without its language file the program cannot show a single text.
    if (!context_.HasLanguageFile()) {
        // The text is built in, since without a language file there is no translated text to use.
        messages_.Information(ApplicationTitle(), "Language Error !");
        return false;
    }
    HideVariantCommands();
    // The model is fixed by the variant and written to the settings at once, replacing whatever
    // model was stored.
    modelKey_ = variant::kForcedModelKey;
    context_.settings->WriteString("InstrModel", modelKey_);
    linkState_.variantName = variant::kProductTitle;
    SelectModel(linkState_, modelKey_);
    // The port dialog and the instrument data dialog hold references to the port, the link state
    // and the progress window, so all three must exist before either dialog is made.
    serialPort_ = platform::CreateSerialPort();
    transferWindow_ = new TfrmTransfering(context_, messages_, this);
    portDialog_ =
        new TfrmCOM_Port(context_, messages_, *serialPort_, linkState_, *transferWindow_, this);
    // The model a search found is the one the commands serve from then on: Send must not stay
    // enabled for a model that takes no structure.
    connect(portDialog_, &TfrmCOM_Port::SearchEnded, this, [this] {
        modelKey_ = linkState_.selectedKey;
        UpdateCommandState();
    });
    // Help > Index shows only when the language's help file is the variant's indexed help file in
    // the program folder.
    Action("mmHelpIndex")
        ->setVisible(context_.language.helpFilePath ==
                     context_.paths.programFolder / variant::kIndexedHelpFile);
    openDocumentCount_ = newDocumentCounter_ = windowSerialCounter_ = 0;
    UpdateCommandState();
    RefreshAddCommands();
    recentFiles_.Load(*context_.settings);
    lastFolder_ = FromBytes(context_.paths.ResultsFolder().string());
    ApplyTexts();
    startHint_ = new StartHint(context_, mdiArea_);
    // The hint over the empty MDI area shows while no document is open; UpdateCommandState keeps
    // it in step.
    startHint_->setVisible(openDocumentCount_ == 0);
    languageDialog_ = new TfrmLanguage(context_, messages_, this);
    languageDialog_->Reload(true);
    // Each file that could not be read at start is reported in a message of its own.
    for (const AppContext::UnreadableFile& unreadable : context_.unreadableFiles)
        messages_.Information(ApplicationTitle(), context_.UnreadableFileText(unreadable));
    return true;
}

void TfrmMainForm::FinishStartUp(const QString& documentPath) {
    auto* wait = new WaitWindow(context_, this);
    // waitWindow_ is a QPointer, so it becomes null once the wait window deletes itself.
    waitWindow_ = wait;
    wait->show();
    // The timer is owned by the wait window, so if that window is destroyed early the callback
    // never runs. With a document path, the file opens three seconds after the wait window
    // appears.
    QTimer::singleShot(3000, wait, [this, wait, documentPath] {
        wait->hide();
        wait->deleteLater();
        if (!documentPath.isEmpty()) OpenDocument(documentPath);
    });
}

QAction* TfrmMainForm::Action(const QString& objectName) const {
    // Returns null for an unknown name. The callers here use the result without a check, so every
    // name they pass must have been registered by BuildCommands.
    const auto it = actions_.find(objectName);
    return it == actions_.end() ? nullptr : it->second;
}

bool TfrmMainForm::MoveModeDown() const {
    return Action("tbnMoveMode")->isChecked();
}

TfrmChildForm* TfrmMainForm::ActiveDocument() const {
    QMdiSubWindow* window = mdiArea_->activeSubWindow();
    // When no subwindow is active, e.g. while another top-level window has focus, the last entry
    // of the activation history (the most recently active window) stands in.
    if (!window && !mdiArea_->subWindowList().isEmpty()) {
        window = mdiArea_->subWindowList(QMdiArea::ActivationHistoryOrder).last();
    }
    auto* document = window ? qobject_cast<TfrmChildForm*>(window->widget()) : nullptr;
    // A document whose close is in progress never counts, even as the fallback, so refreshes run
    // from DocumentClosed see no active document.
    return document == closingDocument_ ? nullptr : document;
}

QList<TfrmChildForm*> TfrmMainForm::Documents() const {
    QList<TfrmChildForm*> documents;
    for (QMdiSubWindow* window : mdiArea_->subWindowList(QMdiArea::ActivationHistoryOrder)) {
        // Subwindows whose widget is not a document window are skipped.
        if (auto* document = qobject_cast<TfrmChildForm*>(window->widget())) {
            documents.prepend(document);  // the most recently active first
        }
    }
    return documents;
}

CommandContext TfrmMainForm::CurrentCommandContext() const {
    CommandContext context;
    context.openDocuments = openDocumentCount_;
    context.modelKey = modelKey_;
    // A port that has not been created yet counts as closed.
    context.portOpen = serialPort_ && serialPort_->IsOpen();
    if (TfrmChildForm* document = ActiveDocument()) {
        context.documentActive = true;
        // Only an active document adds its own state to the context.
        document->FillCommandContext(context);
    }
    return context;
}

void TfrmMainForm::UpdateCommandState() {
    setWindowTitle(ApplicationTitle());
    const ToolbarState state = tessaro::UpdateCommandState(CurrentCommandContext());
    Action("tbnSave")->setEnabled(state.save);
    Action("tbnStructPrintPreview")->setEnabled(state.structurePrintPreview);
    Action("tbnLightReportPreview")->setEnabled(state.lightReportPreview);
    Action("tbnSend")->setEnabled(state.send);
    Action("tbnDownload")->setEnabled(state.download);
    Action("mmFileShowTable")->setEnabled(state.showTable);
    Action("mmFileDrawGraph")->setEnabled(state.drawGraph);
    Action("tbnGraph")->setEnabled(state.drawGraph);
    Action("mmFilePVAnalyse")->setEnabled(state.pvAnalyse);
    Action("tbnPVAnalyse")->setEnabled(state.pvAnalyse);
    QAction* move = Action("tbnMoveMode");
    move->setEnabled(state.moveSwitch);
    // When the switch is forced up, it is also unchecked, which ends move mode rather than just
    // locking the button.
    if (state.moveSwitchForcedUp) move->setChecked(false);
    Action("mmFilePROCreate")->setEnabled(state.createProReport);
    Action("mmFilePROPreview")->setEnabled(state.previewProReport);
    // The shortcuts reach the menu commands without the menus being opened first.
    RefreshMenus();
    for (TfrmChildForm* document : Documents())
        document->RefreshCaption();
    // StartUp calls this before it creates the hint, hence the null check.
    if (startHint_) startHint_->setVisible(openDocumentCount_ == 0);
    RefreshUndoCommands();
}

void TfrmMainForm::RefreshUndoCommands() {
    TfrmChildForm* active = ActiveDocument();
    // Undo and Redo edit too: a read-only document has neither.
    const EditHistory* history =
        active && !active->IsReadOnly() ? &active->Document().history : nullptr;
    const auto refresh = [this](const char* name, std::string_view textKey, bool possible,
                                std::string_view stepKey) {
        QAction* action = Action(name);
        QString text = context_.Text(textKey);
        // The step name is appended only while the step is possible. If the texts were "&Undo" and
        // "Delete item", the action would read "&Undo Delete item" and its tooltip "Undo Delete
        // item"; with nothing to undo, only "&Undo" remains.
        if (possible && !stepKey.empty()) text += " " + context_.Text(stepKey);
        action->setEnabled(possible);
        action->setText(text);
        action->setToolTip(QString(text).remove('&'));
    };
    refresh("mmEditUndo", "mmEditUndo_15", history && history->CanUndo(),
            history ? history->UndoNameKey() : std::string_view());
    refresh("mmEditRedo", "mmEditRedo_15", history && history->CanRedo(),
            history ? history->RedoNameKey() : std::string_view());
}

void TfrmMainForm::RefreshMenus() {
    RefreshFileMenu();
    const MenuState state = MenuOpenState(CurrentCommandContext());
    Action("mmEditCopyErg")->setEnabled(state.editCopy);
    Action("mmEditSelAll")->setEnabled(state.editSelectAll);
    Action("mmStructAddIitem")->setEnabled(state.structAddItem);
    // The add-item submenu follows the same flag as its command.
    addItemMenu_->setEnabled(state.structAddItem);
    Action("mmStructDelIitem")->setEnabled(state.structDeleteItem);
    Action("mmStructRedefAll")->setEnabled(state.structRedefineAll);
    Action("mmInstrSendStr")->setEnabled(state.instrSendStructure);
    Action("mmInstrPVModul")->setEnabled(state.instrPvModules);
    RefreshWindowMenu();
}

void TfrmMainForm::RefreshFileMenu() {
    const MenuState state = MenuOpenState(CurrentCommandContext());
    Action("mmFileClose")->setEnabled(state.fileClose);
    Action("mmFileSave")->setEnabled(state.fileSave);
    Action("mmFileSaveAs")->setEnabled(state.fileSaveAs);
    Action("mmFilePreview")->setEnabled(state.filePreview);
    Action("mmFilePrintStructure")->setEnabled(state.filePrintStructure);
    Action("mmFileExport")->setEnabled(state.fileExport);
    Action("mmFileExportSheet")->setEnabled(state.fileExport);
    // The separator shows only when at least one recent file is stored.
    recentSeparator_->setVisible(recentFiles_.Size() > 0);
    // Slot k (1 to kStoredCount) shows the k-th newest path, and an empty path hides its entry.
    // Ampersands are doubled so Qt shows a path like R&D literally instead of taking "&D" as a
    // shortcut marker. The path itself is kept as the action's data.
    for (int k = 1; k <= RecentFileList::kStoredCount; ++k) {
        QAction* entry = recentActions_[static_cast<size_t>(k - 1)];
        const std::string path = recentFiles_.Newest(k);
        entry->setVisible(!path.empty());
        entry->setText(FromBytes(RecentEntryCaption(k, path)).replace('&', "&&"));
        entry->setData(FromBytes(path));
    }
}

void TfrmMainForm::RefreshWindowMenu() {
    std::vector<OpenWindow> windows;
    for (TfrmChildForm* document : Documents()) {
        windows.push_back({ToBytes(document->Path()), document->Serial()});
    }
    // Window actions beyond the number of entries are hidden. Each action is unchecked first so
    // that a hidden action keeps no stale check, and the data holds the document window's serial.
    const auto entries = WindowMenuEntries(windows);
    for (size_t i = 0; i < windowActions_.size(); ++i) {
        QAction* action = windowActions_[i];
        action->setVisible(i < entries.size());
        action->setChecked(false);
        if (i >= entries.size()) continue;
        action->setText(FromBytes(entries[i].caption).replace('&', "&&"));
        action->setChecked(entries[i].checked);
        action->setData(entries[i].serial);
    }
}

void TfrmMainForm::DocumentStateChanged(TfrmChildForm*) {
    RefreshAddCommands();
    UpdateCommandState();
}

void TfrmMainForm::DocumentClosed(TfrmChildForm* document) {
    // The window is still in the MDI area at this point, so it is marked as closing before the
    // refresh.
    --openDocumentCount_;
    // The window is still in the MDI area until its close event returns.
    closingDocument_ = document;
    // The dialog is cleared rather than switched; the next activation signal fills it again.
    if (instrDataDialog_) instrDataDialog_->ClearInstrumentView();
    UpdateCommandState();
    RefreshAddCommands();
    // Cleared so later refreshes see the next active window again.
    closingDocument_ = nullptr;
}

void TfrmMainForm::closeEvent(QCloseEvent* event) {
    if (RunShutdown()) {
        event->accept();
    } else {
        event->ignore();
    }
}

bool TfrmMainForm::RunShutdown() {
    // Nothing closes unless the user confirms.
    if (messages_.Question(context_.Text("mbcConfirmation_20"), context_.Text("msgTerminate_35"),
                           false) != Answer::Yes) {
        return false;
    }
    // Each turn closes the active document and lets the close run through the event loop. If the
    // count did not drop, e.g. because the window refused to close, shutdown stops and the program
    // keeps running. With 3 documents open, the count must go 3, 2, 1, 0 over three turns.
    const int documentsAtStart = openDocumentCount_;
    for (int i = 0; i < documentsAtStart; ++i) {
        const int before = openDocumentCount_;
        TfrmChildForm* document = ActiveDocument();
        if (!document) break;
        document->parentWidget()->close();
        QCoreApplication::processEvents();
        if (openDocumentCount_ >= before) return false;
    }
    // A count still above zero after the loop also stops the shutdown.
    if (openDocumentCount_ > 0) return false;
    if (context_.language.chosenLanguage != context_.language.currentLanguageKey) {
        // When the chosen language differs from the current one, the stored default names are
        // cleared.
        ClearDefaultNames(*context_.settings);
    }
    // The model and the recent files are saved only after every document has closed.
    context_.settings->WriteString("InstrModel", modelKey_);
    recentFiles_.Save(*context_.settings);
    return true;
}

void TfrmMainForm::ShowHelp() {
    // The pages are shown by the program itself: a desktop without a web browser still has help,
    // and it is the help of the program language.
    QString page;
    // Candidates are tried in order and the first existing regular file wins; a status error
    // counts as not found.
    for (const std::filesystem::path& candidate :
         HelpPageCandidates(context_.paths.programFolder, context_.language.helpFilePath,
                            context_.mainSettings, context_.language.currentLanguageKey)) {
        std::error_code statusError;
        if (std::filesystem::is_regular_file(candidate, statusError)) {
            page = FromBytes(candidate.string());
            break;
        }
    }
    // The help window is created on first use and then kept.
    if (!helpWindow_) helpWindow_ = new HelpWindow(context_, this);
    // A missing page and a page the help window fails to show give the same message, which names
    // the configured help file path rather than the candidate tried.
    if (page.isEmpty() || !helpWindow_->ShowPage(page)) {
        messages_.Information(ApplicationTitle(),
                              context_.Text("msgFileNotExist_35") + "\n\n" +
                                  FromBytes(context_.language.helpFilePath.string()));
        return;
    }
    helpWindow_->show();
    helpWindow_->raise();
    helpWindow_->activateWindow();
}

}  // namespace tessaro::ui

namespace tessaro::ui {

void TfrmMainForm::CreateInstrumentDataDialog(ServiceModes modes, uint16_t serialGuard) {
    instrDataDialog_ = new TfrmInstrData(context_, *serialPort_, linkState_, *transferWindow_,
                                         modes, serialGuard, this);
    // Each time the command runs, the texts are reapplied so a language change shows, the dialog
    // runs modally, and the command enabling is refreshed after it closes.
    connect(Action("mmInstrData"), &QAction::triggered, this, [this] {
        instrDataDialog_->ApplyTexts();
        instrDataDialog_->exec();
        UpdateCommandState();
    });
}

}  // namespace tessaro::ui
