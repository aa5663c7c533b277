/*
 * Shows a PreparedReport one page at a time in a modal dialog, with a toolbar for paging, zoom,
 * printing and PDF export, and a scroll area that holds the current page as an image. Paging and
 * zoom go through ShowPage and SetZoom to Render, which builds the page from the report's page
 * source, scales it by Scale and paints it with the report's renderer. Print and the PDF export
 * give the whole page source and renderer to PrintPages and WritePdf.
 */
#include "ui/reports/report_preview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/app_context.h"
#include "ui/message_service.h"
#include "ui/reports/pdf_file_dialog.h"

namespace tessaro::ui {

namespace {

// A zoom of -1 fits the page width, 0 fits the whole page, and a positive zoom is a factor of the
// paper's real size.
struct ZoomChoice {
    std::string_view key;  // language key, or empty for a percentage
    double zoom;
};
// Entries without a key show their percentage: 0.75 is listed as "75 %".
constexpr ZoomChoice kZoomChoices[] = {{LanguageKey("PrevPageWidth_20"), -1},
                                       {LanguageKey("PrevWholePage_20"), 0},
                                       {{}, 0.5},
                                       {{}, 0.75},
                                       {{}, 1.0},
                                       {{}, 1.5},
                                       {{}, 2.0}};

}  // namespace

ReportPreview::ReportPreview(AppContext& context, MessageService& messages, PreparedReport report,
                             QWidget* parent)
    : QDialog(parent), context_(context), messages_(messages), report_(std::move(report)) {
    setObjectName("ReportPreview");
    setWindowTitle(report_.title);
    resize(900, 1000);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);

    auto button = [&](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        bar->addWidget(b);
        return b;
    };
    // last is at least 0, so an empty report still gets the page range 1..1. With 5 pages, last is
    // 4 and the spin box runs from 1 to 5.
    const int last = std::max(0, report_.pages->PageCount() - 1);
    connect(button("btnFirst", "|<", context_.Text("FirstHint_70")), &QToolButton::clicked, this,
            [this] { ShowPage(0); });
    connect(button("btnPrev", "<", context_.Text("PrevHint_70")), &QToolButton::clicked, this,
            [this] { ShowPage(current_ - 1); });
    pageBox_ = new QSpinBox(this);
    pageBox_->setObjectName("sePage");
    pageBox_->setRange(1, last + 1);
    bar->addWidget(pageBox_);
    pageCount_ = new QLabel(
        context_.Text("PrevPageOf_10") + " " + QString::number(report_.pages->PageCount()), this);
    bar->addWidget(pageCount_);
    // The spin box counts from 1, while page indexes count from 0.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int value) { ShowPage(value - 1); });
    connect(button("btnNext", ">", context_.Text("NextHint_70")), &QToolButton::clicked, this,
            [this] { ShowPage(current_ + 1); });
    connect(button("btnLast", ">|", context_.Text("LastHint_70")), &QToolButton::clicked, this,
            [this, last] { ShowPage(last); });

    bar->addSpacing(16);
    bar->addWidget(new QLabel(context_.Text("PrevZoom_15"), this));
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName("cbZoom");
    for (const ZoomChoice& choice : kZoomChoices) {
        zoomBox_->addItem(!choice.key.empty() ? context_.Text(choice.key)
                                              : QString("%1 %").arg(qRound(choice.zoom * 100)),
                          choice.zoom);
    }
    bar->addWidget(zoomBox_);
    // Each item carries its zoom value as item data, as added above.
    connect(zoomBox_, &QComboBox::currentIndexChanged, this,
            [this](int index) { SetZoom(zoomBox_->itemData(index).toDouble()); });

    bar->addStretch();
    auto* print = new QPushButton(context_.Text("pmReportPrint_15"), this);
    print->setObjectName("btnPrint");
    bar->addWidget(print);
    connect(print, &QPushButton::clicked, this, &ReportPreview::Print);
    auto* pdf = new QPushButton(context_.Text("PrevSavePdf_20"), this);
    pdf->setObjectName("btnSavePdf");
    bar->addWidget(pdf);
    connect(pdf, &QPushButton::clicked, this, &ReportPreview::AskAndSavePdf);
    auto* close = new QPushButton(context_.Text("pmReportClose_15"), this);
    bar->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    picture_ = new QLabel;
    scroll_->setWidget(picture_);
    layout->addWidget(scroll_, 1);
    // Viewport resizes come to eventFilter, which renders the fitted zooms again.
    scroll_->viewport()->installEventFilter(this);
    Render();
}

// room is the viewport less 24 pixels in each direction. For page width: with room 876 wide and a
// page 794 dots wide, the scale is about 1.10. Whole page takes the smaller of the width and
// height ratios. Both fitted scales are at least 0.1.
double ReportPreview::Scale(const reports::Page& page) const {
    const QSize room = scroll_->viewport()->size() - QSize(24, 24);
    if (zoom_ < 0) return std::max(0.1, room.width() / static_cast<double>(page.width));
    if (zoom_ == 0) {
        return std::max(0.1, std::min(room.width() / static_cast<double>(page.width),
                                      room.height() / static_cast<double>(page.height)));
    }
    // Dots are 1/96 inch: the screen's own resolution gives the paper's real size.
    return zoom_ * logicalDpiX() / 96.0;
}

// Clamps the index: Prev on the first page asks for -1, gets 0, and returns without rendering
// because that page is already shown. The blocker keeps setValue from calling ShowPage again.
void ReportPreview::ShowPage(int index) {
    const int count = report_.pages->PageCount();
    index = std::clamp(index, 0, std::max(0, count - 1));
    if (index == current_ && !image_.isNull()) return;
    current_ = index;
    const QSignalBlocker block(pageBox_);
    pageBox_->setValue(index + 1);
    Render();
}

void ReportPreview::SetZoom(double zoom) {
    zoom_ = zoom;
    Render();
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event) {
    // The fitted zooms follow the room the page has.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && zoom_ <= 0) Render();
    return QDialog::eventFilter(watched, event);
}

// With no pages, a text replaces the picture. Otherwise the image is made in device pixels and the
// painter is scaled, so the renderer paints in page dots. For example, a page 794 dots wide at
// scale 1.0 and pixel ratio 2 gives an image 1588 pixels wide.
void ReportPreview::Render() {
    if (report_.pages->PageCount() == 0) {
        picture_->setText(context_.Text("msgNothingToPrint_50"));
        picture_->adjustSize();
        return;
    }
    const reports::Page page = report_.pages->BuildPage(current_);
    const double scale = Scale(page);
    const qreal ratio = devicePixelRatioF();
    image_ = QImage(QSize(qRound(page.width * scale * ratio), qRound(page.height * scale * ratio)),
                    QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio);
    image_.fill(Qt::white);
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    report_.renderer->Paint(painter, page);
    painter.end();
    picture_->setPixmap(QPixmap::fromImage(image_));
    picture_->adjustSize();
}

// The dialog offers all pages. A chosen range is converted to 0-based indexes, and Current Page
// prints current_. For any other choice, first 0 and last -1 are passed. A non-empty error is
// shown with the failure message.
void ReportPreview::Print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(report_.title);
    printer.setFromTo(1, std::max(1, report_.pages->PageCount()));
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted) return;
    int first = 0, last = -1;
    if (printer.printRange() == QPrinter::PageRange) {
        first = printer.fromPage() - 1;
        last = printer.toPage() - 1;
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = current_;
    }
    if (const QString error = PrintPages(printer, *report_.pages, *report_.renderer, first, last);
        !error.isEmpty()) {
        messages_.Information(windowTitle(), context_.Text("msgPrintFailed_50") + " " + error);
    }
}

// Returns true when WritePdf reports no error. Otherwise the message names the path and returns
// false.
bool ReportPreview::SavePdf(const QString& path) {
    const QString error = WritePdf(path, *report_.pages, *report_.renderer, report_.title);
    if (error.isEmpty()) return true;
    messages_.Information(windowTitle(),
                          context_.Text("msgPdfFailed_50") + " " + path + "\n" + error);
    return false;
}

// A cancelled dialog gives an empty path, and then nothing is saved.
void ReportPreview::AskAndSavePdf() {
    const QString path = AskPdfPath(this, context_);
    if (!path.isEmpty()) SavePdf(path);
}

}  // namespace tessaro::ui
