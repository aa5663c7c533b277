// tessaro-cli download against vxsim on real pseudo-terminals, paced at the line rate: every
// family, two rates, with and without the faults the flows must survive. What arrives must be
// the same whatever went wrong on the way, and a recorded log must play back to it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pty_simulator.h"

namespace {

namespace fs = std::filesystem;

using e2e::ReadText;
using e2e::Simulator;

class DownloadOverPty : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("tessaro_e2e_download_" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Runs the command line with TESSARO_HOME in the test folder; returns the exit code.
    int Cli(const std::string& arguments) {
        const std::string command = "TESSARO_HOME='" + folder_.string() + "' " + TESSARO_CLI_PATH +
                                    " " + arguments + " 2>>'" + (folder_ / "stderr").string() + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The document as received ("--raw") from one download.
    std::string Download(const std::string& simulatorArguments, const std::string& model, int baud,
                         const std::string& name) {
        Simulator simulator("--scenario " + std::string(VXSIM_SCENARIOS) + "/" +
                            simulatorArguments + " --throttle");
        const fs::path raw = folder_ / (name + ".raw");
        const int code =
            Cli("download --port " + simulator.Device() + " --baud " + std::to_string(baud) +
                " --model " + model + " -o '" + (folder_ / (name + ".TSR")).string() + "' --raw '" +
                raw.string() + "' --log '" + (folder_ / (name + ".log")).string() + "'");
        EXPECT_EQ(code, 0) << ReadText(folder_ / "stderr");
        return ReadText(raw);
    }
    size_t ResultCount(const std::string& raw) {
        size_t count = 0;
        for (const char* type : {"\nType: 23\r", "\nType: 24\r"}) {
            for (size_t at = 0; (at = raw.find(type, at)) != std::string::npos; ++at)
                ++count;
        }
        return count;
    }

    fs::path folder_;
};

TEST_F(DownloadOverPty, EveryFamilyAtTwoRatesWithAndWithoutFaults) {
    struct Case {
        const char* scenario;
        const char* model;
        size_t results;
        const char* faults;  // each gives the same document as the clean run
    };
    const Case cases[] = {
        {"house.ini", "VX13", 11, "--ser2-record 3 --bad-check-record 4 --noise-record 5 --busy 1"},
        {"commercial.ini", "VX10", 9, "--drop-record 2"},
        {"grouped.ini", "VX04", 2, ""},
        {"installation_b.ini", "VX05", 4, ""},
        {"insulation.ini", "VX14", 4, ""},
        {"machine.ini", "VX33", 4, ""},
    };
    for (const Case& c : cases) {
        for (const int baud : {115200, 9600}) {
            SCOPED_TRACE(std::string(c.scenario) + " at " + std::to_string(baud));
            const std::string clean = Download(c.scenario, c.model, baud, "clean");
            EXPECT_EQ(ResultCount(clean), c.results);
            if (*c.faults) {
                EXPECT_EQ(
                    Download(std::string(c.scenario) + " " + c.faults, c.model, baud, "faults"),
                    clean);
            }
        }
    }
}

// A machine tester with more than 255 measurements: the count's high byte is still on the line
// when the three-byte header is complete, at a slow rate and at a fast one. A transfer that
// stops before the count is reached keeps what arrived and says it is incomplete.
TEST_F(DownloadOverPty, AFamilyCMemoryBeyond255RecordsArrivesWhole) {
    const fs::path scenario = folder_ / "many.ini";
    {
        std::ofstream out(scenario);
        // A quick instrument: the time goes to the line, not to its pauses.
        out << "[instrument]\nmodel=VX33\nname=Machine tester\nfirmware=3.2\nserial=33000419\n"
               "\n[faults]\nreply_delay_ms=1\n"
               "\n[byte_records]\n";
        for (int i = 1; i <= 300; ++i) {
            // Insulation results of machine 1 numbered from 1, each at its own minute (BCD).
            const auto bcd = [](int value) { return value / 10 * 16 + value % 10; };
            char record[128];
            std::snprintf(record, sizeof record,
                          "%d=01 01 %02X %02X 03 00 69 %02X %02X 13 12 26 2A 01 23 00 FF FF 00 FF "
                          "FF\n",
                          i, i >> 8, i & 0xFF, bcd(8 + i / 60), bcd(i % 60));
            out << record;
        }
    }
    struct Case {
        int baud;
        const char* fault;
        int exitCode;
        size_t results;
    };
    const Case cases[] = {
        {4800, "", 0, 300},
        {115200, "", 0, 300},
        {115200, "--silent-after 270", 3, 270},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.baud) + " baud " + c.fault);
        fs::remove(folder_ / "stderr");
        Simulator simulator("--scenario '" + scenario.string() + "' --throttle " + c.fault);
        const fs::path raw = folder_ / "many.raw";
        fs::remove(raw);
        EXPECT_EQ(Cli("download --port " + simulator.Device() + " --baud " +
                      std::to_string(c.baud) + " --model VX33 -o '" +
                      (folder_ / "many.TSR").string() + "' --raw '" + raw.string() + "'"),
                  c.exitCode)
            << ReadText(folder_ / "stderr");
        EXPECT_EQ(ResultCount(ReadText(raw)), c.results);
        if (c.exitCode == 3) {
            EXPECT_NE(ReadText(folder_ / "stderr").find("the download is incomplete"),
                      std::string::npos)
                << ReadText(folder_ / "stderr");
        }
    }
}

TEST_F(DownloadOverPty, ARecordedDownloadPlaysBackToTheSameDocument) {
    const std::string received = Download("house.ini --noise-record 2", "VX13", 115200, "recorded");
    const fs::path replayed = folder_ / "replayed.raw";
    ASSERT_EQ(Cli("replay '" + (folder_ / "recorded.log").string() + "' -o '" +
                  (folder_ / "replayed.TSR").string() + "' --raw '" + replayed.string() + "'"),
              0)
        << ReadText(folder_ / "stderr");
    EXPECT_EQ(ReadText(replayed), received);
    EXPECT_EQ(ReadText(folder_ / "replayed.TSR"), ReadText(folder_ / "recorded.TSR"));
}

// An insulation tester's diagnostic test comes with its curve: the curve stays with the
// measurement through saving and reopening, and Draw Graph draws it from the saved file.
TEST_F(DownloadOverPty, AGraphFromTheInstrumentSurvivesSavingAndDraws) {
    const fs::path scenario = folder_ / "graph.ini";
    {
        std::ofstream out(scenario);
        out << "[instrument]\nmodel=VX14\nclass=40\nname=Insulation tester\nmodel_text=VX 14\n"
               "firmware=1.0.3\nhardware=HW 1.0\nserial=14000877\nmaker_data=Varnel_Service\n"
               "calibration=2026-02-10\n\n[byte_records]\n"
               "1=00 03 00 00 04 \"R\" 00 00 \"1\" 00 \"R\" 01 03 \"85.0\" 00 \"R\" 02 01 "
               "\"5000\" 00 \"R\" 0D 00 \"1.45\" 00 \"P\" 40 01 \"5000\" 00 \"T\" \"11:05\" 00 "
               "\"D\" \"13.12.2026\" 00\n"
               // a header (kind, start, the three axes), a part that is skipped, three points
               "1.graph=4;261213110500;5000000000;100000;4000000000;2;5000;0;5000;1;600;0;600;1; / "
               "x / 1200000000;5000;60; / 2500000000;5000;300; / 4100000000;5000;600;\n";
    }
    Simulator simulator("--scenario '" + scenario.string() + "' --throttle");
    const fs::path downloaded = folder_ / "diag.TSR";
    ASSERT_EQ(Cli("download --port " + simulator.Device() + " --model VX14 -o '" +
                  downloaded.string() + "'"),
              0)
        << ReadText(folder_ / "stderr");
    const fs::path saved = folder_ / "saved.TSR";
    ASSERT_EQ(Cli("save-as '" + downloaded.string() + "' '" + saved.string() + "'"), 0)
        << ReadText(folder_ / "stderr");
    const std::string text = ReadText(saved);
    EXPECT_NE(text.find("GraphString: 4;261213110500;"), std::string::npos) << text;

    EXPECT_EQ(ReadText(folder_ / "stderr").find("cannot fully show"), std::string::npos)
        << ReadText(folder_ / "stderr");
    if (!TESSARO_CAN_DRAW) return;  // a build without the drawing program

    // The graph measurement's ID in the saved file.
    const std::size_t type = text.find("\r\nType: 24\r\n");
    ASSERT_NE(type, std::string::npos) << text;
    const std::size_t id = text.rfind("\nID: ", type) + 5;
    const std::string itemId = text.substr(id, text.find('\r', id) - id);
    const fs::path png = folder_ / "graph.png";
    EXPECT_EQ(Cli("graph '" + saved.string() + "' --item " + itemId + " -o '" + png.string() + "'"),
              0)
        << ReadText(folder_ / "stderr");
    EXPECT_GT(fs::exists(png) ? fs::file_size(png) : 0, 1000u);
}

TEST_F(DownloadOverPty, ASilentInstrumentEndsWithAMessageAndNoFile) {
    Simulator simulator("--scenario " + std::string(VXSIM_SCENARIOS) + "/house.ini --silent");
    EXPECT_EQ(Cli("download --port " + simulator.Device() + " --model VX13 -o '" +
                  (folder_ / "none.TSR").string() + "'"),
              1);
    EXPECT_FALSE(fs::exists(folder_ / "none.TSR"));
    EXPECT_FALSE(fs::exists(folder_ / "data" / "Results" / "#DownLoad1#"));
    EXPECT_NE(ReadText(folder_ / "stderr").find("No connection"), std::string::npos);
}

TEST_F(DownloadOverPty, AnIncompleteTransferKeepsWhatArrivedAndExitsThree) {
    const char* const faults[] = {"--silent-after 2", "--ser2-record 3 --fault-times 6"};
    for (const char* fault : faults) {
        SCOPED_TRACE(fault);
        Simulator simulator("--scenario " + std::string(VXSIM_SCENARIOS) + "/house.ini " + fault);
        const fs::path partial = folder_ / "partial.TSR";
        fs::remove(partial);
        fs::remove(folder_ / "stderr");
        EXPECT_EQ(Cli("download --port " + simulator.Device() + " --model VX13 -o '" +
                      partial.string() + "'"),
                  3);
        EXPECT_TRUE(fs::exists(partial));
        const std::string said = ReadText(folder_ / "stderr");
        EXPECT_NE(said.find("the download is incomplete"), std::string::npos) << said;
    }
}

}  // namespace
