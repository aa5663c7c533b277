/*
 * Feeds the reader three kinds of input and checks what it keeps: bytes that are no document,
 * damaged copies of a version 7 fixture, and made-up files of many version numbers. Refused input
 * must leave a prepared document unchanged and give an error. A byte order mark and doubled
 * carriage returns must read like the clean file. Item blocks the reader cannot reach must still
 * open, flagged incomplete, with a warning that names a line. The same warning must come when the
 * file is read from disk sixteen bytes at a time, and a size limit refuses a file the default
 * options open.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "core/common/file_io.h"
#include "core/storage/document_reader.h"
#include "core/structure/item_types.h"
#include "core/structure/tree_editing.h"
#include "storage_test_support.h"

namespace tessaro {
namespace {

using namespace item_type;
namespace fs = std::filesystem;

// Fixtures come from the data folder the build passes in as TESSARO_TEST_DATA_DIR.
const fs::path kData = fs::path(TESSARO_TEST_DATA_DIR) / "storage";

using test::StorageReadOptions;

std::string SiteFile() {
    return ReadFileBytes(kData / "site_v7.tsr").value();
}

std::string Replace(std::string text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text. A replacement that contains the searched text,
    // such as "\r\n" to "\r\r\n", is therefore not matched again, and the loop ends.
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The tree with every item's result lines: what a reader must not lose.
std::string Contents(const StructureDocument& document) {
    // Ends with the count of report comments, so a reader that drops the comments section is
    // caught as well.
    std::string out;
    if (!document.Root()) return out;
    ForEachInSubtree(*document.Root(), [&](const StructureNode& node) {
        out += std::string(static_cast<size_t>(node.Level()) * 2, ' ') + node.Text() + " (" +
               std::to_string(node.data.Type) + ")";
        for (std::string_view line : node.data.ResultLines)
            out.append(" | ").append(line);
        out += "\n";
    });
    return out + "comments: " + std::to_string(document.reportComments.size()) + "\n";
}

StructureDocument& KeptDocument(StructureDocument& document) {
    // A root text and one item that a refused read must leave in place.
    document.SetRootText("kept");
    AddItem(document, kObject, nullptr);
    return document;
}

TEST(DamagedFiles, BytesThatAreNoDocumentAreRefusedAndTheDocumentStaysAsItWas) {
    // A fixed seed makes the noise the same on every run.
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    // The explicit length keeps the embedded NUL bytes, which a plain C string would cut off at
    // the first NUL.
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + noise;
    const std::string zip =
        std::string("PK\x03\x04\x14\0\0\0\x08\0", 10) + "site.TSR$StructureItems%\r\n" + noise;
    // "one long line" is 10 << 20 bytes of 'x' with no line end. The NUL case is 15 bytes: the 12
    // of "Version: 7\r\n", then a NUL with its line end, followed by the whole fixture.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"picture", png},
        {"random bytes", noise},
        {"archive", zip},
        {"one long line", std::string(10 << 20, 'x')},
        {"plain text", "Version: 7\r\nDear customer,\r\nID: 1\r\n"},
        {"NUL before the first section", std::string("Version: 7\r\n\0\r\n", 15) + SiteFile()},
    };
    for (const auto& c : cases) {
        StructureDocument document;
        KeptDocument(document);
        // Counted before the read, so any item a failed read added or removed shows.
        const size_t items = document.ItemCount();
        const ReadResult result = ReadDocumentBytes(document, c.bytes, StorageReadOptions());
        EXPECT_FALSE(result) << c.what;
        EXPECT_FALSE(result.error.empty()) << c.what;
        EXPECT_EQ(document.Root()->Text(), "kept") << c.what;
        EXPECT_EQ(document.ItemCount(), items) << c.what;
    }
}

TEST(DamagedFiles, AByteOrderMarkAndCrCrLfLineEndsReadLikeTheCleanFile) {
    StructureDocument clean;
    const ReadResult cleanResult = ReadDocumentBytes(clean, SiteFile(), StorageReadOptions());
    ASSERT_TRUE(cleanResult);
    ASSERT_GT(clean.ItemCount(), 3u);
    const std::string variants[] = {
        "\xEF\xBB\xBF" + SiteFile(),
        Replace(SiteFile(), "\r\n", "\r\r\n"),
        "\xEF\xBB\xBF" + Replace(SiteFile(), "\r\n", "\r\r\n"),
    };
    for (const std::string& bytes : variants) {
        StructureDocument document;
        const ReadResult result = ReadDocumentBytes(document, bytes, StorageReadOptions());
        ASSERT_TRUE(result);
        // None of the variants may raise a warning: the extra bytes must be taken as part of the
        // file's framing, not as content.
        EXPECT_FALSE(result.Incomplete()) << result.warning;
        EXPECT_EQ(result.version, 7);
        EXPECT_EQ(Contents(document), Contents(clean));
        EXPECT_EQ(document.instrumentData.SerialNo, clean.instrumentData.SerialNo);
        EXPECT_EQ(document.printHeader.OperatorLine1, clean.printHeader.OperatorLine1);
    }
}

TEST(DamagedFiles, ItemBlocksTheReaderDidNotReachOpenWithAWarningNamingTheLine) {
    const std::string site = SiteFile();
    const size_t firstItemLine = 39;  // "ID: 1" right after "$StructureItems%"
    const struct {
        const char* what;
        std::string bytes;
        size_t line;
    } cases[] = {
        {"no version line", site.substr(site.find('\n') + 1), firstItemLine - 1},
        {"misspelled items section", Replace(site, "$StructureItems%", "$StructurItems%"),
         firstItemLine},
        {"no end data section", Replace(site, "$EndTableData%\r\n", ""), firstItemLine - 1},
        {"an empty block stops the items",
         Replace(site, "----------1\r\n", "----------1\r\n----------\r\n"),
         firstItemLine + 11},  // "ID: 2", after the inserted empty block
        {"cut off inside the last block", site.substr(0, site.rfind("----------")), 0},
    };
    for (const auto& c : cases) {
        StructureDocument document;
        const ReadResult result = ReadDocumentBytes(document, c.bytes, StorageReadOptions());
        ASSERT_TRUE(result) << c.what << ": " << result.error;
        EXPECT_TRUE(result.Incomplete()) << c.what;
        EXPECT_TRUE(document.readIncompletely) << c.what;
        if (c.line != 0) {
            EXPECT_EQ(result.warningLine, c.line) << c.what << ": " << result.warning;
        }
        // The warning text must carry the same number as warningLine.
        EXPECT_NE(result.warning.find("line " + std::to_string(result.warningLine)),
                  std::string::npos)
            << c.what;
        // The same file opened a small window at a time finds the same.
        const fs::path file = fs::path(testing::TempDir()) / "unreached_blocks.TSR";
        ASSERT_EQ(WriteFileAtomically(file, c.bytes), "");
        ReadOptions smallWindow = StorageReadOptions();
        // Sixteen bytes is shorter than many lines and section markers, so they are split across
        // window boundaries.
        smallWindow.windowBytes = 16;
        StructureDocument opened;
        const ReadResult fromFile = ReadDocument(opened, file, smallWindow);
        EXPECT_EQ(fromFile.warning, result.warning) << c.what;
        fs::remove(file);
    }
    // The untouched fixture reads without a warning, which ties each warning above to its damage.
    StructureDocument whole;
    const ReadResult result = ReadDocumentBytes(whole, site, StorageReadOptions());
    EXPECT_FALSE(result.Incomplete()) << result.warning;
    EXPECT_FALSE(whole.readIncompletely);
}

TEST(DamagedFiles, EveryVersionNumberReadsAndANewerOneWarns) {
    // The number only chooses sections and keys: these versions have no comments section.
    const std::string head =
        "$InstrumentData%\r\n7: 42\r\n------\r\n$HeaderOperator%\r\n------\r\n"
        "$HeaderInstrData%\r\n------\r\n$EndTableData%\r\n------\r\n\r\n";
    // Only the version 32 case adds this section; the other versions' files have no comments
    // section at all.
    const std::string comments = "$ReportComments%\r\nNote\r\n------\r\n";
    const std::string items =
        "$StructureItems%\r\nID: 1\r\nPID: -1\r\nBID: -1\r\nName: House\r\nType: "
        "1\r\n----------1\r\n";
    // Versions up to 32 read without a warning; 33 and 99 are newer and open flagged incomplete.
    const struct {
        int version;
        bool withComments;
        bool warns;
    } cases[] = {{4, false, false}, {6, false, false}, {16, false, false},
                 {32, true, false}, {33, false, true}, {99, false, true}};
    for (const auto& c : cases) {
        StructureDocument document;
        const std::string file = "Version: " + std::to_string(c.version) + "\r\n" + head +
                                 (c.withComments ? comments : "") + items;
        const ReadResult result = ReadDocumentBytes(document, file, StorageReadOptions());
        ASSERT_TRUE(result) << c.version << ": " << result.error;
        EXPECT_EQ(result.version, c.version);
        EXPECT_EQ(result.Incomplete(), c.warns) << c.version << ": " << result.warning;
        // "7: 42" under the instrument section is expected to fill SerialNo in every version.
        EXPECT_EQ(document.instrumentData.SerialNo, "42") << c.version;
        EXPECT_EQ(document.reportComments.size(), c.withComments ? 1u : 0u) << c.version;
        // Two items: the root and House.
        ASSERT_EQ(document.ItemCount(), 2u) << c.version;
        EXPECT_EQ(document.Root()->Child(0).Text(), "House");
    }
}

TEST(DamagedFiles, AFileLargerThanTheLimitIsNotOpened) {
    const fs::path file = fs::temp_directory_path() / "tessaro-large-document.TSR";
    ASSERT_EQ(WriteFileAtomically(file, SiteFile()), "");
    ReadOptions options = StorageReadOptions();
    // With the limit at 1000 bytes the fixture is refused, and the error states a size in MB. The
    // default options open the same file, so the limit alone refused it.
    options.maxFileBytes = 1000;
    StructureDocument document;
    const ReadResult refused = ReadDocument(document, file, options);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error.find("MB"), std::string::npos);
    EXPECT_TRUE(ReadDocument(document, file, StorageReadOptions()));
    fs::remove(file);
}

}  // namespace
}  // namespace tessaro
