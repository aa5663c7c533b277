#pragma once

#include <QDialog>
#include <QImage>
#include <memory>

#include "core/reports/page.h"
#include "ui/reports/report_renderer.h"

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace tessaro::ui {

struct AppContext;
class MessageService;

// A report ready to show: the renderer first, so that the pages (which measure with its
// fonts) go before it.
struct PreparedReport {
    std::unique_ptr<ReportRenderer> renderer;
    std::unique_ptr<reports::PageSource> pages;
    QString title;
};

// The print preview: one page at a time, built when it is shown, so that a long report opens
// at once on page 1. Zoom, page navigation, print and save as PDF; what it shows is what
// prints, as both draw through the same renderer.
class ReportPreview : public QDialog {
    Q_OBJECT

public:
    ReportPreview(AppContext& context, MessageService& messages, PreparedReport report,
                  QWidget* parent = nullptr);

    int CurrentPage() const { return current_; }
    void ShowPage(int index);
    // Zoom as a share of the paper's real size; 0 for "whole page", -1 for "page width".
    void SetZoom(double zoom);
    // The picture of the shown page (for tests).
    const QImage& PageImage() const { return image_; }
    bool SavePdf(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Render();
    void Print();
    void AskAndSavePdf();
    double Scale(const reports::Page& page) const;

    AppContext& context_;
    MessageService& messages_;
    PreparedReport report_;
    int current_ = 0;
    double zoom_ = -1;
    QImage image_;
    QScrollArea* scroll_ = nullptr;
    QLabel* picture_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageCount_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
};

}  // namespace tessaro::ui
