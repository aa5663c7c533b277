#pragma once

#include <QDialog>
#include <map>

class QComboBox;
class QPushButton;
class QTableWidget;

namespace tessaro::ui {

struct AppContext;
class MessageService;

// Structure, Structure Names: per item type the list of names and the default that new items
// of the type are named after.
class TfrmStructNames : public QDialog {
    Q_OBJECT

public:
    TfrmStructNames(AppContext& context, MessageService& messages, QWidget* parent = nullptr);
    // Reloads lists and defaults (changes before a Cancel are gone).
    void Reload();
    QComboBox* BoxOfType(int type) const;
    QPushButton* AddNameButton() const { return addName_; }
    void accept() override;
    void reject() override;

private:
    void BoxTextChanged(int type);
    void AddName();
    void DefaultNames();

    AppContext& context_;
    MessageService& messages_;
    std::map<int, QComboBox*> boxes_;
    QPushButton* addName_ = nullptr;
    int currentType_ = 0;
};

// Structure, Installation: the connection and location names of the report.
class TfrmInstallation : public QDialog {
    Q_OBJECT

public:
    explicit TfrmInstallation(AppContext& context, QWidget* parent = nullptr);
    QTableWidget* Grid() const { return grid_; }
    void accept() override;
    void reject() override;

private:
    void FillGrid();
    void ReadGrid();

    AppContext& context_;
    QTableWidget* grid_;
};

}  // namespace tessaro::ui
