// Every language key the program looks up must exist in every shipped language file: a
// missing one shows as "**" on the user's screen and nothing else would notice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>

#include "core/common/file_io.h"
#include "core/text/ini_document.h"
#include "core/text/language_texts.h"

namespace tessaro {
namespace {

// Root of the source tree, given at compile time by TESSARO_SOURCE_DIR; both src and data are read
// from it.
const std::filesystem::path kSource = TESSARO_SOURCE_DIR;

// Only string literals without quotes or backslashes are matched, so a key built at run time or
// passed in a variable is not seen. A file that cannot be read counts as empty and adds no keys.
std::set<std::string> KeysUsedInSource() {
    // TextOf("key"), Text("key") and LanguageKey("key") name language keys.
    const std::regex call(R"re(\b(?:TextOf|Text|LanguageKey)\(\s*"([^"\\]+)")re");
    std::set<std::string> keys;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSource / "src")) {
        const auto extension = entry.path().extension();
        if (extension != ".cpp" && extension != ".h") continue;
        const auto text = ReadFileBytes(entry.path()).value_or("");
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
            keys.insert((*it)[1]);
        }
    }
    return keys;
}

TEST(LanguageFiles, EveryKeyTheProgramUsesExistsInEveryLanguage) {
    const auto keys = KeysUsedInSource();
    const auto mainSettings = IniDocument::Load(kSource / "data" / "Varnel_Main.ini");
    ASSERT_TRUE(mainSettings.has_value());
    const auto sections = mainSettings->SectionNames();
    ASSERT_GE(sections.size(), 3u) << "a first section, then ENGLISH and DEUTSCH";
    // Starts at 1 to skip the first section; each later section's file key names a language file
    // in data.
    for (size_t i = 1; i < sections.size(); ++i) {
        const auto fileName = mainSettings->ReadString(sections[i], "file", "");
        const auto file = IniDocument::Load(kSource / "data" / fileName);
        ASSERT_TRUE(file.has_value()) << fileName;
        std::vector<std::string> missing;
        for (const auto& key : keys) {
            // Only an absent key counts as missing; an empty value passes here and is caught by
            // the CrLf test.
            if (!file->Value("Language", key)) missing.push_back(key);
        }
        // gtest builds this message only when the check fails, so missing.front() runs only on a
        // non-empty list.
        EXPECT_TRUE(missing.empty()) << fileName << " lacks " << missing.size() << " keys, first "
                                     << missing.front();
    }
}

// The inspection results name their points by number: every list runs from 1 without a gap,
// as long in one language as in the other, and reaches the first point of every page.
TEST(LanguageFiles, InspectionChecklistsAreCompleteInEveryLanguage) {
    struct Checklist {
        const char* prefix;
        // The English count must exceed this number: for Visual_IPR_ at least 94 points.
        int lastPageStart;
    };
    const Checklist lists[] = {{"Visual_IPR_", 93}, {"Visual_ICR_", 59}, {"Visual_DPR_", 1},
                               {"Visual_DCR_", 1},  {"VisualFS_", 1},    {"VisualDS_", 1},
                               {"Visual_02_", 1},   {"Visual_73_", 1},   {"Visual_75_", 1}};
    const auto english = IniDocument::Load(kSource / "data" / "English.ini");
    const auto german = IniDocument::Load(kSource / "data" / "Deutsch.ini");
    ASSERT_TRUE(english && german);
    for (const Checklist& list : lists) {
        auto count = [&](const IniDocument& file) {
            int n = 0;
            // Counting stops at the first gap: keys _1 to _5 plus _7 count as 5, and the loop
            // below then reports _7 as outside the list.
            while (file.Value("Language", list.prefix + std::to_string(n + 1)))
                ++n;
            return n;
        };
        const int points = count(*english);
        EXPECT_GT(points, list.lastPageStart) << list.prefix;
        EXPECT_EQ(count(*german), points) << list.prefix;
        // Both files are checked against the English count.
        for (const IniDocument* file : {&*english, &*german}) {
            for (const auto& key : file->KeyNames("Language")) {
                if (key.rfind(list.prefix, 0) != 0) continue;
                // atoi reads the rest of the key after the prefix; a suffix that does not start
                // with a digit gives 0 and fails the range check.
                const int number = std::atoi(key.c_str() + std::strlen(list.prefix));
                EXPECT_TRUE(number >= 1 && number <= points) << key << " outside the list";
            }
        }
    }
}

TEST(LanguageFiles, LanguageFilesAreCrLfAndHaveNoEmptyTexts) {
    for (const char* name : {"English.ini", "Deutsch.ini"}) {
        const auto bytes = ReadFileBytes(kSource / "data" / name);
        ASSERT_TRUE(bytes.has_value()) << name;
        for (size_t i = 0; i < bytes->size(); ++i) {
            if ((*bytes)[i] == '\n') {
                // A file that starts with '\n' also fails, because of the i > 0 test.
                ASSERT_TRUE(i > 0 && (*bytes)[i - 1] == '\r') << name << ": bare LF at byte " << i;
            }
        }
        const auto file = IniDocument::Parse(*bytes);
        for (const auto& [key, value] : *file.Entries("Language")) {
            // An empty text would show as blank rather than as "**", since only a missing key
            // gives "**".
            EXPECT_FALSE(value.empty()) << name << ": " << key;
        }
    }
}

}  // namespace
}  // namespace tessaro
