/*
 * Lets the user choose a serial port and baud rate, or have Auto Find search for the instrument,
 * and writes the choice into the shared SerialPort through ApplyPortSettings. Each port box item
 * holds the device as its data and the port name under Qt::UserRole + 1. Candidates turns these
 * into the list that the stored settings and the port search work on. Settings are loaded in the
 * constructor and saved on OK, with a typed device path kept under "COMDevice". AutoFind runs
 * synchronously; while it runs, searchSession_ is set, so Cancel, Esc and closing only ask the
 * session to stop.
 */
#include "ui/link/com_port_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "core/link/model_table.h"
#include "platform/serial/serial_port_list.h"
#include "ui/app_context.h"
#include "ui/link/link_log_file.h"
#include "ui/link/transfer_window.h"
#include "ui/message_service.h"
#include "ui/text_codec.h"

namespace tessaro::ui {
namespace {

// A combo box that calls beforePopup just before its list drops down.
class PortComboBox : public QComboBox {
public:
    std::function<void()> beforePopup;
    void showPopup() override {
        if (beforePopup) beforePopup();
        QComboBox::showPopup();
    }
};

}  // namespace

TfrmCOM_Port::TfrmCOM_Port(AppContext& context, MessageService& messages, SerialPort& port,
                           LinkState& state, TfrmTransfering& feedback, QWidget* parent)
    : QDialog(parent),
      context_(context),
      messages_(messages),
      port_(port),
      state_(state),
      feedback_(feedback),
      portBox_(new PortComboBox),
      baudGroup_(new QButtonGroup(this)),
      modelLabel_(new QLabel),
      searching_(new QLabel(context.Text("AutoFinding_50"))),
      log_(new QPlainTextEdit),
      ok_(new QPushButton(context.Text("btnOK_8"))),
      cancel_(new QPushButton(context.Text("btnCancel_8"))),
      autoFind_(new QPushButton(context.Text("btnAutoFind_12"))),
      // It stands where Cancel stood and stops the search: the same word says it.
      cancelSearch_(new QPushButton(context.Text("btnCancel_8"))) {
    setWindowTitle(context.Text("frmCOMPort_35"));
    auto* layout = new QVBoxLayout(this);
    auto* portGroup = new QGroupBox(" " + context.Text("rgComPort_10") + " ");
    auto* portLayout = new QVBoxLayout(portGroup);
    // Editable so that a device path can be typed; NoInsert keeps typed text out of the list, so
    // findText on it stays below 0, which is how the dialog tells a typed device from a listed
    // one.
    portBox_->setEditable(true);
    portBox_->setInsertPolicy(QComboBox::NoInsert);
    portBox_->setMaxVisibleItems(7);
    portBox_->lineEdit()->setPlaceholderText(context.Text("edComPortHint_30"));
    portLayout->addWidget(portBox_);
    layout->addWidget(portGroup);

    auto* baudBox = new QGroupBox(" " + context.Text("rgBaudRate_15") + " ");
    auto* baudLayout = new QGridLayout(baudBox);
    // A button's id is its index in kBaudRates, so checkedId maps straight back to a rate. Buttons
    // fill columns of four: index 5 goes to row 1, column 1.
    for (int i = 0; i < kBaudRateCount; ++i) {
        auto* button = new QRadioButton(QString::number(kBaudRates[i]));
        baudGroup_->addButton(button, i);
        baudLayout->addWidget(button, i % 4, i / 4);
    }
    layout->addWidget(baudBox);

    auto* modelRow = new QHBoxLayout;
    modelRow->addWidget(new QLabel(context.Text("InstrModel_25")));
    modelRow->addWidget(modelLabel_, 1);
    layout->addLayout(modelRow);
    layout->addWidget(searching_);
    searching_->setWordWrap(true);
    searching_->hide();
    log_->setReadOnly(true);
    log_->hide();
    layout->addWidget(log_);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(autoFind_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addWidget(cancelSearch_);
    cancelSearch_->hide();
    layout->addLayout(buttons);

    // The list is read again each time it drops down: adapters come and go.
    static_cast<PortComboBox*>(portBox_)->beforePopup = [this] { ListSerialPorts(); };
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(autoFind_, &QPushButton::clicked, this, &TfrmCOM_Port::AutoFind);
    connect(cancelSearch_, &QPushButton::clicked, this, [this] {
        if (searchSession_) searchSession_->RequestCancel();
    });
    // A rate is checked before the settings load, so the Selection passed to them as defaults has
    // baud index 0 rather than -1.
    baudGroup_->button(0)->setChecked(true);
    ListSerialPorts();
    LoadPortSettings();
    // ./run --demo starts the program beside the simulated instrument.
    if (const char* demo = std::getenv("TESSARO_DEMO_PORT"); demo && *demo) {
        portBox_->setEditText(QString::fromLocal8Bit(demo));
    }
    // Runs last, so the port object matches the stored or demo choice shown.
    ApplyPortSettings();
}

// Entries come in list order, so a candidate's index equals its port box index.
std::vector<PortCandidate> TfrmCOM_Port::Candidates() const {
    std::vector<PortCandidate> candidates;
    for (int i = 0; i < portBox_->count(); ++i) {
        candidates.push_back({ToBytes(portBox_->itemData(i, Qt::UserRole + 1).toString()),
                              ToBytes(portBox_->itemData(i).toString())});
    }
    return candidates;
}

// The selection survives the refresh by port name, not by index, since indices shift when adapters
// appear or vanish. Typed text that starts with '/' wins; otherwise the old port is found again by
// name, else the first entry is taken. A typed text not starting with '/' is dropped by clear().
void TfrmCOM_Port::ListSerialPorts() {
    const QString remembered =
        portBox_->currentIndex() >= 0
            ? portBox_->itemData(portBox_->currentIndex(), Qt::UserRole + 1).toString()
            : QString();
    const QString typed =
        portBox_->findText(portBox_->currentText()) < 0 ? portBox_->currentText() : QString();
    portBox_->clear();
    for (const auto& entry : platform::ListSerialPorts()) {
        portBox_->addItem(QString("%1   (%2)").arg(FromBytes(entry.name), FromBytes(entry.device)),
                          FromBytes(entry.device));
        portBox_->setItemData(portBox_->count() - 1, FromBytes(entry.name), Qt::UserRole + 1);
    }
    const int again = portBox_->findData(remembered, Qt::UserRole + 1);
    if (typed.startsWith('/')) {
        portBox_->setEditText(typed);
    } else if (again >= 0) {
        portBox_->setCurrentIndex(again);
    } else if (portBox_->count() > 0) {
        portBox_->setCurrentIndex(0);
    }
}

PortSelection TfrmCOM_Port::Selection() const {
    // checkedId is -1 with no rate checked; the clamp keeps CurrentBaud indexing kBaudRates with
    // 0, not -1. The port index may be -1 when the list is empty.
    return {portBox_->currentIndex(), std::max(0, baudGroup_->checkedId())};
}

void TfrmCOM_Port::Select(const PortSelection& selection) {
    // An out-of-range port index leaves the box unchanged; an unknown baud index finds no button
    // and is ignored.
    if (selection.portIndex >= 0 && selection.portIndex < portBox_->count()) {
        portBox_->setCurrentIndex(selection.portIndex);
    }
    if (auto* button = baudGroup_->button(selection.baudIndex)) button->setChecked(true);
}

int TfrmCOM_Port::CurrentBaud() const {
    return kBaudRates[Selection().baudIndex];
}

// Text that matches a list entry's shown text gives that entry's device; other non-empty text is
// resolved as a typed name or path. Empty text with ports listed falls back to COM1, and with no
// ports at all the port keeps its current device. The rate always comes from the buttons.
void TfrmCOM_Port::ApplyPortSettings() {
    const QString text = portBox_->currentText();
    std::string device;
    const int index = portBox_->findText(text);
    if (index >= 0) {
        device = ToBytes(portBox_->itemData(index).toString());
    } else if (!text.isEmpty()) {
        // A typed "COM" name or device path.
        device = platform::ResolvePortDevice(ToBytes(text.trimmed()));
    } else if (portBox_->count() > 0) {
        device = platform::ResolvePortDevice("COM1");  // no selection: port 1
    } else {
        device = port_.Device();
    }
    port_.Configure(device, CurrentBaud());
}

void TfrmCOM_Port::LoadPortSettings() {
    Select(tessaro::LoadPortSettings(*context_.settings, Candidates(), Selection()));
    // A stored typed device replaces the text of the loaded selection.
    if (const auto typed = context_.settings->ReadString("COMDevice"); typed && !typed->empty()) {
        portBox_->setEditText(FromBytes(*typed));
    }
}

void TfrmCOM_Port::SavePortSettings() {
    tessaro::SavePortSettings(*context_.settings, Candidates(), Selection());
    // A typed device path has no port number; it is kept beside the number.
    const QString text = portBox_->currentText();
    // A list entry stores an empty string, which clears an earlier typed path; LoadPortSettings
    // skips empty values.
    context_.settings->WriteString("COMDevice",
                                   portBox_->findText(text) >= 0 ? std::string() : ToBytes(text));
    ApplyPortSettings();
}

void TfrmCOM_Port::accept() {
    ApplyPortSettings();
    SavePortSettings();
    QDialog::accept();
}

// During a search the dialog stays open; AutoFind clears searchSession_ once the session has
// stopped.
void TfrmCOM_Port::reject() {
    if (searchSession_) {
        searchSession_->RequestCancel();
        return;
    }
    QDialog::reject();
}

void TfrmCOM_Port::closeEvent(QCloseEvent* event) {
    if (searchSession_) {
        searchSession_->RequestCancel();
        // Ignoring the event keeps the window open until the search ends.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmCOM_Port::showEvent(QShowEvent* event) {
    // Ports and the model label are read again each time the dialog appears.
    ListSerialPorts();
    ShowModelLabel();
    QDialog::showEvent(event);
}

void TfrmCOM_Port::ShowModelLabel(const QString& label) {
    // A label given by a finished search wins; otherwise the selected model's label, or the
    // auto-find text when no model is fixed.
    if (!label.isEmpty()) {
        modelLabel_->setText(label);
    } else if (state_.selectedKey != kAutoFindKey) {
        modelLabel_->setText(FromBytes(ModelLabel(state_.selectedKey)));
    } else {
        modelLabel_->setText(context_.Text("mmInstrModelAutoFind_15"));
    }
}

void TfrmCOM_Port::SetSearching(bool searching) {
    searching_->setVisible(searching);
    portBox_->setEnabled(!searching);
    for (auto* button : baudGroup_->buttons())
        button->setEnabled(!searching);
    ok_->setEnabled(!searching);
    autoFind_->setEnabled(!searching);
    cancel_->setVisible(!searching);
    cancelSearch_->setVisible(searching);
    if (searching) {
        // The override cursor is stacked, so each true must be matched by one false; AutoFind
        // makes both calls.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void TfrmCOM_Port::AutoFind() {
    // What the search shows (its label, a long device typed in) must not leave the dialog wider.
    const QSize sizeBefore = size();
    ListSerialPorts();
    const PortSelection remembered = Selection();
    const QString rememberedText = portBox_->currentText();
    SetSearching(true);
    log_->clear();
    std::vector<PortCandidate> candidates = Candidates();
    // With nothing selected the search starts at the first candidate.
    size_t selected = remembered.portIndex >= 0 ? static_cast<size_t>(remembered.portIndex) : 0;
    const QString typed = portBox_->currentText();
    if (portBox_->findText(typed) < 0 && typed.startsWith('/')) {
        // A typed device is searched first, as the selected port.
        candidates.insert(candidates.begin(), {"COM0", ToBytes(typed)});
        selected = 0;
    }
    LinkLogFile linkLog(context_, port_, "AutoFind", state_.selectedKey);
    LinkSession session(linkLog.Port(), *context_.clock, feedback_);
    // Points at a stack object; it is cleared before the session goes out of scope, and the cancel
    // paths check it in the meantime.
    searchSession_ = &session;
    const PortSearchResult result =
        AutoFindPort(session, state_, candidates, selected, remembered.baudIndex);
    // Read while the session still exists.
    const bool cancelled = session.CancelRequested();
    searchSession_ = nullptr;
    for (const auto& line : result.log)
        log_->appendPlainText(FromBytes(line));
    searching_->hide();
    if (result.found) {
        const PortCandidate& found = candidates[result.portIndex];
        if (found.name == "COM0") {
            portBox_->setEditText(FromBytes(found.device));
        } else {
            // The device, not result.portIndex, finds the box entry, because of the shift a typed
            // device causes.
            portBox_->setCurrentIndex(portBox_->findData(FromBytes(found.device)));
        }
        baudGroup_->button(result.baudIndex)->setChecked(true);
        ShowModelLabel(FromBytes(result.label));
        messages_.Information(windowTitle(),
                              context_.Text("rgComPort_10") + ":  " +
                                  FromBytes(found.name == "COM0" ? found.device : found.name) +
                                  "\n\r\n\r" + context_.Text("rgBaudRate_15") + ":  " +
                                  QString::number(kBaudRates[result.baudIndex]) + "\n\r");
    } else {
        Select(remembered);
        // A typed device is no entry of the list: the index alone would bring back port 1.
        portBox_->setEditText(rememberedText);
        // A search the user cancelled ends without a message.
        if (!cancelled) messages_.Information(windowTitle(), context_.Text("msgConnectError_35"));
    }
    // The port object follows whatever the dialog now shows, found or restored.
    ApplyPortSettings();
    SetSearching(false);
    // The minimum size follows the hidden search texts only once the layout has run again.
    layout()->activate();
    resize(sizeBefore);
    emit SearchEnded();
}

}  // namespace tessaro::ui
