#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaro {

// The operations the link needs from a serial port: 8 data bits, no parity, 1 stop bit, DTR
// raised while open, RTS low, no flow control. Reads never block: the protocol polls
// BytesWaiting and reads only what is there.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Opens the configured device; false with Error() set when it cannot be opened.
    virtual bool Open() = 0;
    // Closes the device; a real port settles for 300 ms so the instrument sees the line drop.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual void PurgeInput() = 0;
    virtual void PurgeInputAndOutput() = 0;
    virtual void Write(std::string_view bytes) = 0;
    virtual size_t BytesWaiting() = 0;
    // Reads up to count waiting bytes (fewer when fewer wait).
    virtual std::string Read(size_t count) = 0;
    std::string ReadAll() { return Read(BytesWaiting()); }

    // The device and speed used by the next Open.
    virtual void Configure(const std::string& device, int baud) = 0;
    virtual const std::string& Device() const = 0;
    virtual int Baud() const = 0;
    // Why the last Open failed, for the user.
    virtual std::string Error() const = 0;
};

}  // namespace tessaro
