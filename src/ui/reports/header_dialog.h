#pragma once

#include <QDate>
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "core/reports/print_header_settings.h"
#include "core/results/display_markup.h"
#include "core/structure/structure_document.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

namespace tessaro::ui {

struct AppContext;
class MessageService;
class QtReportMetrics;

// "Print Header": the operator and test-site lines, the footer and the report comments of
// the active document, with the instrument lines shown read-only and the report date. It
// refuses keys that would make the footer or a comment line too wide for the light report.
class TfrmHeader : public QDialog {
    Q_OBJECT

public:
    TfrmHeader(AppContext& context, MessageService& messages, QWidget* parent = nullptr);
    ~TfrmHeader() override;

    // Fills the boxes from the document, or without one from the last confirmed texts.
    // `readOnly`: the document is open while another program holds it; its texts are shown,
    // not changed.
    void Load(StructureDocument* document, bool readOnly = false);
    // The date the light report prints; kept for the whole run.
    QDate ReportDate() const;
    std::string ReportDateText() const;

    // OK: stores the texts into the document and checks their lengths.
    void Confirm();
    void LoadDefaults();
    void SaveDefaults();

    QLineEdit* Box(int index) const { return boxes_[static_cast<std::size_t>(index)]; }
    QLineEdit* Footer() const { return boxes_[6]; }
    QPlainTextEdit* Comments() const { return comments_; }

private:
    reports::HeaderTexts BoxTexts() const;
    void FooterEdited();
    void CommentsEdited();

    AppContext& context_;
    MessageService& messages_;
    results::ResultTexts texts_;
    std::unique_ptr<QtReportMetrics> metrics_;
    StructureDocument* document_ = nullptr;
    std::array<QLineEdit*, 7> boxes_{};  // operator 1-3, test site 1-3, footer
    std::array<QLineEdit*, 4> instrument_{};
    QDateEdit* date_ = nullptr;
    QPlainTextEdit* comments_ = nullptr;
    QString acceptedComments_;
    int acceptedCaret_ = 0;
    bool loadingDefaults_ = false;
    bool headerChanged_ = false;
    bool restoring_ = false;
    bool readOnly_ = false;
};

}  // namespace tessaro::ui
