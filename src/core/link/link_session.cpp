#include "core/link/link_session.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "core/text/language_texts.h"

namespace tessaro {

namespace link_timing {
milliseconds BlockTimeout(size_t byteCount, int baud) {
    if (baud <= 0) return kExchangeWindow;
    const double seconds = 34.56 * static_cast<double>(byteCount) / baud;
    return std::max(kExchangeWindow, milliseconds(static_cast<int64_t>(std::ceil(seconds * 1000))));
}

milliseconds TrailingByteWait(int baud) {
    // Adapters pass bytes on when their latency timer runs out (16 ms by default for the common
    // ones); a byte sent right after the header may come that much later even at high rates.
    constexpr milliseconds kAdapterLatency{20};
    constexpr int kCharacterTimes = 4;
    constexpr int kBitsPerCharacter = 10;
    if (baud <= 0) return kAdapterLatency;
    const auto characters =
        milliseconds((kCharacterTimes * kBitsPerCharacter * 1000 + baud - 1) / baud);
    return std::max(kAdapterLatency, characters);
}
}  // namespace link_timing

using namespace link_timing;

std::string_view WakeUpCommand(Dialect dialect) {
    switch (dialect) {
        case Dialect::kFamilyA:
            return "MRD\r";
        case Dialect::kFamilyB:
            return "MRD";
        case Dialect::kFamilyC:
            return "P";
    }
    return {};
}

std::string_view ExitCommand(Dialect dialect) {
    switch (dialect) {
        case Dialect::kFamilyA:
            return "MEX\r";
        case Dialect::kFamilyB:
            return "MEX";
        case Dialect::kFamilyC:
            return {};
    }
    return {};
}

LinkSession::LinkSession(SerialPort& port, Clock& clock, LinkFeedback& feedback)
    : port_(port), clock_(clock), feedback_(feedback) {}

bool LinkSession::OpenPort() {
    if (port_.IsOpen()) return true;
    if (port_.Open()) return true;
    // Why it failed (the port is in use by another program, it is gone) is what the user can
    // act on; the message alone only says that it failed.
    const std::string why = port_.Error();
    port_.Close();
    feedback_.Message(LanguageKey("msgNotAvailPort_35"), why.empty() ? "" : " (" + why + ")");
    return false;
}

void LinkSession::SendText(std::string_view text) {
    port_.Write(text);
}

void LinkSession::Pause(std::chrono::milliseconds duration) {
    constexpr std::chrono::milliseconds kSlice(50);
    while (duration.count() > 0 && !cancelRequested_) {
        const auto step = std::min(duration, kSlice);
        clock_.Sleep(step);
        duration -= step;
    }
}

bool LinkSession::Connect(Dialect dialect) {
    if (!OpenPort()) return false;
    feedback_.SetMainBar(0);
    feedback_.ShowProgress(LanguageKey("ConnectInstr_35"), false, true);
    Pause(kBeforeWake);

    const auto start = clock_.Now();
    if (port_.BytesWaiting() > 0) port_.PurgeInput();
    bool found = false;
    bool stop = false;
    while (!found && !stop && Elapsed(start) < kWakeWindow) {
        SendText(WakeUpCommand(dialect));
        if (cancelRequested_) break;
        found = dialect == Dialect::kFamilyA ? WakeFamilyA(stop) : WakeByBytes(dialect, stop);
    }
    Pause(kAfterWake);
    port_.PurgeInputAndOutput();
    feedback_.HideProgress();
    feedback_.SetMainBar(0);
    if (found) return true;
    port_.Close();
    feedback_.CloseProgress();
    if (!cancelRequested_) feedback_.Message(LanguageKey("msgConnectError_35"));
    cancelRequested_ = false;
    return false;
}

// Reads wake-up replies of family A: busy lines ("%") restart the reply wait; a line of three
// or more characters starting "SER" is the answer. A line time-out ends the inner wait.
bool LinkSession::WakeFamilyA(bool& stop) {
    auto innerStart = clock_.Now();
    while (Elapsed(innerStart) < kReplyWait) {
        std::string line;
        if (!ReadLine(line, 1.5)) return false;
        if (line.starts_with("%")) {
            innerStart = clock_.Now();
            if (cancelRequested_) {
                stop = true;
                return false;
            }
            continue;
        }
        if (line.size() > 2 && line.starts_with("SER")) {
            lastReply_ = line;
            return true;
        }
    }
    return false;
}

// Family C answers the wake-up with the byte "E", family B with five or more bytes "SER...".
bool LinkSession::WakeByBytes(Dialect dialect, bool& stop) {
    const auto innerStart = clock_.Now();
    while (Elapsed(innerStart) < kReplyWait) {
        if (cancelRequested_) {
            stop = true;
            return false;
        }
        const size_t waiting = port_.BytesWaiting();
        if (dialect == Dialect::kFamilyC && waiting >= 1) {
            lastReply_ = port_.ReadAll();
            if (lastReply_[0] == 'E') return true;
        } else if (dialect == Dialect::kFamilyB && waiting > 4) {
            lastReply_ = port_.ReadAll();
            if (lastReply_.starts_with("SER")) return true;
        }
        Poll();
    }
    return false;
}

void LinkSession::Disconnect(Dialect dialect) {
    if (port_.IsOpen() && !ExitCommand(dialect).empty()) SendText(ExitCommand(dialect));
    feedback_.CloseProgress();
    port_.Close();
    cancelRequested_ = false;
}

bool LinkSession::ReadLine(std::string& text, double units) {
    text.clear();
    const auto limit =
        Clock::Milliseconds(static_cast<int64_t>(std::llround(units * kUnit.count())));
    const bool slowLines = identifiedModelText_ == "VX 07" || identifiedModelText_ == "VX 08";
    auto start = clock_.Now();
    bool secondBarShown = false;  // in this line
    int semicolons = 0;
    int shownSemicolons = -1;
    while (Elapsed(start) < limit) {
        if (cancelRequested_) return false;
        const std::optional<char> byte = NextByte();
        if (!byte) continue;
        if (slowLines) start = clock_.Now();
        if (*byte == '\r') {
            feedback_.SetSecondBar(std::nullopt);
            return true;
        }
        text += *byte;
        if (!slowLines) continue;
        if (*byte == ';') ++semicolons;
        if (!secondBarShown && text.size() >= 7 && text.starts_with("F;12;5;")) {
            secondBarShown = true;
            feedback_.SetSecondBar(0);
        }
        if (secondBarShown && semicolons != shownSemicolons) {
            shownSemicolons = semicolons;
            feedback_.SetSecondBar(static_cast<int>(std::lround((semicolons - 37) * 100.0 / 768)));
        }
    }
    // The partial line is not shown: the link log keeps every byte that arrived.
    return false;
}

namespace {

// How the count of a counted reply is read.
enum class CountRule {
    kNone,         // the count is left as it was
    kByte3,        // byte 3
    kBytes3And4,   // byte 3 x 256 + byte 4
    kBytes4And5,   // byte 4 x 256 + byte 5
    kRecordCount,  // family C: low byte 2, high byte a fourth byte if one follows
};

// One row per counted command: the bytes awaited (and read), how many of them must match the
// expected prefix, and where the count stands. A row without a command serves every other
// command of its dialect.
struct ReplyShape {
    Dialect dialect;
    std::string_view command;
    size_t awaited;
    size_t prefixLength;
    CountRule count;
};

using namespace std::string_view_literals;
constexpr ReplyShape kReplyShapes[] = {
    {Dialect::kFamilyB, "MNU", 6, 3, CountRule::kBytes4And5},
    {Dialect::kFamilyB, "MRE", 4, 3, CountRule::kByte3},
    {Dialect::kFamilyB, "MRG", 4, 3, CountRule::kByte3},
    {Dialect::kFamilyB, {}, 5, 3, CountRule::kBytes3And4},  // "MWH", "MHW"
    {Dialect::kFamilyC, "R\xFF"sv, 3, 1, CountRule::kRecordCount},
    {Dialect::kFamilyC, {}, 1, 1, CountRule::kNone},  // "P"
};

const ReplyShape& ShapeOf(std::string_view command, Dialect dialect) {
    for (const ReplyShape& shape : kReplyShapes) {
        if (shape.dialect == dialect && shape.command == command) return shape;
    }
    // Family A sends no counted commands; it is read like the other family-B commands.
    const Dialect fallback = dialect == Dialect::kFamilyC ? Dialect::kFamilyC : Dialect::kFamilyB;
    for (const ReplyShape& shape : kReplyShapes) {
        if (shape.dialect == fallback && shape.command.empty()) return shape;
    }
    return kReplyShapes[0];
}

// The family-C count's high byte, when the instrument sends one, trails the three-byte header:
// at a real line rate it is still on its way when the header is complete. Taking only what
// already waits would read 300 records as 44 and lose the rest without a word.
int TrailingHighByte(SerialPort& port, Clock& clock) {
    const auto limit = TrailingByteWait(port.Baud());
    const auto start = clock.Now();
    while (port.BytesWaiting() == 0) {
        if (clock.Now() - start >= limit) return 0;
        clock.Sleep(kPoll);
    }
    const std::string next = port.Read(1);
    return next.empty() ? 0 : static_cast<uint8_t>(next[0]);
}

void ReadCount(const ReplyShape& shape, const std::string& reply, SerialPort& port, Clock& clock,
               int& count) {
    const auto byte = [&](size_t i) {
        return i < reply.size() ? static_cast<int>(static_cast<uint8_t>(reply[i])) : 0;
    };
    switch (shape.count) {
        case CountRule::kNone:
            return;
        case CountRule::kByte3:
            count = byte(3);
            return;
        case CountRule::kBytes3And4:
            count = byte(3) * 256 + byte(4);
            return;
        case CountRule::kBytes4And5:
            count = byte(4) * 256 + byte(5);
            return;
        case CountRule::kRecordCount:
            count = TrailingHighByte(port, clock) * 256 + byte(2);
            return;
    }
}

// The line count of a text block header; 0 (no progress shown) when it is no number.
int LineCountOf(std::string_view digits) {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() ? value : 0;
}

}  // namespace

bool LinkSession::Exchange(std::string_view command, std::string_view expected, Dialect dialect,
                           int& count) {
    if (!port_.IsOpen()) return false;
    const ReplyShape& shape = ShapeOf(command, dialect);
    const auto start = clock_.Now();
    port_.PurgeInputAndOutput();
    while (Elapsed(start) < kExchangeWindow) {
        lastReply_.clear();
        SendText(command);
        if (cancelRequested_) return false;
        const auto innerStart = clock_.Now();
        while (Elapsed(innerStart) < kReplyWait) {
            if (cancelRequested_) return false;
            if (port_.BytesWaiting() < shape.awaited) {
                Poll();
                continue;
            }
            lastReply_ = port_.Read(shape.awaited);
            if (lastReply_.compare(0, shape.prefixLength, expected.substr(0, shape.prefixLength)) !=
                0) {
                return false;
            }
            ReadCount(shape, lastReply_, port_, clock_, count);
            return true;
        }
    }
    if (!cancelRequested_) {
        feedback_.Message(LanguageKey("msgCommunFail_35"), "   Error #2C");
        feedback_.HideProgress();
    }
    return false;
}

bool LinkSession::ReadBlock(size_t n) {
    const auto start = clock_.Now();
    const auto limit = BlockTimeout(n, port_.Baud());
    replyBuffer_.clear();
    while (Elapsed(start) < limit) {
        if (cancelRequested_) {
            feedback_.CloseProgress();
            return false;
        }
        if (port_.BytesWaiting() >= n) {
            replyBuffer_ = port_.Read(n);
            return true;
        }
        Poll();
    }
    if (!cancelRequested_) {
        feedback_.Message(LanguageKey("msgCommunFail_35"), "   Error #3");
        feedback_.HideProgress();
    }
    return false;
}

std::optional<char> LinkSession::NextByte() {
    if (port_.BytesWaiting() > 0) {
        const std::string byte = port_.Read(1);
        if (!byte.empty()) return byte[0];
    }
    // Nothing waits, or a port reports bytes it does not deliver: time must still pass.
    Poll();
    return std::nullopt;
}

bool LinkSession::ReadToEof(std::string& text) {
    static constexpr std::string_view kEnd = "\n\r#EOF;";
    text.clear();
    auto lastByte = clock_.Now();
    int expectedLines = 0;
    int lines = 0;
    while (Elapsed(lastByte) < kSilence) {
        if (cancelRequested_) return false;
        const std::optional<char> byte = NextByte();
        if (!byte) continue;
        lastByte = clock_.Now();
        if (*byte == '\r') {
            if (text.size() >= 3 && text[0] == '#' && text[text.size() - 2] == ';') {
                // A header "#" + count + ";" + LF announces the number of lines.
                expectedLines = LineCountOf(std::string_view(text).substr(1, text.size() - 3));
                text.clear();
                lines = 0;
                continue;
            }
            ++lines;
            if (lines >= 2 && expectedLines > 0) {
                feedback_.SetSecondBar(
                    static_cast<int>(std::lround(100.0 / expectedLines * lines)));
            }
        }
        text += *byte;
        if (text.size() >= kEnd.size() && text.ends_with(kEnd)) return true;
    }
    if (!cancelRequested_) {
        feedback_.Message(LanguageKey("msgCommunFail_35"), "   Error #4");
        feedback_.HideProgress();
    }
    return false;
}

}  // namespace tessaro
