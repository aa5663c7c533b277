// tessaro-cli send and instrument-data against vxsim on real pseudo-terminals: a structure sent
// to the instrument must come back from a download with the same names, types and nesting, and
// what was written must be in the instrument's memory.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "pty_simulator.h"

namespace {

namespace fs = std::filesystem;

using e2e::ReadText;
using e2e::Simulator;

class UploadOverPty : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("tessaro_e2e_upload_" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    int Cli(const std::string& arguments, const std::string& outFile = "stdout") {
        const std::string command = "TESSARO_HOME='" + folder_.string() + "' " + TESSARO_CLI_PATH +
                                    " " + arguments + " >'" + (folder_ / outFile).string() +
                                    "' 2>>'" + (folder_ / "stderr").string() + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Scenario(const std::string& name) const {
        return "--scenario " + std::string(VXSIM_SCENARIOS) + "/" + name;
    }
    // The structure items of a document as the command line shows them, one per line with its
    // indentation, name and type; measurements, identifiers and verdicts left out.
    std::vector<std::string> StructureOf(const fs::path& document) {
        EXPECT_EQ(Cli("show '" + document.string() + "'", "show"), 0);
        std::vector<std::string> lines;
        std::istringstream text(ReadText(folder_ / "show"));
        bool inTree = false;
        for (std::string line; std::getline(text, line);) {
            if (line == "Tree:") inTree = true;
            if (!inTree || line.find("[type ") == std::string::npos) continue;
            if (line.find("[type 23") != std::string::npos) continue;
            if (line.find("[type 24") != std::string::npos) continue;
            lines.push_back(line.substr(0, line.find(", id")));
        }
        return lines;
    }

    fs::path folder_;
};

TEST_F(UploadOverPty, SentStructureComesBackFromADownload) {
    const fs::path house = folder_ / "house.TSR";
    {
        Simulator source(Scenario("house.ini"));
        ASSERT_EQ(
            Cli("download --port " + source.Device() + " --model VX13 -o '" + house.string() + "'"),
            0)
            << ReadText(folder_ / "stderr");
    }
    const fs::path dump = folder_ / "memory.json";
    Simulator target(Scenario("upload.ini") + " --dump '" + dump.string() + "'");
    // The instrument's structure would be cleared: without --yes nothing is sent.
    EXPECT_EQ(Cli("send '" + house.string() + "' --port " + target.Device() + " --model VX13"), 2);
    EXPECT_NE(ReadText(folder_ / "stderr").find("--yes"), std::string::npos);
    EXPECT_EQ(ReadText(dump).find("House Miller"), std::string::npos);

    ASSERT_EQ(
        Cli("send '" + house.string() + "' --port " + target.Device() + " --model VX13 --yes"), 0)
        << ReadText(folder_ / "stderr");
    EXPECT_NE(ReadText(folder_ / "stdout").find("sent 10 items"), std::string::npos);
    EXPECT_NE(ReadText(dump).find("S2;4;1;2;1;0;8;Main earthing conductor"), std::string::npos);

    const fs::path back = folder_ / "back.TSR";
    ASSERT_EQ(
        Cli("download --port " + target.Device() + " --model VX13 -o '" + back.string() + "'"), 0)
        << ReadText(folder_ / "stderr");
    const std::vector<std::string> sent = StructureOf(house);
    EXPECT_EQ(sent.size(), 11u);  // the root and ten items
    EXPECT_EQ(StructureOf(back), sent);
}

TEST_F(UploadOverPty, InstrumentDataAreWrittenAndReadBack) {
    const fs::path dump = folder_ / "memory.json";
    Simulator instrument(Scenario("upload.ini") + " --dump '" + dump.string() + "'");
    ASSERT_EQ(Cli("instrument-data --port " + instrument.Device() +
                  " --model VX13 --set-clock --user-data 'Site A'"),
              0)
        << ReadText(folder_ / "stderr");
    const std::string memory = ReadText(dump);
    EXPECT_NE(memory.find("\"user_data\": \"Site A\""), std::string::npos) << memory;
    EXPECT_EQ(memory.find("\"clock\": \"\""), std::string::npos) << memory;
    const std::string printed = ReadText(folder_ / "stdout");
    EXPECT_NE(printed.find("\"user_data\": \"Site A\""), std::string::npos) << printed;
    EXPECT_NE(printed.find("\"serial\": \"21034567\""), std::string::npos) << printed;
}

// An older model that numbers the items itself and sends busy lines before every count: the
// structure must arrive with each item under its own parent.
TEST_F(UploadOverPty, AMultiLineInstrumentBusyBeforeItsCountsGetsTheWholeTree) {
    const fs::path house = folder_ / "house.TSR";
    {
        Simulator source(Scenario("house.ini"));
        ASSERT_EQ(
            Cli("download --port " + source.Device() + " --model VX13 -o '" + house.string() + "'"),
            0)
            << ReadText(folder_ / "stderr");
    }
    Simulator target(Scenario("grouped.ini") + " --busy 2");
    ASSERT_EQ(
        Cli("send '" + house.string() + "' --port " + target.Device() + " --model VX04 --yes"), 0)
        << ReadText(folder_ / "stderr");
    EXPECT_NE(ReadText(folder_ / "stderr").find("the instrument holds 4 items"), std::string::npos)
        << ReadText(folder_ / "stderr");

    const fs::path back = folder_ / "back.TSR";
    ASSERT_EQ(
        Cli("download --port " + target.Device() + " --model VX04 -o '" + back.string() + "'"), 0)
        << ReadText(folder_ / "stderr");
    // Older models keep 16 characters of a name: compare the nesting and the types.
    const auto shape = [](std::vector<std::string> lines) {
        for (std::string& line : lines) {
            const size_t indent = line.find_first_not_of(' ');
            line = line.substr(0, indent) + line.substr(line.find("[type "));
        }
        return lines;
    };
    EXPECT_EQ(shape(StructureOf(back)), shape(StructureOf(house)));
}

}  // namespace
