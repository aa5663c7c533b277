/*
 * Checks the recent-file list. Reopening a file moves it to the front without a duplicate, and two
 * spellings of one path count once. Only the four newest are stored, under File_1 to File_4, and
 * long paths are shortened for the menu.
 */
#include "core/shell/recent_files.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(RecentFiles, AFileOpenedAgainMovesToTheFrontOnce) {
    RecentFileList list;
    // A, A, B, A: the repeats collapse, so two entries remain with A newest. Newest counts from 1
    // and gives "" past the end.
    for (const char* path : {"/r/A.TSR", "/r/A.TSR", "/r/B.TSR", "/r/A.TSR"}) list.Add(path);
    EXPECT_EQ(list.Size(), 2);
    EXPECT_EQ(list.Newest(1), "/r/A.TSR");
    EXPECT_EQ(list.Newest(2), "/r/B.TSR");
    EXPECT_EQ(list.Newest(3), "");
}

// Four entries, the third opened again: it is listed once, and none of the others is lost.
TEST(RecentFiles, TheSameFileUnderAnotherSpellingCountsOnce) {
    RecentFileList list;
    for (const char* path : {"/r/1.TSR", "/r/2.TSR", "/r/3.TSR", "/r/4.TSR"})
        list.Add(path);
    // The spelling added last is the one listed, and the older "/r/2.TSR" is the entry dropped,
    // not any other.
    list.Add("/r/x/../2.TSR");
    EXPECT_EQ(list.Size(), 4);
    EXPECT_EQ(list.Newest(1), "/r/x/../2.TSR");
    EXPECT_EQ(list.Newest(2), "/r/4.TSR");
    EXPECT_EQ(list.Newest(3), "/r/3.TSR");
    EXPECT_EQ(list.Newest(4), "/r/1.TSR");
    EXPECT_TRUE(SameDocumentPath("/r/./a/../B.TSR", "/r/B.TSR"));
    // Paths compare case-sensitively once "." and ".." are resolved.
    EXPECT_FALSE(SameDocumentPath("/r/B.TSR", "/r/b.TSR"));
}

TEST(RecentFiles, StoresTheFourNewestNewestFirst) {
    RecentFileList list;
    // Five paths but four slots: "1" is dropped, File_1 holds the newest "5" and File_4 holds "2".
    for (const char* path : {"1", "2", "3", "4", "5"}) list.Add(path);
    MemorySettingsStore settings;
    list.Save(settings);
    EXPECT_EQ(settings.ReadString("File_1", ""), "5");
    EXPECT_EQ(settings.ReadString("File_4", ""), "2");

    RecentFileList shortList;
    shortList.Add("only");
    shortList.Save(settings);
    EXPECT_EQ(settings.ReadString("File_1", "?"), "only");
    EXPECT_EQ(settings.ReadString("File_2", "?"), "");  // written empty

    // list is saved again so that the store holds four entries before Load, overwriting the short
    // list's empty slots.
    RecentFileList reloaded;
    list.Save(settings);
    reloaded.Load(settings);
    EXPECT_EQ(reloaded.Size(), 4);
    EXPECT_EQ(reloaded.Newest(1), "5");
    EXPECT_EQ(reloaded.Newest(4), "2");
}

TEST(RecentFiles, ShortenedPaths) {
    struct Case {
        std::string path, shown;
    };
    // A path with no separator stays whole however long it is.
    const Case cases[] = {
        {"C:\\a\\b.TSR", "C:\\a\\b.TSR"},  // 15 characters or fewer: whole
        {"C:\\Results\\Installation Mayer.TSR", "...\\Installation Mayer.TSR"},
        {"C:\\Results\\Sub\\x.TSR", "...\\Results\\Sub\\x.TSR"},  // stops at the first "\" past 15
        {"/home/anna/Results/Hall 3.TSR", ".../Results/Hall 3.TSR"},
        {"NoSeparatorsButVeryLongName.TSR", "NoSeparatorsButVeryLongName.TSR"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShortenedPath(c.path), c.shown) << c.path;
    EXPECT_EQ(RecentEntryCaption(2, "C:\\a\\b.TSR"), "2: C:\\a\\b.TSR");
}

}  // namespace
}  // namespace tessaro
