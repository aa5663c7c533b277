#pragma once

#include <string>
#include <vector>

namespace tessaro {

// The document to open at start: the first command-line argument (after the program name),
// unless it is one of the words that switch the instrument data dialog into a service mode
// (they come from the settings). Empty when there is none.
std::string StartDocumentArgument(const std::vector<std::string>& argumentsAfterProgram,
                                  const std::vector<std::string>& serviceWords);

}  // namespace tessaro
