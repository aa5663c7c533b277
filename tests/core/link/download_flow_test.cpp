// The download flows against the simulated instrument on the virtual clock: each stored
// installation of the scenarios, with and without the faults a cable and an instrument bring.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "core/common/file_io.h"
#include "core/link/download.h"
#include "core/link/link_log.h"
#include "download_test_support.h"
#include "scripted_instrument.h"
#include "simulated_port.h"

namespace tessaro {
namespace {

using testing::SimulatedPort;

// Reads a scenario file from the VXSIM_SCENARIOS folder; if the file cannot be read, the scenario
// text is empty.
std::string Scenario(const std::string& name) {
    const auto bytes = ReadFileBytes(std::filesystem::path(VXSIM_SCENARIOS) / (name + ".ini"));
    return bytes ? *bytes : std::string();
}

// Cancels once the main bar has reached a given percentage.
class CancellingFeedback : public RecordingLinkFeedback {
public:
    // Counts every call and cancels in two ways: once the bar reaches cancelAt percent, and on
    // exactly the cancelAtBar-th call.
    void SetMainBar(int percent) override {
        RecordingLinkFeedback::SetMainBar(percent);
        ++bars;
        if (cancelAt >= 0 && percent >= cancelAt && session) {
            session->RequestCancel();
            // Resets the threshold, so later bars at or above the same percentage do not request a
            // cancel again.
            cancelAt = -1;
        }
        if (cancelAtBar > 0 && bars == cancelAtBar && session) session->RequestCancel();
    }
    int cancelAt = -1;
    // Zero turns this trigger off; a positive value fires only on that single call, since bars
    // keeps growing past it.
    int cancelAtBar = 0;  // cancel at this call of SetMainBar
    int bars = 0;
    // Set after the session is built, because the session itself takes this feedback object.
    LinkSession* session = nullptr;
};

// Gathers everything a finished download leaves that the cases compare, so the folder and the port
// can be released before checking.
struct DownloadRun {
    DownloadOutcome outcome;
    std::string tree;
    std::vector<std::string> messages;
    // Whether the temporary "#DownLoad<number>#" file is still in the results folder after the
    // run.
    bool fileLeft = false;
    PrintHeader header;
};

// Simulates the instrument on virtual time, optionally records the traffic to log, runs
// DownloadResults into a fresh "All" document, copies out the results and deletes the results
// folder.
DownloadRun Download(const std::string& scenario, const std::string& key, const std::string& faults,
                     int cancelAt = -1, int cancelAtBar = 0, SerialPort* port = nullptr,
                     std::ostream* log = nullptr) {
    ManualClock clock;
    // Every run gets a 5 ms reply delay, and the faults text is appended after it so its keys land
    // in the same [faults] section.
    SimulatedPort simulated(clock, scenario + "\n[faults]\nreply_delay_ms=5\n" + faults);
    std::unique_ptr<LoggingSerialPort> logging;
    if (log)
        logging = std::make_unique<LoggingSerialPort>(
            simulated.Port(), clock, *log, std::map<std::string, std::string>{{"model", key}});
    // An explicit port wins, then the logging wrapper if a log was asked for, otherwise the
    // simulated port itself.
    SerialPort& used = port      ? *port
                       : logging ? static_cast<SerialPort&>(*logging)
                                 : simulated.Port();
    CancellingFeedback feedback;
    LinkSession session(used, clock, feedback);
    feedback.session = &session;
    feedback.cancelAt = cancelAt;
    feedback.cancelAtBar = cancelAtBar;
    LinkState state;
    SelectModel(state, key);
    // The random seed and the model key go into the folder name, so runs of different models use
    // different folders.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tessaro_download_" +
                         std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + key);
    std::filesystem::remove_all(folder);
    DownloadOptions options;
    options.resultsFolder = folder;
    // Number 3 selects the temporary name "#DownLoad3#" checked below.
    options.number = 3;
    options.read.texts = testing::DownloadTexts();
    StructureDocument document("All");
    DownloadRun run;
    run.outcome = DownloadResults(session, state, document, options);
    run.tree = testing::TreeText(document);
    run.header = document.printHeader;
    run.messages = feedback.messages;
    // Checked before the folder is removed a few lines further on.
    run.fileLeft = std::filesystem::exists(folder / "#DownLoad3#");
    // Destroys the logger now, while the simulated port it wraps still exists, so whatever it
    // writes reaches the log before the caller reads it.
    logging.reset();
    std::filesystem::remove_all(folder);
    return run;
}

// Each message is followed by "|", so no messages give "" and one message "m" gives "m|".
std::string Messages(const DownloadRun& run) {
    std::string text;
    for (const std::string& message : run.messages)
        text += message + "|";
    return text;
}

// One row of a flow table: which scenario, model key and faults, when to cancel, and the outcome,
// messages and tree to expect.
struct FlowCase {
    const char* label;
    const char* scenario;
    const char* key;
    const char* faults;
    int cancelAt;
    bool loaded;
    const char* messages;
    const char* tree;  // nullptr: the scenario's complete tree
    // The document lacks what the instrument holds, and the outcome says so.
    bool incomplete = false;
};

// A temporary file may remain only when a document was loaded, and Incomplete is compared only for
// loaded runs.
void Check(const FlowCase& c, const char* completeTree) {
    const DownloadRun run = Download(Scenario(c.scenario), c.key, c.faults, c.cancelAt);
    SCOPED_TRACE(c.label);
    EXPECT_EQ(run.outcome.loaded, c.loaded);
    EXPECT_EQ(Messages(run), c.messages);
    EXPECT_EQ(run.tree, c.tree ? c.tree : completeTree);
    if (c.loaded) {
        EXPECT_EQ(run.outcome.Incomplete(), c.incomplete);
    }
    // A download without a document leaves no temporary file behind.
    EXPECT_EQ(run.fileLeft, c.loaded);
}

// One line per item, indented two spaces per level, with the number after '#'; result lines also
// carry their record text.
const char* const kHouse =
    "House Miller #1\n"
    "  Main board #2\n"
    "    F1 Kitchen #5\n"
    "      Socket sink #14\n"
    "        Funct_R-LowOhm #23 F;56;1;0;2.00;0.21;0.20;0.22;!5CEC;\n"
    "      Socket hob #14\n"
    "        Funct_R-LowOhm #23 F;56;1;0;2.00;0.34;0.33;0.35;!2CB2;\n"
    "      text304 #23 F;52;10;0;B;16A;0.4s;80;0.45;1.2k;0.9k;0.5k;0.3k;!7C5D;\n"
    "    F2 Living room #5\n"
    "      text304 #23 F;52;10;0;B;16A;0.4s;80;0.52;1.2k;0.9k;0.5k;0.3k;!5104;\n"
    "      Funct_R-ISO #23 F;55;1;0;500;1.00M;>199.9M;512;!94DC;\n"
    "    F3 Bathroom #5\n"
    "      Funct_RCD-t #23 F;54;1;0;30mA;#S318;x1;50;24.5ms;1.2;0.9;!8961;\n"
    "      text305 #23 F;53;1;0;B;16A;400ms;80;0.5;400;!E497;\n"
    "    F4 Garden #5\n"
    "      Funct_R-ISO #23 F;55;1;0;500;1.00M;>199.9M;508;!225E;\n"
    "    Funct_VOLT #23 F;51;0;0;1;0;231.4;230.9;0.5;50.0;!33E4;\n"
    "  Meter cabinet #2\n"
    "    Main earthing conductor #34\n"
    "      Funct_R-LowOhm #23 F;56;1;0;2.00;0.08;0.07;0.09;!1165;\n"
    "    Funct_VOLT #23 F;51;0;0;1;0;230.0;229.0;1.0;50.0;!B943;\n";

TEST(RecordByRecordDownload, HouseWithNames) {
    // A name given up: its item shows the address's own name.
    std::string nameGivenUp = kHouse;
    // Ten is the length of "Main board"; the given-up name leaves the item under its address name
    // "Block 1".
    nameGivenUp.replace(nameGivenUp.find("Main board"), 10, "Block 1");
    // One-time faults are recovered with no message and the full tree. A fault repeated six times
    // is given up: the name falls back, or the SER2 record drops Socket sink's measurement. A
    // silent instrument leaves default names; cancelling at 50% keeps what arrived.
    const FlowCase cases[] = {
        {"normal", "house", "VX13", "", -1, true, "", nullptr},
        {"SER2 once", "house", "VX13", "ser2_record=3", -1, true, "", nullptr},
        {"bad check suffix once", "house", "VX13", "bad_check_record=4", -1, true, "", nullptr},
        {"noise before an answer", "house", "VX13", "noise_record=5", -1, true, "", nullptr},
        {"one answer lost", "house", "VX13", "drop_record=6", -1, true, "", nullptr},
        {"busy lines", "house", "VX13", "busy_lines=2", -1, true, "", nullptr},
        {"a name broken five times", "house", "VX13", "bad_check_name=2\nfault_times=5", -1, true,
         "", nullptr},
        {"a name broken six times is given up", "house", "VX13", "bad_check_name=2\nfault_times=6",
         -1, true, "", nameGivenUp.c_str(), true},
        {"SER2 six times", "house", "VX13", "ser2_record=3\nfault_times=6", -1, true,
         "Recognised   1  corrupted measurements !|",
         "House Miller #1\n"
         "  Main board #2\n"
         "    F1 Kitchen #5\n"
         "      Socket sink #14\n"
         "      Socket hob #14\n"
         "        Funct_R-LowOhm #23 F;56;1;0;2.00;0.34;0.33;0.35;!2CB2;\n"
         "      text304 #23 F;52;10;0;B;16A;0.4s;80;0.45;1.2k;0.9k;0.5k;0.3k;!7C5D;\n"
         "    F2 Living room #5\n"
         "      text304 #23 F;52;10;0;B;16A;0.4s;80;0.52;1.2k;0.9k;0.5k;0.3k;!5104;\n"
         "      Funct_R-ISO #23 F;55;1;0;500;1.00M;>199.9M;512;!94DC;\n"
         "    F3 Bathroom #5\n"
         "      Funct_RCD-t #23 F;54;1;0;30mA;#S318;x1;50;24.5ms;1.2;0.9;!8961;\n"
         "      text305 #23 F;53;1;0;B;16A;400ms;80;0.5;400;!E497;\n"
         "    F4 Garden #5\n"
         "      Funct_R-ISO #23 F;55;1;0;500;1.00M;>199.9M;508;!225E;\n"
         "    Funct_VOLT #23 F;51;0;0;1;0;231.4;230.9;0.5;50.0;!33E4;\n"
         "  Meter cabinet #2\n"
         "    Main earthing conductor #34\n"
         "      Funct_R-LowOhm #23 F;56;1;0;2.00;0.08;0.07;0.09;!1165;\n"
         "    Funct_VOLT #23 F;51;0;0;1;0;230.0;229.0;1.0;50.0;!B943;\n",
         true},
        {"silent mid-transfer", "house", "VX13", "silent_after=5", -1, true,
         "msgDLoadNotCompl_50|msgCommunFail_35|msgCorectRecData_35|",
         "Object 1 #1\n"
         "  Block 1 #2\n"
         "    Fuse 1 #5\n"
         "      Conn 1 #14\n"
         "        Funct_R-LowOhm #23 F;56;1;0;2.00;0.21;0.20;0.22;!5CEC;\n"
         "      Conn 2 #14\n"
         "        Funct_R-LowOhm #23 F;56;1;0;2.00;0.34;0.33;0.35;!2CB2;\n"
         "      text304 #23 F;52;10;0;B;16A;0.4s;80;0.45;1.2k;0.9k;0.5k;0.3k;!7C5D;\n"
         "    Fuse 2 #5\n"
         "      text304 #23 F;52;10;0;B;16A;0.4s;80;0.52;1.2k;0.9k;0.5k;0.3k;!5104;\n"
         "    Funct_VOLT #23 F;51;0;0;1;0;231.4;230.9;0.5;50.0;!33E4;\n",
         true},
        {"cancelled", "house", "VX13", "", 50, true, "msgDLoadNotCompl_50|",
         "House Miller #1\n"
         "  Main board #2\n"
         "    F1 Kitchen #5\n"
         "      Socket sink #14\n"
         "        Funct_R-LowOhm #23 F;56;1;0;2.00;0.21;0.20;0.22;!5CEC;\n"
         "      Socket hob #14\n"
         "        Funct_R-LowOhm #23 F;56;1;0;2.00;0.34;0.33;0.35;!2CB2;\n"
         "      text304 #23 F;52;10;0;B;16A;0.4s;80;0.45;1.2k;0.9k;0.5k;0.3k;!7C5D;\n"
         "    F2 Living room #5\n"
         "      text304 #23 F;52;10;0;B;16A;0.4s;80;0.52;1.2k;0.9k;0.5k;0.3k;!5104;\n"
         "      Funct_R-ISO #23 F;55;1;0;500;1.00M;>199.9M;512;!94DC;\n"
         "    F3 Bathroom #5\n"
         "    F4 Garden #5\n"
         "    Funct_VOLT #23 F;51;0;0;1;0;231.4;230.9;0.5;50.0;!33E4;\n"
         "  Meter cabinet #2\n"
         "    Main earthing conductor #34\n",
         true},
    };
    // Every row runs its own download on its own virtual clock.
    for (const FlowCase& c : cases)
        Check(c, kHouse);
}

// The commercial scenario has no names, so every item keeps its default name; one result line
// joins two records.
const char* const kCommercial =
    "Object 1 #1\n"
    "  Block 1 #2\n"
    "    Fuse 1 #5\n"
    "      text304 #23 F;52;10;0;B;16A;0.4s;80;0.45;1.2k;0.9k;0.5k;0.3k;!7C5D;\n"
    "      Funct_RCD-t #23 F;54;1;0;30mA;#S318;x1;50;24.5ms;1.2;0.9;!8961;\n"
    "    Fuse 2 #5\n"
    "      Funct_RCD-Auto #23 F;54;3;0;30m;#S318;50;20ms;22ms;8ms;9ms;150ms;155ms;21m;22m;1.1;!4F03;\n"
    "    Fuse 3 #5\n"
    "      Funct_VOLT #23 F;51;0;0;1;1;401;399;402;50.0;!4149;\n"
    "      Funct_ZsRCD #23 F;53;2;0;C;10A;0.1s;100;0.52;442;0.5;0.1;!048E;\n"
    "    Funct_VOLT #23 F;51;0;0;2;0;400.2;231;--.-;50.0;!52DC;\n"
    "  Board 2 #31\n"
    "    Fuse 4 #5\n"
    "      AUTOTEST #23 F;51;0;0;1;0;230;230;0;50;!4811; F;53;1;0;B;16A;400ms;80;0.5;400;!E497;\n"
    "    Funct_R-ISO #23 F;55;0;0;500;1M;1.2G;510;!7AF4;\n"
    "Object 2 #1\n"
    "  Funct_R-LowOhm #23 F;56;1;0;2.00;0.21;0.20;0.22;!5CEC;\n";

// Only the undisturbed flow is checked for this model.
TEST(RecordByRecordDownload, CommercialBoardWithoutNames) {
    const FlowCase cases[] = {
        {"normal", "commercial", "VX10", "", -1, true, "", nullptr},
    };
    for (const FlowCase& c : cases)
        Check(c, kCommercial);
}

// Grouped results may join several F records on one line, as the oven's result does.
const char* const kGrouped =
    "Bakery #1\n"
    "  Board 1 #2\n"
    "    Oven #5\n"
    "      Result #23 F;1;0;0;1;0;0;230;229;1;50.0; F;24;0;0;AB;1;\n"
    "    Mixer #5\n"
    "      Mixer loop #23 F;5;0;0;1;B;16A;0.4s;80;0.45;511;0.4;0.1;\n";

// The count "7?" is not a number, so the download stops with one message, loads no document and
// leaves no temporary file.
TEST(GroupedDownload, AResultCountThatIsNoNumberEndsWithoutADocument) {
    ManualClock clock;
    testing::FakePort port(clock);
    RecordingLinkFeedback feedback;
    LinkSession session(port, clock, feedback);
    testing::ScriptedInstrument instrument(port, "VX 04", "3", "50");
    // Each command written gets its scripted reply; any other command gets nothing.
    instrument.script = [](const std::string& written) -> std::string {
        if (written == "MNS\r") return "%\r1\rSER\r";
        if (written == "MST\r") return "0001\rFFFF\rFFFF\rBakery\r01\r";
        if (written == "+\r") return "SER\r";
        if (written == "MNU\r") return "%\r7?\rSER\r";
        return {};
    };
    LinkState state;
    SelectModel(state, "VX04");
    // The folder name is fixed, and it is cleared both before and after the run.
    const auto folder = std::filesystem::temp_directory_path() / "tessaro_grouped_corrupt_count";
    std::filesystem::remove_all(folder);
    DownloadOptions options;
    options.resultsFolder = folder;
    options.read.texts = testing::DownloadTexts();
    StructureDocument document("All");
    const DownloadOutcome outcome = DownloadResults(session, state, document, options);
    EXPECT_FALSE(outcome.loaded);
    EXPECT_EQ(feedback.messages, std::vector<std::string>{"msgDataCorrupt_35"});
    // Without a set number the temporary name uses 1.
    EXPECT_FALSE(std::filesystem::exists(folder / "#DownLoad1#"));
    std::filesystem::remove_all(folder);
}

// Cancelling at 20% while the structure is read loads nothing, so the tree is empty, unlike a
// failure after the first result, which keeps it.
TEST(GroupedDownload, StructureThenResults) {
    const FlowCase cases[] = {
        {"normal", "grouped", "VX04", "", -1, true, "", nullptr},
        {"busy lines before every count", "grouped", "VX04", "busy_lines=2", -1, true, "", nullptr},
        {"silent after the first result", "grouped", "VX04", "silent_after=1", -1, true,
         "msgCommunFail_35|msgCorectRecData_35|",
         "Bakery #1\n"
         "  Board 1 #2\n"
         "    Oven #5\n"
         "      Result #23 F;1;0;0;1;0;0;230;229;1;50.0; F;24;0;0;AB;1;\n"
         "    Mixer #5\n",
         true},
        {"cancelled in the structure", "grouped", "VX04", "", 20, false, "", ""},
    };
    for (const FlowCase& c : cases)
        Check(c, kGrouped);
}

// Expected trees for the counted flow; each row names its own tree, so Check gets "" as the
// complete tree.
const char* const kInstallationB =
    "Object 1 #1\n"
    "  Block 1 #2\n"
    "    Fuse 1 #5\n"
    "      Funct_Z-LOOP #23 F;105;0;0;1;*F;;;-;0.45;511;\n"
    "    Fuse 2 #5\n"
    "      Funct_RCD-t #23 F;106;0;0;1;30m;B #S321 ;x1;50;24.5m;1.2;\n"
    "  Block 2 #2\n"
    "    Fuse 1 #5\n"
    "      Funct_R-ISO #23 F;102;0;1;500;1.00M;0.12M;;;;;;1;\n"
    "Object 2 #1\n"
    "  Funct_VOLT #23 F;101;;0;1;0;0;230;229;1;50.0;\n";
const char* const kInsulation =
    "Object 1 #1\n"
    "  Funct_INSUL-RES #23 F;202;0;1;12.5M;500;;;;;500;;10:22;13.12.2026;\n"
    "  Funct_INSUL-RES #23 F;202;0;1;1.20G;1000;;;;;1000;60;10:31;13.12.2026;\n"
    "  Funct_DIAGN-TEST #24 F;204;0;1;85.0M;5000;;;;;;1.45;;;5000;;;;;11:05;13.12.2026;\n"
    "  Funct_WITH-VOLT #23 F;207;0;1;2.5k;0.8m;0.5k;2.5k;5.0m;;;;11:40;13.12.2026;\n";

// The "fourth record fails" row stops after three records, yet only two lines follow the object,
// and the failure message carries an error code.
TEST(CountedDownload, InstallationAndInsulationTesters) {
    const FlowCase cases[] = {
        {"installation", "installation_b", "VX05", "", -1, true, "", kInstallationB},
        {"insulation", "insulation", "VX14", "", -1, true, "", kInsulation},
        {"fourth record fails", "insulation", "VX14", "silent_after=3", -1, true,
         "msgCommunFail_35   Error #2C|msgDLoadNotCompl_50|",
         "Object 1 #1\n"
         "  Funct_INSUL-RES #23 F;202;0;1;12.5M;500;;;;;500;;10:22;13.12.2026;\n"
         "  Funct_INSUL-RES #23 F;202;0;1;1.20G;1000;;;;;1000;60;10:31;13.12.2026;\n",
         true},
        {"cancelled", "installation_b", "VX05", "", 20, false, "", ""},
    };
    for (const FlowCase& c : cases)
        Check(c, "");
}

// The machine tester's records keep their units inside the values, such as "01.23Ohm".
const char* const kMachine =
    "Machine 1 #1\n"
    "  R-10A_16 #23 F;303;01.23Ohm;;;1500mOhm;;;\n"
    "  MOhm_16 #23 F;304;>05.0MOhm;;;2MOhm;1000V;;\n"
    "Machine 2 #1\n"
    "  HV_16 #23 F;301;12.34mA;02.50mA;;200mA;1500V; (R);\n"
    "  dT_16 #23 F;305;008.0s;;;;FourPoint_14;;\n";

// Two records arrive before the instrument goes silent, so those two remain and the download
// reports that it is incomplete.
TEST(SingleByteDownload, MachineTester) {
    const FlowCase cases[] = {
        {"normal", "machine", "VX33", "", -1, true, "", nullptr},
        {"silent after two records", "machine", "VX33", "silent_after=2", -1, true,
         "msgCommunFail_35   Error #3|msgDLoadNotCompl_50|",
         "Machine 1 #1\n"
         "  R-10A_16 #23 F;303;01.23Ohm;;;1500mOhm;;;\n"
         "  MOhm_16 #23 F;304;>05.0MOhm;;;2MOhm;1000V;;\n",
         true},
        {"cancelled", "machine", "VX33", "", 20, false, "", ""},
    };
    for (const FlowCase& c : cases)
        Check(c, kMachine);
}

// The print header is filled from the instrument's identification; the firmware data keeps its
// inner "\r", and the operator lines stay empty.
TEST(RecordByRecordDownload, TheReportHeaderNamesTheInstrument) {
    const DownloadRun run = Download(Scenario("house"), "VX13", "");
    ASSERT_TRUE(run.outcome.loaded);
    EXPECT_EQ(run.header.InstrName, "Installation tester");
    EXPECT_EQ(run.header.ModelText, "VX 13");
    EXPECT_EQ(run.header.SerialNo, "21034567");
    EXPECT_EQ(run.header.FirmData, "Varnel\rService");
    EXPECT_TRUE(run.header.OperatorLine1.empty());
}

TEST(RecordByRecordDownload, CancelDuringTheNameListStillLoadsWhatArrived) {
    // Two bars of the wake-up and one at the start, eleven records, then the names.
    const DownloadRun run = Download(Scenario("house"), "VX13", "", -1, 3 + 11 + 4);
    EXPECT_TRUE(run.outcome.loaded);
    EXPECT_TRUE(run.outcome.Incomplete());
    EXPECT_EQ(Messages(run), "msgDLoadNotCompl_50|");
    EXPECT_NE(run.tree.find("House Miller #1"), std::string::npos);
    // Fuse 3 keeps its default name because its own name had not arrived when the cancel came.
    EXPECT_NE(run.tree.find("Fuse 3 #5"), std::string::npos);  // its name had not come yet
    // Garden is one of the names that never arrived, so it is absent from the temporary bytes.
    EXPECT_EQ(run.outcome.temporaryBytes.find("Garden"), std::string::npos);
}

TEST(RecordByRecordDownload, VersionAndAutoSequenceLinesWidenTheRecord) {
    // Class 80: one-digit functions get a 5 in front; the "A;" line announces two more lines
    // and names the sequence; "V;" adds a line and gives the result grammar version.
    const std::string scenario =
        "[instrument]\nmodel=VX13\nclass=80\nmodel_text=VX 13\nlevels=3\n[records]\n"
        "1=P;001;002;003;01;03;05 | D;01.12.2026;08:00:00 | V;2 | A;2;0;3 | "
        "F;1;0;0;1;0;230;230;0;50 "
        "| F;16;0;1\n";
    // The scenario has one record line whose parts, separated by " | ", the download joins into a
    // single record.
    const DownloadRun run = Download(scenario, "VX13", "");
    ASSERT_TRUE(run.outcome.loaded) << Messages(run);
    const std::string& text = run.outcome.temporaryBytes;
    // Pins the order of the record's header lines in the temporary text: the version line becomes
    // ProtVer, and the D and A lines become ResText entries.
    EXPECT_NE(text.find("ID: 5000\r\nPID: 0\r\nBID: -1\r\nName: AUTO TN\r\nType: 23\r\n"
                        "ProtVer: 2\r\nResText: D;01.12.2026;08:00:00\r\nResText: A;2;0;3"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("FP_String: F;113;0;1"), std::string::npos);
    // The three levels get default names, so each address level appears with its type number.
    EXPECT_NE(text.find("Name: Object 1\r\nType: 1"), std::string::npos);
    EXPECT_NE(text.find("Name: Block 2\r\nType: 2"), std::string::npos);
    EXPECT_NE(text.find("Name: Fuse 3\r\nType: 5"), std::string::npos);
}

TEST(LinkLog, ARecordedDownloadReplaysToTheSameDocument) {
    std::ostringstream log;
    const DownloadRun recorded = Download(
        Scenario("house"), "VX13", "noise_record=2\nbad_check_record=5", -1, 0, nullptr, &log);
    ASSERT_TRUE(recorded.outcome.loaded);
    std::string error;
    const std::optional<LinkLog> parsed = ParseLinkLog(log.str(), error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->header.at("model"), "VX13");

    ManualClock clock;
    ReplayPort replay(*parsed, clock);
    RecordingLinkFeedback feedback;
    LinkSession session(replay, clock, feedback);
    LinkState state;
    SelectModel(state, "VX13");
    StructureDocument document("All");
    DownloadOptions options;
    options.resultsFolder = std::filesystem::temp_directory_path() / "tessaro_replay_test";
    options.read.texts = testing::DownloadTexts();
    const DownloadOutcome replayed = DownloadResults(session, state, document, options);
    std::filesystem::remove_all(options.resultsFolder);
    EXPECT_EQ(replay.Divergence(), "");
    // Both the temporary bytes and the tree must match what the live run produced.
    EXPECT_EQ(replayed.temporaryBytes, recorded.outcome.temporaryBytes);
    EXPECT_EQ(testing::TreeText(document), recorded.tree);
}

TEST(LinkLog, EntriesShowHexAndPrintableText) {
    ManualClock clock;
    testing::FakePort port(clock);
    std::ostringstream log;
    {
        LoggingSerialPort logging(port, clock, log, {{"baud", "9600"}});
        logging.Open();
        clock.Advance(std::chrono::milliseconds(1250));
        logging.Write(std::string("MR1;7\r"));
        port.Arrive(std::string("P;\x01\r", 4));
        logging.Read(10);
    }
    // Two header lines, then one entry per line: seconds with three decimals, '*' for an event,
    // '>' for written and '<' for read bytes, the hex bytes, and printable text between bars with
    // other bytes shown as '.'.
    EXPECT_EQ(log.str(),
              "# Tessaro link log 1\n# baud 9600\n0.000 * open /dev/fake\n"
              "1.250 > 4D 52 31 3B 37 0D |MR1;7.|\n1.250 < 50 3B 01 0D |P;..|\n");
    std::string error;
    EXPECT_FALSE(ParseLinkLog("0.1 > 4D\n", error));
    EXPECT_NE(error.find("not a link log"), std::string::npos);
    EXPECT_FALSE(ParseLinkLog("# Tessaro link log 1\n0.1 ? 4D\n", error));
    // A damaged log replays as far as it goes, without reading past its entries.
    const std::optional<LinkLog> damaged =
        ParseLinkLog("# Tessaro link log 1\n0.1 > |\n0.2 > 41 |A|\n", error);
    ASSERT_TRUE(damaged);
    ReplayPort replay(*damaged, clock);
    replay.Write("AB");
    EXPECT_NE(replay.Divergence(), "");
}

}  // namespace
}  // namespace tessaro

namespace tessaro {
namespace {

// Virtual time in which the user presses Cancel at a chosen moment; the press counts from
// that moment even when the flow is inside a long wait (the desktop clock runs events while
// it waits).
class CancellingClock : public ManualClock {
public:
    // Both Sleep and ProcessEvents check for the press after virtual time has moved, so the press
    // is also seen inside long waits.
    void Sleep(Milliseconds duration) override {
        ManualClock::Sleep(duration);
        Press();
    }
    void ProcessEvents() override {
        ManualClock::ProcessEvents();
        Press();
    }
    LinkSession* session = nullptr;
    Milliseconds pressAt{-1};
    bool pressed = false;

private:
    void Press() {
        // Presses at most once, only after a session is set and the press time has been reached; a
        // negative pressAt never presses.
        if (session == nullptr || pressed || pressAt.count() < 0 || Now() < pressAt) return;
        pressed = true;
        session->RequestCancel();
    }
};

struct TimedRun {
    Clock::Milliseconds ended{0};
    bool loaded = false;
    bool fileLeft = false;
};

// Like Download, but with no faults beyond the reply delay and no log; it records the virtual time
// at which DownloadResults returned.
TimedRun TimedDownload(const std::string& scenario, const std::string& key,
                       Clock::Milliseconds pressAt) {
    CancellingClock clock;
    SimulatedPort simulated(clock, scenario + "\n[faults]\nreply_delay_ms=5\n");
    RecordingLinkFeedback feedback;
    LinkSession session(simulated.Port(), clock, feedback);
    clock.session = &session;
    clock.pressAt = pressAt;
    LinkState state;
    SelectModel(state, key);
    const auto folder = std::filesystem::temp_directory_path() / ("tessaro_cancel_" + key);
    std::filesystem::remove_all(folder);
    DownloadOptions options;
    options.resultsFolder = folder;
    // Number 4 selects "#DownLoad4#", the name checked below.
    options.number = 4;
    options.read.texts = testing::DownloadTexts();
    StructureDocument document("All");
    TimedRun run;
    run.loaded = DownloadResults(session, state, document, options).loaded;
    run.ended = clock.Now();
    run.fileLeft = std::filesystem::exists(folder / "#DownLoad4#");
    std::filesystem::remove_all(folder);
    return run;
}

// Cancel pressed at ten moments spread over each flow's whole download is answered within a
// second of virtual time, and a cancelled download leaves no temporary file behind.
TEST(CancelDuringDownload, EveryFlowAnswersWithinASecond) {
    const struct {
        const char* scenario;
        const char* key;
    } flows[] = {
        {"house", "VX13"}, {"commercial", "VX10"}, {"grouped", "VX04"}, {"machine", "VX33"}};
    for (const auto& flow : flows) {
        const std::string scenario = Scenario(flow.scenario);
        // A press time of -1 never presses, so this run measures the whole download.
        const TimedRun whole = TimedDownload(scenario, flow.key, Clock::Milliseconds(-1));
        ASSERT_TRUE(whole.loaded) << flow.key;
        for (int step = 1; step <= 10; ++step) {
            // Spreads the presses over the inside of the download: with a 22000 ms run, step 1
            // presses at 2000 ms and step 10 at 20000 ms.
            const auto pressAt = whole.ended * step / 11;
            const TimedRun run = TimedDownload(scenario, flow.key, pressAt);
            // The download must return within 1000 ms of virtual time after the press.
            EXPECT_LE((run.ended - pressAt).count(), 1000)
                << flow.key << ": Cancel at " << pressAt.count() << " ms of "
                << whole.ended.count();
            // A temporary file may remain only if the cancelled run still loaded a document.
            EXPECT_EQ(run.fileLeft, run.loaded) << flow.key << " at " << pressAt.count();
        }
    }
}

}  // namespace
}  // namespace tessaro
