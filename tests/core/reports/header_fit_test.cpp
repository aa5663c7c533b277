/*
 * Checks the width limits that header_fit applies to footers and comments, using FixedMetrics on a
 * 1000-dot band so that every limit becomes an exact letter count. It also checks how those limits
 * turn into message keys, how a pasted footer is cut down, and how PrintHeader texts are saved to
 * and read from a MemorySettingsStore. The typing limit is stricter than the printing limit, and
 * several tests check that anything accepted under the first also passes the second.
 */
#include <gtest/gtest.h>

#include "core/common/settings_store.h"
#include "core/reports/header_fit.h"
#include "core/reports/print_header_settings.h"
#include "fixed_metrics.h"

namespace tessaro::reports {
namespace {

// Footer letters are 13 * 0.6 = 7.8 dots wide, heading letters 13 * 0.7 = 9.1: a band of 1000
// dots takes 115 footer letters at 90 %, 102 at 80 %; 98 heading letters at 90 %, 93 at 85 %.
constexpr int kBand = 1000;

// At the typing share a footer may hold 102 letters, and at the print share 115, so one letter
// more is refused in each case.
TEST(HeaderFit, FooterAndCommentLimitsWhileTypingAndWhenPrinting) {
    const FixedMetrics metrics;
    EXPECT_TRUE(FooterFits(std::string(102, 'x'), kBand, kTypingFooterShare, metrics));
    EXPECT_FALSE(FooterFits(std::string(103, 'x'), kBand, kTypingFooterShare, metrics));
    EXPECT_TRUE(FooterFits(std::string(115, 'x'), kBand, kPrintShare, metrics));
    EXPECT_FALSE(FooterFits(std::string(116, 'x'), kBand, kPrintShare, metrics));

    // Comment lines are measured in the heading font at 85 %: 93 * 9.1 = 846 dots fits in 850,
    // while 94 * 9.1 = 855 does not. One line that is too long refuses the whole text, even when
    // the lines around it are short.
    EXPECT_TRUE(CommentTextAcceptable(std::string(93, 'c'), kBand, metrics));
    EXPECT_FALSE(CommentTextAcceptable(std::string(94, 'c'), kBand, metrics));
    EXPECT_FALSE(
        CommentTextAcceptable("short\n" + std::string(94, 'c') + "\nshort", kBand, metrics));
}

// Fourteen lines are the most a comment may have. A final line break adds a fifteenth, empty line,
// an empty text gives no lines at all, and "\r\n" splits a line just as "\n" does.
TEST(HeaderFit, AFifteenthCommentLineIsRefusedAndAFinalBreakCounts) {
    const FixedMetrics metrics;
    std::string fourteen;
    for (int i = 0; i < 14; ++i)
        fourteen += (i ? "\n" : "") + std::string("line");
    EXPECT_EQ(CommentLines(fourteen).size(), 14u);
    EXPECT_TRUE(CommentTextAcceptable(fourteen, kBand, metrics));
    EXPECT_EQ(CommentLines(fourteen + "\n").size(), 15u);
    EXPECT_FALSE(CommentTextAcceptable(fourteen + "\n", kBand, metrics));
    EXPECT_TRUE(CommentLines("").empty());
    EXPECT_EQ(CommentLines("a\r\nb"), (std::vector<std::string>{"a", "b"}));
}

// The key tells which check failed, the footer (116 > 115 letters) or a comment line (99 > 93),
// and a third key covers both. It is empty when nothing is too long.
TEST(HeaderFit, LengthCheckNamesTheMessageOfWhatIsTooLong) {
    const FixedMetrics metrics;
    const std::string longFooter(116, 'f');
    const std::vector<std::string> longComment{"fine", std::string(99, 'c')};
    struct Case {
        std::string footer;
        std::vector<std::string> comments;
        std::string_view key;
    } cases[] = {
        {"fits", {"fits"}, ""},
        {longFooter, {"fits"}, "msgFooterLong_35"},
        {"fits", longComment, "msgComentLong_35"},
        {longFooter, longComment, "msgFotComLong_35"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckLengths(c.footer, c.comments, kBand, metrics).MessageKey(), c.key)
            << c.footer.size();
}

// For band widths from 200 to 1163 in steps of 37, this grows a footer one wide letter at a time
// for as long as the typing check accepts it. It then requires that the printing check never flags
// that footer.
TEST(HeaderFit, AFooterAcceptedWhileTypingAlwaysPassesTheCheck) {
    const FixedMetrics metrics;
    for (int band = 200; band < 1200; band += 37) {
        std::string footer;
        while (FooterFits(footer + "W", band, kTypingFooterShare, metrics))
            footer += "W";
        EXPECT_FALSE(CheckLengths(footer, {}, band, metrics).footerTooLong) << band;
    }
}

// A paste is cut once to its longest prefix that fits while typing. Shorter pastes stay whole,
// every kept prefix passes the print check, and a band of width zero keeps nothing.
TEST(HeaderFit, APastedFooterIsCutOnceToWhatFitsWhileTyping) {
    const FixedMetrics metrics;
    // 102 letters fit 80 % of the band
    const struct {
        std::size_t pasted;
        std::size_t kept;
    } cases[] = {{0, 0}, {102, 102}, {103, 102}, {104, 102}, {300, 102}, {100000, 102}};
    for (const auto& c : cases) {
        const std::string footer(c.pasted, 'x');
        const std::size_t kept = FittingFooterLength(footer, kBand, metrics);
        EXPECT_EQ(kept, c.kept) << c.pasted;
        EXPECT_FALSE(CheckLengths(footer.substr(0, kept), {}, kBand, metrics).footerTooLong);
    }
    EXPECT_EQ(FittingFooterLength("x", 0, metrics), 0u);
}

// Last-used values and defaults are stored under separate keys, so writing one set must not create
// the other. Reading from a store that has no values leaves the given texts unchanged.
TEST(PrintHeaderSettings, LastUsedAndDefaultsAreSeparateValues) {
    MemorySettingsStore store;
    PrintHeader header;
    // Non-ASCII single bytes must round-trip through the store unchanged.
    header.OperatorLine1 = "Elektro M\xfcller";
    header.SiteLine2 =
        "Hauptstra\xdf"
        "e 5";
    header.Footer = "Seite";
    WriteLastUsed(store, HeaderTextsOf(header));
    EXPECT_EQ(store.ReadString("Operator1"), "Elektro M\xfcller");
    EXPECT_EQ(store.ReadString("Footer"), "Seite");
    EXPECT_FALSE(store.ValueExists("Operator1Def"));

    HeaderTexts defaults = HeaderTextsOf({});
    defaults[0] = "Default operator";
    WriteDefaults(store, defaults);
    HeaderTexts read = HeaderTextsOf(header);
    ReadDefaults(store, read);
    EXPECT_EQ(read[0], "Default operator");
    EXPECT_EQ(read[4], "");

    // Values that do not exist leave the boxes as they are.
    MemorySettingsStore empty;
    HeaderTexts kept = HeaderTextsOf(header);
    ReadLastUsed(empty, kept);
    EXPECT_EQ(kept[0], "Elektro M\xfcller");
}

}  // namespace
}  // namespace tessaro::reports
