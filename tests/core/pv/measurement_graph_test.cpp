/*
 * Checks how a graph record is parsed into TGraphData and how BuildMeasurementChart turns it into
 * a MeasurementChart. The record is a header, a section the parser skips, and one section per
 * point; GraphString joins them with kSep. The cases cover the header fields, tolerance for fields
 * that are not numbers, dropping of cut-off points, the choice of SI prefix and axis limits,
 * points outside the axis, and the title key and voltage curve for each record type.
 */
#include "core/pv/measurement_graph.h"

#include <gtest/gtest.h>

namespace tessaro::pv {
namespace {

// Separates the sections of a record, while ';' separates the fields inside a section.
constexpr char kSep = '\x14';

std::string GraphString(const std::string& header, const std::vector<std::string>& points) {
    // The second section only has to be present; its content is never checked.
    std::string text = header + kSep + "skipped" + kSep;
    // Every point section, the last included, ends with kSep; the cut-off case appends text
    // without it.
    for (const std::string& point : points)
        text += point + kSep;
    return text;
}

// A step-voltage record: 0.1 to 5 GOhm, display maximum 4 GOhm on a logarithmic axis,
// 250 to 1000 V, ten minutes.
const std::string kStepHeader =
    "6;260314112005;5000000000;100000;4000000000;2;1000;250;500;1;600;0;600;1;";

TEST(MeasurementGraph, ParsesHeaderAndPoints) {
    // "3,0E9" mixes a decimal comma with an exponent, and the test expects the comma to be read as
    // a point.
    const TGraphData graph =
        ParseGraphString(GraphString(kStepHeader, {"2000000000;250;0;", "3,0E9;500;100;"}));
    EXPECT_EQ(graph.RecordType, 6);
    // The twelve-digit start field is split into digit pairs and comes back as a formatted date
    // and time.
    EXPECT_EQ(graph.Start, "2026-03-14 11:20:05");
    EXPECT_EQ(graph.ResistanceMax, 5e9);
    EXPECT_EQ(graph.ResistanceMin, 1e5);
    EXPECT_EQ(graph.ResistanceDisplayMax, 4e9);
    // A mode field of 2 gives LOG and 1 gives LIN, as the voltage mode below shows; any other
    // value falls back to LIN.
    EXPECT_EQ(graph.ResistanceMode, "LOG");
    EXPECT_EQ(graph.VoltageMax, 1000);
    EXPECT_EQ(graph.VoltageMin, 250);
    EXPECT_EQ(graph.VoltageMode, "LIN");
    EXPECT_EQ(graph.TimeMax, 600);
    ASSERT_EQ(graph.Points.size(), 2u);
    EXPECT_EQ(graph.Points[1].resistance, 3e9);
    EXPECT_EQ(graph.Points[1].voltage, 500);
    EXPECT_EQ(graph.Points[1].time, 100);
}

TEST(MeasurementGraph, BadFieldsKeepTheirValuesAndCutPointsAreDropped) {
    struct Case {
        std::string text;
        std::size_t points;
    };
    // Each case gives the number of complete points expected; a record without a second kSep has
    // no points section at all.
    const Case cases[] = {
        {"2;x;;;;3;", 0},                              // no separator: header only
        {"2;" + std::string(1, kSep) + "skipped", 0},  // no points part
        {GraphString("2;", {"5;x;1;"}) + "7;8", 1},    // a cut-off last point
        {std::string(1, kSep), 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseGraphString(c.text).Points.size(), c.points);
    // Each field that is not a number keeps the value it already held. Points[0].voltage stays at
    // its default 0, and Points[1].resistance takes 5 from the point before it.
    const TGraphData graph = ParseGraphString(GraphString("x;2601;abc;;;3;", {"5;x;1;", "y;9;2;"}));
    EXPECT_EQ(graph.RecordType, 0);
    // "2601" is too short to be a start time, so Start stays empty.
    EXPECT_EQ(graph.Start, "");
    EXPECT_EQ(graph.ResistanceMode, "LIN") << "3 is neither LIN nor LOG";
    EXPECT_EQ(graph.Points[0].voltage, 0);
    EXPECT_EQ(graph.Points[1].resistance, 5) << "not a number: the value before";
}

TEST(MeasurementGraph, StepVoltageChartHandComputed) {
    // 2E37 is no measured value, so it is left out of the mean that picks the prefix. The four
    // real points give (2 + 3 + 4.5 + 0.00005) / 4 = 2.375 GOhm.
    const TGraphData graph = ParseGraphString(
        GraphString(kStepHeader, {"2000000000;250;0;", "3000000000;500;100;", "2E37;750;250;",
                                  "4500000000;1000;400;", "50000;1000;600;"}));
    const MeasurementChart chart = BuildMeasurementChart(graph);
    // Mean of the four real points 2.375 GOhm: giga.
    EXPECT_EQ(chart.prefix, "G");
    EXPECT_DOUBLE_EQ(chart.factor, 1e-9);
    EXPECT_DOUBLE_EQ(chart.left.max, 5);  // 5.25 rounded
    // The header minimum of 1e5 Ohm is 1e-4 in giga, and 0.95 of that is 9.5e-5.
    EXPECT_DOUBLE_EQ(chart.left.min, 9.5e-5);
    EXPECT_TRUE(chart.leftLogarithmic);
    // 0.95 x 250 V = 237.5, rounded up to 238.
    EXPECT_DOUBLE_EQ(chart.right.min, 238);
    EXPECT_DOUBLE_EQ(chart.right.max, 1000);
    EXPECT_DOUBLE_EQ(chart.bottom.max, 600);
    EXPECT_EQ(chart.titleKey, "Funct_STEP-VOLT");
    EXPECT_TRUE(chart.voltageShown);
    ASSERT_EQ(chart.resistance.size(), 5u);
    // A label is the point's time as hh:mm:ss, for example 100 s gives 00:01:40. Points drawn out
    // of range get no label.
    const MeasurementPoint expected[] = {{0, 2, false, "00:00:00"},
                                         {100, 3, false, "00:01:40"},
                                         {250, 2.4, true, ""},  // 60 % of the display maximum
                                         {400, 4.5, true, ""},  // first point after it
                                         {600, 0, false, "00:10:00"}};  // below the minimum
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(chart.resistance[i].time, expected[i].time) << i;
        EXPECT_NEAR(chart.resistance[i].value, expected[i].value, 1e-12) << i;
        EXPECT_EQ(chart.resistance[i].outOfRange, expected[i].outOfRange) << i;
        EXPECT_EQ(chart.resistance[i].label, expected[i].label) << i;
    }
    ASSERT_EQ(chart.voltage.size(), 5u);
    // The voltage curve keeps every point unscaled, even the one whose resistance is the 2E37
    // marker.
    EXPECT_DOUBLE_EQ(chart.voltage[2].y, 750);
}

TEST(MeasurementGraph, ScaleAndLayoutByRecord) {
    struct Case {
        std::string header;
        std::vector<std::string> points;
        std::string prefix;
        double leftMin, leftMax;
        std::string title;
    };
    // Titles depend on the record type: 2 and 3 give INSUL-RES and 4 gives DIAGN-TEST. In the
    // first case the maximum is 800 x 1.05 = 840 Ohm.
    const Case cases[] = {
        // 5 kOhm mean, but a range up to 800 Ohm: one prefix down, to none.
        {"2;;800;10;800;1;500;500;500;1;60;0;60;1;",
         {"5000;500;0;", "5000;500;30;"},
         "",
         10,
         840,
         "Funct_INSUL-RES"},
        // No real point: the middle of the range decides (mega); LIN minimum rounded, and a
        // minimum below 1 steps up while below a tenth of the smallest point.
        {"4;;2.0E8;1000;2.0E8;1;500;500;500;1;60;0;60;1;",
         {"2E37;500;0;"},
         "M",
         0,
         210,
         "Funct_DIAGN-TEST"},
        {"2;;2.0E8;20000;2.0E8;2;500;500;500;1;60;0;60;1;",
         {"1.5E8;500;0;"},
         "M",
         0.19,
         210,
         "Funct_INSUL-RES"},
        // Below 1 Ohm without a prefix: no smaller prefix to take, the factor stays 1.
        {"3;;0.5;0.1;0.5;1;500;500;500;1;60;0;60;1;", {"0.3;500;0;"}, "", 0, 1, "Funct_INSUL-RES"},
    };
    for (const Case& c : cases) {
        const MeasurementChart chart =
            BuildMeasurementChart(ParseGraphString(GraphString(c.header, c.points)));
        EXPECT_EQ(chart.prefix, c.prefix) << c.header;
        EXPECT_NEAR(chart.left.min, c.leftMin, 1e-9) << c.header;
        EXPECT_NEAR(chart.left.max, c.leftMax, 1e-9) << c.header;
        EXPECT_EQ(chart.titleKey, c.title) << c.header;
        // Only the step-voltage record (type 6) gets a voltage curve; these types get neither the
        // flag nor any points.
        EXPECT_FALSE(chart.voltageShown);
        EXPECT_TRUE(chart.voltage.empty());
    }
}

TEST(MeasurementGraph, OtherRecordTypesGetNoPoints) {
    // Record type 7 gets no resistance points and an empty title key, though its header and point
    // are well formed.
    const MeasurementChart chart = BuildMeasurementChart(
        ParseGraphString(GraphString("7;;100;1;100;1;1;1;1;1;1;0;1;1;", {"5;1;0;"})));
    EXPECT_TRUE(chart.resistance.empty());
    EXPECT_EQ(chart.titleKey, "");
}

}  // namespace
}  // namespace tessaro::pv
