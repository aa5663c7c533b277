/*
 * Dialog showing a PV curve as two PvChartView charts, current over voltage and power over
 * voltage, each above a status bar of five labels. Fill turns the curve into both charts' data
 * through pv::BuildPvCharts, and every ReadoutChanged from a chart rewrites that chart's labels.
 * The menu prints one chart at a time through PrintCharts, and PanelText reads the labels back.
 */
#include "ui/pv/pv_graph_window.h"

#include <QLabel>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/results/display_markup.h"
#include "core/text/language_texts.h"
#include "ui/message_service.h"
#include "ui/pv/chart_output.h"
#include "ui/pv/pv_chart_view.h"
#include "ui/text_codec.h"

namespace tessaro::ui {

// Looks the key up in the language and converts its bytes through FromBytes.
QString TfrmGraph_SOLAR::Text(std::string_view key) const {
    return FromBytes(texts_.TextOf(key));
}

TfrmGraph_SOLAR::TfrmGraph_SOLAR(const LanguageTexts& texts, MessageService& messages,
                                 QWidget* parent)
    : QDialog(parent), texts_(texts), messages_(messages) {
    setObjectName("TfrmGraph_SOLAR");
    setWindowTitle(Text("gmGraph_15"));
    // false selects the I-U texts for the current chart, true the P-U texts for the power chart.
    current_ = new PvChartView(PvChartTextsOf(texts, false), this);
    current_->setObjectName("Graph_IU");
    power_ = new PvChartView(PvChartTextsOf(texts, true), this);
    power_->setObjectName("Graph_PU");

    auto* menuBar = new QMenuBar(this);
    QMenu* menu = menuBar->addMenu(Text("gmGraph_15"));
    menu->setObjectName("gmGraph");
    const QString print = Text("gmGraphPrint_15");
    const QString graph = Text("gmGraph_15");
    QAction* printIu = menu->addAction(print + " UI " + graph);
    printIu->setObjectName("gmGraphPrintIU");
    QAction* printPu = menu->addAction(print + " PI " + graph);
    printPu->setObjectName("gmGraphPrintPU");
    QAction* close = menu->addAction(Text("gmGraphClose_15"));
    close->setObjectName("gmGraphClose");
    connect(printIu, &QAction::triggered, this, [this] { Print(current_); });
    connect(printPu, &QAction::triggered, this, [this] { Print(power_); });
    connect(close, &QAction::triggered, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    // Stretch 1 on both charts splits spare height evenly between them, while the status bars keep
    // their natural height.
    layout->addWidget(current_, 1);
    layout->addWidget(MakeStatusBar(current_, currentPanels_));
    layout->addWidget(power_, 1);
    layout->addWidget(MakeStatusBar(power_, powerPanels_));
    resize(900, 860);
}

// panels is a member array passed by reference, so the lambda's captured reference stays valid for
// the dialog's life. Label 2 gets stretch 1 and is never written, so it takes the spare width
// between the measured pair (0, 1) and the STC pair (3, 4); every readout overwrites the other
// four.
QStatusBar* TfrmGraph_SOLAR::MakeStatusBar(PvChartView* chart, std::array<QLabel*, 5>& panels) {
    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < 5; ++i) {
        panels[static_cast<std::size_t>(i)] = new QLabel(bar);
        panels[static_cast<std::size_t>(i)]->setMinimumWidth(150);
        bar->addWidget(panels[static_cast<std::size_t>(i)], i == 2 ? 1 : 0);
    }
    connect(chart, &PvChartView::ReadoutChanged, this, [&panels](const pv::CursorReadout& readout) {
        panels[0]->setText(QString::fromStdString(readout.measuredY));
        panels[1]->setText(QString::fromStdString(readout.measuredX));
        panels[3]->setText(QString::fromStdString(readout.stcY));
        panels[4]->setText(QString::fromStdString(readout.stcX));
    });
    return bar;
}

void TfrmGraph_SOLAR::Fill(const results::TGraphData_Solar& curve) {
    const pv::PvCharts charts = pv::BuildPvCharts(curve);
    current_->SetData(charts.currentOverVoltage);
    power_->SetData(charts.powerOverVoltage);
}

// at throws for a panel outside 0 to 4.
QString TfrmGraph_SOLAR::PanelText(bool powerChart, int panel) const {
    const auto& panels = powerChart ? powerPanels_ : currentPanels_;
    return panels.at(static_cast<std::size_t>(panel))->text();
}

// Asks for a landscape, high-resolution printer; cancelling the dialog prints nothing, and a
// non-empty string from PrintCharts is shown as a message.
void TfrmGraph_SOLAR::Print(PvChartView* chart) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const results::ResultTexts texts = results::ResultTexts::Of(texts_);
    if (const QString error = PrintCharts(printer, {chart}, texts); !error.isEmpty())
        messages_.Information(windowTitle(), error);
    chart->update();
}

}  // namespace tessaro::ui
