/*
 * Shows a measurement graph in a dialog. Fill stores the TGraphData, and Rebuild turns it through
 * pv::BuildMeasurementChart into layout_, then builds a fresh QChart with a resistance line, a red
 * scatter of out-of-range points and, when layout_ says so, a voltage line on a right axis.
 * layout_ holds the axis ranges, unit prefix and points that ApplyRanges, Track and the status
 * panels read afterwards. Mouse moves over the chart viewport reach eventFilter, which maps them
 * to chart values and lets Track show the nearest point's time, resistance and voltage.
 */
#include "ui/pv/measurement_graph_window.h"

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QScatterSeries>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

#include "core/results/display_markup.h"
#include "core/results/units.h"
#include "core/text/language_texts.h"
#include "ui/message_service.h"
#include "ui/pv/chart_output.h"
#include "ui/text_codec.h"

namespace tessaro::ui {
namespace {

const QColor kResistance(0, 128, 0);
const QColor kVoltage(0, 0, 255);

// A logarithmic axis cannot start at 0 or below: it starts a thousandth below its maximum.
double LogFloor(const pv::AxisRange& range) {
    if (range.min > 0) return range.min;
    // Example: min 0 and max 500 give 0.5; when max is also 0 or below, the floor is 1.
    return range.max > 0 ? range.max / 1000 : 1;
}

void SetRange(QAbstractAxis* axis, double min, double max) {
    // Only a logarithmic axis gets its minimum lifted; an empty or inverted span is widened to one
    // unit, so 5..5 becomes 5..6.
    if (qobject_cast<QLogValueAxis*>(axis) != nullptr && min <= 0) min = LogFloor({min, max});
    if (max <= min) max = min + 1;
    axis->setRange(min, max);
}

QAbstractAxis* MakeAxis(bool logarithmic, const QString& title, const QColor& colour) {
    QAbstractAxis* axis = nullptr;
    if (logarithmic) {
        auto* log = new QLogValueAxis;
        log->setLabelFormat("%g");
        // -1 lets the axis work out its minor ticks itself; "%g" switches between plain and
        // exponential labels as the values need.
        log->setMinorTickCount(-1);
        axis = log;
    } else {
        auto* linear = new QValueAxis;
        linear->setLabelFormat("%g");
        axis = linear;
    }
    axis->setTitleText(title);
    axis->setTitleBrush(colour);
    return axis;
}

}  // namespace

QString MeasurementGraphWindow::Text(std::string_view key) const {
    return FromBytes(texts_.TextOf(key));
}

MeasurementGraphWindow::MeasurementGraphWindow(const LanguageTexts& texts, MessageService& messages,
                                               QWidget* parent)
    : QDialog(parent), texts_(texts), messages_(messages) {
    setObjectName("frmGraph");
    setWindowTitle(Text("gmGraph_15"));
    view_ = new QChartView(new QChart, this);
    view_->setRenderHint(QPainter::Antialiasing);
    // Tracking on both the view and its viewport delivers moves without a pressed button, and the
    // filter on the viewport routes them to eventFilter.
    view_->setMouseTracking(true);
    view_->viewport()->setMouseTracking(true);
    view_->viewport()->installEventFilter(this);

    auto* menuBar = new QMenuBar(this);
    QMenu* menu = menuBar->addMenu(Text("gmGraph_15"));
    menu->setObjectName("gmGraph");
    const auto add = [&](const char* name, std::string_view key, auto slot) {
        QAction* action = menu->addAction(Text(key));
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
    };
    add("gmGraphPrint", LanguageKey("gmGraphPrint_15"), [this] { Print(); });
    add("gmGraphAutoRange", LanguageKey("gmGraphAutoRange_15"), [this] { ApplyRanges(true); });
    add("gmGraphRestoreRange", LanguageKey("gmGraphRestoreRange_15"),
        [this] { ApplyRanges(false); });
    add("gmGraphRefresh", LanguageKey("gmGraphRefresh_15"), [this] { Rebuild(); });
    menu->addSeparator();
    add("gmGraphClose", LanguageKey("gmGraphClose_15"), [this] { close(); });

    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    // Panels 0 to 2 hold time, resistance and voltage; panel 3 holds the start time and takes the
    // remaining width.
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        panels_[i] = new QLabel(bar);
        panels_[i]->setMinimumWidth(i == 3 ? 300 : 130);
        bar->addWidget(panels_[i], i == 3 ? 1 : 0);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(view_, 1);
    layout->addWidget(bar);
    resize(900, 560);
}

void MeasurementGraphWindow::Fill(const pv::TGraphData& graph) {
    graph_ = graph;
    Rebuild();
}

QString MeasurementGraphWindow::LeftAxisTitle() const {
    return Text("LeftAxis_15") + "  [" + QString::fromStdString(layout_.prefix) + " Ohm]";
}

void MeasurementGraphWindow::Rebuild() {
    // layout_ is replaced first, because the series, axes, ranges and panels below all read it.
    layout_ = pv::BuildMeasurementChart(graph_);
    auto* chart = new QChart;
    QFont titleFont("Arial");
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    if (!layout_.titleKey.empty()) chart->setTitle(Text(layout_.titleKey));

    auto* resistance = new QLineSeries;
    resistance->setName(Text("labSeriesResistance_30"));
    resistance->setPen(QPen(kResistance, 2));
    resistance->setPointsVisible(true);
    auto* outOfRange = new QScatterSeries;
    outOfRange->setName(Text("labSeriesOutOfRange_30"));
    outOfRange->setColor(Qt::red);
    outOfRange->setBorderColor(Qt::red);
    outOfRange->setMarkerSize(8);
    for (const pv::MeasurementPoint& point : layout_.resistance) {
        // A logarithmic axis has no 0: such a point sits on the axis' bottom.
        double value = point.value;
        if (layout_.leftLogarithmic && value <= 0) value = LogFloor(layout_.left);
        resistance->append(point.time, value);
        // Out-of-range points are drawn twice: once on the line and again as red markers at the
        // same place.
        if (point.outOfRange) outOfRange->append(point.time, value);
    }
    auto* voltage = new QLineSeries;
    voltage->setName(Text("labSeriesVoltage_30"));
    voltage->setPen(QPen(kVoltage, 2));
    for (const pv::CurvePoint& point : layout_.voltage)
        voltage->append(point.x, point.y);

    chart->addSeries(resistance);
    chart->addSeries(outOfRange);
    QAbstractAxis* bottom = MakeAxis(false, "t [s]", Qt::black);
    QAbstractAxis* left = MakeAxis(layout_.leftLogarithmic, LeftAxisTitle(), kResistance);
    chart->addAxis(bottom, Qt::AlignBottom);
    chart->addAxis(left, Qt::AlignLeft);
    // The out-of-range markers share both axes with the line, so they sit exactly on it.
    for (QAbstractSeries* series :
         {static_cast<QAbstractSeries*>(resistance), static_cast<QAbstractSeries*>(outOfRange)}) {
        series->attachAxis(bottom);
        series->attachAxis(left);
    }
    if (layout_.voltageShown) {
        chart->addSeries(voltage);
        QAbstractAxis* right = MakeAxis(layout_.rightLogarithmic, "U [V]", kVoltage);
        chart->addAxis(right, Qt::AlignRight);
        voltage->attachAxis(bottom);
        voltage->attachAxis(right);
    } else {
        // The voltage series was never added to the chart, so nothing else owns it.
        delete voltage;
    }
    chart->legend()->setVisible(layout_.voltageShown);
    // The out-of-range series gets no legend entry; the legend is shown only together with the
    // voltage line.
    for (QLegendMarker* marker : chart->legend()->markers(outOfRange))
        marker->setVisible(false);
    QChart* old = view_->chart();
    view_->setChart(chart);
    // setChart does not delete the chart it replaces, so the old one, with its series and axes, is
    // deleted here.
    delete old;
    // A rebuild always starts at the ranges from layout_, not at an earlier auto range.
    ApplyRanges(false);
    ResetPanels();
}

void MeasurementGraphWindow::ApplyRanges(bool automatic) {
    QChart* chart = view_->chart();
    const auto axes = [&](Qt::Alignment side) {
        // Left and right axes are both vertical, so the axis is chosen by its alignment; a missing
        // side gives null and is skipped below.
        const auto list = chart->axes(side == Qt::AlignBottom ? Qt::Horizontal : Qt::Vertical);
        for (QAbstractAxis* axis : list)
            if (axis->alignment() == side) return axis;
        return static_cast<QAbstractAxis*>(nullptr);
    };
    QAbstractAxis* bottom = axes(Qt::AlignBottom);
    QAbstractAxis* left = axes(Qt::AlignLeft);
    QAbstractAxis* right = axes(Qt::AlignRight);
    if (!automatic) {
        if (bottom) SetRange(bottom, layout_.bottom.min, layout_.bottom.max);
        if (left) SetRange(left, layout_.left.min, layout_.left.max);
        if (right) SetRange(right, layout_.right.min, layout_.right.max);
        return;
    }
    // Auto range: each axis spans what its points hold.
    const auto span = [](auto&& values, double& low, double& high) {
        bool any = false;
        for (double v : values) {
            // The first value sets both bounds: for times 0, 30 and 60 the span is 0 to 60.
            low = any ? std::min(low, v) : v;
            high = any ? std::max(high, v) : v;
            any = true;
        }
        return any;
    };
    std::vector<double> times, values, volts;
    for (const auto& p : layout_.resistance) {
        times.push_back(p.time);
        values.push_back(p.value);
    }
    for (const auto& p : layout_.voltage)
        volts.push_back(p.y);
    double low = 0, high = 0;
    // An axis whose list is empty keeps its current range; a logarithmic left axis with values of
    // 0 still gets a positive minimum through SetRange.
    if (bottom && span(times, low, high)) SetRange(bottom, low, high);
    if (left && span(values, low, high)) SetRange(left, low, high);
    if (right && span(volts, low, high)) SetRange(right, low, high);
}

void MeasurementGraphWindow::ResetPanels() {
    panels_[0]->setText(" T: ");
    panels_[1]->setText(" R: ");
    panels_[2]->setText(" U: ");
    panels_[3]->setText(Text("MeasStart_35") + "  " + QString::fromStdString(graph_.Start));
}

QString MeasurementGraphWindow::PanelText(int panel) const {
    return panels_.at(static_cast<std::size_t>(panel))->text();
}

void MeasurementGraphWindow::Track(const QPointF& value) {
    const auto& points = layout_.resistance;
    // Positions outside the stored bottom range, or a graph without points, restore the idle panel
    // texts.
    if (points.empty() || value.x() < layout_.bottom.min || value.x() > layout_.bottom.max) {
        ResetPanels();
        return;
    }
    std::size_t best = 0;
    // Linear search for the point nearest in time; on a tie the earlier point stays.
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (std::abs(points[i].time - value.x()) < std::abs(points[best].time - value.x()))
            best = i;
    }
    // The time is rounded to whole seconds, so 59.6 becomes 60, before DurationText formats it.
    const auto seconds = static_cast<long long>(std::llround(points[best].time));
    panels_[0]->setText(" T: " + QString::fromStdString(results::DurationText(seconds)));
    panels_[1]->setText(" R: " + QString::fromStdString(results::FormatNumber(points[best].value)) +
                        " " + QString::fromStdString(layout_.prefix) + "Ohm");
    // The voltage is read from graph_.Points at the same index as the nearest resistance point,
    // and shown as 0 when that index is past its end.
    const double volts = best < graph_.Points.size() ? graph_.Points[best].voltage : 0;
    panels_[2]->setText(" U: " + QString::fromStdString(results::FormatNumber(volts)) + " V");
}

bool MeasurementGraphWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport() && event->type() == QEvent::MouseMove) {
        auto* move = static_cast<QMouseEvent*>(event);
        QChart* chart = view_->chart();
        const auto series = chart->series();
        if (!series.isEmpty()) {
            // The viewport position goes to scene, then chart coordinates, and mapToValue uses the
            // first series, the resistance line, so x is on the time axis.
            const QPointF scene = view_->mapToScene(move->position().toPoint());
            Track(chart->mapToValue(chart->mapFromScene(scene), series.front()));
        }
    } else if (watched == view_->viewport() && event->type() == QEvent::Leave) {
        ResetPanels();
    }
    // Events always continue to QDialog's filter, so the view still handles them.
    return QDialog::eventFilter(watched, event);
}

void MeasurementGraphWindow::Print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const results::ResultTexts texts = results::ResultTexts::Of(texts_);
    if (const QString error = PrintCharts(printer, {view_}, texts); !error.isEmpty())
        messages_.Information(windowTitle(), error);
    view_->update();
}

}  // namespace tessaro::ui
