// The serial port on real pseudo-terminals: what it leaves on the line, and that one program
// holds it.
#include <asm/termbits.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/serial/port_lock.h"
#include "platform/serial/posix_serial_port.h"

namespace tessaro::platform {
namespace {

namespace fs = std::filesystem;

// One pseudo-terminal: the test keeps the master, the port under test opens the device.
class Pty {
public:
    Pty() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
            device_ = ptsname(master_);
    }
    ~Pty() {
        if (master_ >= 0) close(master_);
    }
    const std::string& Device() const { return device_; }

private:
    int master_ = -1;
    std::string device_;
};

termios2 SettingsOf(const std::string& device) {
    termios2 tio{};
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        ioctl(fd, TCGETS2, &tio);
        close(fd);
    }
    return tio;
}

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        lockFolder_ = fs::temp_directory_path() / ("tessaro_locks_" + std::to_string(getpid()));
        fs::create_directories(lockFolder_);
        setenv("TESSARO_LOCK_DIR", lockFolder_.c_str(), 1);
        ASSERT_FALSE(pty_.Device().empty());
    }
    void TearDown() override {
        unsetenv("TESSARO_LOCK_DIR");
        fs::remove_all(lockFolder_);
    }
    fs::path LockFile() const { return lockFolder_ / PortLock::LockName(pty_.Device()); }

    fs::path lockFolder_;
    Pty pty_;
};

// What the last program left on the port does not carry over: a separate input rate, parity,
// translations, and a close that kept DTR up.
TEST_F(SerialPortTest, NothingOfTheLastUserStaysOnTheLine) {
    {
        const int fd = open(pty_.Device().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        termios2 left{};
        ASSERT_EQ(ioctl(fd, TCGETS2, &left), 0);
        left.c_cflag &= ~static_cast<tcflag_t>(HUPCL | CBAUD | CIBAUD);
        left.c_cflag |= PARENB | B9600 | (B1200 << IBSHIFT);
        left.c_iflag |= ICRNL | ISTRIP | INPCK;
        left.c_oflag |= OPOST | ONLCR;
        left.c_lflag |= ICANON | ECHO;
        ASSERT_EQ(ioctl(fd, TCSETS2, &left), 0);
        close(fd);
    }
    PosixSerialPort port;
    port.SetCloseSettle(std::chrono::milliseconds(0));
    port.Configure(pty_.Device(), 19200);
    ASSERT_TRUE(port.Open()) << port.Error();
    const termios2 tio = SettingsOf(pty_.Device());
    EXPECT_NE(tio.c_cflag & HUPCL, 0u);
    EXPECT_EQ(tio.c_cflag & CIBAUD, 0u) << "the input rate follows the output rate";
    EXPECT_EQ(tio.c_cflag & PARENB, 0u);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_iflag, 0u);
    EXPECT_EQ(tio.c_oflag, 0u);
    EXPECT_EQ(tio.c_lflag, 0u);
    EXPECT_EQ(tio.c_ospeed, 19200u);
}

// A second program (here a second port object) finds the port in use and says so; once the
// first closes, the port and its lock are free again.
TEST_F(SerialPortTest, ASecondOpenFindsThePortInUse) {
    PosixSerialPort first;
    first.SetCloseSettle(std::chrono::milliseconds(0));
    first.Configure(pty_.Device(), 9600);
    ASSERT_TRUE(first.Open()) << first.Error();
    EXPECT_TRUE(fs::exists(LockFile()));

    PosixSerialPort second;
    second.SetCloseSettle(std::chrono::milliseconds(0));
    second.Configure(pty_.Device(), 9600);
    EXPECT_FALSE(second.Open());
    EXPECT_NE(second.Error().find("in use by another program"), std::string::npos)
        << second.Error();

    first.Close();
    EXPECT_FALSE(fs::exists(LockFile()));
    EXPECT_TRUE(second.Open()) << second.Error();
}

// Lock files other programs left: one of a living process keeps the port, one whose process
// has ended is stale and taken over.
TEST_F(SerialPortTest, ALockFileOfAnotherProgramIsHonouredUntilItsProcessEnds) {
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    struct Case {
        const char* what;
        long owner;
        bool opens;
    };
    const Case cases[] = {
        {"a living owner", static_cast<long>(getppid()), false},
        {"an owner that has ended", static_cast<long>(ended), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::ofstream lock(LockFile(), std::ios::trunc);
            char text[16];
            std::snprintf(text, sizeof text, "%10ld\n", c.owner);
            lock << text;
        }
        PosixSerialPort port;
        port.SetCloseSettle(std::chrono::milliseconds(0));
        port.Configure(pty_.Device(), 9600);
        EXPECT_EQ(port.Open(), c.opens) << port.Error();
        port.Close();
        fs::remove(LockFile());
    }
}

TEST(PortLockName, FollowsTheDeviceNameUnderDev) {
    EXPECT_EQ(PortLock::LockName("/dev/ttyUSB0"), "LCK..ttyUSB0");
    EXPECT_EQ(PortLock::LockName("/dev/pts/3"), "LCK..pts_3");
}

}  // namespace
}  // namespace tessaro::platform
