/*
 * Checks window captions, the cascade step between stacked windows, and the window menu, which
 * lists at most twelve windows with the first one checked.
 */
#include "core/shell/window_list.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(WindowList, CaptionsAndCascade) {
    EXPECT_EQ(DocumentCaption("/home/a/Results/Hall.TSR", ""), "Hall.TSR");
    // A non-empty second text leads the caption, and the file name follows in parentheses after
    // five spaces.
    EXPECT_EQ(DocumentCaption("C:\\R\\#DownLoad1#.TSR", "VX13"), "VX13     (#DownLoad1#.TSR)");
    EXPECT_EQ(DocumentCaption("Structure3", ""), "Structure3");
    // The offset grows by 22.95 pixels per window before it is rounded to a whole pixel.
    EXPECT_EQ(CascadeOffset(0), 0);
    EXPECT_EQ(CascadeOffset(1), 23);  // 22.95 rounds up
    EXPECT_EQ(CascadeOffset(3), 69);  // 68.85
}

TEST(WindowList, ListsAtMostTwelveWithTheActiveOneChecked) {
    std::vector<OpenWindow> windows;
    // Thirteen windows with serials 1 to 13; the thirteenth gets no entry.
    for (int i = 1; i <= 13; ++i) windows.push_back({"/r/doc" + std::to_string(i) + ".TSR", i});
    const auto entries = WindowMenuEntries(windows);
    ASSERT_EQ(entries.size(), 12u);
    EXPECT_TRUE(entries[0].checked);
    EXPECT_EQ(entries[0].caption, "doc1.TSR");
    EXPECT_FALSE(entries[11].checked);
    EXPECT_EQ(entries[11].serial, 12);
}

}  // namespace
}  // namespace tessaro
