/*
 * Maps the serial device nodes of a device folder to numbered "COM" entries and maps those names
 * back to devices. ListSerialPorts scans the folder and matches each name against the device
 * kinds. It skips ttyS slots without a UART and keys the rest by the kind's first number plus the
 * node number. The keys go into an ordered map, which sorts the entries and keeps the first one
 * found for any number. ResolvePortDevice turns a "COM" name into a device path through that list,
 * falling back to the name the kind table gives.
 */
#include "platform/serial/serial_port_list.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace tessaro::platform {
namespace {

namespace fs = std::filesystem;

// A device name prefix and the COM number its node 0 gets. kKinds must stay sorted by firstNumber,
// because ResolvePortDevice walks it backwards to find the kind of a number.
struct DeviceKind {
    const char* prefix;
    int firstNumber;
};
constexpr DeviceKind kKinds[] = {{"ttyS", 1}, {"ttyUSB", 33}, {"ttyACM", 65}, {"rfcomm", 97}};

// True only for a non-empty run of ASCII digits, so a bare prefix such as "ttyS" (empty suffix) or
// "ttyS0a" fails.
bool IsDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The kernel makes a ttyS node for every UART slot it reserves, most with nothing behind them.
// The serial driver's port type tells: 0 (PORT_UNKNOWN) is an empty slot. sysfs shows it
// without opening the device; where sysfs lacks it, the driver is asked (TIOCGSERIAL).
bool HasHardware(const std::string& name, const fs::path& device, const fs::path& sysTty) {
    if (!name.starts_with("ttyS")) return true;
    std::ifstream typeFile(sysTty / name / "type");
    int type = 0;
    // A type read from sysfs decides on its own; the device is opened only when that file is
    // missing or does not hold a number.
    if (typeFile >> type) return type != 0;
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A node that cannot be opened counts as having no hardware.
    if (fd < 0) return false;
    serial_struct info{};
    const bool known = ioctl(fd, TIOCGSERIAL, &info) == 0;
    ::close(fd);
    return known && info.type != 0;
}

}  // namespace

int PortNumberOf(const std::string& name) {
    // The first three characters are skipped without being checked. Example: "COM33" leaves "33"
    // and gives 33, "COM3a" gives 0, and "COM" alone gives 0.
    if (name.size() <= 3) return 0;
    const std::string digits = name.substr(3);
    return IsDigits(digits) ? std::atoi(digits.c_str()) : 0;
}

std::vector<SerialPortEntry> ListSerialPorts() {
    return ListSerialPorts("/dev", "/sys/class/tty");
}

std::vector<SerialPortEntry> ListSerialPorts(const fs::path& devFolder, const fs::path& sysTty) {
    std::map<int, SerialPortEntry> byNumber;
    std::error_code error;
    // The error_code form makes a missing or unreadable folder yield an empty list instead of
    // throwing.
    for (const auto& entry : fs::directory_iterator(devFolder, error)) {
        const std::string name = entry.path().filename().string();
        for (const auto& kind : kKinds) {
            const std::string prefix = kind.prefix;
            if (name.rfind(prefix, 0) != 0) continue;
            const std::string digits = name.substr(prefix.size());
            if (!IsDigits(digits) || !HasHardware(name, entry.path(), sysTty)) continue;
            // Example: ttyUSB2 gives 33 + 2 = 35, so "COM35". try_emplace keeps the entry found
            // first when two nodes map to the same number.
            const int number = kind.firstNumber + std::atoi(digits.c_str());
            byNumber.try_emplace(number, SerialPortEntry{"COM" + std::to_string(number), entry.path().string(), number});
        }
    }
    std::vector<SerialPortEntry> ports;
    for (auto& [number, port] : byNumber) ports.push_back(port);
    return ports;
}

std::string ResolvePortDevice(const std::string& portOrDevice) {
    // PortNumberOf is positive only for a digit suffix above zero, so "COM0" or "COMx" is returned
    // unchanged as if it were a device path.
    if (portOrDevice.rfind("COM", 0) == 0 && PortNumberOf(portOrDevice) > 0) {
        const int number = PortNumberOf(portOrDevice);
        for (const auto& port : ListSerialPorts()) {
            if (port.number == number) return port.device;
        }
        // A port that is absent now still has its device name.
        for (auto it = std::rbegin(kKinds); it != std::rend(kKinds); ++it) {
            // The kinds are searched from the highest firstNumber down, and the first one not
            // above the number is taken. Example: COM40 gives ttyUSB with 40 - 33 = 7, so
            // "/dev/ttyUSB7".
            if (number >= it->firstNumber) {
                return std::string("/dev/") + it->prefix + std::to_string(number - it->firstNumber);
            }
        }
        return {};
    }
    return portOrDevice;
}

}  // namespace tessaro::platform
