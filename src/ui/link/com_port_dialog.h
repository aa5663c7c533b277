#pragma once

#include <QDialog>
#include <vector>

#include "core/link/identification.h"
#include "core/link/port_search.h"
#include "core/link/port_settings.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tessaro::ui {

struct AppContext;
class MessageService;
class TfrmTransfering;

// Config, COM Port: the port list, the baud rate and Auto Find. A device path may be typed in
// the port box (a USB adapter under an unusual name, the simulated instrument's pty).
class TfrmCOM_Port : public QDialog {
    Q_OBJECT

public:
    TfrmCOM_Port(AppContext& context, MessageService& messages, SerialPort& port, LinkState& state,
                 TfrmTransfering& feedback, QWidget* parent = nullptr);

    void ListSerialPorts();
    // Sets the port object's device and rate from the dialog.
    void ApplyPortSettings();
    void LoadPortSettings();
    void SavePortSettings();
    void AutoFind();
    int CurrentBaud() const;
    QComboBox* PortBox() const { return portBox_; }

    void accept() override;
    // During a search Esc and the title bar's close stop it, as "Cancel AF" does: the dialog
    // cannot go away while the search holds the port in its event loop.
    void reject() override;
    bool Searching() const { return searchSession_ != nullptr; }

signals:
    // A search ended; when it found an instrument, the model it marked is in force.
    void SearchEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::vector<PortCandidate> Candidates() const;
    PortSelection Selection() const;
    void Select(const PortSelection& selection);
    void SetSearching(bool searching);
    void ShowModelLabel(const QString& label = {});

    AppContext& context_;
    MessageService& messages_;
    SerialPort& port_;
    LinkState& state_;
    TfrmTransfering& feedback_;
    QComboBox* portBox_;
    QButtonGroup* baudGroup_;
    QLabel* modelLabel_;
    QLabel* searching_;
    QPlainTextEdit* log_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* autoFind_;
    QPushButton* cancelSearch_;
    LinkSession* searchSession_ = nullptr;
};

}  // namespace tessaro::ui
