// The port list over a made-up /dev and /sys/class/tty: every UART slot the kernel reserved
// has a node, only those with hardware are ports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/serial/serial_port_list.h"

namespace tessaro::platform {
namespace {

namespace fs = std::filesystem;

TEST(SerialPortList, ListsOnlyPortsWithHardwareBehindThem) {
    const fs::path root = fs::temp_directory_path() / ("tessaro_ports_" + std::to_string(getpid()));
    const fs::path dev = root / "dev";
    const fs::path sys = root / "sys";
    fs::create_directories(dev);
    struct Node {
        const char* name;
        const char* type;  // the driver's port type in sysfs; nullptr: none
        bool listed;
    };
    // Slots of the legacy driver all have a driver link and an irq file; the type tells.
    const Node nodes[] = {
        {"ttyS0", "4", true},   // a 16550A
        {"ttyS1", "0", false},  // an empty slot
        {"ttyS2", "0", false},      {"ttyUSB0", nullptr, true},
        {"ttyACM1", nullptr, true}, {"ttyprintk", nullptr, false},
    };
    for (const Node& node : nodes) {
        std::ofstream(dev / node.name).put('\0');
        const fs::path entry = sys / node.name;
        fs::create_directories(entry / "device");
        fs::create_directory_symlink("/sys/bus/platform/drivers/serial8250",
                                     entry / "device" / "driver");
        std::ofstream(entry / "irq") << "4\n";
        if (node.type) std::ofstream(entry / "type") << node.type << "\n";
    }
    std::vector<std::string> listed;
    for (const auto& port : ListSerialPorts(dev, sys))
        listed.push_back(port.name + " " + port.device);
    const std::vector<std::string> expected = {"COM1 " + (dev / "ttyS0").string(),
                                               "COM33 " + (dev / "ttyUSB0").string(),
                                               "COM66 " + (dev / "ttyACM1").string()};
    EXPECT_EQ(listed, expected);
    fs::remove_all(root);
}

}  // namespace
}  // namespace tessaro::platform
