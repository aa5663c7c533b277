/*
 * Tests comparing and gathering measured values: CompareValues picks one of two field texts by
 * "Max", "Min" or "Non", ExtractReportValue pulls one named quantity from every measurement's
 * lines through DocumentResults as an extreme or an agreed value, and SameValue decides whether
 * two texts mean the same value.
 */
#include "core/results/report_values.h"

#include <gtest/gtest.h>

namespace tessaro::results {
namespace {

TEST(CompareValues, SignsPrefixesAndAbsentValues) {
    struct Case {
        std::string_view first, second, mode, text, which;
    };
    // The chosen text comes back with a point for a comma and "which" naming the side taken.
    // Prefixes scale before comparing (150m is 0.15, so it beats 0.1 but loses to 0.2), a number
    // beats a dash, an empty field or a word, and two texts with no number give empty text and
    // empty "which".
    const Case cases[] = {
        {"<0.01", "0.01", "Min", "<0.01", "Str1"},
        {"0.01", "<0.01", "Min", "<0.01", "Str2"},
        {">1999", "1999", "Max", ">1999", "Str1"},
        {"1999", ">1999", "Max", ">1999", "Str2"},
        {"12.5k", "900", "Max", "12.5k", "Str1"},
        {"900", "12.5k", "Max", "12.5k", "Str2"},
        {"", "0,35", "Max", "0.35", "Str2"},
        {"0,35", "", "Min", "0.35", "Str1"},
        {"-", "", "Max", "", ""},
        {"----", "#S272#S272#S272", "Min", "", ""},
        {"1.5k", "1500", "Max", "1.5k", "Str1"},  // equal numbers: the first stays
        {"1.5k", "1500", "Min", "1.5k", "Str1"},
        {"850", "1.2k", "Min", "850", "Str1"},
        {"1.2k", "850", "Min", "850", "Str2"},
        {"150m", "0.2", "Max", "0.2", "Str2"},
        {"150m", "0.1", "Max", "150m", "Str1"},
        {"0,2", "0,3", "Non", "0.2", "Str1"},
        {"<0.5m", "x", "Min", "<0.5m", "Str1"},
    };
    for (const Case& c : cases) {
        const auto result = CompareValues(c.first, c.second, c.mode);
        ASSERT_TRUE(result.has_value()) << c.first << " " << c.second;
        EXPECT_EQ(result->text, c.text) << c.first << " vs " << c.second << " " << c.mode;
        EXPECT_EQ(result->which, c.which) << c.first << " vs " << c.second << " " << c.mode;
    }
    // A text that looks numeric but does not read, such as "1.2.3", yields no result at all,
    // unlike a dash or a word, which only loses.
    EXPECT_FALSE(CompareValues("1.2.3", "1", "Max").has_value());
    EXPECT_FALSE(CompareValues("1", "1.2.3", "Min").has_value());
}

// Each inner vector becomes one LineList and each measurement points into lines; every list is
// added before any pointer is taken, since a later emplace_back could reallocate the vector and
// leave earlier pointers dangling.
struct Fixture {
    std::vector<LineList> lines;
    std::vector<MeasurementLines> measurements;
    DocumentResults results;

    explicit Fixture(const std::vector<std::vector<std::string>>& perMeasurement) {
        for (const auto& list : perMeasurement)
            lines.emplace_back(list);
        for (const LineList& list : lines)
            measurements.push_back({&list, 1});
    }
    std::optional<std::string> Extract(std::string_view quantity, std::string_view mode) {
        // "CONFLICT" is the text returned when the measurements disagree, as
        // AgreementsAndConflicts checks.
        return ExtractReportValue(measurements, quantity, mode, results, "CONFLICT");
    }
};

// Builds a code 52 line with fixed leading fields and the given Z and Isc texts as its last two
// fields.
std::string Line(std::string_view z, std::string_view isc) {
    return "F;52;10;0;B;16A;0.4s;80;" + std::string(z) + ";" + std::string(isc) + ";";
}

// Builds a code 53 line with a fixed 0.4s time; the device and current fields vary between
// measurements.
std::string Loop(std::string_view device, std::string_view current = "16A") {
    return "F;53;1;0;" + std::string(device) + ";" + std::string(current) + ";0.4s;80;0.5;400;";
}

TEST(ExtractReportValue, ExtremesOverAllMeasurements) {
    Fixture f({{Line("0.45", "1.2k")}, {Line("0.52", "850")}});
    EXPECT_EQ(f.Extract("Z-LINE_Z", "Max"), "0.52");
    EXPECT_EQ(f.Extract("Z-LINE_Isc", "Min"), "850");
    EXPECT_EQ(f.Extract("Z-LINE_Isc", "Max"), "1.2k");
    // An unknown quantity gives an empty text, not a failure.
    EXPECT_EQ(f.Extract("Unknown", "Max"), "");

    Fixture milli({{Line("450m", "1.2k")}, {Line("0.52", "850")}});
    EXPECT_EQ(milli.Extract("Z-LINE_Z", "Max"), "0.52");
    // 450m reads as 0.45, so the maximum is 0.52 and the minimum keeps its text as written.
    EXPECT_EQ(milli.Extract("Z-LINE_Z", "Min"), "450m");
}

TEST(ExtractReportValue, InsulationCountsGigaohmAsThousandMegaohm) {
    for (bool reversed : {false, true}) {
        std::vector<std::vector<std::string>> lines = {{"F;55;0;0;500;1M;1.2G;510;"},
                                                       {"F;55;0;0;500;1M;500;510;"}};
        // Swapping the two measurements shows the result does not depend on which comes first.
        if (reversed) std::swap(lines[0], lines[1]);
        Fixture f(lines);
        EXPECT_EQ(f.Extract("ISO_Rln", "Max"), "1.2k");
        EXPECT_EQ(f.Extract("ISO_Rln", "Min"), "500");
    }
    // Kiloohm counts a thousandth of a megaohm, whichever comes first.
    for (bool reversed : {false, true}) {
        std::vector<std::vector<std::string>> lines = {{"F;55;0;0;500;1M;500k;510;"},
                                                       {"F;55;0;0;500;1M;1.2M;510;"}};
        if (reversed) std::swap(lines[0], lines[1]);
        Fixture f(lines);
        EXPECT_EQ(f.Extract("ISO_Rln", "Min"), "500m");
        EXPECT_EQ(f.Extract("ISO_Rln", "Max"), "1.2");
    }
    Fixture pv({{"F;55;5;0;500;1M;1.2M;510;"}});
    // With 5 in the field after the code, the quantity gives an empty text.
    EXPECT_EQ(pv.Extract("ISO_Rln", "Min"), "");
}

TEST(ExtractReportValue, AgreementsAndConflicts) {
    // B, C, B disagree, so the conflict text comes back; in the next fixture the "*F" line's
    // device and 20 A are left out, so B and 16 agree.
    Fixture conflict({{Loop("B")}, {Loop("C")}, {Loop("B")}});
    EXPECT_EQ(conflict.Extract("Loop_ArtChr8", "Non"), "CONFLICT");
    Fixture agree({{Loop("B")}, {Loop("*F", "20A")}, {Loop("B")}});
    EXPECT_EQ(agree.Extract("Loop_ArtChr8", "Non"), "B");
    EXPECT_EQ(agree.Extract("Loop_In9", "Non"), "16");  // no device: its 20 A does not count
    EXPECT_EQ(agree.Extract("Loop_AusZ10", "Non"), "0.4");
    Fixture ms({{"F;53;1;0;B;16A;400ms;80;0.5;400;"}});
    // A time written as 400ms comes back as "400m", not as 0.4.
    EXPECT_EQ(ms.Extract("Loop_AusZ10", "Non"), "400m");
}

TEST(ExtractReportValue, RcdTripTimesByMultiplier) {
    // The first line gives the x5 trip time 40 from 40ms; from the second, 22 is the larger of
    // 20ms and 22ms and of 21m and 22m, and 30mA and 30m both give 30.
    Fixture f({{"F;54;1;0;30mA;AC;x5;50;40ms;1.2;"},
               {"F;54;3;0;30m;AC;50;20ms;22ms;8ms;9ms;150ms;155ms;21m;22m;1.1;"}});
    EXPECT_EQ(f.Extract("RCD_t_X5", "Max"), "40");
    EXPECT_EQ(f.Extract("RCD_t_X1", "Max"), "22");
    EXPECT_EQ(f.Extract("RCD_I", "Max"), "22");
    EXPECT_EQ(f.Extract("RCD_Idn", "Max"), "30");
    EXPECT_EQ(f.Extract("RCD_Uc", "Max"), "1.2");
}

TEST(ExtractReportValue, ValueThatIsNoNumberFails) {
    Fixture f({{Line("1.2.3", "1")}});
    // A value that does not read makes the whole extraction fail instead of being skipped.
    EXPECT_FALSE(f.Extract("Z-LINE_Z", "Max").has_value());
}

TEST(ExtractReadableValue, TheOtherValuesStillCount) {
    // ExtractReadableValue skips the value that does not read, lists it in unreadable, and still
    // takes the maximum of 0.45 and 0.52.
    Fixture f({{Line("0.45", "1")}, {Line("1.2.3", "1")}, {Line("0.52", "1")}});
    const ReportValue value =
        ExtractReadableValue(f.measurements, "Z-LINE_Z", "Max", f.results, "CONFLICT");
    EXPECT_EQ(value.text, "0.52");
    EXPECT_EQ(value.unreadable, std::vector<std::string>{"1.2.3"});
}

TEST(SameValue, NumbersByValueWordsBySpelling) {
    struct Case {
        std::string_view first, second;
        bool same;
    };
    // Numbers compare by value after prefix and comma (0.4 equals 400m), a "<" sign makes texts
    // differ, anything else compares by spelling, so "1.2.3" equals itself and "16" differs from
    // "16A".
    const Case cases[] = {
        {"0.4", "400m", true}, {"400m", "0,4", true},  {"1.5k", "1500", true},
        {"0.4", "40m", false}, {"<0.4", "0.4", false}, {"B", "B", true},
        {"B", "C", false},     {"gG", "gL", false},    {"1.2.3", "1.2.3", true},
        {"16", "16A", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameValue(c.first, c.second), c.same) << c.first << " " << c.second;
}

}  // namespace
}  // namespace tessaro::results
