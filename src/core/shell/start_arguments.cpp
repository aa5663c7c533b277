#include "core/shell/start_arguments.h"

#include <array>
#include <string_view>

namespace tessaro {

std::string StartDocumentArgument(const std::vector<std::string>& argumentsAfterProgram) {
    // Compared exactly, case included.
    static constexpr std::array<std::string_view, 2> kServiceWords = {"paxdorvilumet", "wintopax"};
    if (argumentsAfterProgram.empty()) return {};
    const std::string& first = argumentsAfterProgram.front();
    for (const auto word : kServiceWords) {
        if (first == word) return {};
    }
    return first;
}

}  // namespace tessaro
