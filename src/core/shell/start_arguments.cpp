#include "core/shell/start_arguments.h"

namespace tessaro {

std::string StartDocumentArgument(const std::vector<std::string>& argumentsAfterProgram,
                                  const std::vector<std::string>& serviceWords) {
    if (argumentsAfterProgram.empty()) return {};
    const std::string& first = argumentsAfterProgram.front();
    // Compared exactly, case included; an empty word is no word.
    for (const std::string& word : serviceWords) {
        if (!word.empty() && first == word) return {};
    }
    return first;
}

}  // namespace tessaro
