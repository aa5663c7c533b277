// Instrument > Send Structure: the active document's tree into the instrument; and the frame
// every other link operation of a window runs in.

#include <QApplication>

#include "core/link/upload.h"
#include "ui/app_context.h"
#include "ui/document_window.h"
#include "ui/link/link_log_file.h"
#include "ui/link/transfer_window.h"
#include "ui/main_window.h"
#include "ui/message_service.h"
#include "ui/text_codec.h"

namespace tessaro::ui {

void TfrmMainForm::SendStructure() {
    TfrmChildForm* document = ActiveDocument();
    if (!document) return;
    // Both link commands stay disabled for the whole send, because the progress window is not
    // modal and the user could otherwise start a second transfer. UpdateCommandState at the end
    // restores them.
    Action("tbnDownload")->setEnabled(false);
    Action("tbnSend")->setEnabled(false);
    // Log and session are locals, so the logging port lives only for this send.
    LinkLogFile log(context_, *serialPort_, "Send", linkState_.selectedKey);
    LinkSession session(log.Port(), *context_.clock, *transferWindow_);
    // While the session is attached, the progress window's Cancel asks this session to stop.
    transferWindow_->SetSession(&session);

    const QString caption = context_.Text("mbcWarning_20");
    UploadQuestions questions;
    questions.confirmSend = [&]() {
        return messages_.Question(caption, context_.Text("msgSendStructure_35"), false) ==
               Answer::Yes;
    };
    // The stored-structure question has three answers; any answer not handled below falls through
    // to kCancel.
    questions.clearStored = [&](int) {
        switch (messages_.Question(caption, context_.Text("msgDeleteStructure_70"), true)) {
            case Answer::Yes:
                return ClearAnswer::kYes;
            case Answer::No:
                return ClearAnswer::kNo;
            case Answer::Cancel:
                break;
        }
        return ClearAnswer::kCancel;
    };
    tessaro::SendStructure(session, linkState_, document->Document(), questions);
    // The session is detached before it goes out of scope, so a later Cancel click cannot reach a
    // destroyed session.
    transferWindow_->SetSession(nullptr);
    transferWindow_->CloseProgress();
    UpdateCommandState();
}

void TfrmMainForm::RunLinkOperation(
    const std::function<void(LinkSession&, LinkState&)>& operation) {
    // Same frame as SendStructure but without changing the command enabling; the log file is named
    // "Link-…".
    LinkLogFile log(context_, *serialPort_, "Link", linkState_.selectedKey);
    LinkSession session(log.Port(), *context_.clock, *transferWindow_);
    transferWindow_->SetSession(&session);
    operation(session, linkState_);
    transferWindow_->SetSession(nullptr);
    transferWindow_->CloseProgress();
}

}  // namespace tessaro::ui
