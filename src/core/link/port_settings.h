#pragma once

#include <string>
#include <vector>

#include "core/common/settings_store.h"
#include "core/link/port_search.h"

namespace tessaro {

// The user's port and speed: the selected entry of the port list and the baud-rate index.
struct PortSelection {
    int portIndex = -1;  // into the port list; -1 when nothing is selected
    int baudIndex = 0;
};

// "COMPort" holds the port number minus 1, "BaudRate" the index 0-6. The first port is taken
// when the stored one is absent; a missing value keeps the current choice.
PortSelection LoadPortSettings(const SettingsStore& settings, const std::vector<PortCandidate>& ports,
                               PortSelection current);
void SavePortSettings(SettingsStore& settings, const std::vector<PortCandidate>& ports,
                      const PortSelection& selection);

}  // namespace tessaro
