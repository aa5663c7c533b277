#pragma once

// Reading the answers of family-A instruments, shared by the download and the send.

#include <optional>
#include <string>
#include <string_view>

#include "core/link/link_session.h"

namespace tessaro {

// Reads and drops whatever still arrives until the line has been quiet for a while: the rest
// of a broken answer must not be taken for the start of the next one.
void DrainInput(LinkSession& session);

// One answer line within units x 0.864 s each, passing over the "%" lines a busy instrument
// sends before it answers; false on a time-out or a cancel.
bool ReadAnswerLine(LinkSession& session, std::string& line, double units);

// Sends a count question after purging what is left of earlier answers, reads the count line
// (past busy lines) and then up to five lines until one begins "SER"; false on a time-out of
// the count line. `count` is empty when the line is not a number.
bool ReadCountReply(LinkSession& session, const std::string& command, std::optional<int>& count);

// The line is a whole decimal number.
std::optional<int> WholeNumber(std::string_view text);

}  // namespace tessaro
