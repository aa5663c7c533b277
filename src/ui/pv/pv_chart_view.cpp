/*
 * Builds the labels of an I-U or P-U chart from the language texts and shows one chart: a measured
 * curve on the bottom and left axes and an STC curve on the bottom and right axes. SetData copies
 * the chart data, refills both series, sets the axis ranges and shows the red labels of curves
 * flagged corrupt. Mouse positions are mapped from widget to scene to chart to measured-curve
 * values, pv::NearestPoint picks a point, and DrawCursor draws a vertical line there plus a ring
 * on the STC point of the same index. Every cursor change, shown or cleared, emits ReadoutChanged
 * with a pv::Readout built from the stored data.
 */
#include "ui/pv/pv_chart_view.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsSimpleTextItem>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QValueAxis>

#include "core/text/language_texts.h"
#include "ui/text_codec.h"

namespace tessaro::ui {
namespace {

const QColor kMeasured(0, 128, 0);
const QColor kStc(0, 0, 255);
const QColor kTitle(128, 0, 0);

// Each axis prints its labels with %g, so 230 shows as 230 and 0.000012 as 1.2e-05, not with a
// fixed number of decimals.
QValueAxis* MakeAxis(const QString& title, const QColor& colour) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setTitleBrush(colour);
    axis->setLabelFormat("%g");
    return axis;
}

QLineSeries* MakeSeries(const QString& name, const QColor& colour) {
    auto* series = new QLineSeries;
    series->setName(name);
    QPen pen(colour);
    pen.setWidth(2);
    series->setPen(pen);
    return series;
}

// Builds the whole list first and hands it to replace in one call, so the series takes the new
// points in one step instead of one change per point; an empty curve leaves the series empty.
void Fill(QLineSeries* series, const pv::Curve& curve) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(curve.points.size()));
    for (const pv::CurvePoint& point : curve.points)
        points.append(QPointF(point.x, point.y));
    series->replace(points);
}

}  // namespace

// power picks the P-U texts (unit W, Power series names, P in the corrupt labels) over the I-U
// ones; for example with power true the left title is the power text followed by " [W]  (meas)".
PvChartTexts PvChartTextsOf(const LanguageTexts& language, bool power) {
    const auto text = [&](std::string_view key) { return FromBytes(language.TextOf(key)); };
    const QString quantity = power ? text("Funct_POWER") : text("Funct_CURRENT");
    const QString voltage = text("Funct_VOLTAGE");
    const QString unit = power ? " [W] " : " [A] ";
    const QString corrupt = text("msgDataCorrupt_35");
    PvChartTexts texts;
    texts.title = quantity + " - " + voltage + "  ( stc + meas )";
    texts.leftTitle = quantity + unit + " (meas)";
    texts.rightTitle = quantity + unit + " (stc)";
    texts.bottomTitle = voltage + " [V]";
    texts.measuredName = power ? "Power_MEAS" : "Current_MEAS";
    texts.stcName = power ? "Power_STC" : "Current_STC";
    // The corrupt label names the two quantities of its curve before the shared corrupt-data text.
    texts.measuredCorrupt = (power ? "Pmeas or Umeas  " : "Imeas or Umeas  ") + corrupt;
    texts.stcCorrupt = (power ? "Pstc or Ustc  " : "Istc or Ustc  ") + corrupt;
    texts.power = power;
    return texts;
}

// The chart takes ownership of the series and axes once they are added; both series share the
// bottom axis, while the measured curve scales by the left axis and the STC curve by the right
// one.
PvChartView::PvChartView(const PvChartTexts& texts, QWidget* parent)
    : QChartView(parent), texts_(texts) {
    auto* chart = new QChart;
    chart->setTitle(texts.title);
    QFont titleFont("Arial");
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setTitleBrush(kTitle);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    stc_ = MakeSeries(texts.stcName, kStc);
    measured_ = MakeSeries(texts.measuredName, kMeasured);
    chart->addSeries(stc_);
    chart->addSeries(measured_);
    bottom_ = MakeAxis(texts.bottomTitle, Qt::black);
    left_ = MakeAxis(texts.leftTitle, kMeasured);
    right_ = MakeAxis(texts.rightTitle, kStc);
    chart->addAxis(bottom_, Qt::AlignBottom);
    chart->addAxis(left_, Qt::AlignLeft);
    chart->addAxis(right_, Qt::AlignRight);
    measured_->attachAxis(bottom_);
    measured_->attachAxis(left_);
    stc_->attachAxis(bottom_);
    stc_->attachAxis(right_);
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    // Mouse tracking makes mouseMoveEvent arrive without a pressed button, which the following
    // cursor needs.
    setMouseTracking(true);

    // The cursor items are children of the chart, drawn in scene coordinates above the curves (z
    // 10) and hidden until a point is chosen.
    cursorLine_ = new QGraphicsLineItem(chart);
    cursorLine_->setPen(QPen(Qt::darkGray, 1));
    cursorLine_->setZValue(10);
    cursorLine_->hide();
    stcMarker_ = new QGraphicsEllipseItem(chart);
    stcMarker_->setPen(QPen(kStc, 2));
    stcMarker_->setZValue(10);
    stcMarker_->hide();
    measuredCorrupt_ = new QGraphicsSimpleTextItem(texts.measuredCorrupt, chart);
    measuredCorrupt_->setBrush(Qt::red);
    measuredCorrupt_->hide();
    stcCorrupt_ = new QGraphicsSimpleTextItem(texts.stcCorrupt, chart);
    stcCorrupt_->setBrush(Qt::red);
    stcCorrupt_->hide();
}

// The cursor is cleared before refilling so an index from the old data never points into the new
// curves; ClearCursor also emits a readout with no index for the new data.
void PvChartView::SetData(const pv::PvChart& chartData) {
    data_ = chartData;
    ClearCursor();
    Fill(measured_, data_.measured);
    Fill(stc_, data_.stc);
    bottom_->setRange(data_.bottom.min, data_.bottom.max);
    left_->setRange(data_.left.min, data_.left.max);
    right_->setRange(data_.left.min, data_.left.max);
    measuredCorrupt_->setVisible(data_.measured.corrupt);
    stcCorrupt_->setVisible(data_.stc.corrupt);
    PlaceCorruptLabels();
}

// Places both labels at fixed offsets from the plot area's top-left corner, the STC label 18
// pixels below the measured one so the two never overlap; it runs again on each resize because the
// plot area moves.
void PvChartView::PlaceCorruptLabels() {
    const QRectF plot = chart()->plotArea();
    measuredCorrupt_->setPos(plot.left() + 8, plot.top() + 6);
    stcCorrupt_->setPos(plot.left() + 8, plot.top() + 24);
}

void PvChartView::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    PlaceCorruptLabels();
    // Pixels move with the size; the cursor is drawn again where its point now lies.
    if (cursor_) DrawCursor(*cursor_);
}

// Forgets the cursor index, hides both cursor items and emits a readout built with no index.
void PvChartView::ClearCursor() {
    cursor_.reset();
    cursorLine_->hide();
    stcMarker_->hide();
    emit ReadoutChanged(pv::Readout(data_, std::nullopt, texts_.power));
}

// Indexes past the end of the measured curve are ignored, so a caller cannot make DrawCursor read
// beyond its points.
void PvChartView::ShowCursorAt(std::size_t index) {
    if (index >= data_.measured.points.size()) return;
    DrawCursor(index);
}

// Maps the measured point to a chart position through measured_'s axes and draws a full-height
// line at its x. The STC ring shows only when the data has an STC point, the STC curve has that
// index and the mapped point lies in the plot area; with index 3 and a 2-point STC curve the ring
// stays hidden while the readout still gets index 3.
void PvChartView::DrawCursor(std::size_t index) {
    cursor_ = index;
    const QRectF plot = chart()->plotArea();
    const pv::CurvePoint& point = data_.measured.points[index];
    const QPointF at = chart()->mapToPosition(QPointF(point.x, point.y), measured_);
    cursorLine_->setLine(at.x(), plot.top(), at.x(), plot.bottom());
    cursorLine_->show();
    stcMarker_->hide();
    if (data_.stcHasPoint && index < data_.stc.points.size()) {
        const pv::CurvePoint& stc = data_.stc.points[index];
        const QPointF mark = chart()->mapToPosition(QPointF(stc.x, stc.y), stc_);
        if (plot.contains(mark)) {
            stcMarker_->setRect(mark.x() - 5, mark.y() - 5, 10, 10);
            stcMarker_->show();
        }
    }
    emit ReadoutChanged(pv::Readout(data_, index, texts_.power));
}

void PvChartView::mouseMoveEvent(QMouseEvent* event) {
    QChartView::mouseMoveEvent(event);
    const QPointF value =
        chart()->mapToValue(chart()->mapFromScene(mapToScene(event->pos())), measured_);
    // NearestPoint decides both whether the mouse lies inside the chart's values and which point,
    // if any, is nearest; outside clears the cursor, while inside without an index leaves the
    // current cursor as it is.
    const pv::CursorResult result = pv::NearestPoint(data_, {value.x(), value.y()});
    if (!result.inside) {
        ClearCursor();
        return;
    }
    if (result.index) DrawCursor(*result.index);
}

// Leaving the widget clears the cursor so no readout of a point under the mouse stays shown.
void PvChartView::leaveEvent(QEvent* event) {
    QChartView::leaveEvent(event);
    ClearCursor();
}

}  // namespace tessaro::ui
