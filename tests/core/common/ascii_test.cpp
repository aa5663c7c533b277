#include "core/common/ascii.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(Ascii, CaseRulesTouchAsciiLettersOnly) {
    // "Größe" in Windows-1252: the umlaut and sharp s must come through unchanged.
    const std::string german = "Gr\xF6\xDF" "e";
    EXPECT_EQ(AsciiUpperCase(german), "GR\xF6\xDF" "E");
    EXPECT_TRUE(EqualsIgnoreCase("mmFile_15", "MMFILE_15"));
    EXPECT_FALSE(EqualsIgnoreCase("\xE4", "\xC4"));  // ä and Ä are different keys
    EXPECT_TRUE(StartsWithIgnoreCase("ShowIndex_SINA", "showindex"));
    EXPECT_FALSE(StartsWithIgnoreCase("Show", "ShowIndex"));
}

TEST(Ascii, CaseInsensitiveOrderIsConsistentForHighBytes) {
    CaseInsensitiveLess less;
    EXPECT_TRUE(less("abc", "ABD"));
    EXPECT_FALSE(less("ABC", "abc"));
    EXPECT_FALSE(less("abc", "ABC"));
    EXPECT_TRUE(less("z", "\xE4"));  // high bytes sort after ASCII, not as negative chars
}

TEST(Ascii, TrimSpaces) {
    EXPECT_EQ(TrimSpaces("  a b \t\r\n"), "a b");
    EXPECT_EQ(TrimSpaces("   "), "");
}

}  // namespace
}  // namespace tessaro
