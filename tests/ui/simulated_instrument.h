#pragma once

#include <QString>
#include <string>

#include "link_e2e/pty_simulator.h"

namespace tessaro::ui {

// vxsim on a pty for as long as the object lives, started with these arguments (shell words);
// the device as the port dialog takes it.
class SimulatedInstrument {
public:
    explicit SimulatedInstrument(const std::string& arguments) : simulator_(arguments) {}
    QString Device() const { return QString::fromStdString(simulator_.Device()); }

private:
    e2e::Simulator simulator_;
};

}  // namespace tessaro::ui
