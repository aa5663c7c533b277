#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/clock.h"
#include "core/link/link_feedback.h"
#include "core/link/serial_port.h"

namespace tessaro {

// The three command dialects of the instruments.
enum class Dialect { kFamilyA, kFamilyB, kFamilyC };

// Protocol timing. The instruments' own timing is counted in units of 0.864 s (a hundred
// thousandth of a day); every wait below is a multiple of it.
namespace link_timing {
using std::chrono::milliseconds;
inline constexpr milliseconds kUnit{864};
inline constexpr milliseconds kWakeWindow{8640};
inline constexpr milliseconds kReplyWait{864};
inline constexpr milliseconds kExchangeWindow{2592};
inline constexpr milliseconds kSilence{1296};
inline constexpr milliseconds kBeforeWake{200};
inline constexpr milliseconds kAfterWake{1000};
inline constexpr milliseconds kPoll{1};
// The byte-count time-out: 34.56 s per byte at 1 baud, never below 2.592 s.
milliseconds BlockTimeout(size_t byteCount, int baud);
// How long a reply byte that may or may not follow is awaited: a few character times at the
// rate, but never less than a USB adapter holds received bytes back before passing them on.
milliseconds TrailingByteWait(int baud);
}  // namespace link_timing

// One conversation with an instrument over the port. Every wait reads the injected clock and
// lets the user interface run between polls (through the clock), where the progress window's
// Cancel sets the cancel flag that each wait honours.
class LinkSession {
public:
    LinkSession(SerialPort& port, Clock& clock, LinkFeedback& feedback);

    SerialPort& Port() { return port_; }
    Clock& GetClock() { return clock_; }
    LinkFeedback& Feedback() { return feedback_; }

    // The model text of the latest identification: "VX 07" and "VX 08" send long lines slowly.
    void SetIdentifiedModelText(std::string text) { identifiedModelText_ = std::move(text); }

    void RequestCancel() { cancelRequested_ = true; }
    // Waits like the clock, but a Cancel ends the wait at once: the user is answered within a
    // fraction of a second even during the prescribed pauses of a transfer.
    void Pause(std::chrono::milliseconds duration);
    bool CancelRequested() const { return cancelRequested_; }
    void ClearCancel() { cancelRequested_ = false; }

    // Opens the port if needed; on failure closes it and shows "msgNotAvailPort_35" with the
    // port's reason.
    bool OpenPort();
    // Opens the port and wakes the instrument; leaves the port open on success.
    bool Connect(Dialect dialect);
    // Sends the dialect's exit command, closes the progress window and the port.
    void Disconnect(Dialect dialect);

    void SendText(std::string_view text);
    // One CR-terminated line (CR removed) within units x 0.864 s.
    bool ReadLine(std::string& text, double units);
    // A counted-reply command (families B and C): sends it until a reply header arrives.
    bool Exchange(std::string_view command, std::string_view expected, Dialect dialect, int& count);
    // Exactly n bytes into the reply buffer.
    bool ReadBlock(size_t n);
    // A text block ended by LF CR "#EOF;".
    bool ReadToEof(std::string& text);

    const std::string& ReplyBuffer() const { return replyBuffer_; }
    const std::string& LastReply() const { return lastReply_; }

private:
    Clock::Milliseconds Elapsed(Clock::Milliseconds since) { return clock_.Now() - since; }
    void Poll() { clock_.Sleep(link_timing::kPoll); }
    // The next waiting byte, or nothing after one poll.
    std::optional<char> NextByte();
    bool WakeFamilyA(bool& stop);
    bool WakeByBytes(Dialect dialect, bool& stop);

    SerialPort& port_;
    Clock& clock_;
    LinkFeedback& feedback_;
    std::string identifiedModelText_;
    std::string replyBuffer_;
    std::string lastReply_;
    bool cancelRequested_ = false;
};

// The wake-up and exit commands of a dialect.
std::string_view WakeUpCommand(Dialect dialect);
std::string_view ExitCommand(Dialect dialect);

}  // namespace tessaro
