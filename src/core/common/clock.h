#pragma once

#include <chrono>
#include <cstdint>

namespace tessaro {

// Every wait and time-out of the instrument link reads time through this interface, so that a
// test of an 8.64 s window runs in microseconds and the desktop program keeps its window
// responsive while it waits.
class Clock {
public:
    using Milliseconds = std::chrono::milliseconds;
    virtual ~Clock() = default;

    // Monotonic time since an arbitrary start.
    virtual Milliseconds Now() = 0;
    // Waits about the given time; the desktop program lets pending window events run meanwhile.
    virtual void Sleep(Milliseconds duration) = 0;
    // Lets pending window events run once (a no-op outside the desktop program).
    virtual void ProcessEvents() = 0;
};

// The real clock of command-line runs: steady time, plain sleeps, no events.
class SteadyClock : public Clock {
public:
    Milliseconds Now() override;
    void Sleep(Milliseconds duration) override;
    void ProcessEvents() override {}
};

// Virtual time for tests: it stands still until a sleep moves it, or a test advances it.
// Each ProcessEvents call counts and may advance time by a fixed step, so that a loop that only
// polls still sees its time-out pass.
class ManualClock : public Clock {
public:
    explicit ManualClock(Milliseconds stepPerPoll = Milliseconds(1)) : stepPerPoll_(stepPerPoll) {}

    Milliseconds Now() override { return now_; }
    void Sleep(Milliseconds duration) override { now_ += duration; }
    void ProcessEvents() override {
        ++eventPolls_;
        now_ += stepPerPoll_;
    }

    void Advance(Milliseconds duration) { now_ += duration; }
    int64_t EventPolls() const { return eventPolls_; }

private:
    Milliseconds now_{0};
    Milliseconds stepPerPoll_;
    int64_t eventPolls_ = 0;
};

}  // namespace tessaro
