#include "platform/serial/serial_port_list.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace tessaro::platform {
namespace {

struct DeviceKind {
    const char* prefix;
    int firstNumber;
};
constexpr DeviceKind kKinds[] = {{"ttyS", 1}, {"ttyUSB", 33}, {"ttyACM", 65}, {"rfcomm", 97}};

bool IsDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A ttyS device node exists for every possible UART; only those with a driver are real.
bool HasHardware(const std::string& name) {
    std::error_code ignored;
    if (name.rfind("ttyS", 0) != 0) return true;
    const std::filesystem::path sys = std::filesystem::path("/sys/class/tty") / name / "device" / "driver";
    if (!std::filesystem::exists(sys, ignored)) return false;
    const auto driver = std::filesystem::read_symlink(sys, ignored).filename().string();
    // The legacy 8250 driver claims every port slot; such a slot is real only with an IRQ.
    if (driver != "serial8250") return true;
    std::error_code error;
    const auto irq = std::filesystem::path("/sys/class/tty") / name / "irq";
    return std::filesystem::exists(irq, error);
}

}  // namespace

int PortNumberOf(const std::string& name) {
    if (name.size() <= 3) return 0;
    const std::string digits = name.substr(3);
    return IsDigits(digits) ? std::atoi(digits.c_str()) : 0;
}

std::vector<SerialPortEntry> ListSerialPorts() {
    std::map<int, SerialPortEntry> byNumber;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
        const std::string name = entry.path().filename().string();
        for (const auto& kind : kKinds) {
            const std::string prefix = kind.prefix;
            if (name.rfind(prefix, 0) != 0) continue;
            const std::string digits = name.substr(prefix.size());
            if (!IsDigits(digits) || !HasHardware(name)) continue;
            const int number = kind.firstNumber + std::atoi(digits.c_str());
            byNumber.try_emplace(number, SerialPortEntry{"COM" + std::to_string(number), entry.path().string(), number});
        }
    }
    std::vector<SerialPortEntry> ports;
    for (auto& [number, port] : byNumber) ports.push_back(port);
    return ports;
}

std::string ResolvePortDevice(const std::string& portOrDevice) {
    if (portOrDevice.rfind("COM", 0) == 0 && PortNumberOf(portOrDevice) > 0) {
        const int number = PortNumberOf(portOrDevice);
        for (const auto& port : ListSerialPorts()) {
            if (port.number == number) return port.device;
        }
        // A port that is absent now still has its device name.
        for (auto it = std::rbegin(kKinds); it != std::rend(kKinds); ++it) {
            if (number >= it->firstNumber) {
                return std::string("/dev/") + it->prefix + std::to_string(number - it->firstNumber);
            }
        }
        return {};
    }
    return portOrDevice;
}

}  // namespace tessaro::platform
