/*
 * Exercises StructureNames, which keeps per-type name lists in a names INI file and each type's
 * default name in a settings store, filling both from a text lookup where they are missing. The
 * tests open the file with fake texts and edit names. They then store, reload or reopen, and
 * compare the lists in memory, in the settings and on disk. Missing language texts show up as
 * "**". An unreadable names file is replaced for the run by an installed one and is never written
 * over. InstallationNames is checked against the settings store and texts alone.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/common/file_io.h"
#include "core/structure/structure_names.h"
#include "structure_test_support.h"

namespace tessaro {
namespace {

using namespace item_type;
namespace fs = std::filesystem;

// Seventeen label keys with their English text; a names file written from them has 17 sections, as
// a test below checks.
const std::map<std::string, std::string> kEnglish = {
    {"labObject_15", "Object"},  {"labBlock_15", "Block"},      {"labLightRod_15", "Rod"},
    {"labMPE_15", "MPE"},        {"labFuse_15", "Fuse"},        {"labRCD_15", "RCD"},
    {"labElectrode_15", "El"},   {"labConnectionEl_15", "CEl"}, {"labConnectionMPE_15", "CMPE"},
    {"labEarthing_15", "Earth"}, {"labFloor_15", "Floor"},      {"labRoom_15", "Room"},
    {"labTable_15", "Table"},    {"labConnection_15", "Conn"},  {"labInverter_15", "Inv"},
    {"labPanel_15", "Panel"},    {"labString_15", "String"},
};

class StructureNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the run's random seed and the test's name, and the folder is
        // cleared before and after each test, so every test starts without a names file.
        folder_ =
            fs::temp_directory_path() /
            ("tessaro_names_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path File() const { return folder_ / "StructureNames.ini"; }
    fs::path folder_;
};

TEST_F(StructureNamesTest, MissingFileIsCreatedWithOneUpperCaseDefaultPerType) {
    MemorySettingsStore settings;
    const StructureNames names = StructureNames::Open(File(), settings, test::FakeTexts(kEnglish));
    ASSERT_TRUE(fs::exists(File()));
    const IniDocument file = *IniDocument::Load(File());
    EXPECT_EQ(file.KeyNames("FUSE"), std::vector<std::string>{"FUSE"});
    // The Floor section is named FLOR, while its key is the label "Floor" in upper case.
    EXPECT_EQ(file.KeyNames("FLOR"), std::vector<std::string>{"FLOOR"});
    EXPECT_EQ(file.KeyNames("STRING"), std::vector<std::string>{"STRING"});
    // The registry default keeps the language's spelling.
    EXPECT_EQ(settings.ReadString("FUSE", ""), "Fuse");
    EXPECT_EQ(names.DefaultNameOf(kFuse), "Fuse");
    EXPECT_EQ(names.NameListOf(kFuse), std::vector<std::string>{"FUSE"});
}

// A language file without texts gives "**" for every name: nothing of it may be stored, and
// what an earlier start stored that way is forgotten once the texts are back.
TEST_F(StructureNamesTest, MissingTextsAreNeverStoredAsNamesAndStoredOnesAreDropped) {
    MemorySettingsStore settings;
    {
        const StructureNames names = StructureNames::Open(File(), settings, test::FakeTexts());
        EXPECT_EQ(names.DefaultNameOf(kFuse), "");
        EXPECT_TRUE(names.NameListOf(kFuse).empty());
    }
    EXPECT_EQ(settings.ReadString("FUSE", ""), "");
    // With only "**" texts Open may write no file at all, so the check runs only if one exists.
    if (fs::exists(File())) {
        EXPECT_TRUE(IniDocument::Load(File())->KeyNames("FUSE").empty());
    }

    // What an older start left behind.
    settings.WriteString("FUSE", "**");
    settings.WriteString("ROOM", "Kitchen");
    // An empty string from WriteFileAtomically means success; the file holds a "**" key beside the
    // real name F1.
    ASSERT_TRUE(WriteFileAtomically(File(), "[FUSE]\r\n**=\r\nF1=\r\n").empty());
    {
        const StructureNames names = StructureNames::Open(File(), settings, test::FakeTexts());
        EXPECT_EQ(names.DefaultNameOf(kFuse), "") << "a stored ** names nothing";
        // The "**" key is dropped from the list and only F1 remains.
        EXPECT_EQ(names.NameListOf(kFuse), std::vector<std::string>{"F1"});
    }
    const StructureNames names = StructureNames::Open(File(), settings, test::FakeTexts(kEnglish));
    // Once real texts return, the stored "**" default gives way to the language's "Fuse", while
    // the ROOM default "Kitchen" is kept; the FUSE list gets the language key in front and the
    // file is rewritten to match.
    EXPECT_EQ(names.DefaultNameOf(kFuse), "Fuse");
    EXPECT_EQ(names.DefaultNameOf(kRoom), "Kitchen");
    EXPECT_EQ(names.NameListOf(kFuse), (std::vector<std::string>{"FUSE", "F1"}));
    EXPECT_EQ(IniDocument::Load(File())->KeyNames("FUSE"),
              (std::vector<std::string>{"FUSE", "F1"}));
}

TEST_F(StructureNamesTest, LanguageChangePutsTheNewDefaultFirstAndKeepsTheOldEntries) {
    MemorySettingsStore settings;
    {
        StructureNames names = StructureNames::Open(File(), settings, test::FakeTexts(kEnglish));
        names.SetDefaultName(kFuse, "Circuit");
        // AddName puts the default, here "Circuit", at the front of the list; Store writes lists
        // and defaults.
        names.AddName(kFuse);
        ASSERT_EQ(names.Store(settings), "");
    }
    ClearDefaultNames(settings);
    // Reading "" with "x" as fallback shows that ClearDefaultNames left the value present but
    // empty.
    EXPECT_EQ(settings.ReadString("FUSE", "x"), "");

    auto german = kEnglish;
    german["labFuse_15"] = "Sicherung";
    const StructureNames names = StructureNames::Open(File(), settings, test::FakeTexts(german));
    // The new language's default, upper-cased, goes first, followed by the earlier entries in
    // their old order; the default itself keeps the spelling "Sicherung".
    EXPECT_EQ(names.NameListOf(kFuse), (std::vector<std::string>{"SICHERUNG", "Circuit", "FUSE"}));
    EXPECT_EQ(names.DefaultNameOf(kFuse), "Sicherung");
    EXPECT_EQ(names.DefaultNameOf(kBlock), "Block");
}

TEST_F(StructureNamesTest, AddNameRulesAndCancel) {
    MemorySettingsStore settings;
    StructureNames names = StructureNames::Open(File(), settings, test::FakeTexts(kEnglish));
    // "FUSE" is already in the list, so it cannot be added again.
    EXPECT_FALSE(names.CanAddName(kFuse, "FUSE"));
    EXPECT_TRUE(names.CanAddName(kFuse, "Main"));
    names.SetDefaultName(kFuse, "Main");
    names.AddName(kFuse);
    EXPECT_EQ(names.NameListOf(kFuse), (std::vector<std::string>{"Main", "FUSE"}));
    EXPECT_FALSE(names.CanAddName(kFuse, "Main"));
    // Without OK the added name is gone after a reload.
    names.Reload(settings);
    EXPECT_EQ(names.NameListOf(kFuse), std::vector<std::string>{"FUSE"});
    EXPECT_EQ(names.DefaultNameOf(kFuse), "Fuse");

    names.ResetToLanguageDefaults(test::FakeTexts(kEnglish));
    // Unlike Open, which gave "Fuse", resetting to language defaults makes the upper-case key
    // "FUSE" the default.
    EXPECT_EQ(names.DefaultNameOf(kFuse), "FUSE");
}

TEST_F(StructureNamesTest, EmptyListKeepsAddNameDisabled) {
    MemorySettingsStore settings;
    StructureNames names =
        StructureNames::Open(File(), settings, test::FakeTexts({}));  // texts "**"
    // Without any language text Open has nothing to write, so the file may not exist.
    IniDocument file = IniDocument::Load(File()).value_or(IniDocument());
    file.ReplaceSection("ROOM", {});
    ASSERT_EQ(file.Save(File()), "");
    names.Reload(settings);
    EXPECT_TRUE(names.NameListOf(kRoom).empty());
    // An empty ROOM section leaves the list empty, and an empty list refuses every new name.
    EXPECT_FALSE(names.CanAddName(kRoom, "anything"));
}

TEST_F(StructureNamesTest, SelectDefaultNameStoresTheDefaults) {
    MemorySettingsStore settings;
    StructureNames names = StructureNames::Open(File(), settings, test::FakeTexts(kEnglish));
    // SelectDefaultName writes the settings store at once, without a Store call.
    names.SelectDefaultName(kBlock, "Board", settings);
    EXPECT_EQ(settings.ReadString("BLOCK", ""), "Board");
    EXPECT_EQ(names.DefaultNameOf(kBlock), "Board");
}

TEST_F(StructureNamesTest, ValueListsComeFromTheFile) {
    // Lines without "=" in the PHASE section are read as a value list.
    ASSERT_EQ(WriteFileAtomically(File(), "[PHASE]\r\nL1\r\nL2\r\nL3\r\n"), "");
    MemorySettingsStore settings;
    const StructureNames names = StructureNames::Open(File(), settings, test::FakeTexts(kEnglish));
    EXPECT_EQ(names.ValueListOf("PHASE"), (std::vector<std::string>{"L1", "L2", "L3"}));
    // The value section does not keep Open from adding the default FUSE name list.
    EXPECT_EQ(names.NameListOf(kFuse), std::vector<std::string>{"FUSE"});
}

// A names file an editor saved with a byte-order mark: its first section's names are kept and
// the file is not rewritten.
TEST_F(StructureNamesTest, AByteOrderMarkHidesNoNames) {
    const std::string bytes = "\xEF\xBB\xBF[OBJECT]\r\nOBJECT=\r\nHOUSE=\r\nFLAT=\r\n";
    ASSERT_EQ(WriteFileAtomically(File(), bytes), "");
    MemorySettingsStore settings;
    const StructureNames names = StructureNames::Open(File(), settings, test::FakeTexts(kEnglish));
    // An empty Unreadable() means the file was read in full despite the mark.
    EXPECT_EQ(names.Unreadable(), "");
    EXPECT_EQ(names.NameListOf(kObject), (std::vector<std::string>{"OBJECT", "HOUSE", "FLAT"}));
    // Read back from disk, the OBJECT names keep their order, and the FUSE section holds its
    // default key.
    const IniDocument written = *IniDocument::Load(File());
    EXPECT_EQ(written.KeyNames("OBJECT"), (std::vector<std::string>{"OBJECT", "HOUSE", "FLAT"}));
    EXPECT_EQ(written.KeyNames("FUSE"), std::vector<std::string>{"FUSE"});
}

// A names file that is there but cannot be understood stays as the user had it, through the
// start and through OK in the dialog; the run takes its lists from the installed file.
TEST_F(StructureNamesTest, AnUnreadableNamesFileIsNeverWrittenOver) {
    const fs::path installed = folder_ / "installed.ini";
    ASSERT_EQ(WriteFileAtomically(installed, "[FUSE]\r\nFUSE=\r\nB16=\r\n[PHASE]\r\nL1=\r\n"), "");
    // The first case's length is given because its zero bytes would otherwise end the literal at
    // the first one; it is a UTF-16 file with its byte-order mark, and the second case has a key
    // before any section header.
    const std::string cases[] = {
        std::string("\xFF\xFE[\0F\0U\0S\0E\0]\0", 14),
        "HOUSE=\r\n[OBJECT]\r\nOBJECT=\r\n",
    };
    for (const std::string& bytes : cases) {
        // SCOPED_TRACE adds the bytes of the case under test to any failure inside the loop.
        SCOPED_TRACE(testing::PrintToString(bytes));
        ASSERT_EQ(WriteFileAtomically(File(), bytes), "");
        MemorySettingsStore settings;
        StructureNames names =
            StructureNames::Open(File(), settings, test::FakeTexts(kEnglish), installed);
        EXPECT_NE(names.Unreadable(), "");
        // FUSE and PHASE come from the installed file; OBJECT, which that file lacks, gets only
        // the language default.
        EXPECT_EQ(names.NameListOf(kFuse), (std::vector<std::string>{"FUSE", "B16"}));
        EXPECT_EQ(names.NameListOf(kObject), std::vector<std::string>{"OBJECT"});
        EXPECT_EQ(names.ValueListOf("PHASE"), std::vector<std::string>{"L1"});
        names.SetDefaultName(kFuse, "C20");
        // AddName accepts the name in memory, while Store refuses to write and returns a message.
        EXPECT_EQ(names.AddName(kFuse), "");
        EXPECT_NE(names.Store(settings), "") << "OK says the lists were not stored";
        names.Reload(settings);
        EXPECT_EQ(names.NameListOf(kFuse), (std::vector<std::string>{"C20", "FUSE", "B16"}))
            << "this run keeps what was added";
        // The names file still holds exactly the bytes the test wrote.
        EXPECT_EQ(ReadFileBytes(File()), bytes);
    }
}

// Add Name takes a name only when the names file gives it back exactly; the others are refused
// with a message and change nothing.
TEST_F(StructureNamesTest, AddNameRefusesWhatTheNamesFileCannotKeep) {
    struct Case {
        std::string name;
        bool refused;
    };
    // Refused names begin with "[" or ";", hold "=" or a line break, begin or end with a space, or
    // are empty; brackets, semicolons, a slash or a byte above 0x7F inside a name are kept.
    const Case cases[] = {
        {"[GARAGE]", true},     {";ATTIC", true},   {"A=B", true},        {"=", true},
        {" LEAD", true},        {"TRAIL ", true},   {"TWO\nLINES", true}, {"", true},
        {"KITCHEN [1]", false}, {"ROOM; 2", false}, {"B16 / C20", false}, {"\xC4RGER", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        // Removing the file makes each case start from a freshly created one.
        fs::remove(File());
        MemorySettingsStore settings;
        StructureNames names = StructureNames::Open(File(), settings, test::FakeTexts(kEnglish));
        names.SetDefaultName(kFuse, c.name);
        const std::string_view refusal = names.AddName(kFuse);
        // AddName returns the message key on refusal and an empty view when it accepts.
        EXPECT_EQ(refusal, c.refused ? "msgNameNotStorable_35" : "");
        // Store succeeds either way, since a refused name never entered the list.
        ASSERT_EQ(names.Store(settings), "");
        const std::vector<std::string> expected =
            c.refused ? std::vector<std::string>{"FUSE"} : std::vector<std::string>{c.name, "FUSE"};
        EXPECT_EQ(names.NameListOf(kFuse), expected);
        // Read back from the file as the next start reads it.
        const StructureNames reopened =
            StructureNames::Open(File(), settings, test::FakeTexts(kEnglish));
        EXPECT_EQ(reopened.NameListOf(kFuse), expected);
        // 17 is the number of entries in kEnglish, so a name such as "[GARAGE]" did not turn into
        // a section of its own.
        EXPECT_EQ(IniDocument::Load(File())->SectionNames().size(), 17u) << "no stray section";
    }
}

// The file keeps only the first of two keys that differ in letter case, so such a name is no
// new name.
TEST_F(StructureNamesTest, ANameDifferingOnlyInLetterCaseIsNoNewName) {
    MemorySettingsStore settings;
    const StructureNames names = StructureNames::Open(File(), settings, test::FakeTexts(kEnglish));
    // "fuse" differs from the stored "FUSE" only in letter case, so it counts as present, while
    // "fuse 2" is new.
    EXPECT_FALSE(names.CanAddName(kFuse, "fuse"));
    EXPECT_TRUE(names.CanAddName(kFuse, "fuse 2"));
}

TEST(InstallationNames, LanguageDefaultsUntilStoredOnce) {
    // Every text is its key with "t:" in front, so each name shows which key it came from.
    const TextLookup texts = [](std::string_view key) { return "t:" + std::string(key); };
    MemorySettingsStore settings;
    InstallationNames grid;
    grid.Load(settings, texts);
    // Before anything is stored, names come from the texts under one-based keys; connection 23 and
    // location 20 get none.
    EXPECT_EQ(grid.Connection(1), "t:Connect_1");
    EXPECT_EQ(grid.Location(19), "t:Location_19");
    EXPECT_EQ(grid.Location(20), "");
    EXPECT_EQ(grid.Connection(23), "");

    grid.SetConnection(1, "Main");
    grid.SetLocation(25, "Attic");
    grid.Store(settings);
    // Stored keys are zero-based: connection 1 goes to Connect_0 and location 25 to Location_24.
    EXPECT_EQ(settings.ReadString("Connect_0", ""), "Main");
    EXPECT_EQ(settings.ReadString("Location_24", ""), "Attic");
    // Store writes Connect_0 through Connect_21 and nothing beyond.
    EXPECT_TRUE(settings.ValueExists("Connect_21"));
    EXPECT_FALSE(settings.ValueExists("Connect_22"));

    InstallationNames reopened;
    reopened.Load(settings, texts);
    EXPECT_EQ(reopened.Connection(1), "Main");
    EXPECT_EQ(reopened.Location(25), "Attic");
    // LoadOriginals gives connection 1 its language text again, while location 25 keeps "Attic".
    reopened.LoadOriginals(texts);
    EXPECT_EQ(reopened.Connection(1), "t:Connect_1");
    EXPECT_EQ(reopened.Location(25), "Attic");
    // Reload takes the stored names back from the settings.
    reopened.Reload(settings);
    EXPECT_EQ(reopened.Connection(1), "Main");
}

}  // namespace
}  // namespace tessaro
