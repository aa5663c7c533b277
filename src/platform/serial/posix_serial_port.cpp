#include "platform/serial/posix_serial_port.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace tessaro::platform {
namespace {

std::string Describe(const std::string& device, int error) {
    if (error == EACCES || error == EPERM) {
        return "Permission denied on " + device +
               ": your user may not use serial ports. Add it to the group that owns the device "
               "(usually: sudo usermod -aG dialout $USER), then log out and in again.";
    }
    if (error == ENOENT) return device + " does not exist (is the instrument's adapter plugged in?)";
    if (error == EBUSY) return device + " is in use by another program";
    return device + ": " + std::strerror(error);
}

}  // namespace

PosixSerialPort::~PosixSerialPort() {
    if (fd_ >= 0) ::close(fd_);
}

void PosixSerialPort::Configure(const std::string& device, int baud) {
    device_ = device;
    baud_ = baud;
}

bool PosixSerialPort::Open() {
    if (fd_ >= 0) return true;
    error_.clear();
    // The lock comes before the open: opening raises DTR, which a port in use must not see.
    if (lock_.Acquire(device_) == PortLock::Outcome::kHeld) {
        error_ = Describe(device_, EBUSY) +
                 (lock_.Holder() > 0 ? " (process " + std::to_string(lock_.Holder()) + ")" : "");
        return false;
    }
    fd_ = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = Describe(device_, errno);
        lock_.Release();
        return false;
    }
    // Further opens fail with EBUSY, also those of programs that ignore lock files (the
    // kernel lets only a privileged user past).
    if (ioctl(fd_, TIOCEXCL) != 0 || !ApplySettings()) {
        if (error_.empty()) error_ = Describe(device_, errno);
        ::close(fd_);
        fd_ = -1;
        lock_.Release();
        return false;
    }
    buffer_.clear();
    return true;
}

// termios2 takes any rate as a number; drivers that cannot produce it refuse or round it.
bool PosixSerialPort::ApplySettings() {
    struct termios2 tio {};
    if (ioctl(fd_, TCGETS2, &tio) != 0) {
        error_ = device_ + " is not a serial device: " + std::strerror(errno);
        return false;
    }
    // Every flag is set here, none kept: the last program on the port may have left parity,
    // translations or a separate input rate (CIBAUD) that would garble the instrument's bytes.
    // HUPCL drops DTR on close, so the instrument sees the program leave.
    tio.c_iflag = 0;
    tio.c_oflag = 0;
    tio.c_lflag = 0;
    tio.c_cflag = CS8 | CREAD | CLOCAL | HUPCL | BOTHER;
    tio.c_ispeed = static_cast<speed_t>(baud_);
    tio.c_ospeed = static_cast<speed_t>(baud_);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (ioctl(fd_, TCSETS2, &tio) != 0) {
        error_ = device_ + " does not accept " + std::to_string(baud_) + " baud: " + std::strerror(errno);
        return false;
    }
    struct termios2 check {};
    if (ioctl(fd_, TCGETS2, &check) == 0 && check.c_ospeed != 0 &&
        (check.c_ospeed > static_cast<speed_t>(baud_) * 102 / 100 ||
         check.c_ospeed < static_cast<speed_t>(baud_) * 98 / 100)) {
        error_ = device_ + " does not accept " + std::to_string(baud_) + " baud (it offers " +
                 std::to_string(check.c_ospeed) + ")";
        return false;
    }
    // DTR up, RTS down; a pseudo-terminal has no modem lines and ignores this.
    int dtr = TIOCM_DTR;
    int rts = TIOCM_RTS;
    (void)ioctl(fd_, TIOCMBIS, &dtr);
    (void)ioctl(fd_, TIOCMBIC, &rts);
    return true;
}

void PosixSerialPort::Close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    lock_.Release();
    buffer_.clear();
    std::this_thread::sleep_for(closeSettle_);
}

void PosixSerialPort::PurgeInput() {
    buffer_.clear();
    if (fd_ >= 0) ioctl(fd_, TCFLSH, TCIFLUSH);
}

void PosixSerialPort::PurgeInputAndOutput() {
    buffer_.clear();
    if (fd_ >= 0) ioctl(fd_, TCFLSH, TCIOFLUSH);
}

void PosixSerialPort::Write(std::string_view bytes) {
    // Like the driver's write time-out: a line that takes nothing for a second drops the rest.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    while (fd_ >= 0 && !bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<size_t>(written));
        } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (std::chrono::steady_clock::now() > deadline) {
                error_ = device_ + ": write time-out";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            error_ = device_ + ": " + std::strerror(errno);
            return;
        }
    }
}

void PosixSerialPort::Fill() {
    if (fd_ < 0) return;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd_, chunk, sizeof chunk);
        if (got > 0) {
            buffer_.append(chunk, static_cast<size_t>(got));
            continue;
        }
        // EAGAIN: nothing more now. EIO or 0: the other end went away; the protocol's
        // time-outs handle the silence that follows.
        return;
    }
}

size_t PosixSerialPort::BytesWaiting() {
    Fill();
    return buffer_.size();
}

std::string PosixSerialPort::Read(size_t count) {
    if (buffer_.size() < count) Fill();
    count = std::min(count, buffer_.size());
    std::string bytes = buffer_.substr(0, count);
    buffer_.erase(0, count);
    return bytes;
}

}  // namespace tessaro::platform
