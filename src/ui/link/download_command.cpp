// Instrument > Download: a new document window with everything the instrument stored.

#include <QApplication>
#include <QDate>
#include <QMdiSubWindow>

#include <filesystem>
#include <memory>

#include "core/link/download.h"
#include "core/link/link_log.h"
#include "core/shell/download_name.h"
#include "core/structure/item_types.h"
#include "core/structure/structure_document.h"
#include "platform/paths.h"
#include "ui/app_context.h"
#include "ui/document_window.h"
#include "ui/link/link_log_file.h"
#include "ui/link/transfer_window.h"
#include "ui/main_window.h"
#include "ui/message_service.h"
#include "ui/qt_translations.h"
#include "ui/text_codec.h"

namespace tessaro::ui {
namespace {

// The name of the first Object under the root; empty when there is none.
std::string FirstObjectName(const StructureDocument& document) {
    const StructureNode* root = document.Root();
    if (root == nullptr) return {};
    for (size_t i = 0; i < root->ChildCount(); ++i) {
        const int32_t type = root->Child(i).data.Type;
        if (type == item_type::kObject || type == item_type::kObjectAn)
            return root->Child(i).data.Name;
    }
    return {};
}

// Where Save proposes to keep a download: the user's "Results" folder, named after the first
// Object and today in the program language's date form.
QString ProposedSavePath(const AppContext& context, const StructureDocument& document) {
    const QString today =
        DateText(QDate::currentDate(), LanguageLocale(context.language.currentLanguageKey));
    const std::string stem = DownloadFileStem(FirstObjectName(document), ToBytes(today));
    return FromBytes((context.paths.ResultsFolder() / (stem + ".TSR")).string());
}

}  // namespace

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
        // The temporary file is the program's business: the window list and the close
        // question name the window, Save proposes a name that tells what the file holds.
        document->SetPath(caption);
        document->SetSaved(false);
        document->DownloadTemporaryFile() = FromBytes(outcome.temporaryFile.string());
        document->ProposedSavePath() = ProposedSavePath(context_, document->Document());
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
