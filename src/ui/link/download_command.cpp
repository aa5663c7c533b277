// Instrument > Download: a new document window with everything the instrument stored.

#include <QApplication>
#include <QMdiSubWindow>

#include <filesystem>
#include <memory>

#include "core/link/download.h"
#include "core/link/link_log.h"
#include "platform/paths.h"
#include "ui/app_context.h"
#include "ui/document_window.h"
#include "ui/link/link_log_file.h"
#include "ui/link/transfer_window.h"
#include "ui/main_window.h"
#include "ui/message_service.h"
#include "ui/text_codec.h"

namespace tessaro::ui {

void TfrmMainForm::DownloadResults() {
    static int downloadNumber = 0;
    const int number = ++downloadNumber;
    Action("tbnDownload")->setEnabled(false);
    Action("tbnSend")->setEnabled(false);
    platform::EnsureDirectory(context_.paths.ResultsFolder());

    // The link log, when the user asked for it, beside the temporary documents.
    LinkLogFile log(context_, *serialPort_, "DownLoad" + std::to_string(number),
                    linkState_.selectedKey);
    SerialPort& port = log.Port();
    LinkSession session(port, *context_.clock, *transferWindow_);
    transferWindow_->SetSession(&session);

    const QString caption = "DownLoad" + QString::number(number);
    TfrmChildForm* document = NewImportWindow(caption);
    document->parentWidget()->setWindowTitle(caption);
    DownloadOptions options;
    options.resultsFolder = context_.paths.ResultsFolder();
    options.number = number;
    options.read.texts = context_.Lookup();
    const DownloadOutcome outcome =
        tessaro::DownloadResults(session, linkState_, document->Document(), options);
    transferWindow_->SetSession(nullptr);
    transferWindow_->CloseProgress();

    if (!outcome.loaded) {
        // Nothing half-received stays open.
        document->Document().modified = false;
        document->SetSaved(true);
        document->parentWidget()->close();
        if (!outcome.readError.empty())
            messages_.Information(QApplication::applicationDisplayName(),
                                  FromBytes(outcome.readError));
    } else {
        document->SetPath(FromBytes(outcome.temporaryFile.string()));
        document->SetSaved(false);
        document->DownloadTemporaryFile() = FromBytes(outcome.temporaryFile.string());
        document->ShowLoadedTree();
        document->parentWidget()->show();
        document->parentWidget()->setWindowTitle(caption);
        if (document->TakeResultFormatError()) {
            messages_.Information(QApplication::applicationDisplayName(),
                                  context_.Text("msgNewFunct_35"));
        }
        RefreshAddCommands();
    }
    UpdateCommandState();
}

}  // namespace tessaro::ui
