/*
 * Lists the help pages to try, in order: the given help file, the file named under the language's
 * section of the main settings, the one under ENGLISH, then help/index.html in the program folder.
 * Only .html and .htm names count, compared case-insensitively, and a path already listed is not
 * added again.
 */
#include "core/text/help_page.h"

#include <algorithm>

#include "core/common/ascii.h"

namespace tessaro {
namespace {

bool IsPage(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    return EqualsIgnoreCase(extension, ".html") || EqualsIgnoreCase(extension, ".htm");
}

}  // namespace

std::vector<std::filesystem::path> HelpPageCandidates(const std::filesystem::path& programFolder,
                                                      const std::filesystem::path& helpFilePath,
                                                      const IniDocument& mainSettings,
                                                      const std::string& languageKey) {
    std::vector<std::filesystem::path> pages;
    auto add = [&pages](const std::filesystem::path& page) {
        if (IsPage(page) && std::find(pages.begin(), pages.end(), page) == pages.end())
            pages.push_back(page);
    };
    add(helpFilePath);
    const std::string named = mainSettings.ReadString(languageKey, "helpfile", "");
    // A relative name is taken inside the program folder, while an absolute one replaces the
    // folder, as std::filesystem's operator/ does; an empty setting adds nothing.
    if (!named.empty()) add(programFolder / named);
    const std::string english = mainSettings.ReadString("ENGLISH", "helpfile", "");
    if (!english.empty()) add(programFolder / english);
    add(programFolder / "help" / "index.html");
    return pages;
}

}  // namespace tessaro
