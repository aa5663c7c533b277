#pragma once

#include <QWidget>
#include <memory>
#include <utility>

#include "core/reports/certificate_hooks.h"
#include "core/reports/certificate_pages.h"
#include "core/results/verdict_keeper.h"
#include "core/shell/command_state.h"
#include "core/storage/attachments.h"
#include "core/storage/document_lock.h"
#include "core/structure/settings_panel.h"
#include "core/structure/structure_document.h"

class QComboBox;
class QLabel;
class QSplitter;
class QToolButton;
class QMenu;

namespace tessaro::ui {

struct AppContext;
class ResultPanel;
class StructureTreeModel;
class StructureTreeView;
class TfrmMainForm;

// One open structure document: the tree and the settings panel on the left, the results on
// the right. The tree is a view over the core document; every edit goes through the core's
// editing commands and this window only maps their results to messages.
class TfrmChildForm : public QWidget {
    Q_OBJECT

public:
    TfrmChildForm(AppContext& context, TfrmMainForm& mainWindow, QString path, int serial,
                  QWidget* parent = nullptr);
    ~TfrmChildForm() override;

    StructureDocument& Document() { return *document_; }
    const QString& Path() const { return path_; }
    void SetPath(const QString& path) { path_ = path; }
    int Serial() const { return serial_; }
    bool IsSaved() const { return document_->savedOnce; }
    void SetSaved(bool saved) { document_->savedOnce = saved; }
    bool IsModified() const { return document_->modified; }
    bool IsLoading() const { return loading_; }
    void SetLoading(bool loading) { loading_ = loading; }
    bool SaveCancelled() const { return saveCancelled_; }
    void SetSaveCancelled(bool cancelled) { saveCancelled_ = cancelled; }
    QString& DownloadTemporaryFile() { return downloadTemporaryFile_; }
    QString& ImportTemporaryFile() { return importTemporaryFile_; }
    // Where Save As proposes to put a document that has no file of its own yet; empty: its path.
    QString& ProposedSavePath() { return proposedSavePath_; }

    // A document another program holds (or whose lock could not be written) is shown, printed
    // and saved under another name, never edited.
    bool IsReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    // This program's lock beside the document's file, while it has one.
    DocumentLock& Lock() { return lock_; }

    // The caption of the document's window; while the document has unsaved changes it shows
    // a "*" after it.
    void SetCaption(const QString& caption);
    void RefreshCaption();
    const QString& Caption() const { return caption_; }

    // The tree of a new document: the root and one Object.
    void CreateNewTree();
    // After a load: show the tree, select the root.
    void ShowLoadedTree();

    bool HasSelection() const;
    int SelectedType() const;
    StructureNode* SelectedNode() const;
    void SelectNode(const StructureNode* node);
    void FillCommandContext(CommandContext& context) const;
    void SetMoveMode(bool down);

    void AddItemOfType(int type);
    void DeleteSelectedItem();
    // Undo (forward false) or Redo of the document's newest step, then the views follow.
    void StepHistory(bool forward);

    StructureTreeView* TreeView() const { return tree_; }
    StructureTreeModel* TreeModel() const { return model_; }
    QComboBox* NameBox() const { return nameBox_; }
    // The result table side (display lines, table, copy and export).
    ResultPanel* Results() const { return results_; }
    // The certificate's page table: rebuilt by Create and Preview, kept while the document is
    // open so that the sheet window reopens at its page.
    reports::TFileProtData_DE& CertificatePages() { return certificatePages_; }
    // What the certificate fill reads besides the tree (the decode area, texts and names).
    reports::CertificateSources CertificateSources();

    // True once after a load whose function lines were not all understood.
    bool TakeResultFormatError() { return std::exchange(resultFormatError_, false); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildSettingsPanel(QWidget* panel);
    void SelectionChanged();
    void ShowItem(const StructureNode* node);
    void ApplyName(const QString& text);
    void LeaveName();
    void ChangeType(int type);
    void RefreshTypeMenu();
    void TreeChanged();
    void ApplyIndentation();
    void ShowEditMessage(std::string_view messageKey);
    void ShowTreePopup(const QPoint& position);

    AppContext& context_;
    TfrmMainForm& mainWindow_;
    std::unique_ptr<StructureDocument> document_;
    FileAttachments attachments_;
    StructureTreeModel* model_ = nullptr;
    StructureTreeView* tree_ = nullptr;
    QComboBox* nameBox_ = nullptr;
    QToolButton* typeButton_ = nullptr;
    QMenu* typeMenu_ = nullptr;
    QWidget* resultSide_ = nullptr;
    ResultPanel* results_ = nullptr;
    bool resultFormatError_ = false;
    QSplitter* splitter_ = nullptr;
    QString path_;
    QString caption_;
    int serial_ = 0;
    bool loading_ = false;
    bool saveCancelled_ = false;
    bool readOnly_ = false;
    DocumentLock lock_;
    bool showingItem_ = false;
    QString downloadTemporaryFile_;
    QString importTemporaryFile_;
    QString proposedSavePath_;
    SettingsPanelState panel_;
    std::string nameOnEnter_;
    reports::TFileProtData_DE certificatePages_;
    results::DocumentResults certificateResults_;
    InstallationNames installationNames_;
    results::VerdictKeeper verdictKeeper_;
    std::unique_ptr<reports::CertificateRowKeeper> rowKeeper_;
};

}  // namespace tessaro::ui
