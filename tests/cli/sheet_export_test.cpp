// tessaro-cli export-sheet, its files read back by readers that are not ours: the workbook by
// Debian's openpyxl, the comma-separated text by Python's csv module in the language's dialect.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "cli/cli_run.h"

namespace tessaro::cli {
namespace {

namespace fs = std::filesystem;
using test::RunWith;

const std::string kSite = std::string(TESSARO_TEST_DATA_DIR) + "/results/site.tsr";

// What a Python script prints.
std::string Python(const fs::path& script, const std::string& argument) {
    const std::string command =
        "/usr/bin/python3 '" + script.string() + "' '" + argument + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    if (!pipe) return out;
    std::array<char, 4096> buffer{};
    while (const std::size_t read = fread(buffer.data(), 1, buffer.size(), pipe.get()))
        out.append(buffer.data(), read);
    return out;
}

class SheetExport : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tessaro_sheet_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path Script(const std::string& text) {
        const fs::path path = dir_ / "read.py";
        std::ofstream(path) << text;
        return path;
    }
    fs::path dir_;
};

// Each cell as "type:value", rows by lines, cells by " | ": what the workbook holds, read
// without our code.
constexpr const char* kReadWorkbook = R"(import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.active
print("frozen", sheet.freeze_panes)
print("bold", all(cell.font.b for cell in sheet[1]))
for row in sheet.iter_rows():
    cells = []
    for cell in row:
        value = cell.value
        kind = "none" if value is None else type(value).__name__
        cells.append(kind + ":" + ("" if value is None else str(value)))
    print(" | ".join(cells))
)";

TEST_F(SheetExport, TheWorkbookHoldsNumbersDatesAndTextsUnderTitlesWithUnits) {
    const fs::path xlsx = dir_ / "site.xlsx";
    const auto run = RunWith({"export-sheet", kSite, "-o", xlsx.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string read = Python(Script(kReadWorkbook), xlsx.string());
    EXPECT_NE(read.find("frozen A2\n"), std::string::npos) << read;
    EXPECT_NE(read.find("bold True\n"), std::string::npos) << read;
    // Titles: the fixed ones, then the quantities with their units (the ohm sign as such).
    for (const char* title :
         {"str:Object | str:Board | str:Circuit | str:Measurement | str:Date | str:Time | "
          "str:Function | str:Verdict",
          "str:VOLT Uln [V]", "str:VOLT f [Hz]", "str:ISO Rlpe [M\xCE\xA9]", "str:RCD t [ms]"}) {
        EXPECT_NE(read.find(title), std::string::npos) << title << "\n" << read;
    }
    // One row per function line of the fixture (three), after the title row.
    const std::size_t rows = std::count(read.begin(), read.end(), '\n') - 3;
    EXPECT_EQ(rows, 3u) << read;
    // The voltage line of M1 on 12.03.2024 10:15: a date, a time and numbers.
    EXPECT_NE(read.find("str:House | str:Board | str:F1 | str:M1 | datetime:2024-03-12 00:00:00 | "
                        "time:10:15:00"),
              std::string::npos)
        << read;
    EXPECT_NE(read.find("float:231.4"), std::string::npos) << read;
    // A bound is kept as text, in the column's unit.
    EXPECT_NE(read.find("str:>199.9"), std::string::npos) << read;
}

constexpr const char* kReadCsv = R"(import sys, csv
dialect = sys.argv[1].split(":")[0]
with open(sys.argv[1].split(":", 1)[1], newline="", encoding="utf-8-sig") as f:
    rows = list(csv.reader(f, delimiter=";" if dialect == "de" else ","))
widths = {len(row) for row in rows}
print("rows", len(rows), "widths", sorted(widths))
print(rows[0][:3])
print(rows[1])
)";

TEST_F(SheetExport, TheCsvReadsInTheLanguagesDialect) {
    const struct {
        const char* language;  // empty: the program's default
        const char* dialect;
        const char* number;
    } cases[] = {{"", "en", "'231.4'"}, {"DEUTSCH", "de", "'231,4'"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialect);
        const fs::path home = dir_ / c.dialect;
        fs::create_directories(home / "config");
        if (*c.language) {
            std::ofstream(home / "config" / "Varnel Desk.ini")
                << "[Software\\Varnel Desk]\nLanguage=s:" << c.language << "\n";
        }
        const fs::path csvFile = dir_ / (std::string(c.dialect) + ".csv");
        const std::string cli = TESSARO_CLI_PROGRAM;
        ASSERT_EQ(std::system(("TESSARO_HOME='" + home.string() + "' '" + cli + "' export-sheet '" +
                               kSite + "' -o '" + csvFile.string() + "'")
                                  .c_str()),
                  0);
        const std::string read =
            Python(Script(kReadCsv), std::string(c.dialect) + ":" + csvFile.string());
        EXPECT_NE(read.find("rows 4 widths ["), std::string::npos) << read;
        // Every row has the title row's number of fields.
        EXPECT_TRUE(std::regex_search(read, std::regex(R"(widths \[\d+\]\n)"))) << read;
        EXPECT_NE(read.find(c.number), std::string::npos) << read;
        EXPECT_NE(read.find(*c.language ? "['Objekt', 'Verteiler', 'Stromkreis']"
                                        : "['Object', 'Board', 'Circuit']"),
                  std::string::npos)
            << read;
    }
}

TEST_F(SheetExport, BadArgumentsSayWhat) {
    const struct {
        std::vector<std::string> args;
        int code;
        const char* said;
    } cases[] = {{{"export-sheet", kSite}, 2, "no output file"},
                 {{"export-sheet", kSite, "-o", (dir_ / "x.txt").string()}, 1, ".xlsx or .csv"},
                 {{"export-sheet", kSite, "--item", "999", "-o", (dir_ / "x.csv").string()},
                  1,
                  "no item with ID 999"}};
    for (const auto& c : cases) {
        const auto run = RunWith(c.args);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace tessaro::cli
