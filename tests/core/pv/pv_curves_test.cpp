/*
 * Checks how a decoded solar I-U curve (TGraphData_Solar) becomes two charts, current over voltage
 * and power over voltage. Each chart has a measured curve and an STC curve. PointNumber turns a
 * value and its prefix into a base-unit number, and BuildPvCharts fills the curves and axes from
 * the points and maxima. NearestPoint places a cursor on the measured curve, and Readout formats
 * both curves' values at that index. One test passes a function line through
 * results::DecodeFunctionLine first, so decoder and charts are checked together.
 */
#include "core/pv/pv_curves.h"

#include <gtest/gtest.h>

#include "core/results/function_line_decoder.h"

namespace tessaro::pv {
namespace {

using results::TGraph_Piont;
using results::TGraphData_Solar;
using results::TResultValue;

// Voltages and currents get an empty prefix; only the two powers carry one.
TGraph_Piont Point(std::string u, std::string i, std::string ustc, std::string istc, TResultValue p,
                   TResultValue pstc) {
    return {{u, ""}, {i, ""}, {ustc, ""}, {istc, ""}, p, pstc};
}

// The fixture's I-U curve: five points, powers sent with the prefix k.
TGraphData_Solar FixtureCurve() {
    TGraphData_Solar graph;
    graph.Points = {Point("0", "7.95", "0", "8.71", {"0", ""}, {"0", ""}),
                    Point("120.5", "7.9", "124.3", "8.66", {"0.952", "k"}, {"1.08", "k"}),
                    Point("300.2", "7.6", "309.8", "8.33", {"2.28", "k"}, {"2.58", "k"}),
                    Point("352.4", "7.41", "366.1", "8.15", {"2.61", "k"}, {"2.98", "k"}),
                    Point("441.2", "0", "455.3", "0", {"0", ""}, {"0", ""})};
    graph.PointCount = 5;
    // Peaks are in base units: the largest measured power, 2.61 k, is 2610.
    graph.PeakU = 441.2, graph.PeakI = 7.95, graph.PeakP = 2610;
    graph.PeakUstc = 455.3, graph.PeakIstc = 8.71, graph.PeakPstc = 2980;
    graph.MaxU = 500, graph.MaxI = 10, graph.MaxP = 5000;
    // Measured and STC axes differ, so the charts show which maximum wins.
    graph.MaxUstc = 1000, graph.MaxIstc = 10, graph.MaxPstc = 5000;
    return graph;
}

TEST(PvCurves, PointValuesBecomeNumbersInBaseUnits) {
    struct Case {
        TResultValue value;
        std::optional<double> number;
    };
    // A prefix with more than one letter is expected to leave the number unscaled, and a leading
    // '>' is ignored. Text with no digits, or no text, gives no number.
    const Case cases[] = {{{"1.2", "k"}, 1200},     {{"0,5", ""}, 0.5},
                          {{"2", "M"}, 2e6},        {{"3", "k#S258"}, 3},
                          {{">1.5", "k"}, 1500},    {{"#S272#S272#S272", ""}, std::nullopt},
                          {{"", ""}, std::nullopt}, {{"x", "k"}, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(PointNumber(c.value), c.number) << c.value.Value;
}

TEST(PvCurves, ChartsCarryTheHandComputedPoints) {
    const PvCharts charts = BuildPvCharts(FixtureCurve());
    const PvChart& iu = charts.currentOverVoltage;
    const PvChart& pu = charts.powerOverVoltage;
    ASSERT_EQ(iu.measured.points.size(), 5u);
    EXPECT_DOUBLE_EQ(iu.measured.points[1].x, 120.5);
    EXPECT_DOUBLE_EQ(iu.measured.points[1].y, 7.9);
    EXPECT_DOUBLE_EQ(iu.stc.points[3].x, 366.1);
    EXPECT_DOUBLE_EQ(iu.stc.points[3].y, 8.15);
    ASSERT_EQ(pu.stc.points.size(), 5u);
    EXPECT_DOUBLE_EQ(pu.measured.points[2].y, 2280);
    EXPECT_DOUBLE_EQ(pu.stc.points[3].x, 366.1);
    EXPECT_DOUBLE_EQ(pu.stc.points[3].y, 2980);
    // Both value axes of a chart share the larger maximum; both charts the voltage axis.
    EXPECT_EQ(iu.bottom.max, 1000);
    EXPECT_EQ(pu.bottom.max, 1000);
    EXPECT_EQ(iu.left.max, 10);
    EXPECT_EQ(pu.left.max, 5000);
    EXPECT_TRUE(iu.stcHasPoint);
    EXPECT_TRUE(pu.stcHasPoint);
    EXPECT_FALSE(iu.measured.corrupt || iu.stc.corrupt || pu.measured.corrupt || pu.stc.corrupt);
}

TEST(PvCurves, TheDecodersCurveReachesTheChart) {
    std::string line = "F;66;5;0;";
    // Fields 5 to 36 are filled so the point block that follows is decoded.
    for (int field = 5; field <= 36; ++field)
        line += std::to_string(field == 15 ? 2 : 1) + ";";
    line += "2;30;45;8.1;7.9;31;46;8.2;8.0;0.24k;0.36k;0.25k;0.37k;";
    TGraphData_Solar graph;
    results::TResultsData data;
    bool formatError = false;
    results::DecodeContext context;
    context.graph = &graph;
    results::DecodeFunctionLine(line, context, data, formatError);
    const PvCharts charts = BuildPvCharts(graph);
    ASSERT_EQ(charts.powerOverVoltage.measured.points.size(), 2u);
    EXPECT_DOUBLE_EQ(charts.powerOverVoltage.measured.points[1].x, 45);
    // "0.36k" arrives as 360 W, so the decoder's values and prefixes pass through BuildPvCharts
    // unchanged.
    EXPECT_DOUBLE_EQ(charts.powerOverVoltage.measured.points[1].y, 360);
    EXPECT_DOUBLE_EQ(charts.powerOverVoltage.stc.points[0].y, 250);
    // The value axis must at least cover the largest STC power, 0.37k = 370.
    EXPECT_GE(charts.powerOverVoltage.left.max, 370);
}

TEST(PvCurves, AValueThatIsNoNumberRepeatsTheLastOne) {
    TGraphData_Solar graph = FixtureCurve();
    graph.Points[2].I.Value = "x";
    graph.Points[0].Pstc.Value = "--";
    // This sets the last value converted on the measured power curve, which the STC power curve
    // starts from.
    graph.Points[4].P = {"0.5", "k"};
    const PvCharts charts = BuildPvCharts(graph);
    // Point 2's current is no number, so it repeats point 1's 7.9.
    EXPECT_DOUBLE_EQ(charts.currentOverVoltage.measured.points[2].y, 7.9);
    // The first point of a curve repeats the number the curve before converted last.
    EXPECT_DOUBLE_EQ(charts.powerOverVoltage.stc.points[0].y, 500);
}

TEST(PvCurves, ACorruptCurveStaysEmptyAndTheOthersAreDrawn) {
    TGraphData_Solar graph = FixtureCurve();
    // A peak above its axis maximum marks only that curve corrupt and leaves it empty.
    graph.PeakI = 12;  // above its axis maximum of 10
    PvCharts charts = BuildPvCharts(graph);
    EXPECT_TRUE(charts.currentOverVoltage.measured.corrupt);
    EXPECT_TRUE(charts.currentOverVoltage.measured.points.empty());
    EXPECT_FALSE(charts.currentOverVoltage.stc.corrupt);
    EXPECT_EQ(charts.powerOverVoltage.measured.points.size(), 5u);

    // Peaks and maxima of 0 do not count as corrupt. The STC point then lies on no axis, so
    // stcHasPoint is false.
    TGraphData_Solar zero;  // every largest value and every axis maximum 0
    zero.Points = {Point("0", "0", "0", "0", {"0", ""}, {"0", ""})};
    zero.PointCount = 1;
    charts = BuildPvCharts(zero);
    EXPECT_FALSE(charts.currentOverVoltage.measured.corrupt);
    EXPECT_FALSE(charts.powerOverVoltage.stc.corrupt);
    EXPECT_FALSE(charts.currentOverVoltage.stcHasPoint) << "no STC point off the axes";
}

TEST(PvCurves, PointCountBeyondThePointsSentIsNotRead) {
    TGraphData_Solar graph = FixtureCurve();
    // A count above the points sent is capped at those sent, and a negative count reads none.
    graph.PointCount = 9;
    EXPECT_EQ(BuildPvCharts(graph).currentOverVoltage.measured.points.size(), 5u);
    graph.PointCount = -3;
    EXPECT_TRUE(BuildPvCharts(graph).currentOverVoltage.measured.points.empty());
}

TEST(PvCurves, CursorFindsTheNearestMeasuredPoint) {
    PvChart chart;
    chart.bottom = {0, 50};
    chart.left = {0, 10};
    chart.measured.points = {{10, 8}, {20, 7}, {20, 3}, {30, 5}, {30, 6}};
    chart.stc.points = chart.measured.points;
    struct Case {
        double x, y;
        bool inside;
        std::optional<std::size_t> index;
    };
    // The point nearest in voltage wins, and current breaks ties. A cursor left of the first point
    // is inside but gets no index; one outside an axis gets neither.
    const Case cases[] = {
        {11, 5, true, 0},              // nearest in X
        {19, 2, true, 2},              // two at the same voltage: the nearer in current
        {21, 8, true, 1},              //   ... the other one
        {30, 5.5, true, 3},            // equally near in current: the first
        {25, 5, true, 3},              // equally near in X: nearest in Y among 1 to 4
        {5, 5, true, std::nullopt},    // left of the curve: the cursor stays
        {60, 5, false, std::nullopt},  // outside the axis: clear
        {20, -1, false, std::nullopt},
    };
    for (const Case& c : cases) {
        const CursorResult result = NearestPoint(chart, {c.x, c.y});
        EXPECT_EQ(result.inside, c.inside) << c.x << "," << c.y;
        EXPECT_EQ(result.index, c.index) << c.x << "," << c.y;
    }
}

TEST(PvCurves, CursorNeedsMoreThanOnePoint) {
    PvChart chart;
    chart.bottom = {0, 50};
    chart.left = {0, 10};
    chart.measured.points = {{10, 8}};
    chart.stc.points = {{11, 9}};
    // A single measured point gives no index even when the cursor is on it.
    const CursorResult result = NearestPoint(chart, {10, 8});
    EXPECT_TRUE(result.inside);
    EXPECT_FALSE(result.index);
}

TEST(PvCurves, ReadoutShowsBothCurvesAtTheIndex) {
    const PvCharts charts = BuildPvCharts(FixtureCurve());
    CursorReadout readout = Readout(charts.currentOverVoltage, 3, false);
    // Each text is a space, the label, a colon and two spaces, then the value and unit.
    EXPECT_EQ(readout.measuredY, " I_meas:  7.41 A");
    EXPECT_EQ(readout.measuredX, " U_meas:  352.4 V");
    EXPECT_EQ(readout.stcY, " I_stc:  8.15 A");
    EXPECT_EQ(readout.stcX, " U_stc:  366.1 V");
    readout = Readout(charts.powerOverVoltage, 3, true);
    // Powers appear in W without a prefix: 2.61 k gives 2610.
    EXPECT_EQ(readout.measuredY, " P_meas:  2610 W");
    EXPECT_EQ(readout.stcY, " P_stc:  2980 W");
    readout = Readout(charts.powerOverVoltage, std::nullopt, true);
    // Without an index, only the label part of each text is left.
    EXPECT_EQ(readout.measuredY, " P_meas:  ");
    EXPECT_EQ(readout.stcX, " U_stc:  ");
}

}  // namespace
}  // namespace tessaro::pv
