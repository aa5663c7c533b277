/*
 * Connects the window layer to the core document reader, writer and import. Loading and saving
 * turn the core's result structs into localised texts in LoadOutcome and SaveOutcome. They catch
 * filesystem exceptions so a failure becomes a message. ImportDocument opens a new import window
 * through the main window and fills its document from an older import file. It then either shows
 * the document as unsaved or closes the window again and says why.
 */
#include "ui/document_io.h"

#include <QApplication>
#include <QFileInfo>
#include <filesystem>

#include "core/storage/document_reader.h"
#include "core/storage/document_writer.h"
#include "core/storage/kvt_import.h"
#include "core/storage/storage_limits.h"
#include "platform/paths.h"
#include "ui/app_context.h"
#include "ui/document_window.h"
#include "ui/main_window.h"
#include "ui/message_service.h"
#include "ui/text_codec.h"

namespace tessaro::ui {
namespace {

std::filesystem::path PathOf(const QString& path) {
    // The path text goes through ToBytes before it becomes a filesystem path.
    return std::filesystem::path(ToBytes(path));
}

}  // namespace

LoadOutcome LoadDocumentFile(AppContext& context, StructureDocument& document, const QString& path,
                             FunctionLineSink* results) {
    ReadOptions options;
    options.sink = results;
    options.texts = context.Lookup();
    // The size limit is read from the user settings on every load.
    options.maxFileBytes = StorageLimitsFrom(*context.settings).maxDocumentBytes;
    ReadResult result;
    try {
        result = ReadDocument(document, PathOf(path), options);
    } catch (const std::filesystem::filesystem_error& error) {
        result.ok = false;
        result.error = error.what();
    }
    const QString fileName = QFileInfo(path).fileName();
    // A failed read returns only the error; no warning parts are built.
    if (!result) {
        return {context.Text("msgFileUnreadable_35") + "\n\n" + fileName + ": " +
                    FromBytes(result.error),
                {}};
    }
    // The warning gathers up to three parts, separated by blank lines: an incomplete read,
    // attachments not moved with one issue per line, and the attachment list error.
    QString warning;
    if (result.Incomplete()) {
        warning = context.Text("msgFileIncomplete_35") + "\n\n" + fileName + ": " +
                  FromBytes(result.warning);
    }
    if (!result.attachmentIssues.empty()) {
        if (!warning.isEmpty()) warning += "\n\n";
        warning += context.Text("msgAttachmentsNotMoved_35");
        for (const std::string& issue : result.attachmentIssues)
            warning += "\n" + FromBytes(issue);
    }
    if (!result.attachmentListError.empty()) {
        if (!warning.isEmpty()) warning += "\n\n";
        warning += context.Text("msgAttachmentsUnlisted_35") + "\n" +
                   FromBytes(result.attachmentListError);
    }
    return {{}, warning};
}

SaveOutcome SaveDocumentFile(AppContext& context, StructureDocument& document,
                             const QString& path) {
    WriteResult result;
    // A refusal the core did not expect must not take the program and the other documents
    // down: the write is atomic, so the old file is as it was.
    try {
        result = WriteDocument(document, PathOf(path));
    } catch (const std::filesystem::filesystem_error& error) {
        return {FromBytes(error.what()), {}};
    }
    // A failed write reports the core's raw error text without a localised lead-in.
    if (!result) return {FromBytes(result.error), {}};
    // Success without attachment issues returns both strings empty.
    if (result.attachmentIssues.empty()) return {};
    QString warning = context.Text("msgAttachmentsNotMoved_35");
    for (const std::string& issue : result.attachmentIssues)
        warning += "\n" + FromBytes(issue);
    return {{}, warning};
}

TfrmChildForm* ImportDocument(TfrmMainForm& mainWindow, const QString& path) {
    AppContext& context = mainWindow.Context();
    // Counts the imports of the whole run; each call passes the next number, starting at 1, to the
    // core import.
    static int importNumber = 0;
    // The results folder is made if needed before the import writes into it.
    platform::EnsureDirectory(context.paths.ResultsFolder());
    TfrmChildForm* document = mainWindow.NewImportWindow(path);
    ReadOptions options;
    options.texts = context.Lookup();
    options.filledByImport = true;
    TInstrumentData& instrument = mainWindow.Link().instrument;
    const ImportResult result =
        tessaro::ImportDocument(document->Document(), PathOf(path), context.paths.ResultsFolder(),
                                ++importNumber, instrument, options);
    if (!result.ok) {
        // Marked unmodified and saved, so closing the frame asks no save question.
        document->Document().modified = false;
        document->SetSaved(true);
        // The parent is the frame around the document window, so closing it removes the
        // half-filled window.
        document->parentWidget()->close();
        const QString text =
            result.messageKey.empty() ? FromBytes(result.error) : context.Text(result.messageKey);
        mainWindow.Messages().Information(QApplication::applicationDisplayName(), text);
        return nullptr;
    }
    document->SetPath(FromBytes(document->Document().path.string()));
    document->SetSaved(false);
    // The intermediate file's path is kept in the window through the reference ImportTemporaryFile
    // returns.
    document->ImportTemporaryFile() = FromBytes(result.intermediateFile.string());
    document->ShowLoadedTree();
    document->parentWidget()->show();
    mainWindow.UpdateCommandState();
    // Checked after ShowLoadedTree, which is where the results are prepared and a format error is
    // noted.
    if (document->TakeResultFormatError()) {
        mainWindow.Messages().Information(QApplication::applicationDisplayName(),
                                          context.Text("msgNewFunct_35"));
    }
    return document;
}

}  // namespace tessaro::ui
