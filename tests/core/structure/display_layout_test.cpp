#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/structure/display_layout.h"
#include "record_arena_test_support.h"

namespace tessaro {
namespace {

DisplayLayout LayoutKeeping(const LineList& lines, RecordArena* arena = nullptr) {
    const std::vector<DisplayLayout::Title> titles{{{3, 1}, {2, 0}}, {{1, 0}, {1, 0}}};
    return DisplayLayout(static_cast<std::uint32_t>(lines.size()), true, 40, {2, 1}, titles, &lines,
                         arena);
}

LineList KeptOf(const DisplayLayout& layout) {
    LineList out{"stored"};
    layout.AppendKeptLines(out);
    return out;
}

// The kept lines come back byte for byte after the stored lines, whatever their length: the
// length of each is written in as many bytes as it needs.
TEST(DisplayLayout, KeptLinesComeBackAsTheyWere) {
    const std::vector<std::vector<std::string>> cases{
        {},
        {""},
        {"R#L1Uln: 231.4V", "", "X#PD12.03.2024  10:10"},
        {std::string(127, 'a'), std::string(128, 'b'), std::string(129, 'c')},
        {std::string(16383, 'd'), std::string(16384, 'e'), std::string(70000, 'f')},
        {std::string("with\0zero", 9), "\x80\xff high bytes"},
    };
    for (const std::vector<std::string>& lines : cases) {
        SCOPED_TRACE(::testing::PrintToString(lines.size()));
        const DisplayLayout layout = LayoutKeeping(lines);
        ASSERT_TRUE(layout.KeepsLines());
        std::vector<std::string> expected{"stored"};
        expected.insert(expected.end(), lines.begin(), lines.end());
        EXPECT_EQ(KeptOf(layout), expected);
        EXPECT_EQ(layout.DisplayLines(), lines.size());
        EXPECT_EQ(layout.TitleCount(), 2u);
        EXPECT_EQ(layout.TitleAt(0), (DisplayLayout::Title{{3, 1}, {2, 0}}));
        EXPECT_TRUE(layout.HeaderText());
        EXPECT_EQ(layout.WrapWidth(), 40);
    }
}

// A copy keeps the lines (a record copied for an undo step shows the same rows); whether lines
// are kept does not make two layouts differ.
TEST(DisplayLayout, CopiesKeepTheLinesAndKeepingIsNoDifferenceInRoom) {
    const LineList lines{"R#L1Z: 0.45Ohm", std::string(200, 'x')};
    const DisplayLayout kept = LayoutKeeping(lines);
    const DisplayLayout copy = kept;
    EXPECT_EQ(KeptOf(copy), KeptOf(kept));
    const std::vector<DisplayLayout::Title> titles{{{3, 1}, {2, 0}}, {{1, 0}, {1, 0}}};
    const DisplayLayout plain(2, true, 40, {2, 1}, titles);
    EXPECT_FALSE(plain.KeepsLines());
    EXPECT_EQ(KeptOf(plain), LineList{"stored"});
    EXPECT_EQ(plain, kept);
    EXPECT_TRUE(plain.SameRoom(copy));
}

// Lines that are not the ones the layout counts are not kept: shown from them, the rows would
// not match the room the table gave them.
TEST(DisplayLayout, LinesOtherThanTheCountedOnesAreNotKept) {
    const LineList lines{"a", "b"};
    const DisplayLayout layout(3, false, 0, {}, {}, &lines);
    EXPECT_FALSE(layout.KeepsLines());
    EXPECT_EQ(layout.DisplayLines(), 3u);
}

// A layout read into a document lives in its arena with the lines it keeps, and its chunk goes
// back with it.
TEST(DisplayLayout, KeptLinesLiveInTheArena) {
    test::CountedChunks chunks;
    DisplayLayout layout;
    {
        RecordArenaScope scope;
        layout = LayoutKeeping({"R#L1t: 24.5ms", std::string(300, 'y')}, &scope.Arena());
    }
    EXPECT_EQ(chunks.taken, 1);
    EXPECT_EQ(KeptOf(layout), (LineList{"stored", "R#L1t: 24.5ms", std::string(300, 'y')}));
    layout = {};
    EXPECT_EQ(chunks.givenBack, 1);
}

}  // namespace
}  // namespace tessaro
