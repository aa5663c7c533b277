/*
 * Runs the document commands in this process through RunWith and checks their exit codes, stdout
 * and stderr. The codes are 0 for success, 1 for a file that cannot be read or written, 2 for
 * wrong arguments, and 3 for a document read only in part. Each test gets a fresh folder with
 * TESSARO_HOME inside it. Two tests run the command as an unprivileged user in a child process,
 * where folder permissions apply, and they compare the whole folder before and after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "cli/cli_command.h"
#include "cli/cli_run.h"
#include "core/common/file_io.h"
#include "support/generated_documents.h"
#include "support/unprivileged.h"

namespace tessaro::cli {
namespace {

namespace fs = std::filesystem;
const fs::path kData = fs::path(TESSARO_TEST_DATA_DIR) / "storage";

using test::CliRun;
using test::RunWith;
using test_support::GiveToUnprivileged;
using test_support::RunUnprivileged;

// A document of one Object and `blocks` Blocks whose IDs are not their positions (ten times
// them), each Block with one attachment file: saving it in place renames every file.
void WriteSiteWithAttachments(const fs::path& path, int blocks) {
    // For blocks = 2 the file holds Object 10 and Blocks 20 and 30. Block 30 has BID 20, since
    // each Block's BID is the ID before it and the first one's is -1. The data folder then holds
    // Board_20_photo.jpg and Board_30_photo.jpg.
    std::string file =
        "Version: 7\r\n$InstrumentData%\r\n------\r\n$HeaderOperator%\r\n------\r\n"
        "$HeaderInstrData%\r\n------\r\n$EndTableData%\r\n0\r\n0\r\n0\r\n------\r\n"
        "$ReportComments%\r\n------\r\n$StructureItems%\r\n"
        "ID: 10\r\nPID: -1\r\nBID: -1\r\nName: Site\r\nType: 1\r\n----------10\r\n";
    // The attachment folder is built from the document's name: Site.TSR gets .Site.TSR_data beside
    // it.
    const fs::path data = path.parent_path() / ("." + path.filename().string() + "_data");
    fs::create_directories(data);
    for (int i = 2; i <= blocks + 1; ++i) {
        const std::string id = std::to_string(10 * i);
        file += "ID: " + id +
                "\r\nPID: 10\r\nBID: " + (i == 2 ? "-1" : std::to_string(10 * i - 10)) +
                "\r\nName: Board\r\nType: 2\r\n----------" + id + "\r\n";
        ASSERT_EQ(WriteFileAtomically(data / ("Board_" + id + "_photo.jpg"), "board " + id), "");
    }
    ASSERT_EQ(WriteFileAtomically(path, file), "");
}

// Every file under a folder with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    // Keys are full paths, so two maps are equal only when the same files exist with the same
    // bytes. Folders count as "<folder>" and an unreadable file counts as empty.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[entry.path().string()] =
            entry.is_directory() ? "<folder>" : ReadFileBytes(entry.path()).value_or("");
    return files;
}

// A command run in a child process as an unprivileged user: "exit code\nstderr".
std::string RunUnprivilegedCli(const std::vector<std::string>& args) {
    const auto outcome = RunUnprivileged([&] {
        const CliRun run = RunWith(args);
        return std::to_string(run.code) + "\n" + run.err;
    });
    // A child killed by a signal gives a text starting with "crashed". The tests' check of a
    // leading "1\n" then fails and prints the report.
    if (!outcome.exited)
        return "crashed (signal " + std::to_string(outcome.signal) + ") " + outcome.report;
    return outcome.report;
}

class DocumentCommands : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("tessaro_cli_doc_" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // Points TESSARO_HOME at a folder inside the test's own, so the command line never uses
        // the home of the user running the tests.
        setenv("TESSARO_HOME", (folder_ / "home").string().c_str(), 1);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(DocumentCommands, ShowJsonGivesTheNestedTree) {
    const CliRun run = RunWith({"show", (kData / "site_v7.tsr").string(), "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    // Each fragment is searched for verbatim, so key order and the absence of spaces inside a
    // fragment are checked too. The CR in the firm data comes out as the JSON escape \r.
    for (const char* expected :
         {"\"version\":7", "\"InstrClass\":\"60\"", "\"FirmData\":\"Maker\\rStreet 1\"",
          // Nothing to judge on the Object; the undecodable line makes its measurement 3.
          "\"id\":1,\"pid\":-1,\"bid\":-1,\"type\":1,\"name\":\"House\",\"level\":1,\"verdict\":5",
          "\"type\":23,\"name\":\"Loop\",\"level\":4,\"verdict\":3",
          "\"fpLines\":[\"F;12;1;0;230.1;V;0.45;Ohm;\"]",
          "\"comments\":[\"First comment\",\"Second comment\"]"}) {
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
    }
}

// A document's Windows-1252 names reach a UTF-8 terminal as UTF-8, and any other terminal as
// the bytes they are.
TEST_F(DocumentCommands, ShowSpeaksTheTerminalsEncoding) {
    const fs::path file = folder_ / "names.tsr";
    // The literals are split after each \xFC so the hex escape ends there; in "K\xFCche" the c
    // would be read as one more hex digit. The name bytes are Windows-1252.
    WriteFileAtomically(file,
                        "Version: 7\r\n$InstrumentData%\r\n------\r\n$HeaderOperator%\r\n"
                        "1: M\xFC"
                        "ller\r\n------\r\n$HeaderInstrData%\r\n------\r\n$EndTableData%\r\n"
                        "------\r\n\r\n$ReportComments%\r\n------\r\n$StructureItems%\r\n"
                        "ID: 1\r\nPID: -1\r\nBID: -1\r\nName: K\xFC"
                        "che \xB0\r\nType: 1\r\n----------1\r\n");
    struct Case {
        const char* lcAll;
        const char* lang;
        std::string name;
    };
    // Each case sets LC_ALL and LANG, or removes a variable where it is nullptr. UTF-8 bytes for ü
    // and ° are expected when the variable that decides names UTF-8 or utf8, and the file's own
    // bytes otherwise.
    const Case cases[] = {
        {"de_DE.UTF-8", nullptr,
         "K\xC3\xBC"
         "che \xC2\xB0"},
        {nullptr, "en_US.utf8",
         "K\xC3\xBC"
         "che \xC2\xB0"},
        {"C", "en_US.UTF-8",
         "K\xFC"
         "che \xB0"},  // LC_ALL decides
        {nullptr, nullptr,
         "K\xFC"
         "che \xB0"},
    };
    const char* savedAll = std::getenv("LC_ALL");
    const char* savedLang = std::getenv("LANG");
    // The values are copied because a pointer from getenv may no longer be valid once setenv or
    // unsetenv has changed the environment.
    const std::string keepAll = savedAll ? savedAll : "", keepLang = savedLang ? savedLang : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lang ? c.lang : "-"));
        c.lcAll ? setenv("LC_ALL", c.lcAll, 1) : unsetenv("LC_ALL");
        c.lang ? setenv("LANG", c.lang, 1) : unsetenv("LANG");
        unsetenv("LC_CTYPE");
        const CliRun run = RunWith({"show", file.string()});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.out.find("  " + c.name + "  [type 1"), std::string::npos) << run.out;
    }
    savedAll ? setenv("LC_ALL", keepAll.c_str(), 1) : unsetenv("LC_ALL");
    savedLang ? setenv("LANG", keepLang.c_str(), 1) : unsetenv("LANG");
}

TEST_F(DocumentCommands, BrokenFilesGiveAnErrorAndAnExitCode) {
    const fs::path broken = folder_ / "broken.tsr";
    WriteFileAtomically(broken, "Version: 7x\r\n$StructureItems%\r\n");
    const CliRun run = RunWith({"show", broken.string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("line 1"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
    // A missing file gives 1, like a broken one, and show without a file gives 2. A save-as from
    // the broken file must not create the target.
    EXPECT_EQ(RunWith({"show", (folder_ / "missing.tsr").string()}).code, 1);
    EXPECT_EQ(RunWith({"show"}).code, 2);
    EXPECT_EQ(RunWith({"save-as", broken.string(), (folder_ / "out.tsr").string()}).code, 1);
    EXPECT_FALSE(fs::exists(folder_ / "out.tsr"));
}

TEST_F(DocumentCommands, AFileThatIsNoDocumentIsRefusedByEveryCommandAndKeepsItsBytes) {
    // The length is given because the PNG signature holds NUL bytes, which would end a plain C
    // string. 2000 bytes of varying values follow.
    std::string picture = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    for (int i = 0; i < 2000; ++i)
        picture += static_cast<char>(i * 7);
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {{"picture.TSR", picture}, {"empty.TSR", ""}, {"letter.TSR", "Dear client,\r\n"}};
    for (const auto& file : files) {
        const fs::path path = folder_ / file.name;
        ASSERT_EQ(WriteFileAtomically(path, file.bytes), "");
        // save-as onto the file itself is among the commands, so even a write over the source must
        // be refused.
        const std::vector<std::vector<std::string>> commands = {
            {"show", path.string()},
            {"show", path.string(), "--json"},
            {"export", path.string()},
            {"save-as", path.string(), path.string()},
            {"save-as", path.string(), (folder_ / "copy.TSR").string()}};
        for (const auto& command : commands) {
            const CliRun run = RunWith(command);
            EXPECT_EQ(run.code, 1) << file.name << " " << command[0];
            EXPECT_NE(run.err.find("not a document"), std::string::npos)
                << file.name << " " << command[0] << ": " << run.err;
        }
        EXPECT_EQ(ReadFileBytes(path).value(), file.bytes) << file.name;
        EXPECT_FALSE(fs::exists(folder_ / "copy.TSR"));
    }
}

TEST_F(DocumentCommands, AFileReadOnlyInPartIsShownButNeverWrittenOver) {
    std::string site = ReadFileBytes(kData / "site_v7.tsr").value();
    // The 16-character section name loses one letter, so the structure section is no longer found,
    // while the header is still read, as the show below checks.
    site.replace(site.find("$StructureItems%"), 16, "$StructurItems%");
    const fs::path damaged = folder_ / "damaged.TSR";
    ASSERT_EQ(WriteFileAtomically(damaged, site), "");

    const CliRun shown = RunWith({"show", damaged.string()});
    // Exit 3 marks a partial read: the header's operator is still shown and stderr names the line
    // where reading went wrong.
    EXPECT_EQ(shown.code, 3);
    EXPECT_NE(shown.out.find("Operator One"), std::string::npos) << shown.out;
    EXPECT_NE(shown.err.find("line 39"), std::string::npos) << shown.err;
    EXPECT_EQ(RunWith({"export", damaged.string()}).code, 3);

    // Saving the partly read document over its own file is refused with 1 and leaves every byte.
    // Saving it to another file is allowed and still ends with 3.
    const CliRun over = RunWith({"save-as", damaged.string(), damaged.string()});
    EXPECT_EQ(over.code, 1);
    EXPECT_NE(over.err.find("not written over"), std::string::npos) << over.err;
    EXPECT_EQ(ReadFileBytes(damaged).value(), site);

    const fs::path copy = folder_ / "copy.TSR";
    EXPECT_EQ(RunWith({"save-as", damaged.string(), copy.string()}).code, 3);
    EXPECT_TRUE(fs::exists(copy));
}

TEST_F(DocumentCommands, AChainOfTwoHundredThousandLevelsIsShownExportedAndSaved) {
    const int depth = 200000;
    const std::string file = test_support::DeepChainDocument(depth);
    const fs::path deep = folder_ / "deep.TSR";
    ASSERT_EQ(WriteFileAtomically(deep, file), "");
    const CliRun shown = RunWith({"show", deep.string()});
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_NE(shown.out.find("L200000"), std::string::npos);
    const CliRun json = RunWith({"show", deep.string(), "--json"});
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_NE(json.out.find("\"level\":200000"), std::string::npos);
    const CliRun exported = RunWith({"export", deep.string()});
    ASSERT_EQ(exported.code, 0) << exported.err;
    EXPECT_NE(exported.out.find("L199999 / L200000"), std::string::npos);
    const fs::path copy = folder_ / "copy.TSR";
    ASSERT_EQ(RunWith({"save-as", deep.string(), copy.string()}).code, 0);
    EXPECT_EQ(RunWith({"show", copy.string()}).out, shown.out);
}

TEST_F(DocumentCommands, SaveAsRoundTrips) {
    const fs::path first = folder_ / "first.tsr";
    const fs::path second = folder_ / "second.tsr";
    ASSERT_EQ(RunWith({"save-as", (kData / "site_v7.tsr").string(), first.string()}).code, 0);
    ASSERT_EQ(RunWith({"save-as", first.string(), second.string()}).code, 0);
    // The second save starts from the first one's output, so equal bytes show that writing an
    // already written document changes nothing.
    EXPECT_EQ(ReadFileBytes(first), ReadFileBytes(second));
    // Display lines made from FP lines are not stored; everything else survives.
    const CliRun once = RunWith({"show", first.string(), "--json"});
    const CliRun twice = RunWith({"show", second.string(), "--json"});
    // The two JSON outputs are compared from the "version" key on; whatever is printed before it
    // is left out.
    EXPECT_EQ(once.out.substr(once.out.find("\"version\"")),
              twice.out.substr(twice.out.find("\"version\"")));
    EXPECT_NE(once.out.find("\"name\":\"F2\""), std::string::npos);
}

TEST_F(DocumentCommands, ImportWritesADocument) {
    const fs::path target = folder_ / "imported.tsr";
    const CliRun run = RunWith({"import", (kData / "import.kvt").string(), "-o", target.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    const CliRun shown = RunWith({"show", target.string(), "--json"});
    EXPECT_NE(shown.out.find("\"name\":\"Loop impedance\""), std::string::npos) << shown.out;
    EXPECT_EQ(RunWith({"import", (kData / "import.kvt").string()}).code, 2);
}

TEST_F(DocumentCommands, UnpackRefusesWhatIsNotAPackedDocument) {
    // A .kvt file is refused with 2, and a .TSRX that holds no zip fails with 1 and a message.
    const CliRun run = RunWith({"unpack", (kData / "import.kvt").string()});
    EXPECT_EQ(run.code, 2);
    const fs::path fake = folder_ / "bad.TSRX";
    WriteFileAtomically(fake, "not a zip");
    const CliRun bad = RunWith({"unpack", fake.string()});
    EXPECT_EQ(bad.code, 1);
    EXPECT_FALSE(bad.err.empty());
}

TEST_F(DocumentCommands, SaveAsOfADocumentInAFolderThatCannotBeEnteredFailsWithAMessage) {
    const fs::path locked = folder_ / "locked";
    WriteSiteWithAttachments(locked / "Site.TSR", 2);
    // The folder goes to the unprivileged user first. Taking every permission from locked then
    // keeps that user out, although the document was already written inside it.
    GiveToUnprivileged(folder_);
    fs::permissions(locked, fs::perms::none);
    const std::string copy = (folder_ / "Copy.TSR").string();
    const std::string run = RunUnprivilegedCli({"save-as", (locked / "Site.TSR").string(), copy});
    // Permissions are restored before any check, so the folder is whole again for TearDown to
    // remove.
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(run.substr(0, 2), "1\n") << run;
    EXPECT_NE(run.find(test_support::RefusalText()), std::string::npos) << run;
    EXPECT_FALSE(fs::exists(copy));
}

TEST_F(DocumentCommands, ASaveWhoseAttachmentFilesCannotBeRenamedWritesNothing) {
    const fs::path site = folder_ / "Site.TSR";
    WriteSiteWithAttachments(site, 200);
    const fs::path data = folder_ / ".Site.TSR_data";
    GiveToUnprivileged(folder_);
    // Read and enter only: the attachments can be listed and read, but nothing in the folder can
    // be renamed or created.
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
    const auto before = Contents(folder_);
    const std::string run = RunUnprivilegedCli({"save-as", site.string(), site.string()});
    fs::permissions(data, fs::perms::owner_all);
    // The child's text is the exit code, a newline, then stderr. Exactly two newlines means the
    // code line plus one line of message.
    EXPECT_EQ(run.substr(0, 2), "1\n") << run;
    EXPECT_NE(run.find(test_support::RefusalText()), std::string::npos) << run;
    // One message for the folder, not one per file.
    EXPECT_EQ(std::count(run.begin(), run.end(), '\n'), 2) << run;
    EXPECT_EQ(Contents(folder_), before);
}

}  // namespace
}  // namespace tessaro::cli
