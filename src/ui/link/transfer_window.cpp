/*
 * Implements the LinkFeedback callbacks of a link operation as a non-modal, always-on-top progress
 * dialog: a step text, a main bar, a second bar shown only while given a percent, Cancel, and a
 * check box for the link log. An operation is attached with SetSession so that Cancel can request
 * it to stop. Messages go through the MessageService with the application's display name as
 * caption. The check box writes the "LinkLog" setting at once, and LinkLogFile reads that setting
 * when the next operation starts.
 */
#include "ui/link/transfer_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/link/link_session.h"
#include "ui/app_context.h"
#include "ui/message_service.h"
#include "ui/text_codec.h"

namespace tessaro::ui {

TfrmTransfering::TfrmTransfering(AppContext& context, MessageService& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      context_(context),
      messages_(messages),
      step_(new QLabel),
      mainBar_(new QProgressBar),
      secondBar_(new QProgressBar),
      cancel_(new QPushButton(context.Text("btnCancel_8"))),
      log_(new QCheckBox(context.Text("cbLinkLog_35"))) {
    setWindowTitle(context.Text("frmTransfering_35"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(step_);
    mainBar_->setRange(0, 100);
    secondBar_->setRange(0, 100);
    secondBar_->hide();
    layout->addWidget(mainBar_);
    layout->addWidget(secondBar_);
    layout->addWidget(cancel_, 0, Qt::AlignCenter);
    layout->addWidget(log_);
    log_->setObjectName("cbLinkLog");
    // The tooltip shows the folder the log files are written to.
    log_->setToolTip(FromBytes(context_.paths.ResultsFolder().string()));
    // Read the same way as LinkLogFile::Requested: a missing setting leaves the box unchecked.
    log_->setChecked(context_.settings->ReadString("LinkLog").value_or("0") == "1");
    connect(log_, &QCheckBox::toggled, this,
            [this](bool on) { context_.settings->WriteString("LinkLog", on ? "1" : "0"); });
    setMinimumWidth(380);
    // Cancel only requests a stop, which the operation sees at its next check of the session. With
    // no session attached, the click just hides the window.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (session_) session_->RequestCancel();
        hide();
    });
}

void TfrmTransfering::ShowProgress(std::string_view stepKey, bool showMainBar, bool showCancel) {
    step_->setText(context_.Text(stepKey));
    mainBar_->setVisible(showMainBar);
    cancel_->setVisible(showCancel);
    show();
    raise();
    // Paints the new step and handles pending input, such as a Cancel click, before the caller
    // continues its work.
    QApplication::processEvents();
}

void TfrmTransfering::HideProgress() {
    hide();
}

bool TfrmTransfering::LogRequested() const {
    return log_->isChecked();
}

void TfrmTransfering::CloseProgress() {
    hide();
    // Unlike HideProgress, this also hides the second bar, so the next operation does not start
    // with a stale one.
    secondBar_->hide();
}

void TfrmTransfering::SetMainBar(int percent) {
    mainBar_->setValue(percent);
}

void TfrmTransfering::SetSecondBar(std::optional<int> percent) {
    secondBar_->setVisible(percent.has_value());
    // nullopt hides the bar; values are clamped, so 130 shows as 100 and -5 as 0.
    if (percent) secondBar_->setValue(std::clamp(*percent, 0, 100));
}

void TfrmTransfering::Message(std::string_view textKey, std::string_view suffix) {
    // main sets no display name, so Qt falls back to the application name for this caption.
    messages_.Information(QApplication::applicationDisplayName(),
                          context_.Text(textKey) + FromBytes(suffix));
}

void TfrmTransfering::PlainMessage(const std::string& text) {
    messages_.Information(QApplication::applicationDisplayName(), FromBytes(text));
}

}  // namespace tessaro::ui
