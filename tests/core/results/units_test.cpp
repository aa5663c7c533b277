/*
 * Checks unit handling: SplitNumber cuts a field into a number and trailing text, ApplySplitOff
 * and SplitPrefix move that text into a slot's unit after SetUnits has filled a record's units for
 * a function number, and ReadNumber, BaseValue, FormatNumber, DurationText and CurveAxisMaximum
 * read, scale and print numbers.
 */
#include "core/results/units.h"

#include <gtest/gtest.h>

#include "core/results/function_line_decoder.h"

namespace tessaro::results {
namespace {

TEST(SplitNumber, CutsAtTheFirstCharacterThatIsNoNumber) {
    struct Case {
        std::string_view field, number, splitOff;
    };
    // The number part keeps a leading <, > or =, commas and inner spaces, and the cut comes at the
    // first letter, so "400ms" splits off "ms"; texts starting with # or dashes stay whole, and
    // "k" alone leaves an empty number.
    const Case cases[] = {
        {"0.38", "0.38", ""},   {"<0.01M", "<0.01", "M"},
        {"12,5k", "12,5", "k"}, {"1 234k", "1 234", "k"},
        {">999M", ">999", "M"}, {"16A", "16", "A"},
        {"400ms", "400", "ms"}, {"---", "---", ""},
        {"", "", ""},           {"#S272#S272#S272", "#S272#S272#S272", ""},
        {"#S258", "#S258", ""}, {"=5V", "=5", "V"},
        {"k", "", "k"},
    };
    for (const Case& c : cases) {
        const SplitText split = SplitNumber(c.field);
        EXPECT_EQ(split.number, c.number) << c.field;
        EXPECT_EQ(split.splitOff, c.splitOff) << c.field;
    }
}

TEST(ApplySplitOff, PrefixGoesInFrontAndAUnitNeverDoubles) {
    struct Case {
        std::string unit;
        std::string_view splitOff;
        PrefixRule rule;
        std::string expected;
    };
    // Prepend puts the split-off in front unless it already ends with the unit ("kA" on "A" gives
    // "kA"), Replace takes a non-empty split-off as the whole unit, Drop keeps the unit, and an
    // empty split-off changes nothing.
    const Case cases[] = {
        {"#S258", "k", PrefixRule::Prepend, "k#S258"},
        {"", "A", PrefixRule::Prepend, "A"},
        {"A", "A", PrefixRule::Prepend, "A"},
        {"A", "kA", PrefixRule::Prepend, "kA"},
        {"A", "m", PrefixRule::Prepend, "mA"},
        {"s", "ms", PrefixRule::Prepend, "ms"},
        {"#S258", "k#S258", PrefixRule::Prepend, "k#S258"},
        {"V", "", PrefixRule::Prepend, "V"},
        {"s", "min", PrefixRule::Replace, "min"},
        {"s", "", PrefixRule::Replace, "s"},
        {"A", "k", PrefixRule::Drop, "A"},
    };
    for (const Case& c : cases) {
        std::string unit = c.unit;
        ApplySplitOff(unit, c.splitOff, c.rule);
        EXPECT_EQ(unit, c.expected) << c.unit << " + " << c.splitOff;
    }
}

TEST(SplitPrefix, NamedSlotGetsThePrefixUnknownNameOnlyLosesIt) {
    TResultsData data;
    // SetUnits runs first so the slots hold their base units; the named slot then gets "M" in
    // front of its unit, while an unknown name returns the bare number and no slot gets the "k".
    ASSERT_TRUE(SetUnits(55, data, UnitTexts{}));
    EXPECT_EQ(SplitPrefix(55, "Rln", "1.25M", data), "1.25");
    EXPECT_EQ(data.ISO.Slot[0].Unit, "M#S258");
    EXPECT_EQ(SplitPrefix(55, "Nope", "2.5k", data), "2.5");
    for (std::size_t i = 1; i < data.ISO.Slot.size(); ++i) {
        EXPECT_EQ(data.ISO.Slot[i].Unit.find('k'), std::string::npos) << i;
    }
    // Fuse current of the older continuity test: the prefix goes nowhere.
    ASSERT_TRUE(SetUnits(3, data, UnitTexts{}));
    // Slot 7 keeps plain "A" though "kA" was split off.
    EXPECT_EQ(SplitPrefix(3, "FUSE_I", "16kA", data), "16");
    EXPECT_EQ(data.CONT.Slot[7].Unit, "A");
    // Diagnostic times take the split-off text as their unit.
    ASSERT_TRUE(SetUnits(204, data, UnitTexts{}));
    EXPECT_EQ(SplitPrefix(204, "t2", "10min", data), "10");
    // Slot 13's unit becomes the split-off "min" itself.
    EXPECT_EQ(data.DIAGN_TO.Slot[13].Unit, "min");
}

TEST(SetUnits, ResetsPrefixesAndUsesLanguageUnits) {
    TResultsData data;
    UnitTexts texts;
    texts.A = "Amp";
    ASSERT_TRUE(SetUnits(3, data, texts));
    // The language text for amperes replaces the default unit text.
    EXPECT_EQ(data.CONT.Slot[7].Unit, "Amp");
    EXPECT_EQ(data.CONT.Slot[1].Unit, "#S258");
    data.CONT.Slot[1].Unit = "k#S258";
    // If SetUnits(103) succeeds, the call for 3 never runs; either way slot 1 must be back to its
    // base unit.
    ASSERT_TRUE(SetUnits(103, data, texts) || SetUnits(3, data, texts));
    EXPECT_EQ(data.CONT.Slot[1].Unit, "#S258");
    // Function numbers 7 and 0 have no units and return false.
    EXPECT_FALSE(SetUnits(7, data, texts));
    EXPECT_FALSE(SetUnits(0, data, texts));
}

TEST(ReadNumber, AcceptsPointAndCommaAndNothingElse) {
    EXPECT_EQ(ReadNumber("0,5"), 0.5);
    EXPECT_EQ(ReadNumber("0.5"), 0.5);
    EXPECT_EQ(ReadNumber("-12.25"), -12.25);
    EXPECT_EQ(ReadNumber(" 7 "), 7.0);
    EXPECT_EQ(ReadNumber("1E3"), 1000.0);
    for (std::string_view bad :
         {"", "<0.5", ">1", "1.2.3", "1,000.5", "12k", "abc", "inf", "nan", "-", "1 234"}) {
        // A sign, prefix, second separator, space grouping, inf or nan each make the text
        // unreadable.
        EXPECT_FALSE(ReadNumber(bad).has_value()) << bad;
    }
}

TEST(BaseValue, ScalesOnlyBarePrefixes) {
    // A "<" or ">" sign is dropped and a bare k, M or G multiplies the number; a prefix with unit
    // text after it, such as "k#S258", or a unit alone leaves the number unscaled.
    EXPECT_EQ(BaseValue(">1.2", "k"), "1200");
    EXPECT_EQ(BaseValue(">1.2", "#S258"), "1.2");
    EXPECT_EQ(BaseValue("2,5", "M"), "2500000");
    EXPECT_EQ(BaseValue("3", "G"), "3000000000");
    EXPECT_EQ(BaseValue("1.5", "k#S258"), "1.5");
    EXPECT_EQ(BaseValue("", "k"), "");
    EXPECT_FALSE(BaseValue("x", "k").has_value());
}

TEST(FormatNumber, GeneralFormatFifteenDigits) {
    EXPECT_EQ(FormatNumber(1200), "1200");
    EXPECT_EQ(FormatNumber(0.35), "0.35");
    EXPECT_EQ(FormatNumber(12.5), "12.5");
    // Fifteen significant digits, and E notation for small values such as 1.5E-5.
    EXPECT_EQ(FormatNumber(1.0 / 3), "0.333333333333333");
    EXPECT_EQ(FormatNumber(0.000015), "1.5E-5");
}

TEST(DurationText, HoursMinutesSeconds) {
    EXPECT_EQ(DurationText(3725), "01:02:05");
    EXPECT_EQ(DurationText(59), "00:00:59");
    // Hours do not wrap: 360000 seconds is 100 hours.
    EXPECT_EQ(DurationText(360000), "100:00:00");
    EXPECT_EQ(DurationText(0), "00:00:00");
}

TEST(CurveAxisMaximum, FirstTableEntryAboveTheLargestValue) {
    EXPECT_EQ(CurveAxisMaximum(CurveQuantity::U, 0), 25);
    // The first entry not below the value is returned, so 25 maps to 25 and 25.1 to 50.
    EXPECT_EQ(CurveAxisMaximum(CurveQuantity::U, 25), 25);
    EXPECT_EQ(CurveAxisMaximum(CurveQuantity::U, 25.1), 50);
    EXPECT_EQ(CurveAxisMaximum(CurveQuantity::U, 1000), 1000);
    // A value above the last entry, 1000, falls back to the first entry, 25.
    EXPECT_EQ(CurveAxisMaximum(CurveQuantity::U, 1000.5), 25);
    EXPECT_EQ(CurveAxisMaximum(CurveQuantity::Istc, 7), 10);
    EXPECT_EQ(CurveAxisMaximum(CurveQuantity::Pstc, 1200), 2000);
}

}  // namespace
}  // namespace tessaro::results
