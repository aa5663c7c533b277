// Feeds arbitrary instrument replies to every reading step of the link: the wake-ups of the
// three dialects, the identifications, the automatic search, text blocks and counted replies.
// The first input byte separates the replies; each write of the program lets the next reply
// arrive a little later, and so does a pause of the line. Every wait runs on a manual clock,
// so a step that does not end shows up as a time-out of the fuzzer.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/clock.h"
#include "core/link/identification.h"
#include "core/link/link_feedback.h"
#include "core/link/link_session.h"
#include "core/link/serial_port.h"

namespace {

using tessaro::Clock;
using namespace std::chrono_literals;

// Serves the scripted replies one at a time on the manual clock: each reply lands whole in the
// input buffer once the clock reaches its due time, and Read hands back as much of that buffer as
// asked for.
class ScriptedPort : public tessaro::SerialPort {
public:
    // The replies go into a deque so each arrival takes the front one, in input order.
    ScriptedPort(tessaro::ManualClock& clock, std::vector<std::string> replies)
        : clock_(clock), replies_(replies.begin(), replies.end()) {}

    bool Open() override {
        open_ = true;
        return true;
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    // Purging drops only bytes that have already arrived; a reply that is scheduled still arrives
    // at its time.
    void PurgeInput() override { arrived_.clear(); }
    void PurgeInputAndOutput() override { arrived_.clear(); }
    // The written bytes are ignored; a write only schedules the next reply 5 ms later, unless one
    // is already pending or none remain.
    void Write(std::string_view) override { Release(clock_.Now() + 5ms); }
    // Polling runs Arrive first, so a reply becomes visible only when the session asks after the
    // clock has passed its due time.
    size_t BytesWaiting() override {
        Arrive();
        return arrived_.size();
    }
    // Asking for more than has arrived returns only what is there, possibly nothing.
    std::string Read(size_t count) override {
        Arrive();
        const size_t taken = std::min(count, arrived_.size());
        std::string bytes(arrived_.begin(), arrived_.begin() + static_cast<ptrdiff_t>(taken));
        arrived_.erase(arrived_.begin(), arrived_.begin() + static_cast<ptrdiff_t>(taken));
        return bytes;
    }
    void Configure(const std::string& device, int baud) override {
        device_ = device;
        baud_ = baud;
    }
    const std::string& Device() const override { return device_; }
    int Baud() const override { return baud_; }
    std::string Error() const override { return {}; }

private:
    // Only one reply is pending at a time: a second Release before it arrives keeps the first due
    // time.
    void Release(Clock::Milliseconds at) {
        if (replies_.empty() || scheduled_) return;
        scheduled_ = true;
        dueAt_ = at;
    }
    // A scheduled reply arrives at its time; a quiet line lets the next one come after 300 ms.
    void Arrive() {
        // quietSince_ starts at 0, so without any write the first reply is due at 300 ms; unread
        // bytes in the buffer hold back this automatic release.
        if (arrived_.empty() && !scheduled_) Release(quietSince_ + 300ms);
        if (!scheduled_ || clock_.Now() < dueAt_) return;
        arrived_.insert(arrived_.end(), replies_.front().begin(), replies_.front().end());
        replies_.pop_front();
        scheduled_ = false;
        // The next automatic release counts its 300 ms from this arrival.
        quietSince_ = clock_.Now();
    }

    tessaro::ManualClock& clock_;
    std::deque<std::string> replies_;
    std::deque<char> arrived_;
    bool scheduled_ = false;
    Clock::Milliseconds dueAt_{0};
    Clock::Milliseconds quietSince_{0};
    bool open_ = false;
    std::string device_ = "fuzz";
    int baud_ = 115200;
};

// Example: the input "|ab|c|" gives "ab", "c" and an empty last reply; a one-byte input gives a
// single empty reply and an empty input gives none.
std::vector<std::string> SplitReplies(std::string_view input) {
    std::vector<std::string> replies;
    if (input.empty()) return replies;
    const char separator = input[0];
    input.remove_prefix(1);
    while (true) {
        const size_t end = input.find(separator);
        replies.emplace_back(input.substr(0, end));
        // Without a further separator, substr(0, npos) has already taken the rest, so the loop
        // stops here.
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }
    return replies;
}

// Each step gets its own clock, port and session, so every step reads the replies from the first
// one and no state carries between steps.
template <typename Step>
void Run(const std::vector<std::string>& replies, Step&& step) {
    tessaro::ManualClock clock;
    ScriptedPort port(clock, replies);
    tessaro::RecordingLinkFeedback feedback;
    tessaro::LinkSession session(port, clock, feedback);
    session.SetDebug(true);
    port.Open();
    step(session);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;  // longer replies only make the waits longer
    const std::vector<std::string> replies =
        SplitReplies(std::string_view(reinterpret_cast<const char*>(data), size));
    using tessaro::Dialect;
    for (const Dialect dialect : {Dialect::kFamilyA, Dialect::kFamilyB, Dialect::kFamilyC}) {
        Run(replies, [&](tessaro::LinkSession& session) {
            // Disconnect follows only a successful connect, in the same dialect.
            if (session.Connect(dialect)) session.Disconnect(dialect);
        });
    }
    Run(replies, [](tessaro::LinkSession& session) {
        tessaro::TInstrumentData instrument;
        tessaro::IdentifyFamilyA(session, instrument);
        session.SetIdentifiedModelText("VX 07");  // the slow-line reading
        std::string line;
        // The empty loop keeps reading until ReadLine reports failure.
        while (session.ReadLine(line, 1.5)) {
        }
    });
    for (const char* variant : {"Tessaro", "Brisca"}) {
        Run(replies, [&](tessaro::LinkSession& session) {
            tessaro::TInstrumentData instrument;
            tessaro::IdentifyFamilyB(session, instrument, true, "VX14", variant);
            // Parses whatever firmware text the identification stored in the instrument data.
            tessaro::FirmwareNumber(instrument.FwVersion);
        });
    }
    Run(replies, [](tessaro::LinkSession& session) {
        tessaro::TInstrumentData instrument;
        tessaro::IdentifyFamilyC(session, instrument);
    });
    Run(replies, [](tessaro::LinkSession& session) {
        tessaro::LinkState state;
        tessaro::AutoIdentify(session, state);
    });
    Run(replies, [](tessaro::LinkSession& session) {
        std::string text;
        while (session.ReadToEof(text)) {
        }
    });
    struct Counted {
        std::string_view command;
        std::string_view expected;
        Dialect dialect;
    };
    // Each entry pairs a command with the reply Exchange expects for it and the dialect it is sent
    // in; one command carries a raw 0xFF byte.
    static constexpr Counted kCounted[] = {
        {"MNU", "SNU", Dialect::kFamilyB}, {"MRE", "SRE", Dialect::kFamilyB},
        {"MRD", "SRD", Dialect::kFamilyB}, {"R\xFF", "R", Dialect::kFamilyC},
        {"r", "r", Dialect::kFamilyC},
    };
    for (const Counted& counted : kCounted) {
        Run(replies, [&](tessaro::LinkSession& session) {
            int count = 0;
            // A negative count ends the loop before ReadBlock, and the remainder by 4096 keeps a
            // wild count from asking for a huge block; a count of 10000 reads 1808 bytes.
            while (session.Exchange(counted.command, counted.expected, counted.dialect, count) &&
                   count >= 0 && session.ReadBlock(static_cast<size_t>(count) % 4096)) {
            }
        });
    }
    return 0;
}
