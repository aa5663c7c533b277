#pragma once

#include <string>
#include <vector>

namespace tessaro {

// The document to open at start: the first command-line argument (after the program name),
// unless it is one of the words that switch the instrument data dialog into a service mode.
// Empty when there is none.
std::string StartDocumentArgument(const std::vector<std::string>& argumentsAfterProgram);

}  // namespace tessaro
