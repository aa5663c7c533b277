// The PV windows: the I-U and P-U charts with their cursor readout, the measurement graph, the
// hidden PV commands and PV Analyse from the main window.
#include <QApplication>
#include <QChartView>
#include <QLineSeries>
#include <QMouseEvent>
#include <QTest>
#include <filesystem>

#include <QPushButton>
#include <QTableWidget>
#include "core/common/file_io.h"
#include "core/pv/item_graphs.h"
#include "shell_fixture.h"
#include "ui/pv/measurement_graph_window.h"
#include "ui/pv/pv_chart_view.h"
#include "ui/pv/pv_commands.h"
#include "ui/pv/pv_graph_window.h"
#include "ui/pv/pv_module_window.h"

namespace tessaro::ui {
namespace {

const std::filesystem::path kData = TESSARO_TEST_DATA_DIR;
const std::filesystem::path kFixture = kData / "pv" / "pv_site.tsr";

// Screenshots are taken only when the TESSARO_SCREENSHOTS environment variable names a folder, and
// are saved there as "<name>.png". Otherwise nothing is written, and the result of save is not
// checked.
void SaveScreenshot(QWidget& widget, const char* name) {
    if (const char* folder = std::getenv("TESSARO_SCREENSHOTS"))
        widget.grab().save(QString(folder) + "/" + name + ".png");
}

// Moves the mouse over the chart to the point of the measured curve at (x, y) in values.
void MoveTo(PvChartView& view, QPointF value) {
    // If several series end in "_MEAS", the last one in the chart's list wins. Mapping through it
    // means the point is placed on that series' own axes.
    QLineSeries* measured = nullptr;
    for (QAbstractSeries* series : view.chart()->series()) {
        if (series->name().endsWith("_MEAS")) measured = qobject_cast<QLineSeries*>(series);
    }
    // An ASSERT failure here only leaves MoveTo, not the calling test, so the caller goes on with
    // its checks and they fail on their own.
    ASSERT_NE(measured, nullptr);
    // The value goes to chart coordinates on the measured series' axes, then to scene and then to
    // viewport pixels. This depends on the plot area already being laid out, which is why callers
    // show the window and process events first.
    const QPointF scene = view.chart()->mapToScene(view.chart()->mapToPosition(value, measured));
    const QPoint pixel = view.mapFromScene(scene);
    // The move carries no buttons and is sent synchronously to the viewport, where the chart
    // view's mouse tracking updates the readout before sendEvent returns.
    QMouseEvent move(QEvent::MouseMove, pixel, view.viewport()->mapToGlobal(pixel), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
}

class PvUiTest : public ShellTest {
protected:
    // Each call opens the fixture again in the shared main window and builds the curve of item 4
    // against an empty results set. When opening fails, the EXPECT records the failure and an
    // empty curve is returned, so the test continues with an empty chart.
    results::TGraphData_Solar FixtureCurve() {
        TfrmChildForm* document = window_->OpenDocument(QString::fromStdString(kFixture.string()));
        EXPECT_NE(document, nullptr);
        if (document == nullptr) return {};
        results::DocumentResults results;
        return pv::ItemCurve(document->Document().FindById(4)->data, results);
    }
};

TEST_F(PvUiTest, CursorReadsOutBothCurvesAtTheNearestMeasuredPoint) {
    // The window is filled, shown and given one event pass before any mouse move, so both charts
    // have their final geometry for the value-to-pixel mapping.
    TfrmGraph_SOLAR graph(context_->texts, messages_);
    graph.Fill(FixtureCurve());
    graph.show();
    QApplication::processEvents();

    // Near 350 V and 7 A the nearest measured point is the fourth: 352.4 V, 7.41 A.
    MoveTo(*graph.CurrentChart(), {350, 7});
    EXPECT_EQ(graph.PanelText(false, 0), " I_meas:  7.41 A");
    EXPECT_EQ(graph.PanelText(false, 1), " U_meas:  352.4 V");
    EXPECT_EQ(graph.PanelText(false, 3), " I_stc:  8.15 A");
    EXPECT_EQ(graph.PanelText(false, 4), " U_stc:  366.1 V");
    // On the power chart the same nearest-point lookup yields the measured and STC power at the
    // point nearest 125 V and 1000 W.
    MoveTo(*graph.PowerChart(), {125, 1000});
    EXPECT_EQ(graph.PanelText(true, 0), " P_meas:  952 W");
    EXPECT_EQ(graph.PanelText(true, 3), " P_stc:  1080 W");
    SaveScreenshot(graph, "pv_graph_window");

    // Left of the voltage axis: the readout goes back to its bare labels.
    MoveTo(*graph.CurrentChart(), {-40, 5});
    EXPECT_EQ(graph.PanelText(false, 0), " I_meas:  ");
    EXPECT_EQ(graph.PanelText(false, 4), " U_stc:  ");
}

TEST_F(PvUiTest, ChartTitlesCarryQuantitiesAndUnits) {
    // The expected titles are assembled from the same text lookups the window uses, so the test
    // holds in any language and checks only the fixed separators and unit suffixes.
    const QString currentText = context_->Text("Funct_CURRENT");
    const QString voltage = context_->Text("Funct_VOLTAGE");
    const PvChartTexts current = PvChartTextsOf(context_->texts, false);
    EXPECT_EQ(current.title, currentText + " - " + voltage + "  ( stc + meas )");
    EXPECT_EQ(current.leftTitle, currentText + " [A]  (meas)");
    EXPECT_EQ(current.rightTitle, currentText + " [A]  (stc)");
    EXPECT_EQ(current.bottomTitle, voltage + " [V]");
    const PvChartTexts power = PvChartTextsOf(context_->texts, true);
    EXPECT_EQ(power.leftTitle, context_->Text("Funct_POWER") + " [W]  (meas)");
    EXPECT_TRUE(power.measuredCorrupt.startsWith("Pmeas or Umeas  "));
}

TEST_F(PvUiTest, MeasurementGraphScalesResistanceAndShowsTheStart) {
    MeasurementGraphWindow graph(context_->texts, messages_);
    // A one-character string used as the record separator between the graph string's fields.
    const std::string sep(1, '\x14');
    graph.Fill(pv::ParseGraphString(
        "6;260314112005;5000000000;100000;4000000000;2;1000;250;500;1;600;0;600;1;" + sep + "x" +
        sep + "2000000000;250;0;" + sep + "3000000000;500;100;" + sep + "2E37;750;250;" + sep +
        "4500000000;1000;400;" + sep + "50000;1000;600;" + sep));
    graph.show();
    QApplication::processEvents();
    // The left axis unit shows which scale the window chose for the resistance values it was
    // given. The start panel shows the start time as the window formats it.
    EXPECT_EQ(graph.LeftAxisTitle(), context_->Text("LeftAxis_15") + "  [G Ohm]");
    EXPECT_EQ(graph.PanelText(3), context_->Text("MeasStart_35") + "  2026-03-14 11:20:05");
    // The three series are the resistance line, the red points over it and the voltage line.
    EXPECT_EQ(graph.ChartView()->chart()->series().size(), 3)
        << "resistance, its red points, voltage";
    SaveScreenshot(graph, "measurement_graph_window");
}

TEST_F(PvUiTest, PvCommandsAreHiddenUnlessTheSettingShowsThem) {
    const char* const pvCommands[] = {"mmFileDrawGraph", "mmFilePVAnalyse", "mmInstrPVModul",
                                      "tbnGraph", "tbnPVAnalyse"};
    // window_ was started without the setting, so every PV command is hidden in it.
    for (const char* name : pvCommands)
        EXPECT_FALSE(window_->Action(name)->isVisible()) << name;
    context_->settings->WriteInteger(kShowPvCommandsSetting, 1);
    // A second main form is built after the setting is written because the setting is read when
    // the form starts up. The already running window_ is not re-checked.
    TfrmMainForm shown(*context_, messages_);
    ASSERT_TRUE(shown.StartUp());
    for (const char* name : pvCommands)
        EXPECT_TRUE(shown.Action(name)->isVisible()) << name;
    // mmFileImport stays hidden even when the PV setting shows the PV commands.
    EXPECT_FALSE(shown.Action("mmFileImport")->isVisible());
    shown.resize(1100, 300);
    shown.show();
    QApplication::processEvents();
    SaveScreenshot(shown, "main_window_pv_buttons");
}

TEST_F(PvUiTest, PvAnalyseWritesTheFileAndSaysWhenTheWorkbookIsMissing) {
    // The commands act only where the setting shows them.
    context_->settings->WriteInteger(kShowPvCommandsSetting, 1);
    // window_ is rebuilt so that its StartUp sees the setting. Without this the commands would
    // stay hidden and the triggers below would do nothing.
    window_.reset();
    window_ = std::make_unique<TfrmMainForm>(*context_, messages_);
    ASSERT_TRUE(window_->StartUp());
    window_->show();
    TfrmChildForm* document = window_->OpenDocument(QString::fromStdString(kFixture.string()));
    ASSERT_NE(document, nullptr);
    const std::filesystem::path folder = home_ / "analysis";
    context_->settings->WriteString("PVAnalyseFolder", folder.string());
    document->SelectNode(document->Document().FindById(5));  // the panel measurement
    // Command state is refreshed after each selection change; the actions are enabled only after
    // this call.
    window_->UpdateCommandState();
    Trigger("mmFilePVAnalyse");
    // The analysis file is written before the missing workbook is reported, so both the file and
    // the message are checked.
    const auto written = ReadFileBytes(folder / "Panel_Analyse.txt");
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->starts_with("PV Tester?VX 07?07001234\tDate/Time\t")) << *written;
    // Four newlines, one ending each line.
    EXPECT_EQ(std::count(written->begin(), written->end(), '\n'), 4) << "header and three lines";
    ASSERT_FALSE(messages_.shown.empty());
    EXPECT_EQ(messages_.shown.back().text, "PV Analyse application does not exist!");

    // The toolbar buttons follow their menu entries.
    for (const bool curve : {false, true}) {
        // the I-U curve, or a voltage measurement
        document->SelectNode(document->Document().FindById(curve ? 4 : 6));
        window_->UpdateCommandState();
        for (const char* name : {"mmFileDrawGraph", "tbnGraph", "mmFilePVAnalyse", "tbnPVAnalyse"})
            EXPECT_EQ(window_->Action(name)->isEnabled(), curve) << name;
    }
    // The toolbar's button runs the same export.
    std::filesystem::remove(folder / "IV_Analyse.txt");
    Trigger("tbnPVAnalyse");
    EXPECT_TRUE(std::filesystem::exists(folder / "IV_Analyse.txt"));
}

class PvModuleWindowTest : public ShellTest {
protected:
    // The module window is created lazily on first use with the main window's port, link and
    // transfer window. As a member of the derived fixture, modules_ is destroyed before the base
    // fixture's window_.
    TfrmPVModuls& Window() {
        if (!modules_)
            modules_ = std::make_unique<TfrmPVModuls>(*context_, messages_, window_->Port(),
                                                      window_->Link(), window_->TransferWindow());
        return *modules_;
    }
    void UseDatabase(const std::filesystem::path& path) {
        // The database path setting is read by Reload, so each test writes it before reloading.
        context_->settings->WriteString(kModuleDatabaseSetting, path.string());
    }
    bool Enabled(const char* button) {
        // The button is looked up by object name. A missing name would make findChild return null.
        return Window().findChild<QPushButton*>(button)->isEnabled();
    }
    std::unique_ptr<TfrmPVModuls> modules_;
};

TEST_F(PvModuleWindowTest, DatabaseIsReadAtEveryOpeningAndBadRowsAreReportedOnce) {
    UseDatabase(kData / "pv" / "privat_db.xlsx");
    Window().Reload();
    // The workbook yields three modules, while the grid always shows 20 rows. All out-of-range
    // rows together produce one message.
    ASSERT_EQ(Window().DatabaseModules().size(), 3u);
    EXPECT_EQ(Window().DatabaseGrid()->item(0, 0)->text(), "Sun 250 <mono>");
    EXPECT_EQ(Window().DatabaseGrid()->rowCount(), 20);
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].text, "One or more modules contain out of range data!");
    Window().show();
    SaveScreenshot(Window(), "pv_module_window");

    // A missing workbook and one that is no workbook: a message, an empty database.
    UseDatabase(home_ / "none.xlsx");
    Window().Reload();
    EXPECT_TRUE(Window().DatabaseModules().empty());
    EXPECT_EQ(messages_.shown.back().text, "Privat DB  does not exist!");
    ASSERT_EQ(WriteFileAtomically(home_ / "bad.xlsx", "PK not really"), "");
    UseDatabase(home_ / "bad.xlsx");
    Window().Reload();
    EXPECT_TRUE(Window().DatabaseModules().empty());
    EXPECT_TRUE(messages_.shown.back().text.startsWith("Privat DB  can not be read: "));
    EXPECT_TRUE(ReadFileBytes(home_ / "bad.xlsx").has_value()) << "the file is left alone";
}

TEST_F(PvModuleWindowTest, InstrumentListIsFilledReorderedAndThinned) {
    UseDatabase(kData / "pv" / "privat_db.xlsx");
    Window().Reload();
    EXPECT_TRUE(Window().InstrumentModules().empty());
    QTableWidget* database = Window().DatabaseGrid();
    // Rows 0 to 2 of the first column are selected, so CopyLeft copies three database modules to
    // the instrument list.
    database->setRangeSelected(QTableWidgetSelectionRange(0, 0, 2, 0), true);
    Window().CopyLeft();
    ASSERT_EQ(Window().InstrumentModules().size(), 3u);
    EXPECT_EQ(Window().InstrumentGrid()->currentRow(), 2) << "on the last one copied";
    EXPECT_TRUE(Enabled("spMoveUpModul"));
    // With the last row current, moving down is disabled. Moving left is disabled while the
    // instrument list has the focus.
    EXPECT_FALSE(Enabled("spMoveDnModul")) << "the last module";
    EXPECT_FALSE(Enabled("spMoveLeftModul")) << "the instrument list has the focus";

    // MoveUp swaps the current module with the one above it, and the current row follows it.
    Window().MoveUp();
    EXPECT_EQ(Window().InstrumentModules()[1].Name, "Rich Modul");
    EXPECT_EQ(Window().InstrumentGrid()->currentRow(), 1);
    Window().DeleteSelected();
    ASSERT_EQ(Window().InstrumentModules().size(), 2u);
    EXPECT_EQ(Window().InstrumentModules()[1].Name, "Panel B");
    EXPECT_EQ(Window().InstrumentGrid()->item(1, 0)->text(), "Panel B");

    // Copying stops at 20 modules.
    for (int i = 0; i < 10; ++i) {
        database->clearSelection();
        database->setRangeSelected(QTableWidgetSelectionRange(0, 0, 2, 0), true);
        Window().CopyLeft();
    }
    EXPECT_EQ(Window().InstrumentModules().size(), 20u);
}

}  // namespace
}  // namespace tessaro::ui
