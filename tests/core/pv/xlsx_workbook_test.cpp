/*
 * Tests a workbook writer that takes the sheet XML from a PartText producer, one piece per call.
 * Read back, the workbook must give the same cells whatever size the pieces are, and the same
 * cells as a package built in memory. A failed write must leave an existing file as it was. The
 * fixture gives each test an empty temporary folder named after the test and deletes it
 * afterwards.
 */
#include "core/workbook/xlsx_workbook.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "core/common/file_io.h"

namespace tessaro::workbook {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, gone afterwards.
class StreamedWorkbook : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is in the folder name, so tests never share files. remove_all first
        // clears anything left behind by an interrupted earlier run.
        folder_ = fs::temp_directory_path() /
                  ("tessaro_workbook_" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

// Row `row` of the test sheet: a text that needs escaping, a number, and every tenth row a gap.
std::string RowXml(int row) {
    // Column A holds escaped inline text, and column C holds row + 0.25 unless the row is a
    // multiple of ten. For example, row 3 gives "Row <3> & more" and 3.25, while row 20 has no C
    // cell. Column B is never written, yet ColumnCount is still 3.
    std::string xml = "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) +
                      "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" +
                      XmlText("Row <" + std::to_string(row) + "> & more") + "</t></is></c>";
    if (row % 10 != 0)
        xml += "<c r=\"C" + std::to_string(row) + "\"><v>" + std::to_string(row) + ".25</v></c>";
    return xml + "</row>";
}

constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
constexpr std::string_view kTail = "</sheetData></worksheet>";

// The sheet's text in pieces of `rowsPerPiece` rows.
PartText Pieces(int rows, int rowsPerPiece, std::size_t* total) {
    // next is the last row written so far. Each call appends to out and never clears it: the head
    // goes in on the first call, then up to rowsPerPiece rows, then the tail once next reaches
    // rows. After that the producer returns false. For example, with 3 rows and 1 row per piece,
    // the calls give head+row 1, row 2, row 3+tail, and then false.
    return [rows, rowsPerPiece, total, next = 0, ended = false](std::string& out) mutable {
        if (ended) return false;
        if (next == 0) out += kHead;
        for (int i = 0; i < rowsPerPiece && next < rows; ++i)
            out += RowXml(++next);
        if (next == rows) {
            out += kTail;
            ended = true;
        }
        *total += out.size();
        return true;
    };
}

void ExpectRows(const Sheet& sheet, int rows) {
    // This is an ASSERT, so a wrong row count stops the test before the loop reads cells that are
    // not there.
    ASSERT_EQ(sheet.RowCount(), rows);
    EXPECT_EQ(sheet.ColumnCount(), 3);
    for (int row = 1; row <= rows; ++row) {
        ASSERT_EQ(sheet.Cell(row, 1), CellValue::Text("Row <" + std::to_string(row) + "> & more"))
            << row;
        EXPECT_EQ(sheet.Cell(row, 2), CellValue{}) << row;
        // For example, row 21 must be the number 21.25, and row 20 must be empty.
        EXPECT_EQ(sheet.Cell(row, 3), row % 10 != 0 ? CellValue::Number(row + 0.25) : CellValue{})
            << row;
    }
}

TEST_F(StreamedWorkbook, ReadsBackWithTheSameCellsWhateverThePieces) {
    constexpr int kRows = 6000;  // several chunks of sheet text
    // 1 row gives one piece per row. 97 does not divide 6000, so the last piece is short. kRows
    // puts the whole sheet into a single piece.
    for (const int rowsPerPiece : {1, 97, kRows}) {
        const fs::path path = folder_ / ("sheet" + std::to_string(rowsPerPiece) + ".xlsx");
        std::size_t total = 0;
        // An empty return means the write succeeded; otherwise the return holds the error text.
        ASSERT_EQ(
            WriteWorkbookPackage(path, Pieces(kRows, rowsPerPiece, &total), "Rows & <more>", {}),
            "");
        // The produced text is bigger than three chunks, so the write has to cross chunk
        // boundaries.
        EXPECT_GT(total, 3 * kPartChunkBytes);
        const WorkbookRead read = ReadWorkbook(path);
        ASSERT_TRUE(read.sheet) << read.error;
        ExpectRows(*read.sheet, kRows);
    }
}

TEST_F(StreamedWorkbook, SameCellsAsTheWorkbookBuiltInMemory) {
    std::size_t total = 0;
    std::string whole;
    const PartText pieces = Pieces(2000, 50, &total);
    // The loop body is empty because each call appends to whole by itself. The loop ends when the
    // producer reports that it has finished.
    while (pieces(whole)) {
    }
    const WorkbookRead inMemory = ReadWorkbookBytes(WorkbookPackage(whole, "Sheet1", {}));
    ASSERT_TRUE(inMemory.sheet) << inMemory.error;
    const fs::path path = folder_ / "sheet.xlsx";
    // A new producer is needed here, because the first one returns false once it has been drained.
    ASSERT_EQ(WriteWorkbookPackage(path, Pieces(2000, 50, &total), "Sheet1", {}), "");
    const WorkbookRead streamed = ReadWorkbook(path);
    ASSERT_TRUE(streamed.sheet) << streamed.error;
    ExpectRows(*streamed.sheet, 2000);
    ExpectRows(*inMemory.sheet, 2000);
}

TEST_F(StreamedWorkbook, AFailedWriteLeavesTheOldFileAlone) {
    const fs::path path = folder_ / "old.xlsx";
    ASSERT_TRUE(WriteFileAtomically(path, "the old file").empty());
    int calls = 0;
    // The first two calls each hand out one full chunk, and the third throws. The write therefore
    // fails partway through.
    const PartText failing = [&calls](std::string& out) -> bool {
        if (++calls == 3) throw std::runtime_error("no more rows");
        out.assign(kPartChunkBytes, ' ');
        return true;
    };
    EXPECT_NE(WriteWorkbookPackage(path, failing, "Sheet1", {}), "");
    EXPECT_EQ(ReadFileBytes(path).value_or(""), "the old file");
    std::size_t files = 0;
    // The old file should be the only entry in the folder.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_))
        ++files;
    EXPECT_EQ(files, 1u) << "no half-written file is left beside it";

    // Writing into a folder that does not exist must also return an error.
    EXPECT_NE(
        WriteWorkbookPackage(folder_ / "missing" / "x.xlsx", Pieces(3, 1, &files), "Sheet1", {}),
        "");
}

}  // namespace
}  // namespace tessaro::workbook
