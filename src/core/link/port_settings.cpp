/*
 * Loads and saves the chosen port and baud-rate index through the settings store, keeping the port
 * as its COM number minus one.
 */
#include "core/link/port_settings.h"

namespace tessaro {

// An unavailable store leaves current untouched. For example, a stored 2 selects the entry named
// "COM3", and with no match the first port stays selected. A baud index outside 0 to 6 is ignored.
PortSelection LoadPortSettings(const SettingsStore& settings, const std::vector<PortCandidate>& ports,
                               PortSelection current) {
    if (!settings.IsAvailable()) return current;
    if (!ports.empty()) current.portIndex = 0;
    if (const auto stored = settings.ReadInteger("COMPort")) {
        for (size_t i = 0; i < ports.size(); ++i) {
            if (PortNumber(ports[i].name) == *stored + 1) current.portIndex = static_cast<int>(i);
        }
    }
    if (const auto baud = settings.ReadInteger("BaudRate"); baud && *baud >= 0 && *baud < kBaudRateCount) {
        current.baudIndex = *baud;
    }
    return current;
}

// A port whose name yields number 0 is not written, but the baud index is always written.
void SavePortSettings(SettingsStore& settings, const std::vector<PortCandidate>& ports,
                      const PortSelection& selection) {
    if (selection.portIndex >= 0 && selection.portIndex < static_cast<int>(ports.size())) {
        const int number = PortNumber(ports[static_cast<size_t>(selection.portIndex)].name);
        if (number > 0) settings.WriteInteger("COMPort", number - 1);
    }
    settings.WriteInteger("BaudRate", selection.baudIndex);
}

}  // namespace tessaro
