/*
 * Checks that LineCursor gives the same lines, line numbers and end positions whether it reads all
 * bytes at once or a file through a FileWindow of any size. Each text is first read by a cursor
 * over the whole bytes, with the byte-order mark removed, and that list is the expected result for
 * every window size, also after Rewind and after Seek to the end of the first line. Further tests
 * check that pinned bytes remain viewable while the window moves on, and that a whole document
 * read through small windows serializes to the same text as one read from memory.
 */
#include "core/storage/line_cursor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/common/file_io.h"
#include "core/storage/document_reader.h"
#include "core/storage/document_shape.h"
#include "core/storage/document_writer.h"
#include "storage_test_support.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

// One line as the cursor reports it, with the line number and the cursor's position just after it;
// positionAfter is what Seek takes to resume with the next line.
struct SeenLine {
    std::string text;
    size_t number, positionAfter;
    bool operator==(const SeenLine&) const = default;
};

// Drains the cursor from where it stands, so after Rewind or Seek it collects only the remaining
// lines.
std::vector<SeenLine> AllLines(LineCursor& lines) {
    std::vector<SeenLine> seen;
    std::string_view line;
    while (lines.Next(line))
        seen.push_back({std::string(line), lines.LineNumber(), lines.Position()});
    return seen;
}

// Writes the bytes to a temporary file for the object's lifetime; the name is taken from the
// object's address, so two FileOf alive at once never share a file.
class FileOf {
public:
    explicit FileOf(std::string_view bytes)
        : path_(fs::path(testing::TempDir()) /
                ("cursor_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)))) {
        EXPECT_EQ(WriteFileAtomically(path_, bytes), "");
    }
    ~FileOf() { fs::remove(path_); }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Line ends that straddle a window's edge, a byte-order mark, lines longer than the window:
// the file cursor must see exactly what the cursor over all bytes sees, at every window size.
TEST(LineCursor, AFileReadAWindowAtATimeGivesTheLinesOfTheWholeBytes) {
    // Covers CRLF, lone CR and LF mixed, CR runs before LF, a trailing CR, a byte-order mark and
    // lines longer than most windows; a window of 1 makes every line end straddle an edge.
    const std::string texts[] = {
        "",
        "one line without an end",
        "a\r\nb\r\n\r\nc\r\n",
        "a\nb\rc\r\r\nd\r\r\r\ne",
        "ends with CR\r",
        "ends with CR CR\r\r",
        "\xEF\xBB\xBFVersion: 7\r\n$StructureItems%\r\n",
        std::string(40, 'x') + "\r\n" + std::string(3, 'y') + "\r\r\n" + std::string(70, 'z'),
    };
    for (const std::string& text : texts) {
        // The expected lines are taken from the bytes without the mark, so the file cursor must
        // drop the mark itself.
        LineCursor whole(WithoutByteOrderMark(text));
        const std::vector<SeenLine> expected = AllLines(whole);
        const FileOf file(text);
        for (size_t window : {1, 2, 3, 4, 5, 7, 16, 4096}) {
            SCOPED_TRACE(testing::Message()
                         << "window " << window << ", text " << testing::PrintToString(text));
            FileWindow bytes(file.Path(), window);
            LineCursor lines(bytes);
            EXPECT_EQ(AllLines(lines), expected);
            EXPECT_TRUE(lines.AtEnd());
            // Back to the start, and on from a position in the middle.
            lines.Rewind();
            EXPECT_EQ(AllLines(lines), expected);
            if (expected.size() > 1) {
                // Seek needs both the byte position and the line number, so that line numbers
                // after it go on from 2.
                lines.Seek(expected[0].positionAfter, expected[0].number);
                EXPECT_EQ(AllLines(lines),
                          std::vector<SeenLine>(expected.begin() + 1, expected.end()));
            }
            EXPECT_FALSE(lines.Failed());
        }
    }
}

// With an 8-byte window each 20-odd-byte line spans several windows; pinning the position after
// the first line keeps every later line viewable by its offset after the cursor has passed it.
TEST(LineCursor, PinnedBytesStayWhileTheWindowMovesOn) {
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "Key" + std::to_string(i) + ": value " + std::to_string(i * i) + "\r\n";
    const FileOf file(text);
    FileWindow bytes(file.Path(), 8);
    LineCursor lines(bytes);
    std::string_view line;
    ASSERT_TRUE(lines.Next(line));
    lines.Pin(lines.Position());
    std::vector<std::pair<size_t, size_t>> spans;
    // PositionOf gives the line's offset within the file, which View takes back later.
    while (lines.Next(line))
        spans.emplace_back(lines.PositionOf(line), line.size());
    ASSERT_EQ(spans.size(), 49u);
    for (size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(lines.View(spans[i].first, spans[i].second),
                  std::string_view(text).substr(spans[i].first, spans[i].second));
    }
}

// Every key of a full document, read through windows far smaller than one item block.
TEST(LineCursor, ADocumentReadThroughSmallWindowsIsTheDocumentReadWhole) {
    // The whole-bytes read is serialized once and that text is the expected result for each window
    // size.
    const fs::path fixture = fs::path(TESSARO_TEST_DATA_DIR) / "storage" / "site_v7.tsr";
    const auto bytes = ReadFileBytes(fixture);
    ASSERT_TRUE(bytes);
    StructureDocument whole;
    ASSERT_TRUE(ReadDocumentBytes(whole, *bytes, test::StorageReadOptions()));
    const std::string expected = SerializeDocument(whole);
    // A window of 1 byte is far smaller than any item block; 1 << 18 is 262,144 bytes.
    for (size_t window : {1, 64, 1000, 1 << 18}) {
        SCOPED_TRACE(window);
        ReadOptions options = test::StorageReadOptions();
        options.windowBytes = window;
        StructureDocument read;
        const ReadResult result = ReadDocument(read, fixture, options);
        ASSERT_TRUE(result) << result.error;
        EXPECT_FALSE(result.Incomplete()) << result.warning;
        EXPECT_EQ(SerializeDocument(read), expected);
    }
}

}  // namespace
}  // namespace tessaro
