// The document commands of the main window: new, open, save, save as, and the window list.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <cmath>
#include <filesystem>

#include "core/shell/recent_files.h"
#include "core/shell/window_list.h"
#include "core/storage/save_guard.h"
#include "platform/paths.h"
#include "ui/app_context.h"
#include "ui/document_io.h"
#include "ui/document_window.h"
#include "ui/main_window.h"
#include "ui/message_service.h"
#include "ui/results/result_panel.h"
#include "ui/structure/names_dialogs.h"
#include "ui/text_codec.h"

namespace tessaro::ui {

// The same filter text is used by both the open and save dialogs.
QString TfrmMainForm::DocumentFileFilter() const {
    return context_.Text("dlgFilterTSR_30");
}

// Only saved documents take part, because an unsaved one's path is a generated name. It returns
// the first match from SameDocumentPath on the byte forms of the paths, or null when there is
// none.
TfrmChildForm* TfrmMainForm::OpenDocumentOf(const QString& path) const {
    for (TfrmChildForm* document : Documents()) {
        if (document->IsSaved() && SameDocumentPath(ToBytes(document->Path()), ToBytes(path)))
            return document;
    }
    return nullptr;
}

// The cascade offset comes from the count before it is incremented. Each window takes the serial
// counter's value after the increment, so no two windows share a serial. The size is rounded to
// 95% by 85% of the viewport: 1000x800 gives 950x680 at (offset, offset).
TfrmChildForm* TfrmMainForm::CreateDocumentWindow(const QString& path, const QString& prefix) {
    const int offset = CascadeOffset(openDocumentCount_);
    ++openDocumentCount_;
    ++windowSerialCounter_;
    auto* document = new TfrmChildForm(context_, *this, path, windowSerialCounter_);
    QMdiSubWindow* window = mdiArea_->addSubWindow(document);
    // The frame's own menu answers Ctrl+W as well; two owners of one key would leave it dead.
    if (QMenu* frameMenu = window->systemMenu()) {
        const QKeySequence closeKeys = Action("mmFileClose")->shortcut();
        // Every key sequence equal to Close's shortcut is removed from each frame-menu action.
        // Actions without it keep their shortcuts untouched.
        for (QAction* action : frameMenu->actions()) {
            QList<QKeySequence> keys = action->shortcuts();
            if (keys.removeAll(closeKeys) > 0) action->setShortcuts(keys);
        }
    }
    document->SetCaption(FromBytes(DocumentCaption(ToBytes(path), ToBytes(prefix))));
    window->setWindowIcon(windowIcon());
    const QSize area = mdiArea_->viewport()->size();
    window->setGeometry(offset, offset, static_cast<int>(std::lround(area.width() * 0.95)),
                        static_cast<int>(std::lround(area.height() * 0.85)));
    return document;
}

// Only creates the window, with an empty prefix. It sets no saved state and does not show it.
TfrmChildForm* TfrmMainForm::NewImportWindow(const QString& path) {
    return CreateDocumentWindow(path, QString());
}

// The name is the NewStructure_25 text plus the counter, so the third new document gets that text
// followed by 3. The counter never goes down. An unsaved document makes Save ask for a path.
TfrmChildForm* TfrmMainForm::NewDocument() {
    ++newDocumentCounter_;
    const QString path = context_.Text("NewStructure_25") + QString::number(newDocumentCounter_);
    TfrmChildForm* document = CreateDocumentWindow(path, QString());
    document->SetSaved(false);
    document->CreateNewTree();
    // A fresh document holds nothing of the user's yet: no "*" until the first change.
    document->Document().modified = false;
    // parentWidget is the QMdiSubWindow, which has to be shown for the document to appear.
    document->parentWidget()->show();
    document->setFocus();
    UpdateCommandState();
    RefreshAddCommands();
    return document;
}

// The steps run in order: legacy import, already open, file exists, lock, then load. Each early
// exit returns the already open document or null.
TfrmChildForm* TfrmMainForm::OpenDocument(const QString& path) {
    // Older import files open through the import.
    if (path.endsWith("KVT") || path.endsWith("kvt")) {
        return ImportDocument(*this, path);
    }
    // A second window of the same file would let two copies be edited and saved over each
    // other.
    if (TfrmChildForm* open = OpenDocumentOf(path)) {
        mdiArea_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(open->parentWidget()));
        recentFiles_.Add(ToBytes(path));
        return open;
    }
    if (!QFileInfo(path).isFile()) {
        messages_.Information(QApplication::applicationDisplayName(),
                              context_.Text("msgFileNotExist_35"));
        return nullptr;
    }
    // nullopt means the user cancelled. Otherwise the attempt may or may not hold the lock, and an
    // attempt without the lock leads to a read-only document below.
    std::optional<LockAttempt> locked = LockForOpening(path);
    if (!locked) return nullptr;
    TfrmChildForm* document = CreateDocumentWindow(path, QString());
    document->SetLoading(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const LoadOutcome loaded = LoadDocumentFile(context_, document->Document(), path,
                                                document->Results()->ResultsWhileReading());
    const QString& error = loaded.error;
    QApplication::restoreOverrideCursor();
    // On failure the window is marked unmodified and saved before it is closed, then the error is
    // shown. Nothing is added to the recent list.
    if (!error.isEmpty()) {
        document->SetLoading(false);
        document->Document().modified = false;
        document->SetSaved(true);
        document->parentWidget()->close();
        messages_.Information(QApplication::applicationDisplayName(), error);
        return nullptr;
    }
    document->SetPath(path);
    document->SetSaved(true);
    document->Lock() = std::move(locked->lock);
    // The document is read-only exactly when the lock moved into it is not held.
    document->SetReadOnly(!document->Lock().Held());
    UpdateCommandState();
    document->ShowLoadedTree();
    document->parentWidget()->show();
    if (!loaded.warning.isEmpty())
        messages_.Information(QApplication::applicationDisplayName(), loaded.warning);
    // The result-format warning is taken from the document, and the message is shown at most once
    // for this load.
    if (document->TakeResultFormatError()) {
        messages_.Information(QApplication::applicationDisplayName(),
                              context_.Text("msgNewFunct_35"));
    }
    document->SetLoading(false);
    recentFiles_.Add(ToBytes(path));
    RefreshAddCommands();
    return document;
}

// There are three cases. A saved file that was read only partly asks for confirmation and then a
// new path. Any other saved file is written to its own path. An unsaved document asks for a path.
bool TfrmMainForm::SaveDocument(TfrmChildForm* document) {
    if (document->IsSaved() && document->Document().readIncompletely) {
        // Writing over the file would destroy the part of it that could not be read.
        const auto answer = messages_.Question(context_.Text("mbcConfirmation_20"),
                                               context_.Text("msgSaveIncomplete_35"), false);
        if (answer != Answer::Yes) return false;
    } else if (document->IsSaved()) {
        // Writing to the same path still goes through the checks in SaveDocumentAs.
        return SaveDocumentAs(document, document->Path());
    }
    const QString path = SaveAsPath(document);
    if (path.isEmpty()) return false;
    return SaveDocumentAs(document, path);
}

bool TfrmMainForm::SaveDocumentAs(TfrmChildForm* document, const QString& path) {
    // Whatever another program saved or holds there is written over only when the user says so.
    const SaveConcerns concerns =
        CheckBeforeSave(document->Document(), ToBytes(path), *context_.lockEnvironment);
    // The on-disk-change text takes priority over the in-use text, and any other holder's details
    // are appended. Choice 0 asks for another path and recurses, 1 overwrites, and anything else,
    // such as Cancel, returns false.
    if (concerns.Any()) {
        QString text = context_.Text(concerns.changedOnDisk ? "msgFileChangedOnDisk_35"
                                                            : "msgFileInUseSave_35");
        if (concerns.heldByAnother) text += "\n\n" + LockHolderText(concerns.lock);
        const int choice =
            messages_.Choose(context_.Text("mbcConfirmation_20"), text,
                             {context_.Text("btnSaveElsewhere_15"),
                              context_.Text("btnOverwrite_15"), context_.Text("btnCancel_8")});
        if (choice == 0) {
            const QString elsewhere = SaveAsPath(document);
            return !elsewhere.isEmpty() && SaveDocumentAs(document, elsewhere);
        }
        if (choice != 1) return false;
    }
    // This is computed before SetPath below replaces the document's path.
    const bool samePlace =
        document->IsSaved() && SameDocumentFile(ToBytes(document->Path()), ToBytes(path));
    const SaveOutcome saved = SaveDocumentFile(context_, document->Document(), path);
    if (!saved.error.isEmpty()) {
        // The reason (a folder that refuses, attachment files that cannot follow) is what the
        // user has to act on.
        messages_.Information(QApplication::applicationDisplayName(),
                              context_.Text("msgWriteError_35") + "\n\n" + saved.error);
        return false;
    }
    // The new file holds everything the document has; the partly read one was left alone.
    document->Document().readIncompletely = false;
    if (!saved.warning.isEmpty())
        messages_.Information(QApplication::applicationDisplayName(), saved.warning);
    // A saved document no longer needs the files its download or import left behind.
    for (QString* temporary :
         {&document->DownloadTemporaryFile(), &document->ImportTemporaryFile()}) {
        if (temporary->isEmpty()) continue;
        std::error_code ignored;
        std::filesystem::remove(ToBytes(*temporary), ignored);
        temporary->clear();
    }
    document->SetCaption(FromBytes(FileNamePart(ToBytes(path))));
    document->SetPath(path);
    document->SetSaved(true);
    // A new lock is sought when the file moved or no lock is held. The attempt is adopted unless
    // it failed with CannotWrite; in that case the old lock and read-only state stay as they were.
    if (!samePlace || !document->Lock().Held()) {
        // The lock follows the document to its new file; a read-only document that reached a
        // file nobody holds may be edited there.
        LockAttempt attempt = TryLockDocument(ToBytes(path), *context_.lockEnvironment);
        if (attempt.Locked() || attempt.outcome != LockOutcome::CannotWrite) {
            document->Lock() = std::move(attempt.lock);
            document->SetReadOnly(!document->Lock().Held());
        }
    }
    recentFiles_.Add(ToBytes(path));
    UpdateCommandState();
    return true;
}

// An unreadable lock shows its error text. Otherwise the message lists user, host, start time and
// age in whole minutes: 330 seconds shows as 5. The age shows as "?" when it cannot be worked out.
QString TfrmMainForm::LockHolderText(const LockProbe& probe) const {
    if (probe.state == LockState::Unreadable) return FromBytes(probe.error);
    const auto age = LockAgeSeconds(probe.holder.since, context_.lockEnvironment->Now());
    return context_.Text("msgLockHolder_35")
        .arg(FromBytes(probe.holder.user), FromBytes(probe.holder.host),
             FromBytes(probe.holder.since), age ? QString::number(*age / 60) : QString("?"));
}

// Returns an attempt that holds the lock when locking succeeds. After CannotWrite it shows a
// message and returns the attempt without the lock. For a held file the user picks read-only,
// breaking the lock (only when allowed) or cancel. Cancel gives nullopt.
std::optional<LockAttempt> TfrmMainForm::LockForOpening(const QString& path) {
    LockAttempt attempt = TryLockDocument(ToBytes(path), *context_.lockEnvironment);
    if (attempt.Locked()) return attempt;
    const QString caption = QApplication::applicationDisplayName();
    if (attempt.outcome == LockOutcome::CannotWrite) {
        // Editing without a lock would let another program open the file unwarned.
        messages_.Information(
            caption, context_.Text("msgLockNotWritten_35") + "\n\n" + FromBytes(attempt.error));
        return attempt;
    }
    const HeldDocumentQuestion question = QuestionForHeldDocument(attempt.probe.state);
    QStringList choices{context_.Text("btnOpenReadOnly_15")};
    if (question.mayBreak) choices << context_.Text("btnBreakLock_15");
    choices << context_.Text("btnCancel_8");
    QString text =
        context_.Text(question.messageKey) + "\n\n" + FromBytes(FileNamePart(ToBytes(path)));
    text += "\n" + LockHolderText(attempt.probe);
    // Without mayBreak the choices are only read-only and cancel, so index 1 means cancel and
    // reaches the nullopt return.
    const int choice = messages_.Choose(context_.Text("mbcConfirmation_20"), text, choices);
    if (choice == 0) return attempt;
    if (question.mayBreak && choice == 1) {
        // The forced attempt is returned even when it fails, so the document then opens read-only.
        LockAttempt broken = TryLockDocument(ToBytes(path), *context_.lockEnvironment, true);
        if (!broken.Locked())
            messages_.Information(
                caption, context_.Text("msgLockNotWritten_35") + "\n\n" + FromBytes(broken.error));
        return broken;
    }
    return std::nullopt;
}

// The preset is the proposed path for an unsaved document when one exists. A relative preset is
// placed in lastFolder_, so "NewStructure1" becomes lastFolder_/NewStructure1. The default suffix
// is TSR, and the dialog still confirms before overwriting a file.
QString TfrmMainForm::SaveAsPath(TfrmChildForm* document) {
    platform::EnsureDirectory(context_.paths.ResultsFolder());
    QString preset = document->Path();
    if (!document->IsSaved() && !document->ProposedSavePath().isEmpty())
        preset = document->ProposedSavePath();
    if (QFileInfo(preset).isRelative()) preset = lastFolder_ + "/" + preset;
    QFileDialog dialog(this, context_.Text("SaveTitle_15"), preset, DocumentFileFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("TSR");
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        // Cancelling records the cancel on the document and returns an empty path.
        document->SetSaveCancelled(true);
        return {};
    }
    // A dialog cancelled earlier from the menu must not make a later close refuse.
    document->SetSaveCancelled(false);
    // The chosen file's folder becomes the starting folder for the next open or save dialog.
    lastFolder_ = QFileInfo(dialog.selectedFiles().first()).absolutePath();
    return dialog.selectedFiles().first();
}

QString TfrmMainForm::ChooseOpenPath() {
    platform::EnsureDirectory(context_.paths.ResultsFolder());
    QFileDialog dialog(this, context_.Text("OpenTitle_15"), lastFolder_, DocumentFileFilter());
    // Only an existing file can be chosen. A cancel returns an empty string.
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    lastFolder_ = QFileInfo(dialog.selectedFiles().first()).absolutePath();
    return dialog.selectedFiles().first();
}

// Forwards to the active document and does nothing when none is active. DeleteSelectedItem below
// works the same way.
void TfrmMainForm::AddItemOfType(int type) {
    if (TfrmChildForm* document = ActiveDocument()) document->AddItemOfType(type);
}

void TfrmMainForm::DeleteSelectedItem() {
    if (TfrmChildForm* document = ActiveDocument()) document->DeleteSelectedItem();
}

// Both name dialogs are built for each call and shown modally.
void TfrmMainForm::ShowStructureNames() {
    TfrmStructNames dialog(context_, messages_, this);
    dialog.exec();
}

void TfrmMainForm::ShowInstallationNames() {
    TfrmInstallation dialog(context_, this);
    dialog.exec();
}

}  // namespace tessaro::ui
