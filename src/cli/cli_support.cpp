#include "cli/cli_support.h"

#include "core/common/code_page.h"
#include "platform/paths.h"

namespace tessaro::cli {

const LanguageTexts& CliTexts() {
    static const LanguageTexts texts =
        LanguageTexts::FromFile(platform::DiscoverPaths().programFolder / "English.ini");
    return texts;
}

std::string ToUtf8(const std::string& bytes) { return Windows1252ToUtf8(bytes); }

void CliLinkFeedback::Message(std::string_view textKey, std::string_view suffix) {
    silent_ = false;
    err_ << "tessaro-cli: " << ToUtf8(CliTexts().TextOf(textKey)) << suffix;
    if (textKey == "msgNotAvailPort_35" && !port_.Error().empty()) err_ << " (" << port_.Error() << ")";
    err_ << "\n";
}

void CliLinkFeedback::PlainMessage(const std::string& text) {
    silent_ = false;
    err_ << "tessaro-cli: " << ToUtf8(text) << "\n";
}

}  // namespace tessaro::cli
