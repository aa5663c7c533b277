/*
 * Drives the pv-export and graph commands in this process against a PV fixture. pv-export must
 * give the same bytes on stdout and in a file, and --item narrows it to one item. graph writes PNG
 * or PDF by the output's extension. Both commands answer bad arguments with 2 and failures with 1,
 * and name the cause on stderr.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/cli_command.h"
#include "cli/cli_run.h"
#include "core/common/file_io.h"

namespace tessaro::cli {
namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(TESSARO_TEST_DATA_DIR) / "pv" / "pv_site.tsr";

using test::CliRun;
// A constant pointer to the inline RunWith, only a shorter name for it.
constexpr auto Cli = test::RunWith;

class PvCommands : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("tessaro-cli-pv-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(PvCommands, PvExportWritesTheSameBytesToAFileAsToTheOutput) {
    const CliRun shown = Cli({"pv-export", kFixture.string()});
    ASSERT_EQ(shown.code, 0) << shown.err;
    // One row of the export: CRLF line ends, tab-separated fields, and the item's path joined by
    // backslashes.
    EXPECT_NE(shown.out.find("\r\nObject1\\Block2\\Hall 1,2\t14,03,2026  11:20\t"),
              std::string::npos);
    const fs::path target = folder_ / "new" / "IV_Analyse.txt";
    const CliRun written = Cli({"pv-export", kFixture.string(), "-o", target.string()});
    ASSERT_EQ(written.code, 0) << written.err;
    // The file is compared byte for byte with the first run's stdout, and its folder "new" did not
    // exist before the run.
    EXPECT_EQ(ReadFileBytes(target).value_or(""), shown.out) << "the folder is made when missing";

    // One item: only its measurements.
    const CliRun panel = Cli({"pv-export", kFixture.string(), "--item", "5"});
    ASSERT_EQ(panel.code, 0);
    EXPECT_EQ(std::count(panel.out.begin(), panel.out.end(), '\n'), 4);
}

TEST_F(PvCommands, PvExportRefusesBadArguments) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    // Arguments that cannot be used give 2, and a missing item, file or unwritable target gives 1.
    // A folder under /proc cannot be made, so that write fails and the message names the path.
    const Case cases[] = {
        {{"pv-export"}, 2, "no document given"},
        {{"pv-export", kFixture.string(), "--item", "x"}, 2, "--item needs an item ID"},
        {{"pv-export", kFixture.string(), "--item", "99"}, 1, "no item with ID 99"},
        {{"pv-export", (folder_ / "none.tsr").string()}, 1, "none.tsr"},
        {{"pv-export", kFixture.string(), "-o", "/proc/none/x.txt"}, 1, "/proc/none/x.txt"},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.code, c.code) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST_F(PvCommands, GraphWritesPictureAndPdf) {
    const fs::path png = folder_ / "curve.png";
    CliRun run =
        Cli({"graph", kFixture.string(), "--item", "4", "--cursor", "3", "-o", png.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string picture = ReadFileBytes(png).value_or("");
    // The PNG signature puts the letters PNG at bytes 1 to 3, after the byte 0x89.
    ASSERT_GT(picture.size(), 1000u);
    EXPECT_EQ(picture.substr(1, 3), "PNG");

    const fs::path pdf = folder_ / "curve.pdf";
    run = Cli({"graph", kFixture.string(), "--item", "4", "-o", pdf.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string document = ReadFileBytes(pdf).value_or("");
    EXPECT_TRUE(document.starts_with("%PDF"));
    // In the PDF's page tree, /Count gives the number of pages.
    EXPECT_NE(document.find("/Count 2"), std::string::npos) << "one page per chart";
}

TEST_F(PvCommands, GraphDrawsAnInsulationTestersMeasurementGraph) {
    // Same command on a second fixture, whose item 6 does hold a graph, which must be drawn.
    const fs::path png = folder_ / "step.png";
    const CliRun run =
        Cli({"graph", (fs::path(TESSARO_TEST_DATA_DIR) / "pv" / "graph_site.tsr").string(),
             "--item", "6", "-o", png.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(png).value_or("").substr(1, 3), "PNG");
}

TEST_F(PvCommands, GraphSaysWhatIsMissing) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    // A missing --item or -o gives 2. Item 6 of this fixture holds no graph and an unknown
    // extension cannot be written; both give 1.
    const Case cases[] = {
        {{"graph", kFixture.string(), "-o", "x.png"}, 2, "--item"},
        {{"graph", kFixture.string(), "--item", "4"}, 2, "no output file"},
        {{"graph", kFixture.string(), "--item", "6", "-o", (folder_ / "x.png").string()},
         1,
         "holds no graph"},
        {{"graph", kFixture.string(), "--item", "4", "-o", (folder_ / "x.unknown").string()},
         1,
         "x.unknown"},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.code, c.code) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace tessaro::cli
