/*
 * Tests line splitting and atomic file replacement. ForEachLine is checked through a helper that
 * gathers its callbacks. A fixture gives each test its own empty temporary folder, in which
 * WriteFileAtomically, AtomicFileWriter and ReadFileBytes are exercised. Data goes first to a
 * temporary file beside the target, and only Commit puts it under the target name. The cleanup
 * test depends on temporary names of the form "<target>.tmp-<process id>-<counter>".
 */
#include "core/common/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace tessaro {
namespace {

// Copies each reported view into a string, since the views point into bytes and are only valid
// while bytes is.
std::vector<std::string> Lines(std::string_view bytes) {
    std::vector<std::string> lines;
    ForEachLine(bytes, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

TEST(FileIo, SplitsEveryLineEnding) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Lines("a\r\nb\nc\rd"), (V{"a", "b", "c", "d"}));
    // A final terminator adds no empty last line, while the empty line between two CRLF pairs does
    // count, so three lines come back.
    EXPECT_EQ(Lines("a\r\n\r\nb\r\n"), (V{"a", "", "b"}));
    EXPECT_EQ(Lines(""), V{});
    // A lone "\n" still yields one empty line, unlike the empty input above, which yields none.
    EXPECT_EQ(Lines("\n"), V{""});
}

class AtomicWrite : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test name go into the folder name, so runs and tests never share
        // a folder.
        folder_ =
            std::filesystem::temp_directory_path() /
            ("tessaro-fileio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an earlier run with the same seed and test left, so every test starts
        // from an empty folder.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        // Gives the owner full rights again before removal, so remove_all can delete the folder
        // even if a test changed its permissions.
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
};

TEST_F(AtomicWrite, ReplacesTheFileAndLeavesNoTemporary) {
    const auto file = folder_ / "doc.TSR";
    ASSERT_EQ(WriteFileAtomically(file, "old"), "");
    // The explicit length 9 keeps the embedded NUL and the bytes after it, which a plain C string
    // would cut off.
    ASSERT_EQ(WriteFileAtomically(file, std::string("new\0bytes", 9)), "");
    EXPECT_EQ(ReadFileBytes(file), std::string("new\0bytes", 9));
    // Exactly one entry means the second save replaced the file and left no temporary beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

TEST_F(AtomicWrite, AFailedWriteKeepsTheOldFile) {
    const auto file = folder_ / "doc.TSR";
    ASSERT_EQ(WriteFileAtomically(file, "old contents"), "");
    // A folder in place of the target cannot be replaced by a file.
    const auto blocked = folder_ / "blocked";
    std::filesystem::create_directories(blocked / "inner");
    EXPECT_NE(WriteFileAtomically(blocked, "new"), "");
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inner"));
    // A target whose parent folder does not exist also fails with a non-empty message instead of
    // creating the folder.
    EXPECT_NE(WriteFileAtomically(folder_ / "missing-folder" / "x.TSR", "new"), "");
    EXPECT_EQ(ReadFileBytes(file), "old contents");
}

TEST_F(AtomicWrite, UntilCommitTheTemporaryFileStartsWithNulAndIsWrittenInFullAfter) {
    const auto file = folder_ / "doc.TSR";
    AtomicFileWriter writer(file);
    ASSERT_TRUE(writer.Write("Version: 7\r\n"));
    ASSERT_TRUE(writer.Write("$StructureItems%\r\n"));
    // Flushes every open C output stream, so reading the temporary file sees the bytes written so
    // far.
    std::fflush(nullptr);
    const auto partial = ReadFileBytes(writer.TemporaryPath());
    ASSERT_TRUE(partial.has_value());
    // Length 30 is 12 bytes of "Version: 7\r\n" plus 18 bytes of the second line; the first of
    // them reads as NUL before Commit.
    EXPECT_EQ(*partial, std::string("\0ersion: 7\r\n$StructureItems%\r\n", 30));
    // After Commit the target holds the real first byte 'V', and the temporary name no longer
    // exists.
    ASSERT_EQ(writer.Commit(), "");
    EXPECT_EQ(ReadFileBytes(file), "Version: 7\r\n$StructureItems%\r\n");
    EXPECT_FALSE(std::filesystem::exists(writer.TemporaryPath()));
}

TEST_F(AtomicWrite, TheNextSaveRemovesWhatDeadSavesOfTheSameFileLeft) {
    const auto file = folder_ / "doc.TSR";
    const struct {
        std::string name;
        bool removed;
    } leftovers[] = {
        {"doc.TSR.tmp-999999999-0", true},  // no such process
        {"doc.TSR.tmp-999999998-17", true},
        {"doc.TSR.tmp-1-3", false},            // a process that runs: its save may be going on
        {"other.TSR.tmp-999999999-0", false},  // another document's
        {"doc.TSR.tmp-x-0", false},            // not our naming
        {"doc.TSR.tmp-999999999-0.keep", false},
    };
    // Each leftover is written as a complete file under exactly that name.
    for (const auto& leftover : leftovers)
        ASSERT_EQ(WriteFileAtomically(folder_ / leftover.name, "partial"), "");
    // The save still running belongs to this process, so its temporary must survive the sweep that
    // the next save does.
    AtomicFileWriter running(file);  // a save of this process that is still going on
    ASSERT_TRUE(running.Write("Version: 7"));
    // This save of doc.TSR is what removes the dead leftovers checked below.
    ASSERT_EQ(WriteFileAtomically(file, "Version: 7\r\n"), "");
    for (const auto& leftover : leftovers)
        EXPECT_EQ(std::filesystem::exists(folder_ / leftover.name), !leftover.removed)
            << leftover.name;
    EXPECT_TRUE(std::filesystem::exists(running.TemporaryPath()));
    EXPECT_EQ(running.Commit(), "");
    EXPECT_EQ(ReadFileBytes(file), "Version: 7");
}

TEST_F(AtomicWrite, ReadingAMissingFileGivesNothing) {
    EXPECT_FALSE(ReadFileBytes(folder_ / "none").has_value());
}

}  // namespace
}  // namespace tessaro
