/*
 * Implements the document window: a structure tree with a settings panel, beside a result panel,
 * all over one StructureDocument that the window owns. Tree edits go through the core's undoable
 * edit functions. After each edit, TreeChanged brings the indentation, the results and the main
 * window's command state up to date. Drops and undo steps can touch other documents, so those tell
 * the other windows too. The showingItem_ flag keeps the name box's own signals from writing back
 * while ShowItem fills it. Closing asks the core's close rules through CloseHost, which lends them
 * this window's state, questions and save.
 */
#include "ui/document_window.h"

#include "core/reports/certificate_settings.h"
#include "core/results/report_values.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "core/common/variant.h"
#include "core/pv/analysis_export.h"
#include "core/pv/item_graphs.h"
#include "core/shell/document_close.h"
#include "core/structure/item_types.h"
#include "core/structure/settings_panel.h"
#include "core/structure/tree_editing.h"
#include "core/structure/undoable_edits.h"
#include "ui/add_commands.h"
#include "ui/app_context.h"
#include "ui/icons.h"
#include "ui/main_window.h"
#include "ui/message_service.h"
#include "ui/results/result_panel.h"
#include "ui/structure/structure_tree_model.h"
#include "ui/structure/structure_tree_view.h"
#include "ui/text_codec.h"

namespace tessaro::ui {
namespace {

// Typing stops at this many characters; a longer name that is already there (read from a file,
// chosen from the list) is shown whole and stays whole until the user edits it.
constexpr int kMaxNameLength = 16;
// The type menu offers these; the PV and AN types exist but are not offered in this variant.
constexpr int kTypeMenuTypes[] = {1, 2, 3, 4, 5, 6, 14, 7, 8, 9, 10, 11, 12, 13};

// Lets the core's close rules ask their questions through this window.
class CloseHost : public DocumentCloseHost {
public:
    CloseHost(TfrmChildForm& window, TfrmMainForm& mainWindow, AppContext& context)
        : window_(window), mainWindow_(mainWindow), context_(context) {}

    bool IsLoading() const override { return window_.IsLoading(); }
    bool IsSaved() const override { return window_.IsSaved(); }
    bool IsModified() const override { return window_.IsModified(); }
    void ClearModified() override { window_.Document().modified = false; }
    // Questions name the document by its file name without folder or extension, as QFileInfoName
    // cuts it.
    std::string DisplayName() const override { return ToBytes(QFileInfoName(window_.Path())); }
    Answer AskYesNoCancel(const std::string& textKey, const std::string& suffix) override {
        // The question text is the localised text of the key with the suffix appended.
        return mainWindow_.Messages().Question(context_.Text("mbcConfirmation_20"),
                                               context_.Text(textKey) + FromBytes(suffix), true);
    }
    bool Save() override {
        // Only a Save As dialog of this save may refuse the close: a mark left by one cancelled
        // earlier from the menu would refuse a save that writes without asking.
        window_.SetSaveCancelled(false);
        const bool saved = mainWindow_.SaveDocument(&window_);
        if (window_.SaveCancelled()) {
            window_.SetSaveCancelled(false);
            return false;
        }
        // Without a cancelled Save As, the close follows whether SaveDocument wrote the file.
        return saved;
    }
    void DeleteDownloadTemporaryFile() override {
        const QString file = window_.DownloadTemporaryFile();
        // A window without a downloaded temporary file has nothing to delete, and a failed removal
        // is ignored.
        if (file.isEmpty()) return;
        std::error_code ignored;
        std::filesystem::remove(ToBytes(file), ignored);
    }

private:
    static QString QFileInfoName(const QString& path) {
        // Both slash kinds are split on, so either path style works. Example: "C:\data\plant.st"
        // gives "plant", while ".st" stays whole because the dot must come after the first
        // character.
        QString name = path.section('/', -1).section('\\', -1);
        const int dot = name.lastIndexOf('.');
        return dot > 0 ? name.left(dot) : name;
    }

    TfrmChildForm& window_;
    TfrmMainForm& mainWindow_;
    AppContext& context_;
};

}  // namespace

TfrmChildForm::TfrmChildForm(AppContext& context, TfrmMainForm& mainWindow, QString path,
                             int serial, QWidget* parent)
    : QWidget(parent),
      context_(context),
      mainWindow_(mainWindow),
      document_(std::make_unique<StructureDocument>(context.texts.TextOf("AllItems_15"))),
      path_(std::move(path)),
      serial_(serial) {
    // Qt deletes the window when it closes, which runs the destructor and its attachment handling.
    setAttribute(Qt::WA_DeleteOnClose);
    document_->SetAttachmentHooks(&attachments_);
    // CertificateSources prepares the member results and names before the keeper receives pointers
    // to them, so the keeper must be made before it is set as the edit hooks.
    rowKeeper_ =
        std::make_unique<reports::CertificateRowKeeper>(CertificateSources(), &verdictKeeper_);
    document_->SetEditHooks(rowKeeper_.get());
    // The model is parented to this window and reads the document it is given directly.
    model_ = new StructureTreeModel(*document_, context.Text("Structure_15"), this);
    // Drags from other windows name their source by serial; the tree finds it among the main
    // window's open documents, or gets null when none matches.
    tree_ = new StructureTreeView(*this, [&mainWindow](int wanted) -> TfrmChildForm* {
        for (TfrmChildForm* document : mainWindow.Documents()) {
            if (document->Serial() == wanted) return document;
        }
        return nullptr;
    });
    tree_->setModel(model_);
    tree_->header()->setStretchLastSection(true);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { SelectionChanged(); });
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this, &TfrmChildForm::ShowTreePopup);
    connect(tree_, &QTreeView::doubleClicked, this, [this] {
        if (nameBox_->isEnabled()) nameBox_->setFocus();
    });
    // A refused drop with a message key is reported; every document window then refreshes, since a
    // drop may move items between documents.
    connect(tree_, &StructureTreeView::DropFinished, this, [this](bool ok, const QString& key) {
        if (!ok && !key.isEmpty()) ShowEditMessage(key.toStdString());
        for (TfrmChildForm* document : mainWindow_.Documents())
            document->TreeChanged();
    });

    auto* structureSide = new QWidget;
    auto* structureLayout = new QVBoxLayout(structureSide);
    structureLayout->setContentsMargins(4, 4, 4, 4);
    structureLayout->addWidget(tree_, 1);
    auto* panel = new QGroupBox(" " + context.Text("gbSettings_15") + " ");
    BuildSettingsPanel(panel);
    structureLayout->addWidget(panel);

    resultSide_ = new QWidget;
    resultSide_->setObjectName("resultSide");
    auto* resultLayout = new QVBoxLayout(resultSide_);
    resultLayout->setContentsMargins(4, 4, 4, 4);
    results_ = new ResultPanel(context, *document_);
    resultLayout->addWidget(results_, 1);

    splitter_ = new QSplitter(Qt::Horizontal);
    splitter_->addWidget(structureSide);
    splitter_->addWidget(resultSide_);
    splitter_->setChildrenCollapsible(false);
    // The structure side takes half of the window, the results the rest.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 1);
    // Equal starting widths; the equal stretch factors keep the halves equal on resize.
    splitter_->setSizes({500, 500});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);
    // A new window takes the main window's current move direction.
    SetMoveMode(mainWindow.MoveModeDown());
}

TfrmChildForm::~TfrmChildForm() {
    // The document stops calling the row keeper before the window's members are torn down.
    document_->SetEditHooks(nullptr);
    // Files of items deleted since the last save: the file on disk still holds their items.
    ReturnDeletedAttachments(document_->path);
}

reports::CertificateSources TfrmChildForm::CertificateSources() {
    // The region and unit texts are set on each call, so the sources follow the document's current
    // region and language.
    certificateResults_.SetRegion(document_->instrumentData.RegionCode);
    certificateResults_.SetUnitTexts(results::UnitTexts::FromLanguage(context_.texts));
    // Without settings, the names are not loaded and loadLastUsed stays false.
    if (context_.settings) installationNames_.Load(*context_.settings, context_.Lookup());
    reports::CertificateSources sources;
    sources.results = &certificateResults_;
    sources.conflictText = context_.texts.TextOf(results::ConflictTextKey());
    sources.names = &installationNames_;
    sources.lastUsed = context_.settings.get();
    sources.loadLastUsed =
        context_.settings && reports::CertificateSettings::Read(*context_.settings).loadLastUsed;
    return sources;
}

void TfrmChildForm::BuildSettingsPanel(QWidget* panel) {
    auto* layout = new QGridLayout(panel);
    layout->addWidget(new QLabel(context_.Text("lbObjectName_15")), 0, 0);
    nameBox_ = new QComboBox;
    nameBox_->setEditable(true);
    nameBox_->setInsertPolicy(QComboBox::NoInsert);
    nameBox_->setCompleter(nullptr);  // suggestions only from the list, no completion
    // Sixteen characters while typing; ShowItem raises the limit for longer existing names and
    // suggestions.
    nameBox_->lineEdit()->setMaxLength(kMaxNameLength);
    nameBox_->setMinimumWidth(160);
    layout->addWidget(nameBox_, 0, 1);
    layout->addWidget(new QLabel(context_.Text("lbItemType_15")), 0, 2);
    typeButton_ = new QToolButton;
    typeButton_->setIconSize(QSize(24, 24));
    typeButton_->setPopupMode(QToolButton::InstantPopup);
    typeMenu_ = new QMenu(typeButton_);
    // Each action carries its type as data; its text and enabled state are set when the menu
    // opens, in RefreshTypeMenu.
    for (const int type : kTypeMenuTypes) {
        QAction* action = typeMenu_->addAction(ItemTypeIcon(type), QString());
        action->setData(type);
        connect(action, &QAction::triggered, this, [this, type] { ChangeType(type); });
    }
    typeButton_->setMenu(typeMenu_);
    connect(typeMenu_, &QMenu::aboutToShow, this, &TfrmChildForm::RefreshTypeMenu);
    layout->addWidget(typeButton_, 0, 3);
    layout->setColumnStretch(1, 1);

    // Typed text renames the item as the user types, but only while the box has focus, so text set
    // by code does not rename. A pick from the list applies without needing focus.
    connect(nameBox_, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!showingItem_ && nameBox_->hasFocus()) ApplyName(text);
    });
    connect(nameBox_, &QComboBox::textActivated, this, [this](const QString& text) {
        if (!showingItem_) ApplyName(text);
    });
    // Leaving the field hands the name held on entry to the core's LeaveName.
    connect(nameBox_->lineEdit(), &QLineEdit::editingFinished, this, &TfrmChildForm::LeaveName);
    connect(nameBox_->lineEdit(), &QLineEdit::returnPressed, this, [this] { tree_->setFocus(); });
}

void TfrmChildForm::SetCaption(const QString& caption) {
    caption_ = caption;
    RefreshCaption();
}

void TfrmChildForm::RefreshCaption() {
    // The asterisk marks unsaved changes. The title goes to the frame window, and a window without
    // one shows nothing.
    QString title = caption_ + (IsModified() ? "*" : "");
    if (readOnly_) title += " [" + context_.Text("ReadOnly_15") + "]";
    if (QWidget* frame = parentWidget()) frame->setWindowTitle(title);
}

void TfrmChildForm::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    // Dragging an item out moves it, so a read-only tree gives none away and takes none in.
    tree_->setDragDropMode(readOnly ? QAbstractItemView::NoDragDrop : QAbstractItemView::DragDrop);
    tree_->setAcceptDrops(!readOnly);
    // The item is shown again so the name box and type button take the new read-only state.
    if (const StructureNode* node = SelectedNode()) ShowItem(node);
    RefreshCaption();
}

void TfrmChildForm::CreateNewTree() {
    // The template is filled from the current panel state and names before the new tree is made
    // from it.
    FillTemplate(*document_, item_type::kObject, panel_, *context_.names);
    CreateNewDocumentTree(*document_);
    tree_->expandToDepth(0);
    SelectNode(document_->Root());
}

void TfrmChildForm::ShowLoadedTree() {
    ApplyIndentation();
    // The OR keeps an earlier format error flagged when this preparation finds none.
    resultFormatError_ = results_->PrepareDocument() || resultFormatError_;
    // A loaded tree opens two levels, while a new tree opens one.
    tree_->expandToDepth(1);
    SelectNode(document_->Root());
}

// The state images of a document with attachments take room beside the type images, so its
// levels are indented less.
void TfrmChildForm::ApplyIndentation() {
    tree_->setIndentation(document_->hasAttachmentFolder ? 20 : 25);
}

StructureNode* TfrmChildForm::SelectedNode() const {
    return model_->NodeOf(tree_->currentIndex());
}

bool TfrmChildForm::HasSelection() const {
    return SelectedNode() != nullptr;
}

int TfrmChildForm::SelectedType() const {
    const StructureNode* node = SelectedNode();
    // -1 stands for no selection.
    return node ? node->data.Type : -1;
}

void TfrmChildForm::SelectNode(const StructureNode* node) {
    const QModelIndex index = model_->IndexOf(node);
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index);
}

void TfrmChildForm::FillCommandContext(CommandContext& context) const {
    const StructureNode* node = SelectedNode();
    context.itemSelected = node != nullptr;
    context.selectedIsRoot = node && node->IsRoot();
    // Curve and analysis flags are worked out only for measurement items, decoding with the
    // document's region and no unit texts. For other items those fields keep what the caller put
    // there.
    if (node != nullptr && IsMeasurementType(node->data.Type)) {
        results::DocumentResults decoded(document_->instrumentData.RegionCode, {});
        context.selectedHasCurveData = pv::GraphKindOf(node->data, decoded) != pv::GraphKind::None;
        context.selectedIsPvAnalysable = !pv::AnalysisFileName(node->data, decoded).empty();
    }
    context.documentReadOnly = readOnly_;
    context.resultTableVisible = results_->TableVisible();
    // True when the focused widget lies anywhere inside the result side.
    context.focusInResultArea = resultSide_->isAncestorOf(QApplication::focusWidget());
}

void TfrmChildForm::SetMoveMode(bool down) {
    tree_->SetMoveMode(down);
}

void TfrmChildForm::AddItemOfType(int type) {
    if (readOnly_) return;
    // The template is filled from the panel state and the names before the add, so the new item is
    // made from them.
    FillTemplate(*document_, type, panel_, *context_.names);
    const EditResult result = AddItemWithUndo(*document_, type, SelectedNode());
    if (!result.Succeeded()) {
        ShowEditMessage(result.MessageKey());
        return;
    }
    // A new item under a non-root parent gets that parent expanded, so it is visible.
    if (result.item && result.item->Parent() && !result.item->Parent()->IsRoot()) {
        tree_->expand(model_->IndexOf(result.item->Parent()));
    }
    // With nothing selected after the add, the root is opened and selected.
    if (!SelectedNode()) {
        tree_->expand(model_->IndexOf(document_->Root()));
        SelectNode(document_->Root());
    }
    TreeChanged();
}

void TfrmChildForm::DeleteSelectedItem() {
    if (readOnly_) return;
    StructureNode* item = SelectedNode();
    // With no selection, the root is the item the question names.
    if (!item) item = document_->Root();
    if (!item) return;
    const std::string question = DeleteConfirmationText(
        TextLookupOf(context_.texts), context_.language.currentLanguageKey, item->Text());
    // Any answer but Yes, including Cancel, keeps the item.
    if (mainWindow_.Messages().Question(context_.Text(DeleteConfirmationCaptionKey()),
                                        FromBytes(question), false) != Answer::Yes) {
        return;
    }
    // The parent is taken before the delete, since the item may not survive it.
    StructureNode* parent = item->Parent();
    const EditResult result = DeleteItemWithUndo(*document_, item);
    if (!result.Succeeded()) {
        ShowEditMessage(result.MessageKey());
        return;
    }
    SelectNode(parent ? parent : document_->Root());
    TreeChanged();
}

void TfrmChildForm::StepHistory(bool forward) {
    if (readOnly_) return;
    EditHistory& history = document_->history;
    // Undo or Redo returns false when refused; the refusal's reason comes from the history.
    if (!(forward ? history.Redo(*document_) : history.Undo(*document_))) {
        ShowEditMessage(RefusalMessageKey(history.Refusal()));
        return;
    }
    // The step may have taken the selected item out of the tree, or renamed it.
    if (StructureNode* selected = SelectedNode()) {
        ShowItem(selected);
        results_->ShowSelection(selected);
    } else {
        SelectNode(document_->Root());
    }
    // A move between documents is undone in both: the other window follows too.
    for (TfrmChildForm* document : mainWindow_.Documents())
        if (document != this) document->TreeChanged();
    TreeChanged();
}

void TfrmChildForm::SelectionChanged() {
    ShowItem(SelectedNode());
    // The panel and results follow the new selection first, then the main window updates its
    // commands.
    results_->ShowSelection(SelectedNode());
    mainWindow_.DocumentStateChanged(this);
}

void TfrmChildForm::ShowItem(const StructureNode* node) {
    if (!node) return;
    // While this flag is set, the signals caused by clear and setEditText do not rename the item.
    showingItem_ = true;
    panel_ = PanelStateOf(*node);
    typeButton_->setIcon(ItemTypeIcon(node->data.Type));
    nameBox_->clear();
    const QString shownName = FromBytes(node->IsRoot() ? document_->RootText() : node->Text());
    // Example: a 20-character name with 12-character suggestions gives a limit of 20; names and
    // suggestions all shorter than 16 keep 16.
    int longest = std::max<int>(kMaxNameLength, static_cast<int>(shownName.size()));
    // The root offers no name suggestions.
    if (!node->IsRoot()) {
        for (const auto& name : NameSuggestions(*document_, *context_.names, node->data.Type)) {
            nameBox_->addItem(FromBytes(name));
            longest = std::max<int>(longest, static_cast<int>(name.size()));
        }
    }
    // The line edit cuts whatever it is given to its limit, so the limit has to make room first.
    nameBox_->lineEdit()->setMaxLength(longest);
    nameBox_->setEditText(shownName);
    // The name box is editable only where the panel state allows a name and the document is
    // writable; the type button never is for the root.
    nameBox_->setEnabled(panel_.nameEnabled && !readOnly_);
    typeButton_->setEnabled(!node->IsRoot() && !readOnly_);
    // Remembers the name on entry for LeaveName.
    nameOnEnter_ = node->data.Name;
    showingItem_ = false;
}

void TfrmChildForm::ApplyName(const QString& text) {
    StructureNode* node = SelectedNode();
    // The root is never renamed, and nothing is renamed in a read-only document.
    if (!node || node->IsRoot() || readOnly_) return;
    ApplyNameWithUndo(*document_, *node, ToBytes(text), *context_.names, *context_.settings);
    // The panel keeps the name the core actually stored, not the raw text.
    panel_.name = node->data.Name;
    mainWindow_.DocumentStateChanged(this);
}

void TfrmChildForm::LeaveName() {
    StructureNode* node = SelectedNode();
    // Runs only when the name box could have been edited.
    if (!node || node->IsRoot() || !nameBox_->isEnabled()) return;
    // The core receives the name on entry together with the current one; afterwards the current
    // name becomes the new entry name.
    tessaro::LeaveName(*document_, *node, nameOnEnter_);
    nameOnEnter_ = node->data.Name;
}

void TfrmChildForm::RefreshTypeMenu() {
    const StructureNode* node = SelectedNode();
    for (QAction* action : typeMenu_->actions()) {
        const int type = action->data().toInt();
        // Each entry shows its type's Add menu text without the accelerator ampersands; every type
        // the menu offers has an Add command, so the lookup finds one.
        action->setText(context_.Text(AddCommandOfType(type)->menuKey).remove('&'));
        // Disabled without a selection or where the core refuses the change.
        action->setEnabled(node && CanChangeType(*node, type));
    }
}

void TfrmChildForm::ChangeType(int type) {
    StructureNode* node = SelectedNode();
    if (!node || readOnly_) return;
    const EditResult result = ChangeTypeWithUndo(*document_, *node, type);
    if (!result.Succeeded()) {
        ShowEditMessage(result.MessageKey());
        return;
    }
    // The button icon follows at once; the name box is not refilled here.
    typeButton_->setIcon(ItemTypeIcon(type));
    TreeChanged();
}

void TfrmChildForm::TreeChanged() {
    // Order: the indentation first, then the results rebuilt, then the main window told, so its
    // commands reflect the new tree.
    ApplyIndentation();
    results_->Rebuild();
    mainWindow_.DocumentStateChanged(this);
}

void TfrmChildForm::ShowEditMessage(std::string_view messageKey) {
    // An empty key means there is nothing to report.
    if (messageKey.empty()) return;
    mainWindow_.Messages().Information(QString::fromLatin1(variant::kApplicationTitle),
                                       context_.Text(messageKey));
}

// The tree's popup: the result table's Copy and Select All, Delete Item, and the attachment
// files of an item that has some.
void TfrmChildForm::ShowTreePopup(const QPoint& position) {
    // A right-click on an item selects it first.
    if (StructureNode* clicked = model_->NodeOf(tree_->indexAt(position))) SelectNode(clicked);
    // A click beside the items keeps the selection; the entries follow the selected item.
    StructureNode* node = SelectedNode();
    QMenu popup(this);
    // Copy and Select All work on the result table, so they need it to hold the focus.
    const bool resultsFocused = results_->isAncestorOf(QApplication::focusWidget());
    for (const char* name : {"mmEditCopyErg", "mmEditSelAll"}) {
        QAction* shared = mainWindow_.Action(name);
        // The entries trigger the main window's shared actions, so they act the same as the menu
        // entries.
        popup.addAction(shared->text(), shared, &QAction::trigger)->setEnabled(resultsFocused);
    }
    QAction* remove = popup.addAction(context_.Text("mmStructDelIitem_15"), this,
                                      &TfrmChildForm::DeleteSelectedItem);
    // Delete works only when the tree holds the focus and a non-root item is selected in a
    // writable document.
    remove->setEnabled(tree_->hasFocus() && node && !node->IsRoot() && !readOnly_);
    if (node && node->stateImage == kStateImageHasAttachments) {
        QMenu* files = popup.addMenu(CommandIconOf(CommandIcon::Attachment),
                                     context_.Text("pmAttachments_15"));
        const auto folder = AttachmentFolderOf(document_->path);
        // One entry per file of the item in the document's attachment folder.
        for (const std::string& file : AttachmentsOfItem(node->data.ID, folder, &*document_)) {
            // Each entry captures its full path; a file removed since the popup opened is reported
            // instead of opened.
            files->addAction(FromBytes(file), this, [this, path = folder / file] {
                std::error_code statusError;
                if (!std::filesystem::exists(path, statusError)) {
                    mainWindow_.Messages().Information(
                        QString::fromLatin1(variant::kApplicationTitle),
                        context_.Text("msgFileNotExist_35"));
                    return;
                }
                const std::string error = context_.opener->Open(path.string());
                if (!error.empty()) {
                    mainWindow_.Messages().Information(
                        QString::fromLatin1(variant::kApplicationTitle),
                        context_.OpenFailureText(FromBytes(path.string()), error));
                }
            });
        }
    }
    // The position is in viewport coordinates and is mapped to the screen; exec blocks until the
    // popup closes.
    popup.exec(tree_->viewport()->mapToGlobal(position));
}

void TfrmChildForm::closeEvent(QCloseEvent* event) {
    CloseHost host(*this, mainWindow_, context_);
    // When the close rules refuse, the event is ignored and the window stays open.
    if (!MayCloseDocument(host)) {
        event->ignore();
        return;
    }
    event->accept();
    // The main window hears of the close only once it is accepted.
    mainWindow_.DocumentClosed(this);
}

}  // namespace tessaro::ui
