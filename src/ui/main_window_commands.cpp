// The main window's commands: actions, menus, toolbars and their texts.
#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>
#include <optional>

#include "core/common/variant.h"
#include "core/text/language_texts.h"
#include "ui/add_commands.h"
#include "ui/app_context.h"
#include "ui/aux_windows.h"
#include "ui/document_window.h"
#include "ui/icons.h"
#include "ui/link/com_port_dialog.h"
#include "ui/main_window.h"
#include "ui/message_service.h"
#include "ui/options_dialog.h"
#include "ui/pv/pv_commands.h"
#include "ui/reports/report_commands.h"
#include "ui/results/result_panel.h"
#include "ui/text_codec.h"
#include "ui/toolbar_dock.h"

namespace tessaro::ui {

// One command's fixed description, which MakeAction turns into a QAction. An empty textKey marks a
// toolbar-only button, which ApplyTexts then labels with its hint. The fifth value positionally
// sets addType, so the Delete buttons carry 0 there.
struct TfrmMainForm::CommandSpec {
    const char* name;
    std::string_view textKey;  // menu caption
    std::string_view hintKey;  // toolbar hint
    std::optional<CommandIcon> icon;
    // Stays -1 for commands that add nothing and is copied into the action's "addType" property.
    int addType = -1;  // the item type an add command adds
    // When 0 or more, MakeAction replaces any command icon with ItemTypeIcon of this value. Add
    // commands pass their item type here, so menu entries and buttons show the icon of the item
    // they add.
    int itemIcon = -1;
};

namespace {

using CI = CommandIcon;

// Toolbar buttons of the installation and general toolbars, in toolbar order (0: Delete).
constexpr int kInstallationButtons[] = {1, 2, 3, 4, 5, 6, 14, 7, 8, 9, 10, 15, 16, 17, 0};
// A 0 entry stands for the Delete button: addButtons skips it, and BuildToolbars puts tbnDelete_G
// in its place. The order of the entries is the order of the buttons on the bar.
constexpr int kGeneralButtons[] = {1, 11, 12, 13, 0};

}  // namespace

// The action is parented to the main window. Its captions are not set here: the language keys are
// kept as dynamic properties so that ApplyTexts can build the texts from them, and build them
// again whenever it runs. The action is registered in actions_ under its object name.
QAction* TfrmMainForm::MakeAction(const CommandSpec& command) {
    auto* action = new QAction(this);
    action->setObjectName(QString::fromLatin1(command.name));
    if (command.icon) action->setIcon(CommandIconOf(*command.icon));
    // This runs after the command icon is set, so an item icon wins when a spec has both.
    if (command.itemIcon >= 0) action->setIcon(ItemTypeIcon(command.itemIcon));
    action->setProperty("textKey",
                        QString::fromLatin1(command.textKey.data(),
                                            static_cast<qsizetype>(command.textKey.size())));
    action->setProperty("hintKey",
                        QString::fromLatin1(command.hintKey.data(),
                                            static_cast<qsizetype>(command.hintKey.size())));
    action->setProperty("addType", command.addType);
    // The map is keyed by object name, so a second spec with the same name would replace the first
    // one's entry here.
    actions_[action->objectName()] = action;
    return action;
}

// Creates every action, sets the shortcuts, then connects the slots. Each Action(name) lookup
// below depends on MakeAction having already registered that name, so the fixed table and the add
// commands must be built before any connection. BuildMenus and BuildToolbars look the same names
// up afterwards.
void TfrmMainForm::BuildCommands() {
    // The entries after the comment marker have no textKey, so their text comes from their hint.
    const CommandSpec commands[] = {
        {"mmFileOpen", LanguageKey("mmFileOpen_15"), LanguageKey("OpenFileHint_30"), CI::Open},
        {"mmFileClose", LanguageKey("mmFileClose_15"), {}, {}},
        {"mmFileSave", LanguageKey("mmFileSave_15"), {}, {}},
        {"mmFileSaveAs", LanguageKey("mmFileSaveAs_15"), {}, {}},
        {"mmFileHeadSetUp", LanguageKey("mmFileHeadSetUp-ZV_15"), {}, {}},
        {"mmFilePreview", LanguageKey("mmFilePreview_15"), {}, {}},
        {"mmFilePrintStructure", LanguageKey("mmFilePrintStructure_15"), {}, {}},
        {"mmFilePROCreate", LanguageKey("mmFilePROCreate_15"), LanguageKey("CreateReportHint_30"),
         CI::CreateReport},
        {"mmFilePROPreview", LanguageKey("mmFilePROPreview_15"),
         LanguageKey("PreviewReportHint_30"), CI::PreviewReport},
        {"mmFileDrawGraph", LanguageKey("mmFileDrawGraph_15"), LanguageKey("DrawGraphHint_30"), {}},
        {"mmFileShowTable", LanguageKey("mmFileShowTable_15"), LanguageKey("ShowTableHint_30"), {}},
        {"mmFileExport", LanguageKey("mmFileExport_15"), {}, {}},
        {"mmFileExportSheet", LanguageKey("mmFileExportSheet_15"),
         LanguageKey("ExportSheetHint_30"), CI::ExportSheet},
        {"mmFilePVAnalyse", LanguageKey("mmFilePVAnalyse_15"), LanguageKey("PVAnalyse_15"), {}},
        {"mmFileImport", LanguageKey("mmFileImport_15"), {}, {}},
        {"mmFileExit", LanguageKey("mmFileExit_15"), LanguageKey("ExitHint_30"), CI::Exit},
        {"mmEditUndo", LanguageKey("mmEditUndo_15"), {}, CI::Undo},
        {"mmEditRedo", LanguageKey("mmEditRedo_15"), {}, CI::Redo},
        {"mmEditCopyErg", LanguageKey("mmEditCopyErg_15"), {}, {}},
        {"mmEditSelAll", LanguageKey("mmEditSelAll_15"), {}, {}},
        {"mmInstrSendStr", LanguageKey("mmInstrSendStr_15"), {}, {}},
        {"mmInstrDwnLoad", LanguageKey("mmInstrDwnLoad_15"), {}, {}},
        {"mmInstrData", LanguageKey("mmInstrData_15"), {}, {}},
        {"mmInstrPVModul", LanguageKey("mmInstrPVModul_15"), {}, {}},
        {"mmInstrModelAutoFind", LanguageKey("mmInstrModelAutoFind_15"), {}, {}},
        {"mmStructNew", LanguageKey("mmStructNew_15"), LanguageKey("NewStructHint_30"), CI::New},
        {"mmStructAddIitem", LanguageKey("mmStructAddIitem_15"), {}, {}},
        {"mmStructAddAllMainPrCnd", LanguageKey("mmStructAddAllMainPrCnd_15"), {}, {}},
        {"mmStructDelIitem", LanguageKey("mmStructDelIitem_15"), {}, {}},
        {"mmStructRedefAll", LanguageKey("mmStructRedefAll_15"), {}, {}},
        {"mmStructName", LanguageKey("mmStructName_15"), {}, {}},
        {"mmStructInstallation", LanguageKey("Installation1_20"), {}, {}},
        {"mmConfigPort", LanguageKey("mmConfigPort_15"), {}, {}},
        {"mmConfigLanguage", LanguageKey("mmConfigLanguage_15"), {}, {}},
        {"mmConfigOptions", LanguageKey("mmConfigOptions_15"), {}, {}},
        {"mmWinCascade", LanguageKey("mmWinCascade_15"), {}, {}},
        {"mmWinHoriz", LanguageKey("mmWinHoriz_15"), {}, {}},
        {"mmWinVertic", LanguageKey("mmWinVertic_15"), {}, {}},
        {"mmWinMinimize", LanguageKey("mmWinMinimize_15"), {}, {}},
        {"mmHelpContents", LanguageKey("mmHelpContents_15"), {}, {}},
        {"mmHelpIndex", LanguageKey("mmHelpIndex_15"), {}, {}},
        {"mmHelpAbout", LanguageKey("mmHelpAbout_15"), {}, {}},
        // Toolbar-only buttons.
        {"tbnSave", {}, LanguageKey("SaveFileHint_30"), CI::Save},
        {"tbnDownload", {}, LanguageKey("DownLoadHint_30"), CI::Download},
        {"tbnSend", {}, LanguageKey("SendStructHint_30"), CI::Send},
        {"tbnMoveMode", {}, LanguageKey("MovelTemHint_30"), CI::MoveDown},
        {"tbnLightReportPreview", {}, LanguageKey("RepPrintPrevHint_30"), CI::LightReport},
        {"tbnStructPrintPreview", {}, LanguageKey("StrPrintPrevHint_30"), CI::StructurePrint},
        {"tbnGraph", {}, LanguageKey("DrawGraphHint_30"), CI::Graph},
        {"tbnPVAnalyse", {}, LanguageKey("PVAnalyse_15"), CI::PvAnalyse},
        {"tbnDelete_I", {}, LanguageKey("DelItemHint_30"), CI::Delete, 0},
        {"tbnDelete_G", {}, LanguageKey("DelItemHint_30"), CI::Delete, 0},
    };
    // Every fixed action exists before the first lookup below.
    for (const auto& command : commands)
        MakeAction(command);
    // The keys every desktop program answers to.
    const std::pair<const char*, QKeySequence> shortcuts[] = {
        {"mmStructNew", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"mmFileOpen", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"mmFileSave", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"mmFileSaveAs", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"mmFileClose", QKeySequence(Qt::CTRL | Qt::Key_W)},
    };
    for (const auto& [name, keys] : shortcuts)
        Action(name)->setShortcut(keys);
    Action("mmEditUndo")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Redo answers to both common key sequences: Ctrl+Y and Ctrl+Shift+Z.
    Action("mmEditRedo")
        ->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Undo and redo act only on the active document and do nothing when none is active.
    // StepHistory gets false for undo and true for redo.
    connect(Action("mmEditUndo"), &QAction::triggered, this, [this] {
        if (TfrmChildForm* document = ActiveDocument()) document->StepHistory(false);
    });
    connect(Action("mmEditRedo"), &QAction::triggered, this, [this] {
        if (TfrmChildForm* document = ActiveDocument()) document->StepHistory(true);
    });
    // One menu entry per AddCommands entry, named "mmStrAdd" plus its suffix. The type serves as
    // both addType and itemIcon. Each action goes into addActionsByType_, so every action that
    // adds one type is later connected and enabled as a group.
    for (const auto& entry : AddCommands()) {
        const std::string name = std::string("mmStrAdd") + entry.suffix;
        // The temporary name's c_str() is only needed during the call, because MakeAction copies
        // it into the object name.
        MakeAction({name.c_str(), entry.menuKey, {}, {}, entry.type, entry.type});
        addActionsByType_[entry.type].push_back(Action(QString::fromStdString(name)));
    }
    // Works on either button array. The bar tag keeps names apart when a type is on both bars:
    // type 1 gives "tbnAdd<suffix>_I" on the installation bar and "tbnAdd<suffix>_G" on the
    // general one. Buttons get a hint but no menu text.
    const auto addButtons = [&](const auto& types, const char* bar) {
        for (const int type : types) {
            if (type == 0) continue;
            // Every nonzero type in the arrays needs an AddCommand, because the result is
            // dereferenced without a check.
            const AddCommand* entry = AddCommandOfType(type);
            const std::string name = std::string("tbnAdd") + entry->suffix + "_" + bar;
            MakeAction({name.c_str(), {}, entry->hintKey, {}, type, type});
            addActionsByType_[type].push_back(Action(QString::fromStdString(name)));
        }
    };
    addButtons(kInstallationButtons, "I");
    addButtons(kGeneralButtons, "G");

    // Making the button checkable gives toggled its state. On each change the icon swaps between
    // the MoveUp and MoveDown images, and every open document gets the new move mode.
    Action("tbnMoveMode")->setCheckable(true);
    connect(Action("tbnMoveMode"), &QAction::toggled, this, [this](bool down) {
        Action("tbnMoveMode")->setIcon(CommandIconOf(down ? CI::MoveUp : CI::MoveDown));
        for (TfrmChildForm* document : Documents())
            document->SetMoveMode(down);
    });
    // Exit closes the main window through QWidget::close, the same way the window's own close
    // button does.
    connect(Action("mmFileExit"), &QAction::triggered, this, &QWidget::close);
    // The result table of the active document: Copy, Select All and Export.
    connect(Action("mmEditCopyErg"), &QAction::triggered, this, [this] {
        if (TfrmChildForm* document = ActiveDocument()) document->Results()->Copy();
    });
    connect(Action("mmEditSelAll"), &QAction::triggered, this, [this] {
        if (TfrmChildForm* document = ActiveDocument()) document->Results()->SelectAll();
    });
    connect(Action("mmFileExport"), &QAction::triggered, this, [this] {
        TfrmChildForm* document = ActiveDocument();
        if (!document) return;
        // Export reports through the callback, which shows its text in an information box titled
        // with the application title. Export Sheet below works the same way.
        document->Results()->Export([this](const QString& text) {
            Messages().Information(QString::fromLatin1(variant::kApplicationTitle), text);
        });
    });
    connect(Action("mmFileExportSheet"), &QAction::triggered, this, [this] {
        TfrmChildForm* document = ActiveDocument();
        if (!document) return;
        document->Results()->ExportSheet([this](const QString& text) {
            Messages().Information(QString::fromLatin1(variant::kApplicationTitle), text);
        });
    });
    // The report commands get their connections from ConnectReportCommands, which receives the
    // whole form.
    ConnectReportCommands(*this);
    // Options is hidden in the shipped variant; it stays wired for the variants that show it.
    connect(Action("mmConfigOptions"), &QAction::triggered, this, [this] {
        // A new options dialog is built on each click and destroyed when the slot returns.
        TfrmOptions options(context_, this);
        options.Run();
    });
    ConnectPvCommands(*this);
    connect(Action("mmStructNew"), &QAction::triggered, this, [this] { NewDocument(); });
    // An empty path means the open dialog was cancelled, and then nothing is opened.
    connect(Action("mmFileOpen"), &QAction::triggered, this, [this] {
        const QString path = ChooseOpenPath();
        if (!path.isEmpty()) OpenDocument(path);
    });
    // Close acts on the active subwindow, if there is one, and goes through that window's normal
    // close.
    connect(Action("mmFileClose"), &QAction::triggered, this, [this] {
        if (QMdiSubWindow* window = mdiArea_->activeSubWindow()) window->close();
    });
    // Menu Save and the toolbar Save button share this one lambda, so both behave the same.
    const auto save = [this] {
        if (TfrmChildForm* document = ActiveDocument()) SaveDocument(document);
    };
    connect(Action("mmFileSave"), &QAction::triggered, this, save);
    connect(Action("tbnSave"), &QAction::triggered, this, save);
    // Save As always asks for a path, even for a document that is already saved. An empty path
    // cancels.
    connect(Action("mmFileSaveAs"), &QAction::triggered, this, [this] {
        if (TfrmChildForm* document = ActiveDocument()) {
            const QString path = SaveAsPath(document);
            if (!path.isEmpty()) SaveDocumentAs(document, path);
        }
    });
    // The menu entry and both toolbar Delete buttons all call DeleteSelectedItem.
    for (const char* name : {"mmStructDelIitem", "tbnDelete_I", "tbnDelete_G"}) {
        connect(Action(name), &QAction::triggered, this, [this] { DeleteSelectedItem(); });
    }
    // The init-capture copies the type into each lambda, because the loop's structured binding is
    // not captured itself.
    for (auto& [type, actions] : addActionsByType_) {
        for (QAction* action : actions) {
            connect(action, &QAction::triggered, this, [this, t = type] { AddItemOfType(t); });
        }
    }
    // Cascading uses QMdiArea's own layout. The two tiling entries use TileDocuments, with true
    // for horizontal stripes and false for vertical ones.
    connect(Action("mmWinCascade"), &QAction::triggered, mdiArea_, &QMdiArea::cascadeSubWindows);
    connect(Action("mmWinHoriz"), &QAction::triggered, this, [this] { TileDocuments(true); });
    connect(Action("mmWinVertic"), &QAction::triggered, this, [this] { TileDocuments(false); });
    connect(Action("mmWinMinimize"), &QAction::triggered, this, [this] {
        for (QMdiSubWindow* window : mdiArea_->subWindowList())
            window->showMinimized();
    });
    connect(Action("mmHelpContents"), &QAction::triggered, this, &TfrmMainForm::ShowHelp);
    connect(Action("mmHelpIndex"), &QAction::triggered, this, &TfrmMainForm::ShowHelp);
    connect(Action("mmHelpAbout"), &QAction::triggered, this, [this] {
        AboutWindow about(context_, messages_, this);
        about.exec();
    });
    // The language dialog runs Reload before every showing and is then shown modally.
    connect(Action("mmConfigLanguage"), &QAction::triggered, this, [this] {
        languageDialog_->Reload();
        languageDialog_->exec();
    });
    // UpdateCommandState runs after the port dialog closes, whatever the dialog returned.
    connect(Action("mmConfigPort"), &QAction::triggered, this, [this] {
        portDialog_->exec();
        UpdateCommandState();
    });
    // The menu entry and the toolbar button share one handler, for both download and send.
    connect(Action("mmInstrDwnLoad"), &QAction::triggered, this, [this] { DownloadResults(); });
    connect(Action("tbnDownload"), &QAction::triggered, this, [this] { DownloadResults(); });
    connect(Action("mmInstrSendStr"), &QAction::triggered, this, [this] { SendStructure(); });
    connect(Action("tbnSend"), &QAction::triggered, this, [this] { SendStructure(); });
    connect(Action("mmStructName"), &QAction::triggered, this, [this] { ShowStructureNames(); });
    connect(Action("mmStructInstallation"), &QAction::triggered, this,
            [this] { ShowInstallationNames(); });
}

// Needs BuildCommands to have run first. Menus are created with empty titles, which ApplyTexts
// fills in. Several separators get object names so that HideVariantCommands can find them. Five
// menus run RefreshMenus just before they open.
void TfrmMainForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    const auto add = [&](QMenu* menu, const char* name) { menu->addAction(Action(name)); };

    // fileMenu_ and the other menu members are kept so that ApplyTexts and HideVariantCommands can
    // reach them. The config and help menus are found by object name instead.
    fileMenu_ = bar->addMenu(QString());
    fileMenu_->setObjectName("mmFile");
    for (const char* name : {"mmFileOpen", "mmFileClose", "mmFileSave", "mmFileSaveAs"})
        add(fileMenu_, name);
    fileMenu_->addSeparator();
    for (const char* name : {"mmFileHeadSetUp", "mmFilePreview", "mmFilePrintStructure",
                             "mmFilePROCreate", "mmFilePROPreview"}) {
        add(fileMenu_, name);
    }
    // These named separators are the ones HideVariantCommands shows or hides along with the graph,
    // PV and import commands around them.
    fileMenu_->addSeparator()->setObjectName("sepGraph1");
    add(fileMenu_, "mmFileDrawGraph");
    add(fileMenu_, "mmFileShowTable");
    fileMenu_->addSeparator()->setObjectName("sepGraph2");
    add(fileMenu_, "mmFileExport");
    add(fileMenu_, "mmFileExportSheet");
    fileMenu_->addSeparator()->setObjectName("sepPV");
    add(fileMenu_, "mmFilePVAnalyse");
    add(fileMenu_, "mmFileImport");
    fileMenu_->addSeparator()->setObjectName("sepImport");
    add(fileMenu_, "mmFileExit");
    // The recent-file block sits after Exit: a separator followed by kStoredCount empty entries
    // named mmRecent1, mmRecent2 and so on. Each entry reads its path from data() when clicked, so
    // an entry can be refilled without connecting it again.
    recentSeparator_ = fileMenu_->addSeparator();
    for (int k = 1; k <= RecentFileList::kStoredCount; ++k) {
        QAction* entry = fileMenu_->addAction(QString());
        entry->setObjectName(QString("mmRecent%1").arg(k));
        connect(entry, &QAction::triggered, this,
                [this, entry] { OpenDocument(entry->data().toString()); });
        recentActions_.push_back(entry);
    }

    editMenu_ = bar->addMenu(QString());
    editMenu_->setObjectName("mmEdit");
    add(editMenu_, "mmEditUndo");
    add(editMenu_, "mmEditRedo");
    editMenu_->addSeparator();
    add(editMenu_, "mmEditCopyErg");
    add(editMenu_, "mmEditSelAll");

    instrumentMenu_ = bar->addMenu(QString());
    instrumentMenu_->setObjectName("mmInstrument");
    for (const char* name : {"mmInstrSendStr", "mmInstrDwnLoad", "mmInstrData", "mmInstrPVModul"}) {
        add(instrumentMenu_, name);
    }
    QMenu* modelMenu = instrumentMenu_->addMenu(QString());
    modelMenu->setObjectName("mmInstrModel");
    add(modelMenu, "mmInstrModelAutoFind");

    structureMenu_ = bar->addMenu(QString());
    structureMenu_->setObjectName("mmStructure");
    add(structureMenu_, "mmStructNew");
    // The entry names are rebuilt the same way as in BuildCommands ("mmStrAdd" plus the suffix),
    // so the two must stay in step for the lookup to succeed.
    addItemMenu_ = structureMenu_->addMenu(QString());
    addItemMenu_->setObjectName("mmStructAddIitemMenu");
    for (const auto& entry : AddCommands())
        add(addItemMenu_, (std::string("mmStrAdd") + entry.suffix).c_str());
    add(structureMenu_, "mmStructAddAllMainPrCnd");
    add(structureMenu_, "mmStructDelIitem");
    add(structureMenu_, "mmStructRedefAll");
    structureMenu_->addSeparator();
    add(structureMenu_, "mmStructName");
    add(structureMenu_, "mmStructInstallation");

    QMenu* config = bar->addMenu(QString());
    config->setObjectName("mmConfig");
    add(config, "mmConfigPort");
    add(config, "mmConfigLanguage");
    config->addSeparator()->setObjectName("sepOptions");
    add(config, "mmConfigOptions");

    windowMenu_ = bar->addMenu(QString());
    windowMenu_->setObjectName("mmWindow");
    for (const char* name : {"mmWinCascade", "mmWinHoriz", "mmWinVertic", "mmWinMinimize"})
        add(windowMenu_, name);
    windowMenu_->addSeparator();
    // Twelve hidden, checkable slots for the window list. Each one activates its document by the
    // serial in its data, not by position, so the mapping survives windows being closed or
    // reordered.
    for (int i = 0; i < 12; ++i) {
        QAction* entry = windowMenu_->addAction(QString());
        entry->setCheckable(true);
        entry->setVisible(false);
        connect(entry, &QAction::triggered, this,
                [this, entry] { ActivateDocumentBySerial(entry->data().toInt()); });
        windowActions_.push_back(entry);
    }

    QMenu* help = bar->addMenu(QString());
    help->setObjectName("mmHelp");
    for (const char* name : {"mmHelpContents", "mmHelpIndex", "mmHelpAbout"})
        add(help, name);

    // The config and help menus are not connected here and do not refresh when they open.
    for (QMenu* menu : {fileMenu_, editMenu_, instrumentMenu_, structureMenu_, windowMenu_}) {
        connect(menu, &QMenu::aboutToShow, this, &TfrmMainForm::RefreshMenus);
    }
}

// Builds four fixed bars with 24-pixel icons that cannot be moved or floated, and hands them to
// toolbarDock_. It needs the actions from BuildCommands, and HideVariantCommands later reads
// standardBar_ and installationBar_.
void TfrmMainForm::BuildToolbars() {
    const auto makeBar = [&](const char* name) {
        auto* bar = new QToolBar;
        bar->setObjectName(name);
        bar->setIconSize(QSize(24, 24));
        bar->setMovable(false);
        bar->setFloatable(false);
        return bar;
    };
    standardBar_ = makeBar("tbStandard");
    for (const char* name : {"mmStructNew", "mmFileOpen", "tbnSave", "mmEditUndo", "mmEditRedo",
                             "mmFileExit", "tbnDownload", "tbnSend", "tbnMoveMode"}) {
        standardBar_->addAction(Action(name));
    }
    standardBar_->addAction(Action("mmFileExportSheet"));
    // This named separator is shown only when the PV setting is on.
    standardBar_->addSeparator()->setObjectName("sepGraphButtons");
    standardBar_->addAction(Action("tbnGraph"));
    standardBar_->addAction(Action("tbnPVAnalyse"));
    installationBar_ = makeBar("tbInstallation");
    for (const int type : kInstallationButtons) {
        // The PV separator goes in before the button of type 15.
        if (type == 15) installationBar_->addSeparator()->setObjectName("sepPVButtons");
        // A 0 entry places the Delete button at that position, which is last in both arrays.
        if (type == 0) {
            installationBar_->addAction(Action("tbnDelete_I"));
            continue;
        }
        // The name is rebuilt exactly as addButtons built it ("tbnAdd" + suffix + "_I"), so a
        // mismatch would break the lookup.
        installationBar_->addAction(
            Action(QString("tbnAdd%1_I").arg(QString::fromLatin1(AddCommandOfType(type)->suffix))));
    }
    generalBar_ = makeBar("tbGeneral");
    for (const int type : kGeneralButtons) {
        if (type == 0) {
            generalBar_->addAction(Action("tbnDelete_G"));
            continue;
        }
        generalBar_->addAction(
            Action(QString("tbnAdd%1_G").arg(QString::fromLatin1(AddCommandOfType(type)->suffix))));
    }
    reportBar_ = makeBar("tbReport");
    for (const char* name : {"mmFilePROCreate", "mmFilePROPreview", "tbnLightReportPreview",
                             "tbnStructPrintPreview"}) {
        reportBar_->addAction(Action(name));
    }
    for (QToolBar* bar : {standardBar_, installationBar_, generalBar_, reportBar_}) {
        toolbarDock_->AddToolbar(bar);
    }
}

// Must run after BuildMenus and BuildToolbars because it reads their members. Only the setting
// value 1 turns PV on; a missing value counts as 0. Every command in the list is hidden, except
// that the five PV commands are shown when PV is on. For example, with the setting at 1,
// mmFileDrawGraph shows but mmFileShowTable stays hidden.
void TfrmMainForm::HideVariantCommands() {
    // A setting brings back the PV graph, analysis and module commands for those who use them.
    const bool showPv = context_.settings->ReadInteger(kShowPvCommandsSetting, 0) == 1;
    for (const char* name :
         {"mmFileShowTable", "mmFileDrawGraph", "mmFileImport", "mmFilePVAnalyse", "mmInstrPVModul",
          "tbnGraph", "tbnPVAnalyse", "mmStructAddAllMainPrCnd", "mmStructRedefAll",
          "mmConfigOptions", "tbnAddInverter_I", "tbnAddPanel_I", "tbnAddString_I"}) {
        const std::string_view command = name;
        const bool pvCommand = command == "mmFileDrawGraph" || command == "mmFilePVAnalyse" ||
                               command == "mmInstrPVModul" || command == "tbnGraph" ||
                               command == "tbnPVAnalyse";
        Action(name)->setVisible(showPv && pvCommand);
    }
    for (QAction* action : standardBar_->actions()) {
        if (action->objectName() == "sepGraphButtons") action->setVisible(showPv);
    }
    // sepGraph2 and sepImport are always hidden. sepGraph1 and sepPV follow the PV setting,
    // together with the graph and PV entries beside them.
    for (QAction* action : fileMenu_->actions()) {
        const QString name = action->objectName();
        if (name == "sepGraph2" || name == "sepImport") action->setVisible(false);
        if (name == "sepGraph1" || name == "sepPV") action->setVisible(showPv);
    }
    for (QAction* action : installationBar_->actions()) {
        if (action->objectName() == "sepPVButtons") action->setVisible(false);
    }
    // The model submenu is hidden through its menuAction, and the Options separator is hidden
    // along with the Options command.
    for (QMenu* menu : findChildren<QMenu*>()) {
        if (menu->objectName() == "mmInstrModel") menu->menuAction()->setVisible(false);
        if (menu->objectName() == "mmConfig") {
            for (QAction* action : menu->actions()) {
                if (action->objectName() == "sepOptions") action->setVisible(false);
            }
        }
    }
    // Relayout runs after the visibility changes.
    toolbarDock_->Relayout();
}

// Rebuilds every caption from the keys stored by MakeAction, so it can run again after a language
// change. A hint becomes both the tooltip and the status tip. An action with no text key also
// takes the hint as its text.
void TfrmMainForm::ApplyTexts() {
    for (const auto& [name, action] : actions_) {
        const QString textKey = action->property("textKey").toString();
        const QString hintKey = action->property("hintKey").toString();
        if (!textKey.isEmpty()) action->setText(context_.Text(textKey.toStdString()));
        if (!hintKey.isEmpty()) {
            const QString hint = context_.Text(hintKey.toStdString());
            action->setToolTip(hint);
            action->setStatusTip(hint);
            if (textKey.isEmpty()) action->setText(hint);
        }
    }
    // Runs after the loop, so it overrides the plain texts the loop gave the two report entries.
    // Each gets " (" + the AccTo_11 text + " ZVEH)" appended.
    const QString zveh = " (" + context_.Text("AccTo_11") + " ZVEH)";
    Action("mmFilePROCreate")->setText(context_.Text("mmFilePROCreate_15") + zveh);
    Action("mmFilePROPreview")->setText(context_.Text("mmFilePROPreview_15") + zveh);
    // The menus were created untitled and get their titles only here. Config, Help and Model have
    // no member pointers, so they are matched by object name among the child menus.
    fileMenu_->setTitle(context_.Text("mmFile_15"));
    editMenu_->setTitle(context_.Text("mmEdit_15"));
    instrumentMenu_->setTitle(context_.Text("mmInstrument_15"));
    structureMenu_->setTitle(context_.Text("mmStructure_15"));
    addItemMenu_->setTitle(context_.Text("mmStructAddIitem_15"));
    windowMenu_->setTitle(context_.Text("mmWindow_15"));
    for (QMenu* menu : findChildren<QMenu*>()) {
        if (menu->objectName() == "mmConfig") menu->setTitle(context_.Text("mmConfig_15"));
        if (menu->objectName() == "mmHelp") menu->setTitle(context_.Text("mmHelp_15"));
        if (menu->objectName() == "mmInstrModel") menu->setTitle(context_.Text("mmInstrModel_15"));
    }
    toolbarDock_->Relayout();
}

// Starts by disabling every add command and both Delete buttons. It re-enables them only when the
// active document has a selection and is not read-only. mmStructAddAllMainPrCnd is only disabled
// here; nothing in this method enables it again.
void TfrmMainForm::RefreshAddCommands() {
    for (auto& [type, actions] : addActionsByType_) {
        for (QAction* action : actions)
            action->setEnabled(false);
    }
    for (const char* name : {"tbnDelete_I", "tbnDelete_G", "mmStructAddAllMainPrCnd"}) {
        Action(name)->setEnabled(false);
    }
    TfrmChildForm* document = ActiveDocument();
    if (!document || !document->HasSelection() || document->IsReadOnly()) return;
    const int selectedType = document->SelectedType();
    const bool deletable = DeleteButtonEnabled(selectedType);
    for (const char* name : {"tbnDelete_I", "tbnDelete_G"})
        Action(name)->setEnabled(deletable);
    for (auto& [type, actions] : addActionsByType_) {
        for (QAction* action : actions) {
            // Menu entries and toolbar buttons follow different rules, told apart by the
            // "mmStrAdd" name prefix.
            const bool isMenuEntry = action->objectName().startsWith("mmStrAdd");
            action->setEnabled(isMenuEntry ? AddMenuEntryEnabled(selectedType, type)
                                           : AddButtonEnabled(selectedType, type));
        }
    }
}

// Splits the viewport into equal stripes with integer division. For example, a height of 600 and 7
// windows gives stripes of 85, which leaves the bottom 5 pixels unused. Nothing happens when no
// window is open.
void TfrmMainForm::TileDocuments(bool horizontally) {
    const auto windows = mdiArea_->subWindowList();
    if (windows.isEmpty()) return;
    const QRect area = mdiArea_->viewport()->rect();
    const int count = static_cast<int>(windows.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* window = windows[i];
        // The window is restored first so that a minimized or maximized window takes the new
        // geometry.
        window->showNormal();
        if (horizontally) {
            const int height = area.height() / count;
            window->setGeometry(0, i * height, area.width(), height);
        } else {
            const int width = area.width() / count;
            window->setGeometry(i * width, 0, width, area.height());
        }
    }
}

// Skips subwindows whose widget is not a TfrmChildForm. It restores a minimized match before
// activating it, and does nothing when no window carries the serial.
void TfrmMainForm::ActivateDocumentBySerial(int serial) {
    for (QMdiSubWindow* window : mdiArea_->subWindowList()) {
        auto* document = qobject_cast<TfrmChildForm*>(window->widget());
        if (!document || document->Serial() != serial) continue;
        if (window->isMinimized()) window->showNormal();
        mdiArea_->setActiveSubWindow(window);
        window->setFocus();
        return;
    }
}

}  // namespace tessaro::ui
