#pragma once

// The simulated instrument behind the fake port: what the program writes reaches the
// instrument, its replies arrive on the virtual clock when they are due.

#include <chrono>

#include "core/text/ini_document.h"
#include "fake_port.h"
#include "simulated_instrument.h"

namespace tessaro::testing {

class SimulatedPort {
public:
    SimulatedPort(ManualClock& clock, const std::string& scenarioIni)
        : clock_(clock),
          port_(clock),
          instrument_(vxsim::Scenario::FromIni(IniDocument::Parse(scenarioIni))) {
        port_.SetResponder([this](FakePort& port, const std::string& written) {
            const auto now = TimePoint();
            instrument_.Receive(written, now);
            for (auto& [at, bytes] : instrument_.TakeScheduled()) {
                const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(at - now);
                port.Arrive(bytes, static_cast<int>(delay.count()));
            }
        });
    }

    FakePort& Port() { return port_; }

private:
    vxsim::SimulatedInstrument::Clock::time_point TimePoint() const {
        return vxsim::SimulatedInstrument::Clock::time_point(
            std::chrono::duration_cast<vxsim::SimulatedInstrument::Clock::duration>(clock_.Now()));
    }

    ManualClock& clock_;
    FakePort port_;
    vxsim::SimulatedInstrument instrument_;
};

}  // namespace tessaro::testing
