/*
 * Reads the line answers of family-A instruments through a LinkSession. It parses whole numbers,
 * drains leftover input until the line is quiet, and passes over "%" busy lines. ReadCountReply
 * chains these: it purges, sends the question, reads the count line, parses it, then reads the
 * status lines.
 */
#include "core/link/link_replies.h"

#include <charconv>

namespace tessaro {

std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    // from_chars takes a leading "-" but no "+" or spaces, so "12 " or " 12" gives nothing, as
    // does a value outside int.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

void DrainInput(LinkSession& session) {
    static constexpr std::chrono::milliseconds kQuiet{100};
    static constexpr std::chrono::milliseconds kLongest{3000};
    Clock& clock = session.GetClock();
    SerialPort& port = session.Port();
    const auto start = clock.Now();
    auto lastByte = start;
    // Stops after 100 ms with no byte, after 3 s in all even while bytes keep coming, or on a
    // cancel; the input is purged in every case.
    while (clock.Now() - lastByte < kQuiet && clock.Now() - start < kLongest &&
           !session.CancelRequested()) {
        if (port.BytesWaiting() > 0) {
            port.ReadAll();
            lastByte = clock.Now();
        } else {
            clock.Sleep(link_timing::kPoll);
        }
    }
    port.PurgeInput();
}

bool ReadAnswerLine(LinkSession& session, std::string& line, double units) {
    do {
        // Each line gets its full time limit again, so a run of busy lines has no overall limit
        // here.
        if (!session.ReadLine(line, units)) return false;
    } while (line.starts_with("%"));
    return true;
}

bool ReadCountReply(LinkSession& session, const std::string& command, std::optional<int>& count) {
    session.Port().PurgeInput();
    session.SendText(command);
    std::string line;
    if (!ReadAnswerLine(session, line, 5)) return false;
    // A line that is not a number still returns true, with count empty.
    count = WholeNumber(line);
    // The status lines are only consumed: a time-out, a cancel or five lines without "SER" end the
    // loop without changing the result.
    for (int i = 0; i < 5; ++i) {
        std::string status;
        if (!session.ReadLine(status, 5) || status.starts_with("SER")) break;
    }
    return true;
}

}  // namespace tessaro
