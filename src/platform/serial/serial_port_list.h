#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessaro::platform {

// A serial port of this machine in the "COM" + number form the program stores, with the
// device behind it. Numbers are stable per device kind: ttyS<n> is COM<n+1>, ttyUSB<n>
// COM<n+33>, ttyACM<n> COM<n+65>, rfcomm<n> COM<n+97>.
struct SerialPortEntry {
    std::string name;    // "COM33"
    std::string device;  // "/dev/ttyUSB0"
    int number = 0;
};

// The ports present, sorted by number (each number once). A ttyS slot counts only when the
// serial driver knows a UART behind it.
std::vector<SerialPortEntry> ListSerialPorts();
// The same over other device and /sys/class/tty folders.
std::vector<SerialPortEntry> ListSerialPorts(const std::filesystem::path& devFolder,
                                             const std::filesystem::path& sysTty);

// The device of a port given as "COM" + number, or as a device path (a pty of the simulated
// instrument, a symlink). Empty when a "COM" name matches no port.
std::string ResolvePortDevice(const std::string& portOrDevice);

// The number of a "COM" + number entry (its text without the first three characters); 0 when
// that is no number.
int PortNumberOf(const std::string& name);

}  // namespace tessaro::platform
