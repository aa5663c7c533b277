/*
 * Checks that SafeFileName turns any text into a name that every file system accepts, and that
 * DownloadFileStem joins an object name and a date into one such name.
 */
#include "core/shell/download_name.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(DownloadName, SafeFileNameKeepsWhatEverySystemAccepts) {
    struct Case {
        const char* text;
        const char* name;
    };
    // Each run of rejected characters becomes one "-" (":\\" and "\r\n" each give a single dash).
    // Leading spaces and trailing dots and spaces go. Names such as CON and com3, with or without
    // an extension and in any case, get a trailing "_".
    const Case cases[] = {
        {"House Miller", "House Miller"},
        {"Stra\xDF"
         "e 4 / 2. OG",
         "Stra\xDF"
         "e 4 - 2. OG"},  // umlauts stay, the slash goes
        {"C:\\Sites\\Hall", "C-Sites-Hall"},
        {"a*b?c\"d<e>f|g", "a-b-c-d-e-f-g"},
        {"Tab\there\r\n", "Tab-here-"},
        {"..hidden", "..hidden"},
        {"Ends with dots... ", "Ends with dots"},
        {"  leading", "leading"},
        {"CON", "CON_"},
        {"com3.TSR", "com3.TSR_"},
        {"Console", "Console"},
        {"///", "-"},
        {" . ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeFileName(c.text), c.name) << c.text;
}

TEST(DownloadName, TheObjectAndTheDayOfTheDownload) {
    // An empty part is left out together with its joining space, and a slash in either part
    // becomes "-".
    EXPECT_EQ(DownloadFileStem("House Miller", "14.12.2026"), "House Miller 14.12.2026");
    EXPECT_EQ(DownloadFileStem("Hall 3/B", "12/14/2026"), "Hall 3-B 12-14-2026");
    EXPECT_EQ(DownloadFileStem("", "14.12.2026"), "14.12.2026");
    EXPECT_EQ(DownloadFileStem("Bakery", ""), "Bakery");
}

}  // namespace
}  // namespace tessaro
