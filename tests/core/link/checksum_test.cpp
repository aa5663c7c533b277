/*
 * Tests the checksum helpers: CRC-16/X-25 against its known check value, hex text in both
 * directions, and check suffixes that append ";!" and four hex digits to a line.
 */
#include "core/link/checksum.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(Checksum, Crc16X25MatchesTheCatalogueCheckValue) {
    EXPECT_EQ(Crc16X25("123456789"), 0x906E);
    EXPECT_EQ(Crc16X25(""), 0x0000);
}

TEST(Checksum, HexAndHexToInt) {
    struct Case {
        uint32_t value;
        const char* text;
    };
    // Hex pads to at least two digits; longer values use as many digits as they need, as 300 gives
    // "12C".
    const Case cases[] = {{0, "00"}, {5, "05"}, {10, "0A"}, {255, "FF"}, {300, "12C"}, {4096, "1000"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Hex(c.value), c.text);
        EXPECT_EQ(HexToInt(c.text), c.value);
    }
    EXPECT_EQ(HexToInt("ff"), 255u);
    // "1G" reads as 0x10, which is 16, because G counts as a zero digit.
    EXPECT_EQ(HexToInt("1G"), 16u);  // any other character counts as 0
    EXPECT_EQ(HexToInt(""), 0u);
}

TEST(Checksum, CheckSuffixes) {
    const std::string text = "F;51;0;0;230;V;";
    const std::string line = text + CheckSuffixOf(text);
    // The suffix is six characters: ";!" and four hex digits.
    ASSERT_EQ(line.size(), text.size() + 6);
    EXPECT_EQ(VerifyCheckSuffix(line), CheckResult::kMatches);
    std::string changed = line;
    // Changing one character of the protected text makes the stored CRC disagree.
    changed[5] = '2';
    EXPECT_EQ(VerifyCheckSuffix(changed), CheckResult::kMismatch);
    EXPECT_EQ(VerifyCheckSuffix(text), CheckResult::kNoSuffix);
    EXPECT_EQ(VerifyCheckSuffix(";!1234"), CheckResult::kNoSuffix);  // nothing before ";!"
    // A suffix that is too short counts as a mismatch, not as having no suffix.
    EXPECT_EQ(VerifyCheckSuffix(text + ";!12"), CheckResult::kMismatch);
    // The suffix carries the same 906E as the CRC check value above.
    EXPECT_EQ(CheckSuffixOf("123456789"), ";!906E");
}

}  // namespace
}  // namespace tessaro
