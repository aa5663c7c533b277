/*
 * Tests for the `decode` and `export` commands, driven through `RunCli` with their stdout and
 * stderr captured in string streams. `Decode` parses each output line as a JSON object, while
 * `Export` keeps the raw text for exact comparison against the fixture files under
 * `TESSARO_TEST_DATA_DIR`. Across these tests, exit code 0 means success, 2 means malformed
 * arguments, and 1 means a missing item or file. `LeaveDocumentsToProcessEnd` changes behaviour
 * for every later `RunCli` call, so the test that sets it also restores it.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/cli_command.h"
#include "cli/command_document.h"

namespace tessaro::cli {
namespace {

struct DecodeRun {
    int code;
    std::vector<nlohmann::json> objects;
    std::string err;
};

// The command name is prepended so callers pass only its arguments. Every stdout line goes through
// `json::parse`, which throws on a non-JSON line, so any stray text on stdout fails the test.
// Empty output gives an empty `objects`.
DecodeRun Decode(std::vector<std::string> args) {
    args.insert(args.begin(), "decode");
    std::ostringstream out, err;
    // A braced initializer evaluates left to right, so `err.str()` is taken only after `RunCli`
    // has written to it.
    DecodeRun run{RunCli(args, out, err), {}, err.str()};
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        run.objects.push_back(nlohmann::json::parse(line));
    }
    return run;
}

TEST(DecodeCommand, OneObjectPerLineWithHeaderAndValues) {
    // Each input line yields one object, in order. The four values after the six header fields of
    // the first line give four entries.
    const DecodeRun run =
        Decode({"F;51;0;2;1;0;231.4;230.9;-;50.0;", "F;55;1;2;500;1.00M;>199.9M;512;"});
    ASSERT_EQ(run.code, 0);
    ASSERT_EQ(run.objects.size(), 2u);
    EXPECT_TRUE(run.err.empty());

    const auto& volt = run.objects[0];
    EXPECT_EQ(volt["code"], "51");
    EXPECT_EQ(volt["record"], "TFunct_VOLT");
    EXPECT_EQ(volt["formatError"], false);
    EXPECT_EQ(volt["Status"], 1);
    EXPECT_EQ(volt["System"], 1);
    EXPECT_EQ(volt["Mode"], 0);
    ASSERT_EQ(volt["values"].size(), 4u);
    // The `unit` is not part of the input field, so it is supplied from the record's description
    // of slot 2.
    EXPECT_EQ(volt["values"][2],
              (nlohmann::json{{"index", 2}, {"name", "Unpe"}, {"value", "-"}, {"unit", "V"}}));

    const auto& iso = run.objects[1];
    EXPECT_EQ(iso["record"], "TFunct_ISO");
    EXPECT_EQ(iso["Mode"], 10);
    EXPECT_EQ(iso["SubMode"], 0);
    // `index` is not the array position: the first ISO entry has index 1, while the voltage entry
    // at position 2 has index 2.
    EXPECT_EQ(iso["values"][0]["index"], 1);
    // `>199.9M` is split into the value `>199.9`, which keeps its bound sign, and a separate unit
    // string.
    EXPECT_EQ(iso["values"][0]["value"], ">199.9");
    EXPECT_EQ(iso["values"][0]["unit"], "M#S258");
}

TEST(DecodeCommand, ProtocolVersionChangesTheRcdSlots) {
    const std::string line =
        "F;54;3;0;30m;AC;50;20ms;22ms;40ms;41ms;8ms;9ms;150ms;155ms;21m;22m;1.1;";
    // Finds the slot holding a given value, or returns -1 when no entry matches. This makes a
    // missing value show as a wrong slot, not a crash.
    auto slotOf = [](const nlohmann::json& object, const std::string& value) {
        for (const auto& entry : object["values"]) {
            if (entry["value"] == value) return entry["index"].get<int>();
        }
        return -1;
    };
    const DecodeRun first = Decode({line});
    const DecodeRun second = Decode({"--protver", "2", line});
    ASSERT_EQ(first.code, 0);
    ASSERT_EQ(second.code, 0);
    // `8ms` is stripped to `8`, so the unit is not kept in `value`. By default it lands at slot 6;
    // with `--protver 2` the same field moves to slot 10.
    EXPECT_EQ(slotOf(first.objects[0], "8"), 6);    // field 12
    EXPECT_EQ(slotOf(second.objects[0], "8"), 10);  // field 12 with protocol 2
}

TEST(DecodeCommand, UnknownFunctionsWarnOnStderr) {
    // An unknown function code still produces an object with a null record and formatError set,
    // and the exit code stays 0. Only stderr carries the warning.
    const DecodeRun run = Decode({"F;99;1;2;"});
    ASSERT_EQ(run.code, 0);
    ASSERT_EQ(run.objects.size(), 1u);
    EXPECT_EQ(run.objects[0]["code"], "99");
    EXPECT_TRUE(run.objects[0]["record"].is_null());
    EXPECT_EQ(run.objects[0]["formatError"], true);
    EXPECT_NE(run.err.find("warning"), std::string::npos);
}

TEST(DecodeCommand, BadArguments) {
    // No input line, `--protver` without a value, and a non-numeric version all exit with 2.
    EXPECT_EQ(Decode({}).code, 2);
    EXPECT_EQ(Decode({"--protver"}).code, 2);
    EXPECT_EQ(Decode({"--protver", "x", "F;51;"}).code, 2);
}

}  // namespace
}  // namespace tessaro::cli

namespace tessaro::cli {
namespace {

const std::string kSite = std::string(TESSARO_TEST_DATA_DIR) + "/results/site.tsr";

struct ExportRun {
    int code;
    std::string out, err;
};

ExportRun Export(std::vector<std::string> args) {
    args.insert(args.begin(), "export");
    std::ostringstream out, err;
    const int code = RunCli(args, out, err);
    return {code, out.str(), err.str()};
}

TEST(ExportCommand, RootWithSubItemsByDefault) {
    const ExportRun run = Export({kSite});
    ASSERT_EQ(run.code, 0) << run.err;
    // `rfind(..., 0)` only matches at position 0, so this checks that the output starts with the
    // header and the first item. The header uses CRLF line ends, and sub-items follow their
    // parent.
    EXPECT_EQ(run.out.rfind("No.\tResults\r\n1\tHouse / Board / F1 / M1      FAIL\r\n"
                            "\t12.03.2024  10:15\r\n\tVoltage\r\n\t  Uln: 231.4V\r\n",
                            0),
              0u)
        << run.out;
    EXPECT_NE(run.out.find("2\tHouse / Board / M2      OK\r\n"), std::string::npos);
    // Lines are joined, not terminated, so the export ends without a final newline.
    EXPECT_NE(run.out.back(), '\n');
}

// As tessaro-cli runs a command: the document is left to the process end. The export is the
// same, a second command reads a document of its own, and (in the sanitized build) the leak
// check at exit finds what was left still reachable.
TEST(ExportCommand, DocumentsLeftToTheProcessEndGiveTheSameExport) {
    // This run, made before the switch is turned on, is the baseline that both later runs are
    // compared with.
    const ExportRun freed = Export({kSite});
    LeaveDocumentsToProcessEnd(true);
    const ExportRun first = Export({kSite});
    const ExportRun second = Export({kSite, "--detail", "low"});
    // Reset before any `ASSERT`, since an early return would otherwise leave the switch on for the
    // tests that follow.
    LeaveDocumentsToProcessEnd(false);
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, freed.out);
    EXPECT_EQ(second.out, Export({kSite, "--detail", "low"}).out);
}

TEST(ExportCommand, DetailDelimiterAndLineEnd) {
    const ExportRun run =
        Export({kSite, "--detail", "low", "--delimiter", "semicolon", "--eol", "lf"});
    ASSERT_EQ(run.code, 0) << run.err;
    // At low detail the value lines such as `Uln:` are omitted. Here every tab becomes a semicolon
    // and CRLF becomes LF.
    EXPECT_EQ(run.out,
              "No.;Results\n"
              "1;House / Board / F1 / M1      FAIL\n"
              ";12.03.2024  10:15\n"
              ";Voltage\n"
              ";Insulation resistance L/E      FAIL\n"
              "2;House / Board / M2      OK\n"
              ";13.03.2024  09:00\n"
              ";RCD trip time      OK");
}

TEST(ExportCommand, ItemWithoutSubItemsAndAnItemWithoutMeasurements) {
    // The block alone shows only its own measurement.
    ExportRun run = Export({kSite, "--item", "2", "--detail", "medium"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.find("M1"), std::string::npos);
    EXPECT_NE(run.out.find("1\tHouse / Board / M2"), std::string::npos);
    EXPECT_EQ(run.out.find("Idn"), std::string::npos);  // level 3 hidden at Medium
    // The house has no measurement children of its own: an empty file.
    run = Export({kSite, "--item", "1", "--no-sub"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "");
}

// Items of older files: one without function lines keeps the display lines it stored, an
// insulation tester's measurement keeps its date; both through export and through save-as.
TEST(ExportCommand, StoredLinesAndDatesOfOlderItemsSurvive) {
    const std::string older = std::string(TESSARO_TEST_DATA_DIR) + "/results/older_items.tsr";
    const ExportRun run = Export({older});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("1\tHouse / Old circuit / Stored      OK\r\n\t01.02.2009  08:00\r\n"
                           "\tContinuity      OK\r\n\t  R: 0.12Ohm\r\n\t    Limit: 1.00Ohm\r\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("2\tHouse / Tester / T1\r\n\t05.06.2025  14:20\r\n"), std::string::npos)
        << run.out;

    // Reading in binary mode keeps the CRLF pairs that the expected `ResText` lines contain.
    const std::string saved = testing::TempDir() + "/older_saved.tsr";
    std::ostringstream out, err;
    ASSERT_EQ(RunCli({"save-as", older, saved}, out, err), 0) << err.str();
    std::ifstream file(saved, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    for (const char* line :
         {"ResText: X#PD01.02.2009  08:00\r\nResText: X#PR#L1Continuity#Cb#AR#K023\r\n"
          "ResText: X#PR#L2R: 0.12#S258\r\nResText: X#PL#L3Limit: 1.00#S258\r\n",
          "ResText: X#PD05.06.2025  14:20\r\nFP_String: F;202;"}) {
        EXPECT_NE(bytes.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(bytes.find("X#PD  "), std::string::npos) << "the generated empty header is not saved";
}

TEST(ExportCommand, WritesTheFileAndReportsBadArguments) {
    const std::string target = testing::TempDir() + "/export.txt";
    // The file written with `-o` must match, byte for byte, what the same export prints to stdout.
    ASSERT_EQ(Export({kSite, "-o", target}).code, 0);
    std::ifstream in(target, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, Export({kSite}).out);

    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // Malformed options exit with 2; an unknown item ID or an unreadable file exits with 1. Each
    // case must also write a message to stderr.
    const Case cases[] = {{{}, 2},
                          {{kSite, "--detail", "high"}, 2},
                          {{kSite, "--eol"}, 2},
                          {{kSite, "--item", "x"}, 2},
                          {{kSite, "--item", "99"}, 1},
                          {{kSite + ".missing"}, 1}};
    for (const Case& c : cases) {
        const ExportRun run = Export(c.args);
        // The last argument identifies the failing case, because the argument lists repeat
        // `kSite`.
        EXPECT_EQ(run.code, c.code) << (c.args.empty() ? "" : c.args.back());
        EXPECT_FALSE(run.err.empty());
    }
}

}  // namespace
}  // namespace tessaro::cli
