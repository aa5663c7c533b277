#pragma once

#include <chrono>
#include <string>

#include "core/link/serial_port.h"
#include "platform/serial/port_lock.h"

namespace tessaro::platform {

// A serial device through termios: raw 8N1, DTR raised, RTS low, no flow control. Rates
// beyond the classic list (256000) are set with the kernel's arbitrary-rate interface; a
// device that refuses the rate fails to open with a clear message. One program holds the port:
// it is opened exclusively and under the lock file other serial programs look for.
class PosixSerialPort : public SerialPort {
public:
    PosixSerialPort() = default;
    ~PosixSerialPort() override;

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return fd_ >= 0; }
    void PurgeInput() override;
    void PurgeInputAndOutput() override;
    void Write(std::string_view bytes) override;
    size_t BytesWaiting() override;
    std::string Read(size_t count) override;
    void Configure(const std::string& device, int baud) override;
    const std::string& Device() const override { return device_; }
    int Baud() const override { return baud_; }
    std::string Error() const override { return error_; }

    // How long a close waits for the line to settle (the instrument sees DTR drop).
    void SetCloseSettle(std::chrono::milliseconds settle) { closeSettle_ = settle; }

private:
    bool ApplySettings();
    void Fill();

    std::string device_;
    PortLock lock_;
    int baud_ = 4800;
    int fd_ = -1;
    std::string buffer_;
    std::string error_;
    std::chrono::milliseconds closeSettle_{300};
};

}  // namespace tessaro::platform
