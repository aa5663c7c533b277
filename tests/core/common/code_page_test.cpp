#include <gtest/gtest.h>

#include "core/common/code_page.h"

namespace tessaro {
namespace {

TEST(CodePage, Utf8TextsBecomeTheProgramsBytes) {
    const struct {
        const char* utf8;
        std::string bytes;
    } cases[] = {
        {"Pr\u00fcfprotokoll",
         "Pr\xFC"
         "fprotokoll"},
        {"Gem\u00e4\u00df \u00d6VE", "Gem\xE4\xDF \xD6VE"},
        {"\u2013 \u20ac", "\x96 \x80"},  // the code page's own places above 0x7F
        {"1 \u03a9", "1 ?"},             // what it cannot hold
        {"\xF0\x9F\x98\x80", "?"},       // four bytes
        {"a\xBF"
         "z",
         "a?z"},            // a byte that starts no character
        {"ab\xC3", "ab?"},  // a character cut off by the end
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.bytes) << c.utf8;
        if (c.bytes.find('?') == std::string::npos) {
            EXPECT_EQ(Windows1252ToUtf8(c.bytes), c.utf8);
        }
    }
}

}  // namespace
}  // namespace tessaro
