// Every shipped vxsim scenario, downloaded through the simulator and shown as the result table
// shows it: the values and verdicts must be the ones the scenario's records mean. A record laid
// out against the decoders (a resistance in the verdict's place, a voltage read as a system)
// shows up here as a wrong or missing line.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pty_simulator.h"

namespace {

namespace fs = std::filesystem;

using e2e::ReadText;
using e2e::Simulator;

struct Meaning {
    const char* model;
    // Lines of the exported result table (semicolon-separated), each as it must appear.
    std::vector<std::string> shown;
};

// What each scenario's memory holds, in the words of its own comments.
const std::map<std::string, Meaning> kMeanings = {
    // An insulation tester's titles and items carry no verdict mark, and each result opens with an
    // empty header line: its time and date stay in the line's last fields.
    {"insulation.ini",
     {"VX14",
      {"Object1 / Insulation resistance\n;  \n;Insulation resistance\n;  R: 12.5MOhm\n;  U: "
       "500V\n;    Un: 500V\n",
       "Object1 / Insulation resistance\n;  \n;Insulation resistance\n;  R: 1.20GOhm\n;  U: "
       "1000V\n;    Un: 1000V\n;    tm: 60\n",
       "Object1 / Diagnostic test\n;  \n;Diagnostic test\n;  R: 85.0MOhm\n;  U: 5000V\n;    "
       "DAR: 1.45\n;    Un: 5000V\n",
       "Object1 / Withstanding voltage\n;  \n;Withstanding voltage\n;  U: 2.5kV\n;  I: 0.8mA\n;"
       "    Un_start: 0.5kV\n;    Un_stop: 2.5kV\n;    Itrigg: 5.0mA\n"}}},
    {"installation_b.ini",
     {"VX05",
      {"Object1 / Block1 / F1 / Loop impedance      OK\n;Loop impedance      OK\n;  Z: "
       "0.45Ohm\n;    Isc: 511A\n;    System TN/TT\n",
       "Object1 / Block1 / F2 / RCD trip time      OK\n;RCD trip time      OK\n;  tI: "
       "24.5ms\n;    Uc: 1.2V\n;    Idn: 30mA\n",
       // Type B starting at 180 degrees is the instrument's negative half-wave symbol.
       ";    Type: B neg", ";    Multiplier: x 1\n;    Ulim: 50V\n;    System TN/TT\n",
       "Object1 / Block2 / F1 / Insulation resistance      FAIL\n;Insulation resistance      "
       "FAIL\n;  R: 0.12MOhm\n;    Uiso: 500V\n;    Limit: 1.00MOhm\n;    System TN/TT\n",
       "Object2 / Voltage      OK\n;Voltage      OK\n;  Uln: 230V\n;  Ulpe: 229V\n;  Unpe: "
       "1V\n;  f: 50.0Hz\n;    System TN/TT\n"}}},
    {"grouped.ini",
     {"VX04",
      // The grouped flow stores lines as the instrument sends them: a line must end with the
      // ";" of its last field (the frequency, the loop reactance) or that field is lost.
      {"Oven / Result      OK\n",
       ";  Uln: 230V\n;  Ulpe: 229V\n;  Unpe: 1V\n;  f: 50.0Hz\n;    System TN/TT\n",
       "Mixer / Mixer loop      OK\n",
       ";  Z: 0.45Ohm\n;    Isc: 511A\n;    R: 0.4Ohm\n;    Xl: 0.1Ohm\n",
       ";    Fuse type: B\n;    Fuse current: 16A\n"}}},
    {"commercial.ini",
     {"VX10",
      {";  Z: 0.45Ohm\n;    Isc: 1.2kA\n", "F1 / RCD trip time      OK\n",
       ";  U12: 401V\n;  U13: 399V\n;  U23: 402V\n",
       ";Zs(rcd)      OK\n;  Z: 0.52Ohm\n;    Isc: 442A\n", ";    Isc lim: 100A\n",
       "F4 / AUTOTEST      OK\n", "Insulation resistance      OK\n;  R: 1.2GOhm  Um: 510V\n",
       // The RCD type as the instrument's symbol: the automatic test's times carry their
       // waveform and multiplier (Windows-1252 degree sign).
       ";    Type: AC\n;    Multiplier: x 1\n",
       ";  tAC x 1 0\xB0: 20ms\n;  tAC x 1 180\xB0: 22ms\n", ";  tAC x 1/2 180\xB0: 155ms\n",
       ";05.10.2026  14:09\n", ";  R: 0.21Ohm\n;    R+: 0.20Ohm\n;    R-: 0.22Ohm\n"}}},
    {"house.ini",
     {"VX13",
      {"House Miller / Main board / F1 Kitchen / Socket sink / Low resistance      OK\n",
       "F2 Living room / Insulation resistance      OK\n", ";  R: >199.9MOhm  Um: 512V\n",
       "Main earthing conductor / Low resistance      OK\n",
       ";  Uln: 231.4V\n;  Ulpe: 230.9V\n;  Unpe: 0.5V\n;  f: 50.0Hz\n",
       // Each record's date line ("D;" and six numbers) as the measurement's date and time.
       "Voltage      OK\n;12.11.2026  09:12\n", ";12.11.2026  09:44\n"}}},
    {"upload.ini",
     {"VX13", {"Object1 / Voltage      OK\n;12.11.2026  09:12\n", ";  Uln: 231.4V\n"}}},
    // The machine tester's values as its records carry them, each record under its machine with
    // its date and time, each value under the label of what its field holds.
    {"machine.ini",
     {"VX33",
      {"Machine1 / R 10 A      OK\n;13.12.26  10:22\n;R 10 A\n;  R: 01.23Ohm\n;    Rmax: "
       "1500mOhm\n",
       "Machine1 / Insulation      OK\n;13.12.26  10:25\n;Insulation\n;  R: >05.0MOhm\n;    Un: "
       "1000V\n;    Rmin: 2MOhm\n",
       "Machine2 / HV test      OK\n;13.12.26  10:40\n;HV test\n;  I: 12.34mA\n;    Un: 1500V\n;"
       "    Imax: 200mA\n",
       "Machine2 / Discharge time      OK\n;13.12.26  10:45\n;Discharge time\n;  t: 008.0s\n;    "
       "Syst: 4-point\n"}}},
};

class ScenarioMeaning : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("tessaro_e2e_meaning_" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    int Cli(const std::string& arguments, const fs::path& out) {
        const std::string command = "TESSARO_HOME='" + folder_.string() + "' " + TESSARO_CLI_PATH +
                                    " " + arguments + " >'" + out.string() + "' 2>>'" +
                                    (folder_ / "stderr").string() + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path folder_;
};

TEST_F(ScenarioMeaning, EveryScenarioShowsWhatItsRecordsMean) {
    for (const auto& entry : fs::directory_iterator(VXSIM_SCENARIOS)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const auto meaning = kMeanings.find(name);
        if (meaning == kMeanings.end()) {
            ADD_FAILURE() << "a scenario without its meaning here";
            continue;
        }
        fs::remove(folder_ / "stderr");
        const fs::path document = folder_ / (name + ".TSR");
        {
            Simulator simulator("--scenario '" + entry.path().string() + "'");
            ASSERT_EQ(Cli("download --port " + simulator.Device() + " --model " +
                              meaning->second.model + " -o '" + document.string() + "'",
                          folder_ / "download.out"),
                      0)
                << ReadText(folder_ / "stderr");
        }
        const fs::path table = folder_ / (name + ".txt");
        ASSERT_EQ(Cli("export '" + document.string() + "' --delimiter semicolon --eol lf", table),
                  0);
        const std::string shown = ReadText(table) + "\n";  // the last line has no end
        for (const std::string& line : meaning->second.shown)
            EXPECT_NE(shown.find(line), std::string::npos) << "missing:\n"
                                                           << line << "\nin:\n"
                                                           << shown;
        // Every line of every record fits its function's grammar.
        EXPECT_EQ(ReadText(folder_ / "stderr").find("warning"), std::string::npos)
            << ReadText(folder_ / "stderr");
    }
}

}  // namespace
