/*
 * Checks the ordered list of help pages that HelpPageCandidates offers for a stored help file and
 * a language, all under the program folder. The expected lists put a stored page of its own first,
 * then the language's helpfile from its section in the main settings, then the English helpfile. A
 * stored .chm name is left out, and a stored path equal to the language's page is not listed
 * twice.
 */
#include "core/text/help_page.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// ENGLISH and DEUTSCH name helpfile paths relative to the folder; ITALIANO has no helpfile key, so
// its list holds only the English page.
const IniDocument kMainSettings = IniDocument::Parse(
    "[Varnel]\nversion=10.7\n"
    "[ENGLISH]\nfile=English.ini\nhelpfile=help/index.html\n"
    "[DEUTSCH]\nfile=Deutsch.ini\nhelpfile=help/index_de.html\n"
    "[ITALIANO]\nfile=Italiano.ini\n");

TEST(HelpPage, TheLanguagesOwnPageComesBeforeTheEnglishOne) {
    using Paths = std::vector<std::filesystem::path>;
    const std::filesystem::path folder = "/opt/prog";
    struct Case {
        const char* what;
        std::filesystem::path helpFile;
        std::string language;
        Paths expected;
    };
    const Case cases[] = {
        // The first start names a compiled help file that this build does not have.
        {"first start in German",
         folder / "Varnel HELP - DEU.chm",
         "DEUTSCH",
         {folder / "help/index_de.html", folder / "help/index.html"}},
        {"stored German",
         folder / "help/index_de.html",
         "DEUTSCH",
         {folder / "help/index_de.html", folder / "help/index.html"}},
        {"English", folder / "help/index.html", "ENGLISH", {folder / "help/index.html"}},
        {"a language without help", folder, "ITALIANO", {folder / "help/index.html"}},
        {"a page of its own",
         folder / "Hilfe.HTM",
         "DEUTSCH",
         {folder / "Hilfe.HTM", folder / "help/index_de.html", folder / "help/index.html"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The vectors are compared whole, so both the order and the absence of duplicates count.
        EXPECT_EQ(HelpPageCandidates(folder, c.helpFile, kMainSettings, c.language), c.expected);
    }
}

}  // namespace
}  // namespace tessaro
