/*
 * Implements the real clock: steady-clock time cut to whole milliseconds, and sleeps that block
 * the calling thread.
 */
#include "core/common/clock.h"

#include <thread>

namespace tessaro {

Clock::Milliseconds SteadyClock::Now() {
    return std::chrono::duration_cast<Milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyClock::Sleep(Milliseconds duration) { std::this_thread::sleep_for(duration); }

}  // namespace tessaro
