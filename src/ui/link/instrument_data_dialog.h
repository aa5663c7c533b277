#pragma once

#include <QDialog>
#include <QLocale>

#include "core/link/identification.h"
#include "core/link/instrument_data.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tessaro {
class SerialPort;
}

namespace tessaro::ui {

struct AppContext;
class TfrmTransfering;

// Instrument > Instrument data: the identification of the active document or of the instrument
// read last; Receive reads the connected instrument, Send writes the clock and the user data
// (and, in the service modes, the serial number, maker's data and calibration date).
class TfrmInstrData : public QDialog {
    Q_OBJECT

public:
    TfrmInstrData(AppContext& context, SerialPort& port, LinkState& link, TfrmTransfering& transfer,
                  ServiceModes modes, uint16_t serialGuard, QWidget* parent = nullptr);

    void ShowInstrumentData(const TInstrumentData& shown);
    void ClearInstrumentView();
    // Sets the texts of the active language.
    void ApplyTexts();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The memo's labels in the program language, padded to one width.
    QStringList InstrumentLabels() const;
    QString DefaultInstrumentText() const;
    // Dates are written as the program language writes them.
    QLocale Language() const;
    void Receive();
    void Send();
    void Increment();
    void SetBusy(bool busy);
    static void LimitLength(QPlainTextEdit* memo, int length);

    AppContext& context_;
    SerialPort& port_;
    LinkState& link_;
    TfrmTransfering& transfer_;
    ServiceModes modes_;
    uint16_t serialGuard_;
    QLabel* labInstrument_;
    QPlainTextEdit* memInstrument_;
    QLabel* labSerialNum_;
    QLineEdit* edtSerialNum_;
    QPushButton* btnIncrement_;
    QLabel* labCalDate_;
    QLineEdit* edtCalDate_;
    QLabel* labFirmData_;
    QPlainTextEdit* memFirmData_;
    QLabel* labUserData_;
    QPlainTextEdit* memUserData_;
    QPushButton* btnSend_;
    QPushButton* btnReceive_;
    QPushButton* btnCancel_;
};

}  // namespace tessaro::ui
