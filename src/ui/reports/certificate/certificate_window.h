#pragma once

#include <QDialog>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/reports/certificate_model.h"
#include "core/reports/certificate_print.h"
#include "core/reports/certificate_settings.h"

class QAction;
class QScrollArea;
class QStackedWidget;
class QTableWidget;

namespace tessaro::ui {

struct AppContext;
class MessageService;
class ReportRenderer;
class SheetForm;

// The certificate window: the sheets of one document's certificate for editing, with the page
// navigator, copy and paste between grid cells, the logo and "E-CHECK" switches, page setup,
// printing and the PDF file. Modal; the page table stays with the document.
class TfrmProtocols_DE : public QDialog {
    Q_OBJECT

public:
    TfrmProtocols_DE(AppContext& context, MessageService& messages, StructureDocument& document,
                     reports::TFileProtData_DE& pages, QWidget* parent = nullptr);
    ~TfrmProtocols_DE() override;

    void ShowPage(int page);  // 1-based
    // The sheets are shown, paged and printed, and accept no entry.
    void SetReadOnly();
    int CurrentPage() const { return model_.CurrentPage(); }
    SheetForm* Form(int sheet) const { return forms_[static_cast<std::size_t>(sheet - 1)]; }
    SheetForm* ShownForm() const;
    QAction* Action(const char* name) const;
    reports::CertificateModel& Model() { return model_; }

    // Edit menu: copy the selected cells of the focused grid, paste them into its selection.
    void Copy();
    void Paste();
    bool SavePdf(const QString& path);
    void SetECheck(bool on);
    void ClearLogo();

private:
    void BuildMenus();
    void UpdateNavigator();
    void UpdateEditCommands();
    void ApplyPrintOptions();
    QTableWidget* FocusedGrid() const;
    void Print();
    void PageSetup();
    void InsertLogo();
    void SavePdfAs();
    void ShowGridMenu(const QPoint& position);
    void TellDeviceCellTrimmed();

    AppContext& context_;
    MessageService& messages_;
    reports::TFileProtData_DE& pages_;
    reports::CertificateModel model_;
    reports::CertificateSettings settings_;
    std::unique_ptr<ReportRenderer> renderer_;
    // Draws the structure sheets on screen.
    std::unique_ptr<reports::CertificatePrint> structure_;
    QStackedWidget* stack_ = nullptr;
    std::array<QScrollArea*, 4> scrolls_{};
    std::array<SheetForm*, 4> forms_{};
    std::vector<std::vector<std::string>> copied_;
    bool trimmedMessagePending_ = false;
};

}  // namespace tessaro::ui
