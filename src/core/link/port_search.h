#pragma once

#include <string>
#include <vector>

#include "core/link/identification.h"

namespace tessaro {

// The baud rates of the port dialog, by index.
inline constexpr int kBaudRates[] = {4800, 9600, 19200, 38400, 57600, 115200, 256000};
inline constexpr int kBaudRateCount = 7;

struct PortCandidate {
    std::string name;    // "COM3"
    std::string device;  // what the port opens
};

struct PortSearchResult {
    bool found = false;
    size_t portIndex = 0;
    int baudIndex = 0;
    std::string label;  // the model label the dialog shows
    std::vector<std::string> log;
};

// The number of a "COM" + number port name.
int PortNumber(const std::string& name);

// Auto Find: tries the selected port and rate first, then every port at every rate from the
// fastest down, in each dialect the marked model allows, until an instrument answers; then
// identifies it and marks its model. The session's cancel flag ends the search as not found.
PortSearchResult AutoFindPort(LinkSession& session, LinkState& state,
                              const std::vector<PortCandidate>& ports, size_t selectedPort,
                              int selectedBaud);

}  // namespace tessaro
