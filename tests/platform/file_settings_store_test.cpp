/*
 * Tests the file-backed settings store on real files in a per-test temporary folder. Values
 * written by the store carry a kind prefix, as the "s:" lines checked below show. Names match
 * without regard to case, and plain hand-written values are read as whatever kind the caller asks
 * for, when they parse. A file that exists but cannot be parsed is expected to stay as it is,
 * while the store keeps its values in memory and tells why through Unreadable. A place where no
 * file can be made reads defaults and drops writes.
 */
#include "platform/file_settings_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/common/file_io.h"

namespace tessaro::platform {
namespace {

class FileSettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("tessaro-settings-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The folder is only removed, not created, so the first test shows the store can place its
        // file under folders that do not exist yet.
        std::filesystem::remove_all(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

TEST_F(FileSettingsStoreTest, KeepsKindsAndBytesAcrossInstances) {
    const auto file = folder_ / "config" / "Varnel Desk.ini";
    {
        FileSettingsStore store(file);
        EXPECT_TRUE(store.IsAvailable());
        store.WriteString("Language", "DEUTSCH");
        store.WriteInteger("LangIndex", 1);
        store.WriteBool("SUB_State", false);
        // The value has leading and trailing blanks, a backslash, a non-ASCII byte and a CRLF, and
        // each of them must come back byte for byte.
        store.WriteString("Operator", "  M\xFCller \\ GmbH\r\nZeile 2 \t");
        store.WriteString("Empty", "");
        // A string that itself looks like a kind prefix must read back as that string, not as the
        // integer 5.
        store.WriteString("Looks like a kind", "i:5");
    }
    FileSettingsStore store(file);  // every access reads the file afresh
    EXPECT_EQ(store.ReadString("LANGUAGE", ""), "DEUTSCH");
    EXPECT_EQ(store.ReadInteger("LangIndex", -1), 1);
    EXPECT_EQ(store.ReadBool("SUB_State", true), false);
    EXPECT_EQ(store.ReadString("operator", ""), "  M\xFCller \\ GmbH\r\nZeile 2 \t");
    EXPECT_TRUE(store.ValueExists("Empty"));
    EXPECT_EQ(store.ReadString("Empty", "x"), "");
    EXPECT_EQ(store.ReadString("Looks like a kind", ""), "i:5");
    EXPECT_FALSE(store.ValueExists("Missing"));
    // Deleting by a name in another case removes that value, and only that one, as the LangIndex
    // check confirms.
    store.DeleteValue("language");
    EXPECT_FALSE(store.ValueExists("Language"));
    EXPECT_TRUE(store.ValueExists("LangIndex"));
}

TEST_F(FileSettingsStoreTest, AnUnusablePlaceReadsDefaultsAndIgnoresWrites) {
    std::filesystem::create_directories(folder_);
    // A plain file stands where the folder should be, so nothing can be created beneath it.
    const auto blocker = folder_ / "not-a-folder";
    { std::ofstream(blocker) << "x"; }
    FileSettingsStore store(blocker / "Varnel Desk.ini");
    EXPECT_FALSE(store.IsAvailable());
    store.WriteString("Language", "ENGLISH");  // must not throw
    EXPECT_EQ(store.ReadString("Language", "default"), "default");
}

TEST_F(FileSettingsStoreTest, AHandEditedFileReadsPlainValuesAsTheProgramAsksForThem) {
    std::filesystem::create_directories(folder_);
    const auto file = folder_ / "s.ini";
    {
        std::ofstream(file) << "[Software\\Varnel Desk]\nLangIndex=i:abc\nLanguage=DEUTSCH\n"
                               "ok=s:yes\nShowPVCommands=1\nMaxDocumentMB=250\n"
                               "Logo=C:\\Bilder\\logo.bmp\nCount=many\n";
    }
    FileSettingsStore store(file);
    EXPECT_EQ(store.ReadInteger("LangIndex", 9), 9);  // a kind that does not hold: the default
    EXPECT_EQ(store.ReadString("Language", "none"), "DEUTSCH");
    EXPECT_EQ(store.ReadString("ok", ""), "yes");
    // A hand-written "1" has no kind, so it reads both as the integer 1 and as bool true.
    EXPECT_EQ(store.ReadInteger("ShowPVCommands", 0), 1);
    EXPECT_TRUE(store.ReadBool("ShowPVCommands", false));
    EXPECT_EQ(store.ReadInteger("MaxDocumentMB", 400), 250);
    // Backslashes in a hand-written value are taken literally, not as escapes.
    EXPECT_EQ(store.ReadString("Logo", ""), "C:\\Bilder\\logo.bmp");
    // "many" does not parse as a number, so the default 7 comes back.
    EXPECT_EQ(store.ReadInteger("Count", 7), 7);
}

// A settings file an editor saved with a byte-order mark: every value is still there, and a
// write keeps the ones the program does not know.
TEST_F(FileSettingsStoreTest, AByteOrderMarkHidesNothing) {
    const auto file = folder_ / "Varnel Desk.ini";
    std::filesystem::create_directories(folder_);
    ASSERT_EQ(WriteFileAtomically(file,
                                  "\xEF\xBB\xBF[Software\\Varnel Desk]\r\n"
                                  "Language=s:ENGLISH\r\nCOMPort=s:/dev/ttyUSB1\r\n"
                                  "OperatorLine1=s:Sparks Ltd\r\nFutureSetting=s:kept\r\n"),
              "");
    FileSettingsStore store(file);
    // An empty Unreadable means the file parsed even with the mark ahead of the section header.
    EXPECT_EQ(store.Unreadable(), "");
    EXPECT_EQ(store.ReadString("Language", "none"), "ENGLISH");
    EXPECT_EQ(store.ReadString("COMPort", ""), "/dev/ttyUSB1");
    // The write rewrites the file; the loop then checks that every earlier line, including the
    // FutureSetting the program does not know, and the new InstrModel line are present with their
    // s: prefix.
    store.WriteString("InstrModel", "VX13");
    const auto written = ReadFileBytes(file);
    ASSERT_TRUE(written);
    for (const char* line :
         {"Language=s:ENGLISH", "COMPort=s:/dev/ttyUSB1", "OperatorLine1=s:Sparks Ltd",
          "FutureSetting=s:kept", "InstrModel=s:VX13"})
        EXPECT_NE(written->find(line), std::string::npos) << line;
}

// A settings file that is there but cannot be understood is never written over: the run keeps
// its settings in memory and says why.
TEST_F(FileSettingsStoreTest, AnUnreadableFileIsKeptAndTheRunGoesOnInMemory) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: a folder stands where the file should be
    };
    // The cases are: text in UTF-16, a value ahead of any section, and a folder where the file
    // should be.
    const Case cases[] = {
        {"UTF-16", std::string("\xFF\xFE[\0S\0]\0\r\0\n\0L\0=\0x\0", 18)},
        {"text before the first section", "Language=s:ENGLISH\r\n[Software\\Varnel Desk]\r\n"},
        {"a folder in place of the file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing and recreating the folder for each case keeps one case's file from being seen
        // by the next.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        const auto file = folder_ / "Varnel Desk.ini";
        if (c.bytes.empty()) {
            std::filesystem::create_directories(file / "inside");
        } else {
            ASSERT_EQ(WriteFileAtomically(file, c.bytes), "");
        }
        FileSettingsStore store(file);
        EXPECT_NE(store.Unreadable(), "");
        // Unlike the blocked place, the store stays available here: writes and reads go to memory
        // instead of being dropped.
        EXPECT_TRUE(store.IsAvailable());
        EXPECT_FALSE(store.ValueExists("Language"));
        store.WriteString("Language", "DEUTSCH");
        store.WriteInteger("LangIndex", 1);
        EXPECT_EQ(store.ReadString("Language", ""), "DEUTSCH");
        EXPECT_EQ(store.ReadInteger("LangIndex", 0), 1);
        store.DeleteValue("LangIndex");
        EXPECT_FALSE(store.ValueExists("LangIndex"));
        if (c.bytes.empty()) {
            EXPECT_TRUE(std::filesystem::is_directory(file / "inside"));
        } else {
            // The file's bytes are compared whole, so any write that reached the file would show.
            EXPECT_EQ(ReadFileBytes(file), c.bytes) << "the file is as the user had it";
        }
    }
}

// A file that turns unreadable while the program runs (another program wrote it) is not
// replaced by the next write either.
TEST_F(FileSettingsStoreTest, AFileThatTurnsUnreadableLaterIsNotWrittenOver) {
    std::filesystem::create_directories(folder_);
    const auto file = folder_ / "Varnel Desk.ini";
    // The file does not exist yet; the first write creates it in a readable form.
    FileSettingsStore store(file);
    store.WriteString("Language", "ENGLISH");
    const std::string damaged = "garbage\r\n[Software\\Varnel Desk]\r\nLanguage=s:ENGLISH\r\n";
    // The file is replaced behind the store's back with text before the first section, which the
    // store cannot parse.
    ASSERT_EQ(WriteFileAtomically(file, damaged), "");
    store.WriteString("COMPort", "/dev/ttyS0");
    EXPECT_EQ(ReadFileBytes(file), damaged);
    // Language was written while the file was still readable, yet it now reads as the default.
    EXPECT_EQ(store.ReadString("Language", "default"), "default");
}

}  // namespace
}  // namespace tessaro::platform
