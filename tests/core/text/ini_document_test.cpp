#include "core/text/ini_document.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

using Keys = std::vector<std::string>;

TEST(IniDocument, ReadsSectionsAndKeysCaseInsensitivelyInFileOrder) {
    const auto ini = IniDocument::Parse(
        "; comment\r\n[Main]\r\nx=1\r\n[ENGLISH]\r\nfile = English.ini \r\nDispName=English\r\n"
        "[fuse]\r\nB16=\r\n; not a key=1\r\nC20\r\nB16=second\r\n[english]\r\nfile=ignored\r\n");
    EXPECT_EQ(ini.SectionNames(), (Keys{"Main", "ENGLISH", "fuse"}));
    EXPECT_EQ(ini.ReadString("English", "FILE", "?"), "English.ini");
    EXPECT_EQ(ini.ReadString("english", "dispname", "?"), "English");
    EXPECT_EQ(ini.KeyNames("FUSE"), (Keys{"B16", "C20"}));
    EXPECT_EQ(ini.Value("fuse", "B16"), "");  // the first occurrence wins
    EXPECT_FALSE(ini.Value("fuse", "D32").has_value());
    EXPECT_TRUE(ini.KeyNames("none").empty());
}

TEST(IniDocument, KeepsValueBytesAsTheyAre) {
    const std::string text = "Stromst\xE4rke \xA7 zweite Zeile=\x80";
    const auto ini = IniDocument::Parse("[Language]\nkey_1=" + text + "\n");
    EXPECT_EQ(ini.ReadString("Language", "key_1", ""), text);
}

TEST(IniDocument, RewritingOneSectionKeepsTheOthersAndTheirOrder) {
    auto ini = IniDocument::Parse("[A]\na=1\n[FUSE]\nB16=\n[C]\nc=3\n");
    ini.ReplaceSection("fuse", {{"F", ""}, {"B16", ""}});
    ini.WriteString("C", "d", "4");
    ini.WriteString("New", "k", "v");
    EXPECT_EQ(ini.Serialize(),
              "[A]\r\na=1\r\n\r\n[FUSE]\r\nF=\r\nB16=\r\n\r\n[C]\r\nc=3\r\nd=4\r\n\r\n[New]\r\nk=v\r\n");
    const auto reread = IniDocument::Parse(ini.Serialize());
    EXPECT_EQ(reread.KeyNames("Fuse"), (Keys{"F", "B16"}));
    ini.EraseSection("a");
    ini.DeleteKey("C", "C");
    EXPECT_EQ(ini.SectionNames(), (Keys{"FUSE", "C", "New"}));
    EXPECT_EQ(ini.KeyNames("C"), Keys{"d"});
}

TEST(IniDocument, BrokenLinesAreSkippedNotFatal) {
    const auto ini = IniDocument::Parse("junk before\n[Open\nk=v\n=novalue\n[]\nx=y\n");
    EXPECT_EQ(ini.ReadString("Open", "k", ""), "v");
    EXPECT_EQ(ini.KeyNames("Open"), Keys{"k"});
    EXPECT_EQ(ini.ReadString("", "x", ""), "y");
}

}  // namespace
}  // namespace tessaro
