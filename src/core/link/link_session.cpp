#include "core/link/link_session.h"

#include <algorithm>
#include <cmath>

#include "core/text/language_texts.h"

namespace tessaro {

namespace link_timing {
milliseconds BlockTimeout(size_t byteCount, int baud) {
    if (baud <= 0) return kExchangeWindow;
    const double seconds = 34.56 * static_cast<double>(byteCount) / baud;
    return std::max(kExchangeWindow, milliseconds(static_cast<int64_t>(std::ceil(seconds * 1000))));
}
}  // namespace link_timing

using namespace link_timing;

std::string_view WakeUpCommand(Dialect dialect) {
    switch (dialect) {
        case Dialect::kFamilyA: return "MRD\r";
        case Dialect::kFamilyB: return "MRD";
        case Dialect::kFamilyC: return "P";
    }
    return {};
}

std::string_view ExitCommand(Dialect dialect) {
    switch (dialect) {
        case Dialect::kFamilyA: return "MEX\r";
        case Dialect::kFamilyB: return "MEX";
        case Dialect::kFamilyC: return {};
    }
    return {};
}

LinkSession::LinkSession(SerialPort& port, Clock& clock, LinkFeedback& feedback)
    : port_(port), clock_(clock), feedback_(feedback) {}

bool LinkSession::OpenPort() {
    if (port_.IsOpen()) return true;
    if (port_.Open()) return true;
    port_.Close();
    feedback_.Message(LanguageKey("msgNotAvailPort_35"));
    return false;
}

void LinkSession::SendText(std::string_view text) { port_.Write(text); }

bool LinkSession::Connect(Dialect dialect) {
    if (!OpenPort()) return false;
    feedback_.SetMainBar(0);
    feedback_.ShowProgress(LanguageKey("ConnectInstr_35"), false, true);
    clock_.Sleep(kBeforeWake);

    const auto start = clock_.Now();
    if (port_.BytesWaiting() > 0) port_.PurgeInput();
    bool found = false;
    bool stop = false;
    while (!found && !stop && Elapsed(start) < kWakeWindow) {
        SendText(WakeUpCommand(dialect));
        if (cancelRequested_) break;
        found = dialect == Dialect::kFamilyA ? WakeFamilyA(stop) : WakeByBytes(dialect, stop);
    }
    clock_.Sleep(kAfterWake);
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
    const auto limit = Clock::Milliseconds(static_cast<int64_t>(std::llround(units * kUnit.count())));
    const bool slowLines = identifiedModelText_ == "VX 07" || identifiedModelText_ == "VX 08";
    auto start = clock_.Now();
    bool secondBarShown = false;
    int semicolons = 0;
    int shownSemicolons = -1;
    while (Elapsed(start) < limit) {
        if (cancelRequested_) return false;
        if (port_.BytesWaiting() == 0) {
            Poll();
            continue;
        }
        const std::string byte = port_.Read(1);
        if (byte.empty()) continue;
        if (slowLines) start = clock_.Now();
        if (byte[0] == '\r') {
            if (secondBarShown) feedback_.SetSecondBar(std::nullopt);
            return true;
        }
        text += byte[0];
        if (!slowLines) continue;
        if (byte[0] == ';') ++semicolons;
        if (!secondBarShown && text.size() >= 7 && text.starts_with("F;12;5;")) {
            secondBarShown = true;
            feedback_.SetSecondBar(0);
        }
        if (secondBarShown && semicolons != shownSemicolons) {
            shownSemicolons = semicolons;
            feedback_.SetSecondBar(static_cast<int>(std::lround((semicolons - 37) * 100.0 / 768)));
        }
    }
    if (debug_) feedback_.PlainMessage("Prejeti string: " + text);
    return false;
}

namespace {

struct ExchangeShape {
    size_t awaited;
    size_t prefixLength;
};

ExchangeShape ShapeOf(std::string_view command, Dialect dialect) {
    if (dialect == Dialect::kFamilyC) {
        if (command.size() == 2 && command[0] == 'R' && static_cast<uint8_t>(command[1]) == 0xFF) {
            return {3, 1};
        }
        return {1, 1};
    }
    if (command == "MNU") return {6, 3};
    if (command == "MRE" || command == "MRG") return {4, 3};
    return {5, 3};
}

int CountOf(std::string_view command, Dialect dialect, const std::string& reply, SerialPort& port) {
    const auto byte = [&](size_t i) { return static_cast<int>(static_cast<uint8_t>(reply[i])); };
    if (dialect == Dialect::kFamilyC) {
        if (reply.size() < 3) return 0;
        // The low byte of the record count is the third byte; a fourth byte, when one has
        // arrived, is taken as the high byte.
        int high = 0;
        if (port.BytesWaiting() > 0) high = static_cast<uint8_t>(port.Read(1)[0]);
        return high * 256 + byte(2);
    }
    if (command == "MNU") return byte(4) * 256 + byte(5);
    if (command == "MRE" || command == "MRG") return byte(3);
    return byte(3) * 256 + byte(4);
}

}  // namespace

bool LinkSession::Exchange(std::string_view command, std::string_view expected, Dialect dialect,
                           int& count) {
    if (!port_.IsOpen()) return false;
    const ExchangeShape shape = ShapeOf(command, dialect);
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
            if (lastReply_.compare(0, shape.prefixLength, expected.substr(0, shape.prefixLength)) != 0) {
                return false;
            }
            if (shape.awaited > 1 || dialect == Dialect::kFamilyC) {
                count = CountOf(command, dialect, lastReply_, port_);
            }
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

bool LinkSession::ReadToEof(std::string& text) {
    static constexpr std::string_view kEnd = "\n\r#EOF;";
    text.clear();
    auto lastByte = clock_.Now();
    int expectedLines = 0;
    int lines = 0;
    while (Elapsed(lastByte) < kSilence) {
        if (cancelRequested_) return false;
        if (port_.BytesWaiting() == 0) {
            Poll();
            continue;
        }
        const std::string byte = port_.Read(1);
        if (byte.empty()) continue;
        lastByte = clock_.Now();
        if (byte[0] == '\r') {
            if (text.size() >= 3 && text[0] == '#' && text[text.size() - 2] == ';') {
                // A header "#" + count + ";" + LF announces the number of lines.
                expectedLines = std::atoi(text.substr(1, text.size() - 3).c_str());
                text.clear();
                lines = 0;
                continue;
            }
            ++lines;
            if (lines >= 2 && expectedLines > 0) {
                feedback_.SetSecondBar(static_cast<int>(std::lround(100.0 / expectedLines * lines)));
            }
        }
        text += byte[0];
        if (text.size() >= kEnd.size() && text.ends_with(kEnd)) return true;
    }
    if (!cancelRequested_) {
        feedback_.Message(LanguageKey("msgCommunFail_35"), "   Error #4");
        feedback_.HideProgress();
    }
    return false;
}

}  // namespace tessaro
