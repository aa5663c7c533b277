#pragma once

#include <QDialog>
#include <filesystem>
#include <vector>

#include "core/link/pv_module_link.h"
#include "core/pv/module_database.h"

class QPushButton;
class QTableWidget;

namespace tessaro {
class SerialPort;
struct LinkState;
}  // namespace tessaro

namespace tessaro::ui {

struct AppContext;
class MessageService;
class TfrmTransfering;

// The setting naming the private module workbook.
inline constexpr const char* kModuleDatabaseSetting = "PVModuleDatabase";
std::filesystem::path ModuleDatabasePath(const AppContext& context);

// The PV module window: the private database on the right, the instrument's list of up to 20
// module types on the left, filled from the database or received, reordered, thinned and sent.
class TfrmPVModuls : public QDialog {
    Q_OBJECT
public:
    TfrmPVModuls(AppContext& context, MessageService& messages, SerialPort& port, LinkState& link,
                 TfrmTransfering& transfer, QWidget* parent = nullptr);

    // Reads the database again and starts with an empty instrument list, as every opening does.
    void Reload();

    const std::vector<TPV_Modul>& InstrumentModules() const { return instrument_; }
    const std::vector<TPV_Modul>& DatabaseModules() const { return database_; }
    QTableWidget* InstrumentGrid() const { return instrumentGrid_; }
    QTableWidget* DatabaseGrid() const { return databaseGrid_; }

    // The editing commands, as the buttons run them.
    void CopyLeft();
    void DeleteSelected();
    void MoveUp();
    void MoveDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString Text(std::string_view key) const;
    void ReadDatabase();
    void ShowList(QTableWidget* grid, const std::vector<TPV_Modul>& modules);
    void SelectInstrumentRow(std::size_t row);
    std::size_t SelectedRow(QTableWidget* grid) const;
    void UpdateButtons();
    void Receive();
    void Send();

    AppContext& context_;
    MessageService& messages_;
    SerialPort& port_;
    LinkState& link_;
    TfrmTransfering& transfer_;
    std::vector<TPV_Modul> instrument_;
    std::vector<TPV_Modul> database_;
    pv::ModuleFocus focus_ = pv::ModuleFocus::Database;
    QTableWidget* instrumentGrid_ = nullptr;
    QTableWidget* databaseGrid_ = nullptr;
    QPushButton* copyLeft_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* receive_ = nullptr;
};

}  // namespace tessaro::ui
