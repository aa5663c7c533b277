#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/link/identification.h"
#include "core/link/instrument_data.h"
#include "core/link/serial_port.h"
#include "core/shell/command_state.h"
#include "core/shell/recent_files.h"
#include "core/storage/document_lock.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QToolButton;

namespace tessaro::ui {

struct AppContext;
class MessageService;
class ToolbarDock;
class TfrmChildForm;
class TfrmLanguage;
class TfrmCOM_Port;
class TfrmTransfering;
class TfrmInstrData;
class HelpWindow;
class StartHint;

// The frame of the program: menus, the toolbar dock and an MDI area with one window per open
// document. It owns what all documents share (recent files, counters, the chosen model).
class TfrmMainForm : public QMainWindow {
    Q_OBJECT

public:
    TfrmMainForm(AppContext& context, MessageService& messages, QWidget* parent = nullptr);
    ~TfrmMainForm() override;

    // The start-up steps after the settings and the language are known: hides what this
    // variant does not offer, selects the model, loads the recent files and sets every text.
    // Returns false when the program must end (no language file).
    bool StartUp();
    // Shows the wait window for three seconds without blocking, then opens the document named
    // on the command line, if any.
    void FinishStartUp(const QString& documentPath);

    // Document commands.
    TfrmChildForm* NewDocument();
    TfrmChildForm* OpenDocument(const QString& path);
    bool SaveDocument(TfrmChildForm* document);
    bool SaveDocumentAs(TfrmChildForm* document, const QString& path);
    TfrmChildForm* ActiveDocument() const;
    // Instrument > Download: everything the instrument stored as a new document window.
    void DownloadResults();
    // Instrument > Send Structure: the active document's tree into the instrument.
    void SendStructure();
    // Runs one link operation on the program's port, clock and progress window, e.g. the PV
    // module window's transfers (ReceiveModules, SendModuleList).
    void RunLinkOperation(const std::function<void(LinkSession&, LinkState&)>& operation);
    // The instrument data dialog, created once at start with the run's service modes.
    void CreateInstrumentDataDialog(ServiceModes modes, uint16_t serialGuard);
    // A window for a document that an import fills (caption: the prefix and the file name).
    TfrmChildForm* NewImportWindow(const QString& path);
    QList<TfrmChildForm*> Documents() const;
    int OpenDocumentCount() const { return openDocumentCount_; }

    void UpdateCommandState();
    // Help > Contents: the help page of the program language in the program's help window.
    void ShowHelp();
    // Runs the File, Edit, Structure, Instrument and Window menus' open handlers.
    void RefreshMenus();
    // Undo and Redo follow the active document's history and name its next step.
    void RefreshUndoCommands();

    QAction* Action(const QString& objectName) const;
    QMenu* WindowMenu() const { return windowMenu_; }
    QMdiArea* MdiArea() const { return mdiArea_; }
    HelpWindow* Help() const { return helpWindow_; }
    StartHint* StartHintLabel() const { return startHint_; }
    RecentFileList& RecentFiles() { return recentFiles_; }
    MessageService& Messages() { return messages_; }
    AppContext& Context() { return context_; }
    bool MoveModeDown() const;
    TfrmCOM_Port* PortDialog() const { return portDialog_; }
    LinkState& Link() { return linkState_; }
    SerialPort& Port() { return *serialPort_; }
    TfrmTransfering& TransferWindow() { return *transferWindow_; }
    const std::string& ModelKey() const { return modelKey_; }

    // Called by a document window when it closes.
    void DocumentClosed(TfrmChildForm* document);
    // A document's selection or tree changed: refresh the add commands and the enabling.
    void DocumentStateChanged(TfrmChildForm* document);

protected:
    void closeEvent(QCloseEvent* event) override;

    struct CommandSpec;

private:
    QAction* MakeAction(const CommandSpec& command);
    void BuildCommands();
    void BuildMenus();
    void BuildToolbars();
    void ApplyTexts();
    void HideVariantCommands();
    void RefreshFileMenu();
    void RefreshWindowMenu();
    void RefreshAddCommands();
    CommandContext CurrentCommandContext() const;
    TfrmChildForm* CreateDocumentWindow(const QString& path, const QString& prefix);
    void AddItemOfType(int type);
    void DeleteSelectedItem();

    void ShowStructureNames();
    void ShowInstallationNames();
    void TileDocuments(bool horizontally);
    void ActivateDocumentBySerial(int serial);
    QString ChooseOpenPath();
    bool RunShutdown();
    QString SaveAsPath(TfrmChildForm* document);
    // Locks the document's file for a window about to open it; when another program holds
    // it, the user chooses: read-only (an attempt without a lock), breaking a lock that cannot
    // be seen to live, or not opening (nothing).
    std::optional<LockAttempt> LockForOpening(const QString& path);
    // Who holds a lock, with its age, for the questions.
    QString LockHolderText(const LockProbe& probe) const;
    QString DocumentFileFilter() const;
    // The window that already shows the saved file at path, if any.
    TfrmChildForm* OpenDocumentOf(const QString& path) const;

    AppContext& context_;
    MessageService& messages_;
    QMdiArea* mdiArea_;
    ToolbarDock* toolbarDock_;
    std::map<QString, QAction*> actions_;
    std::map<int, std::vector<QAction*>> addActionsByType_;
    QMenu* fileMenu_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QMenu* instrumentMenu_ = nullptr;
    QMenu* structureMenu_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QMenu* addItemMenu_ = nullptr;
    QAction* recentSeparator_ = nullptr;
    std::vector<QAction*> recentActions_;
    std::vector<QAction*> windowActions_;
    QToolBar* standardBar_ = nullptr;
    QToolBar* installationBar_ = nullptr;
    QToolBar* generalBar_ = nullptr;
    QToolBar* reportBar_ = nullptr;
    QPointer<QDialog> waitWindow_;
    TfrmLanguage* languageDialog_ = nullptr;
    std::unique_ptr<SerialPort> serialPort_;
    LinkState linkState_;
    TfrmTransfering* transferWindow_ = nullptr;
    TfrmCOM_Port* portDialog_ = nullptr;
    TfrmInstrData* instrDataDialog_ = nullptr;
    HelpWindow* helpWindow_ = nullptr;
    StartHint* startHint_ = nullptr;

    RecentFileList recentFiles_;
    std::string modelKey_;
    // The document whose window is closing: it no longer counts as the active one.
    TfrmChildForm* closingDocument_ = nullptr;
    int openDocumentCount_ = 0;
    int newDocumentCounter_ = 0;
    int windowSerialCounter_ = 0;
    QString lastFolder_;
};

}  // namespace tessaro::ui
