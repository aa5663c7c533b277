/*
 * Supplies the program's serial port as a PosixSerialPort behind the SerialPort interface.
 */
#include "platform/serial/serial_port_factory.h"

#include "platform/serial/posix_serial_port.h"

namespace tessaro::platform {

std::unique_ptr<SerialPort> CreateSerialPort() { return std::make_unique<PosixSerialPort>(); }

}  // namespace tessaro::platform
