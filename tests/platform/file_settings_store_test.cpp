#include "platform/file_settings_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tessaro::platform {
namespace {

class FileSettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("tessaro-settings-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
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
        store.WriteString("Operator", "  M\xFCller \\ GmbH\r\nZeile 2 \t");
        store.WriteString("Empty", "");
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
    store.DeleteValue("language");
    EXPECT_FALSE(store.ValueExists("Language"));
    EXPECT_TRUE(store.ValueExists("LangIndex"));
}

TEST_F(FileSettingsStoreTest, AnUnusablePlaceReadsDefaultsAndIgnoresWrites) {
    std::filesystem::create_directories(folder_);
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
    EXPECT_EQ(store.ReadInteger("ShowPVCommands", 0), 1);
    EXPECT_TRUE(store.ReadBool("ShowPVCommands", false));
    EXPECT_EQ(store.ReadInteger("MaxDocumentMB", 400), 250);
    EXPECT_EQ(store.ReadString("Logo", ""), "C:\\Bilder\\logo.bmp");
    EXPECT_EQ(store.ReadInteger("Count", 7), 7);
}

}  // namespace
}  // namespace tessaro::platform
