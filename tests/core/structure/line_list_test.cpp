/*
 * Tests LineList, a list of strings that compares equal to a vector of the same strings. It keeps
 * every line as its own entry, empty ones and ones holding a newline included. It truncates to its
 * first lines and grows past any reservation. Copies and moves each hold their own lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/structure/line_list.h"

namespace tessaro {
namespace {

TEST(LineList, KeepsEveryLineApartEmptyOnesAndSeparatorsIncluded) {
    // "a\nb" stays one entry: the list never splits a line at its newline.
    const std::vector<std::string> lines = {"X#PD12.03.2024  10:15", "", "a\nb", "", "F;51;"};
    LineList list;
    for (const std::string& line : lines)
        list.push_back(line);
    ASSERT_EQ(list.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(list[i], lines[i]) << i;
    EXPECT_EQ(list.front(), lines.front());
    EXPECT_EQ(list.back(), lines.back());
    EXPECT_EQ(list, lines);
    EXPECT_EQ(list.ToStrings(), lines);
    // Both empty lines are counted, so neither was dropped or merged.
    EXPECT_EQ(std::count(list.begin(), list.end(), ""), 2);
    EXPECT_EQ(list.end() - list.begin(), 5);
}

TEST(LineList, TruncateKeepsTheFirstLinesAndTheirBytes) {
    struct Case {
        size_t keep;
        std::vector<std::string> expected;
    };
    const Case cases[] = {{0, {}},
                          {1, {"one"}},
                          {2, {"one", ""}},
                          {3, {"one", "", "three"}},
                          {9, {"one", "", "three"}}};
    for (const Case& c : cases) {
        LineList list = {"one", "", "three"};
        list.Truncate(c.keep);
        EXPECT_EQ(list, c.expected) << c.keep;
        // A push after Truncate lands right after the kept lines, whatever was cut.
        list.push_back("after");
        EXPECT_EQ(list.back(), "after") << c.keep;
        EXPECT_EQ(list.size(), c.expected.size() + 1) << c.keep;
    }
}

TEST(LineList, GrowsPastWhatWasReserved) {
    LineList list = {"stored"};
    // Each of the 40 pushes must keep the list equal to the vector, well past what was reserved.
    list.ReserveMore(2, 5);
    std::vector<std::string> expected = {"stored"};
    for (int i = 0; i < 40; ++i) {
        expected.push_back("line " + std::to_string(i));
        list.push_back(expected.back());
        ASSERT_EQ(list, expected) << i;
    }
    // Reserving nothing more leaves the lines as they are.
    list.ReserveMore(0, 0);
    EXPECT_EQ(list, expected);
}

TEST(LineList, CopiesAreTheirOwnAndCompareByLines) {
    LineList original = {"a", "bc"};
    LineList copy = original;
    copy.push_back("d");
    EXPECT_EQ(original.size(), 2u);
    EXPECT_NE(copy, original);
    // The same bytes cut into other lines are other lines.
    EXPECT_NE((LineList{"ab", "c"}), (LineList{"a", "bc"}));
    EXPECT_EQ((LineList{"a", "bc"}), original);
    LineList moved = std::move(copy);
    EXPECT_EQ(moved, (LineList{"a", "bc", "d"}));
    copy = original;  // a moved-from list takes a new value
    EXPECT_EQ(copy, original);
    EXPECT_EQ(LineList(), LineList(std::vector<std::string>{}));
}

}  // namespace
}  // namespace tessaro
