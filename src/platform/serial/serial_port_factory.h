#pragma once

#include <memory>

#include "core/link/serial_port.h"

namespace tessaro::platform {

// The serial port implementation of this system.
std::unique_ptr<SerialPort> CreateSerialPort();

}  // namespace tessaro::platform
