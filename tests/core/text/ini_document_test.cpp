/*
 * Tests IniDocument. Parse reads sections and keys case-insensitively in file order, keeps the
 * first occurrence, keeps value bytes unchanged and skips malformed lines. The editing calls
 * change a parsed document in place, and Serialize writes it back with CRLF line ends. Fault
 * reports text that Parse would drop silently. LoadCheckedIniFile gives an empty but usable
 * document for a missing file, and no document with a problem text for a faulty file or a folder.
 */
#include "core/text/ini_document.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/common/file_io.h"

namespace tessaro {
namespace {

using Keys = std::vector<std::string>;

TEST(IniDocument, ReadsSectionsAndKeysCaseInsensitivelyInFileOrder) {
    const auto ini = IniDocument::Parse(
        "; comment\r\n[Main]\r\nx=1\r\n[ENGLISH]\r\nfile = English.ini \r\nDispName=English\r\n"
        "[fuse]\r\nB16=\r\n; not a key=1\r\nC20\r\nB16=second\r\n[english]\r\nfile=ignored\r\n");
    // The later [english] header adds no section, and its file=ignored does not replace the value
    // read first.
    EXPECT_EQ(ini.SectionNames(), (Keys{"Main", "ENGLISH", "fuse"}));
    // Spaces around key and value are trimmed: "file = English.ini " reads as English.ini.
    EXPECT_EQ(ini.ReadString("English", "FILE", "?"), "English.ini");
    EXPECT_EQ(ini.ReadString("english", "dispname", "?"), "English");
    // A line without '=' (C20) still counts as a key, while the line starting with ';' does not,
    // although it holds '='.
    EXPECT_EQ(ini.KeyNames("FUSE"), (Keys{"B16", "C20"}));
    EXPECT_EQ(ini.Value("fuse", "B16"), "");  // the first occurrence wins
    EXPECT_FALSE(ini.Value("fuse", "D32").has_value());
    EXPECT_TRUE(ini.KeyNames("none").empty());
}

TEST(IniDocument, KeepsValueBytesAsTheyAre) {
    // Only the first '=' splits the line, so the '=' inside this text stays part of the value, and
    // bytes above 0x7F pass through untouched.
    const std::string text = "Stromst\xE4rke \xA7 zweite Zeile=\x80";
    const auto ini = IniDocument::Parse("[Language]\nkey_1=" + text + "\n");
    EXPECT_EQ(ini.ReadString("Language", "key_1", ""), text);
}

TEST(IniDocument, RewritingOneSectionKeepsTheOthersAndTheirOrder) {
    auto ini = IniDocument::Parse("[A]\na=1\n[FUSE]\nB16=\n[C]\nc=3\n");
    ini.ReplaceSection("fuse", {{"F", ""}, {"B16", ""}});
    ini.WriteString("C", "d", "4");
    ini.WriteString("New", "k", "v");
    // ReplaceSection keeps FUSE in place and keeps its stored spelling, though it was called with
    // "fuse", and the new keys follow the given order. WriteString adds d to the end of [C] and
    // puts the new section last. A blank line separates sections, with none after the last.
    EXPECT_EQ(ini.Serialize(),
              "[A]\r\na=1\r\n\r\n[FUSE]\r\nF=\r\nB16=\r\n\r\n[C]\r\nc=3\r\nd=4\r\n\r\n[New]\r\nk=v\r\n");
    const auto reread = IniDocument::Parse(ini.Serialize());
    EXPECT_EQ(reread.KeyNames("Fuse"), (Keys{"F", "B16"}));
    // Both lookups ignore case: "a" erases [A], and key "C" removes c, leaving only d.
    ini.EraseSection("a");
    ini.DeleteKey("C", "C");
    EXPECT_EQ(ini.SectionNames(), (Keys{"FUSE", "C", "New"}));
    EXPECT_EQ(ini.KeyNames("C"), Keys{"d"});
}

TEST(IniDocument, BrokenLinesAreSkippedNotFatal) {
    // The line before any section is dropped. "[Open" without its bracket still opens section
    // Open. "=novalue" has an empty key and is skipped. "[]" opens a section named by the empty
    // string.
    const auto ini = IniDocument::Parse("junk before\n[Open\nk=v\n=novalue\n[]\nx=y\n");
    EXPECT_EQ(ini.ReadString("Open", "k", ""), "v");
    EXPECT_EQ(ini.KeyNames("Open"), Keys{"k"});
    EXPECT_EQ(ini.ReadString("", "x", ""), "y");
}

// Editors on Windows start a saved file with a byte-order mark; it must not hide the first
// section (the program would take its own settings for a first start).
TEST(IniDocument, AByteOrderMarkDoesNotHideTheFirstSection) {
    const auto ini = IniDocument::Parse("\xEF\xBB\xBF[Main]\r\nx=1\r\n[Other]\r\ny=2\r\n");
    EXPECT_EQ(ini.SectionNames(), (Keys{"Main", "Other"}));
    EXPECT_EQ(ini.ReadString("Main", "x", "?"), "1");
    // Fault returns an empty string for text it accepts.
    EXPECT_EQ(IniDocument::Fault("\xEF\xBB\xBF[Main]\r\nx=1\r\n"), "");
}

// What Parse would drop without a word, so that a file holding it must not be written over.
TEST(IniDocument, FaultNamesWhatParseWouldDrop) {
    struct Case {
        const char* name;
        std::string bytes;
        bool fault;
    };
    const Case cases[] = {
        {"empty", "", false},
        {"comments and blank lines first", "; a note\r\n\r\n  [A]\r\nx=1\r\n", false},
        {"a key before the first section", "x=1\r\n[A]\r\ny=2\r\n", true},
        {"no section at all", "just some words", true},
        {"UTF-16 with its byte-order mark", std::string("\xFF\xFE[\0A\0]\0", 8), true},
        {"a NUL byte inside a section", std::string("[A]\r\nx=1\0\r\n", 11), true},
        {"a section line cut short", "[A\r\nx=1\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A non-empty Fault text marks a fault. Blank input, leading comments and an indented
        // header pass. A key before the first section, text with no section, or NUL bytes (as in
        // UTF-16) do not.
        EXPECT_EQ(!IniDocument::Fault(c.bytes).empty(), c.fault);
    }
}

TEST(IniDocument, ACheckedLoadTellsAMissingFileFromAnUnreadableOne) {
    const auto folder = std::filesystem::temp_directory_path() / "tessaro-ini-checked";
    // Clearing the folder first keeps files from an earlier run out of these cases.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "a folder");
    ASSERT_EQ(WriteFileAtomically(folder / "good.ini", "\xEF\xBB\xBF[A]\r\nx=1\r\n"), "");
    ASSERT_EQ(WriteFileAtomically(folder / "stray.ini", "x=1\r\n[A]\r\n"), "");
    struct Case {
        const char* name;
        bool readable;
    };
    const Case cases[] = {
        {"missing.ini", true}, {"good.ini", true}, {"stray.ini", false}, {"a folder", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CheckedIniFile checked = LoadCheckedIniFile(folder / c.name);
        EXPECT_EQ(checked.document.has_value(), c.readable);
        EXPECT_EQ(checked.problem.empty(), c.readable) << checked.problem;
    }
    EXPECT_EQ(LoadCheckedIniFile(folder / "good.ini").document->ReadString("A", "x", ""), "1");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tessaro
