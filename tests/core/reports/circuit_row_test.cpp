#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "certificate_fixture.h"
#include "core/reports/certificate_problems.h"

namespace tessaro::reports {
namespace {

using namespace item_type;

// The measured columns of one circuit row, made from a Fuse holding one Measurement per list.
class CircuitRow : public ::testing::Test {
protected:
    CircuitRow() : tree(document) {}

    TFuseRCD_PrVal_DE RowOf(const std::vector<std::vector<std::string>>& measurements) {
        StructureNode& fuse = tree.Add(tree.Root(), kFuse, "Circuit");
        for (const std::vector<std::string>& lines : measurements)
            tree.Add(fuse, kMeasurement, "M", lines);
        return MeasuredRow(fuse, 0, sources.Get());
    }

    StructureDocument document;
    TreeBuilder tree;
    Sources sources;
};

std::string Continuity(std::string_view r) {
    return "F;56;1;0;-;" + std::string(r) + ";;;";
}
std::string Insulation(std::string_view rln) {
    return "F;55;0;0;500;1M;" + std::string(rln) + ";510;";
}
std::string Loop(std::string_view z, std::string_view isc) {
    return "F;53;1;0;B;16A;0.4s;80;" + std::string(z) + ";" + std::string(isc) + ";";
}
std::string TripTime(std::string_view t, std::string_view uc) {
    return "F;54;1;0;30mA;AC;x1;50;" + std::string(t) + "ms;" + std::string(uc) + ";";
}

// Each measured column holds the worst value of the circuit, whichever measurement took it:
// the largest continuity resistance, the smallest insulation resistance, the largest loop
// impedance with the smallest fault current, the largest trip time at 1x and the largest
// contact voltage. The worse value of each pair reads as the better one when compared as text,
// so a comparison of spellings fails too.
TEST_F(CircuitRow, EachMeasuredColumnTakesTheWorstValue) {
    struct Column {
        int field;
        std::string worseLine, betterLine;
        std::string expected;
    };
    const Column columns[] = {
        {5, Continuity("10.5"), Continuity("9.8"), "10.5"},
        {7, Insulation("95"), Insulation("120"), "95"},
        // The column counts in megaohm: 500 kiloohm is half a megaohm, 1.2 gigaohm 1200.
        {7, Insulation("500k"), Insulation("1.2"), "500m"},
        {7, Insulation("900"), Insulation("1.2G"), "900"},
        {11, Loop("12.1", "95"), Loop("2.4", "400"), "12.1 / 95"},
        {16, TripTime("120", "0.5"), TripTime("95", "0.5"), "120"},
        {18, TripTime("20", "25.5"), TripTime("20", "9.8"), "25.5"},
    };
    for (const Column& c : columns) {
        const TFuseRCD_PrVal_DE worseFirst = RowOf({{c.worseLine}, {c.betterLine}});
        const TFuseRCD_PrVal_DE worseLast = RowOf({{c.betterLine}, {c.worseLine}});
        EXPECT_EQ(worseFirst.Fields[static_cast<std::size_t>(c.field)], c.expected)
            << "column " << c.field << ", worse value first: " << c.worseLine;
        EXPECT_EQ(worseLast.Fields[static_cast<std::size_t>(c.field)], c.expected)
            << "column " << c.field << ", worse value last: " << c.worseLine;
    }
}

std::string Line(std::string_view device, std::string_view current, std::string_view time) {
    return "F;52;10;0;" + std::string(device) + ";" + std::string(current) + ";" +
           std::string(time) + ";80;0.45;850;";
}
std::string LoopWith(std::string_view device, std::string_view current, std::string_view time) {
    return "F;53;1;0;" + std::string(device) + ";" + std::string(current) + ";" +
           std::string(time) + ";80;0.5;400;";
}
std::string Rcd(std::string_view ratedCurrent) {
    return "F;54;1;0;" + std::string(ratedCurrent) + ";AC;x1;50;20ms;1.2;";
}

// The device columns hold the value every measurement names, or the conflict text when two
// name different ones; the same value spelt with another prefix is the same value.
TEST_F(CircuitRow, DeviceColumnsAgreeOrConflict) {
    struct Case {
        int field;
        std::vector<std::string> lines;  // one measurement each
        std::string expected;
    };
    const Case cases[] = {
        {8, {Line("B", "16A", "0.4s"), LoopWith("B", "16A", "0.4s")}, "B"},
        {8, {Line("B", "16A", "0.4s"), LoopWith("C", "16A", "0.4s")}, "Conflict"},
        {8, {LoopWith("B", "16A", "0.4s"), LoopWith("C", "16A", "0.4s")}, "Conflict"},
        {9, {Line("B", "16A", "0.4s"), LoopWith("B", "16A", "0.4s")}, "16"},
        {9, {Line("B", "16A", "0.4s"), LoopWith("B", "20A", "0.4s")}, "Conflict"},
        {10, {Line("B", "16A", "0.4s"), LoopWith("B", "16A", "0.4s")}, "0.4"},
        {10, {Line("B", "16A", "0.4s"), LoopWith("B", "16A", "5s")}, "Conflict"},
        {10, {Line("B", "16A", "0.4s"), LoopWith("B", "16A", "400ms")}, "0.4"},
        {10, {Line("B", "16A", "400ms"), LoopWith("B", "16A", "0.4s")}, "400m"},
        {10, {Line("B", "16A", "0.4s"), LoopWith("B", "16A", "40ms")}, "Conflict"},
        {10, {LoopWith("B", "16A", "0.4s"), LoopWith("B", "16A", "400ms")}, "0.4"},
        {14, {Rcd("30mA"), Rcd("30mA")}, "30"},
        {14, {Rcd("30mA"), Rcd("100mA")}, "Conflict"},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<std::string>> measurements;
        for (const std::string& line : c.lines)
            measurements.push_back({line});
        EXPECT_EQ(RowOf(measurements).Fields[static_cast<std::size_t>(c.field)], c.expected)
            << "column " << c.field << ": " << c.lines.front() << " / " << c.lines.back();
    }
}

// A value that is not a number leaves its cell showing what the other values give, and the
// cell is named for the caller to show.
TEST_F(CircuitRow, AValueThatIsNoNumberIsLeftOutAndNamed) {
    std::vector<CellProblem> problems;
    CertificateSources withProblems = sources.Get();
    withProblems.problems = &problems;
    StructureNode& block = tree.Add(tree.Root(), kBlock, "Board");
    StructureNode& fuse = tree.Add(block, kFuse, "Kitchen");
    tree.Measurement(fuse, "F;52;10;0;B;16A;0.4s;80;1.2.3;850;");
    tree.Measurement(fuse, "F;52;10;0;B;16A;0.4s;80;0.52;1.1.1;");
    tree.Measurement(fuse, Insulation("250"));
    CreateItemData(document, block, withProblems);
    const TFuseRCD_PrVal_DE& row = block.data.Rare().ProtocolData_DE.Data.get()->Rows_P2[1];
    EXPECT_EQ(row.Fields[12], "0.52 / 850 / ");
    EXPECT_EQ(row.Fields[7], "250");
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].block, "Board");
    EXPECT_EQ(problems[0].circuit, "Kitchen");
    EXPECT_EQ(problems[0].column, 12);
    EXPECT_EQ(problems[0].value, "1.2.3");
    EXPECT_EQ(problems[1].value, "1.1.1");
    EXPECT_EQ(CellProblemLine(problems[0], {}), "Board / Kitchen, ZL / Ik / \xCE\x94U: \"1.2.3\"");
}

}  // namespace
}  // namespace tessaro::reports
