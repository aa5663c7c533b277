#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/text/ini_document.h"

namespace tessaro {

// The help pages the program can show itself, best first: the help file of the language when
// it is a page, the page the language's section of the main settings file names, then the
// English page. A compiled help file of another system is no page and is passed over. The
// caller shows the first one that exists.
std::vector<std::filesystem::path> HelpPageCandidates(const std::filesystem::path& programFolder,
                                                      const std::filesystem::path& helpFilePath,
                                                      const IniDocument& mainSettings,
                                                      const std::string& languageKey);

}  // namespace tessaro
