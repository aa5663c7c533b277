/*
 * Tests LanguageTexts over the [Language] section. TextOf finds keys case-insensitively, turns
 * each 0xA7 byte into a line break, returns "" for an empty value and "**" for a missing key. A
 * missing file makes every lookup "**". CodedText(n) reads textN for n from 0 to 600, but for 20,
 * 22 and 23 it reads only textN_B.
 */
#include "core/text/language_texts.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

LanguageTexts Texts(const std::string& body) {
    // The section header is added here, so each case lists only its key lines.
    return LanguageTexts(IniDocument::Parse("[Language]\r\n" + body));
}

TEST(LanguageTexts, LooksUpTextsByKey) {
    const auto texts = Texts(
        "btnCancel_8=Cancel\r\nmsgTwoLines_35=First\xA7Second\r\nmsgEnds_35=Ends\xA7\r\n"
        "Empty_1=\r\n");
    struct Case {
        const char* key;
        std::string expected;
    };
    const Case cases[] = {
        {"btnCancel_8", "Cancel"},
        {"BTNCANCEL_8", "Cancel"},          // keys are case-insensitive
        {"msgTwoLines_35", "First\nSecond"},  // 0xA7 stands for a line break
        {"msgEnds_35", "Ends\n"},           // also as the last character
        {"Empty_1", ""},
        {"msgMissing_35", "**"},
        {"btnCancel", "**"},  // the number belongs to the key
    };
    for (const auto& c : cases) EXPECT_EQ(texts.TextOf(c.key), c.expected) << c.key;
}

TEST(LanguageTexts, AMissingFileShowsStarsEverywhere) {
    const auto texts = LanguageTexts::FromFile("/nonexistent/English.ini");
    EXPECT_FALSE(texts.IsLoaded());
    EXPECT_EQ(texts.TextOf("btnOK_8"), "**");
    EXPECT_EQ(texts.CodedText(559), "**");
}

TEST(LanguageTexts, CodedTextsTakeTheBEntriesFor20_22And23) {
    const auto texts = Texts(
        "text0=zero\r\ntext20=plain\r\ntext20_B=twenty\r\ntext22_B=twenty-two\r\n"
        "text23=plain\r\ntext600=last\r\ntext601=beyond\r\ntext21=a\xA7" "b\r\n");
    EXPECT_EQ(texts.CodedText(0), "zero");
    EXPECT_EQ(texts.CodedText(20), "twenty");
    EXPECT_EQ(texts.CodedText(21), "a\nb");
    EXPECT_EQ(texts.CodedText(22), "twenty-two");
    // Only text23_B would count for 23, and it is absent.
    EXPECT_EQ(texts.CodedText(23), "**");  // "text23" alone does not count
    EXPECT_EQ(texts.CodedText(600), "last");
    // 600 is the last code read; text601 exists but is not looked up.
    EXPECT_EQ(texts.CodedText(601), "**");
    EXPECT_EQ(texts.CodedText(-1), "**");
}

}  // namespace
}  // namespace tessaro
