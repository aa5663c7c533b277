/*
 * Shows what an instrument reports about itself (six labelled identity lines, its serial number, a
 * firmware text and a user text) and sends the serial number and texts back. Receive and Send each
 * open a link log and a LinkSession on the port, give the session to the transfer window for
 * progress, and run the core call synchronously. SetBusy locks the buttons meanwhile, and Send's
 * earlier enabled state is restored afterwards. ServiceModes decides what can be edited: factory
 * mode unlocks the serial number, the instrument and firmware memos and Increment; calibration
 * mode shows the calibration date. Texts travel as bytes with CR line ends and appear with LF in
 * the memos.
 */
#include "ui/link/instrument_data_dialog.h"

#include <QDate>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "core/link/link_session.h"
#include "ui/app_context.h"
#include "ui/link/link_log_file.h"
#include "ui/link/transfer_window.h"
#include "ui/qt_translations.h"
#include "ui/text_codec.h"

namespace tessaro::ui {
namespace {

// The six lines of the instrument memo, each a label and the value after it.
constexpr std::string_view kInstrumentLabelKeys[] = {"labInstrName_11",   "labInstrModel_11",
                                                     "labInstrFwVer_11",  "labInstrHwVer_11",
                                                     "labInstrDocVer_11", "labInstrCalDate_11"};

// The instruments send their calibration date as year-month-day; the user reads dates in the
// program's language. Any other form is shown as it came.
QString CalibrationDateText(const std::string& bytes, const QLocale& language) {
    // Trimmed first, so padding around a year-month-day value still parses; any other value is
    // shown unchanged.
    const QString text = FromBytes(bytes).trimmed();
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? DateText(date, language) : text;
}

// Instrument texts keep CR as their line break; the memos show LF.
QString MemoText(const std::string& bytes) {
    // CR LF is replaced before single CRs; in the other order each CR LF pair would become two
    // line breaks.
    return FromBytes(bytes).replace("\r\n", "\n").replace('\r', '\n');
}

// A memo's lines as the instrument takes them: CR LF, of which the link keeps the CR.
std::string MemoBytes(const QPlainTextEdit* memo) {
    // Each LF becomes CR LF, so one memo line ends in two bytes on the link.
    return ToBytes(memo->toPlainText().replace('\n', "\r\n"));
}

}  // namespace

TfrmInstrData::TfrmInstrData(AppContext& context, SerialPort& port, LinkState& link,
                             TfrmTransfering& transfer, ServiceModes modes, uint16_t serialGuard,
                             QWidget* parent)
    : QDialog(parent),
      context_(context),
      port_(port),
      link_(link),
      transfer_(transfer),
      modes_(modes),
      serialGuard_(serialGuard) {
    setObjectName("frmInstrData");
    setModal(true);
    labInstrument_ = new QLabel(this);
    memInstrument_ = new QPlainTextEdit(this);
    memInstrument_->setObjectName("memInstrument");
    memInstrument_->setReadOnly(!modes_.factory);
    // The labels line up in one column whatever their length in the language.
    memInstrument_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    labSerialNum_ = new QLabel(this);
    edtSerialNum_ = new QLineEdit(this);
    edtSerialNum_->setObjectName("edtSerialNum");
    // The field takes at most kSerialNumberDigits characters.
    edtSerialNum_->setMaxLength(static_cast<int>(kSerialNumberDigits));
    edtSerialNum_->setReadOnly(!modes_.factory);
    // Only digits reach the serial number; what the program puts there is always taken.
    edtSerialNum_->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtSerialNum_));
    btnIncrement_ = new QPushButton(this);
    btnIncrement_->setObjectName("btnIncrement");
    btnIncrement_->setVisible(modes_.factory);
    labCalDate_ = new QLabel(this);
    edtCalDate_ = new QLineEdit(this);
    edtCalDate_->setReadOnly(true);
    labCalDate_->setVisible(modes_.calibration);
    edtCalDate_->setVisible(modes_.calibration);
    // Receive clears this field and fills it with the date the instrument sent.
    if (modes_.calibration) edtCalDate_->setText(DateText(QDate::currentDate(), Language()));
    labFirmData_ = new QLabel(this);
    memFirmData_ = new QPlainTextEdit(this);
    memFirmData_->setObjectName("memFirmData");
    memFirmData_->setReadOnly(!modes_.factory);
    labUserData_ = new QLabel(this);
    memUserData_ = new QPlainTextEdit(this);
    memUserData_->setObjectName("memUserData");
    // QPlainTextEdit has no length limit of its own; the user memo is limited too, though it is
    // always editable.
    LimitLength(memFirmData_, static_cast<int>(kInstrumentTextLength));
    LimitLength(memUserData_, static_cast<int>(kInstrumentTextLength));
    btnSend_ = new QPushButton(this);
    btnSend_->setObjectName("btnSend");
    btnReceive_ = new QPushButton(this);
    btnReceive_->setObjectName("btnReceive");
    btnCancel_ = new QPushButton(this);
    btnCancel_->setObjectName("btnCancel");

    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(labInstrument_, row++, 0, 1, 2);
    grid->addWidget(memInstrument_, row++, 0, 1, 2);
    // The calibration date sits above the serial number when it is shown.
    grid->addWidget(labCalDate_, row, 0);
    grid->addWidget(edtCalDate_, row++, 1);
    grid->addWidget(labSerialNum_, row, 0);
    auto* serialRow = new QHBoxLayout;
    serialRow->addWidget(edtSerialNum_);
    serialRow->addWidget(btnIncrement_);
    grid->addLayout(serialRow, row++, 1);
    grid->addWidget(labFirmData_, row++, 0, 1, 2);
    grid->addWidget(memFirmData_, row++, 0, 1, 2);
    grid->addWidget(labUserData_, row++, 0, 1, 2);
    grid->addWidget(memUserData_, row++, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSend_);
    buttons->addWidget(btnReceive_);
    buttons->addWidget(btnCancel_);
    grid->addLayout(buttons, row, 0, 1, 2);

    connect(btnReceive_, &QPushButton::clicked, this, [this] { Receive(); });
    connect(btnSend_, &QPushButton::clicked, this, [this] { Send(); });
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnIncrement_, &QPushButton::clicked, this, [this] { Increment(); });
    ApplyTexts();
    // Before anything is received the memo holds the labels with no values.
    memInstrument_->setPlainText(DefaultInstrumentText());
}

// Text beyond the limit is cut off at each change. The shortened text triggers textChanged once
// more, but then fits and returns, so it does not loop. setPlainText puts the cursor at the start,
// hence the move to the end.
void TfrmInstrData::LimitLength(QPlainTextEdit* memo, int length) {
    connect(memo, &QPlainTextEdit::textChanged, memo, [memo, length] {
        const QString text = memo->toPlainText();
        if (text.size() <= length) return;
        memo->setPlainText(text.left(length));
        memo->moveCursor(QTextCursor::End);
    });
}

QLocale TfrmInstrData::Language() const {
    return LanguageLocale(context_.language.currentLanguageKey);
}

// Every label is padded to the longest one plus one space, so with the fixed font the values begin
// in one column: labels of 4 and 9 characters both become 10.
QStringList TfrmInstrData::InstrumentLabels() const {
    QStringList labels;
    qsizetype width = 0;
    for (std::string_view key : kInstrumentLabelKeys) {
        labels << context_.Text(key);
        width = std::max(width, labels.back().size());
    }
    for (QString& label : labels)
        label = label.leftJustified(width + 1);
    return labels;
}

QString TfrmInstrData::DefaultInstrumentText() const {
    return InstrumentLabels().join('\n');
}

void TfrmInstrData::ApplyTexts() {
    setWindowTitle(context_.Text("frmInstrData_25"));
    labInstrument_->setText(context_.Text("labInstrument_25"));
    labSerialNum_->setText(context_.Text("labSerialNum_25"));
    btnIncrement_->setText(context_.Text("btnIncrement_25"));
    labCalDate_->setText(context_.Text("labCalDate_25"));
    labFirmData_->setText(context_.Text("labFirmData_25"));
    labUserData_->setText(context_.Text("labUserData_25"));
    btnSend_->setText(context_.Text("btnSend_8"));
    btnReceive_->setText(context_.Text("btnReceive_10"));
    btnCancel_->setText(context_.Text("btnCancel_8"));
}

void TfrmInstrData::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // With no answer for the selected model, Send keeps its current state.
    if (const std::optional<bool> enabled = SendEnabledFor(link_.selectedKey))
        btnSend_->setEnabled(*enabled);
    edtSerialNum_->setFocus();
    edtSerialNum_->setCursorPosition(0);
    edtSerialNum_->deselect();
}

void TfrmInstrData::ShowInstrumentData(const TInstrumentData& shown) {
    // The values follow the order of kInstrumentLabelKeys; both have six entries, which the loop
    // below relies on.
    const QString values[] = {
        FromBytes(shown.InstrName),  FromBytes(shown.ModelText),
        FromBytes(shown.FwVersion),  FromBytes(shown.HwVersion),
        FromBytes(shown.DocVersion), CalibrationDateText(shown.CalDate, Language())};
    const QStringList labels = InstrumentLabels();
    QStringList lines;
    for (qsizetype i = 0; i < labels.size(); ++i)
        lines << labels[i] + values[i];
    memInstrument_->setPlainText(lines.join('\n'));
    edtSerialNum_->setText(FromBytes(shown.SerialNo));
    memFirmData_->setPlainText(MemoText(shown.FirmData));
    memUserData_->setPlainText(MemoText(shown.UserData));
}

void TfrmInstrData::ClearInstrumentView() {
    memInstrument_->clear();
    edtSerialNum_->clear();
    memFirmData_->clear();
    memUserData_->clear();
}

// Leaving busy does not enable Send again; callers restore its earlier state themselves.
void TfrmInstrData::SetBusy(bool busy) {
    btnReceive_->setEnabled(!busy);
    btnCancel_->setEnabled(!busy);
    if (busy) btnSend_->setEnabled(false);
}

void TfrmInstrData::Receive() {
    const bool sendWasEnabled = btnSend_->isEnabled();
    SetBusy(true);
    // The view is reset before the exchange, so a failed receive leaves the labels with no values.
    memInstrument_->setPlainText(DefaultInstrumentText());
    edtSerialNum_->clear();
    memFirmData_->clear();
    memUserData_->clear();
    edtCalDate_->clear();
    LinkLogFile log(context_, port_, "InstrumentData", link_.selectedKey);
    LinkSession session(log.Port(), *context_.clock, transfer_);
    transfer_.SetSession(&session);
    const bool received = ReceiveInstrumentData(session, link_).shown;
    transfer_.SetSession(nullptr);
    transfer_.CloseProgress();
    SetBusy(false);
    btnSend_->setEnabled(sendWasEnabled);
    if (!received) return;
    // The received data is read from the shared link state, where ReceiveInstrumentData left it.
    ShowInstrumentData(link_.instrument);
    // Filled even outside calibration mode, where the field stays hidden.
    edtCalDate_->setText(CalibrationDateText(link_.instrument.CalDate, Language()));
    edtSerialNum_->setCursorPosition(0);
}

void TfrmInstrData::Send() {
    const bool sendWasEnabled = btnSend_->isEnabled();
    SetBusy(true);
    InstrumentDataToSend toSend;
    toSend.serialNo = ToBytes(edtSerialNum_->text());
    toSend.firmData = MemoBytes(memFirmData_);
    toSend.userData = MemoBytes(memUserData_);
    toSend.modes = modes_;
    // The modes and the guard go to the core send, together with the moment of sending.
    toSend.serialGuard = serialGuard_;
    toSend.now = LocalDateTime::Now();
    LinkLogFile log(context_, port_, "InstrumentData", link_.selectedKey);
    LinkSession session(log.Port(), *context_.clock, transfer_);
    transfer_.SetSession(&session);
    SendInstrumentData(session, link_, toSend);
    transfer_.SetSession(nullptr);
    transfer_.CloseProgress();
    SetBusy(false);
    btnSend_->setEnabled(sendWasEnabled);
}

void TfrmInstrData::Increment() {
    // With no next serial number the field is left as it is.
    if (const auto next = IncrementSerial(ToBytes(edtSerialNum_->text())))
        edtSerialNum_->setText(FromBytes(*next));
}

}  // namespace tessaro::ui
