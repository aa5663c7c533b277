#pragma once

// The link log: every byte that crosses the serial port during a link operation, with its
// time, so that support can see what an instrument really said and play a failed download
// back on the virtual clock.
//
// Format (text, one entry per line, "\n" line ends):
//
//   # Tessaro link log 1
//   # model VX13
//   # baud 115200
//   0.000 * open /dev/ttyUSB0
//   0.201 > 4D 52 44 0D |MRD.|
//   0.233 < 53 45 52 0D |SER.|
//   9.871 * close
//
// Lines starting "#" are header values ("# key value") or comments. Every other line is a
// time in seconds since the log began (three decimals), a direction and its data:
//   ">"  bytes the program sent, "<" bytes the program read from the instrument, both as
//        upper-case hex pairs, then the same bytes between "|" with every byte outside
//        32 to 126 shown as ".";
//   "*"  a port event: "open DEVICE", "close", "purge".
// Received bytes are logged when the program reads them, in chunks of up to 32 bytes; bytes
// the program purged unread never appear.

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/clock.h"
#include "core/link/serial_port.h"

namespace tessaro {

// A serial port that writes everything passing through it to the log.
class LoggingSerialPort : public SerialPort {
public:
    LoggingSerialPort(SerialPort& port, Clock& clock, std::ostream& log,
                      const std::map<std::string, std::string>& header);
    ~LoggingSerialPort() override;

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return port_.IsOpen(); }
    void PurgeInput() override;
    void PurgeInputAndOutput() override;
    void Write(std::string_view bytes) override;
    size_t BytesWaiting() override { return port_.BytesWaiting(); }
    std::string Read(size_t count) override;
    void Configure(const std::string& device, int baud) override { port_.Configure(device, baud); }
    const std::string& Device() const override { return port_.Device(); }
    int Baud() const override { return port_.Baud(); }
    std::string Error() const override { return port_.Error(); }

private:
    void Entry(char direction, std::string_view data);
    void FlushReceived();
    double Seconds();

    SerialPort& port_;
    Clock& clock_;
    std::ostream& log_;
    Clock::Milliseconds start_;
    std::string received_;
    double receivedAt_ = 0;
};

// One entry of a log.
struct LinkLogEntry {
    double seconds = 0;
    char direction = '*';
    std::string bytes;  // for "*": the event text
};

struct LinkLog {
    std::map<std::string, std::string> header;
    std::vector<LinkLogEntry> entries;
};

// Reads a log; nothing when it is not one (the error says which line).
std::optional<LinkLog> ParseLinkLog(std::string_view text, std::string& error);

// The instrument's side of a recorded log: after each write of the program the bytes the
// instrument sent next arrive with their recorded delays, on the given (virtual) clock.
class ReplayPort : public SerialPort {
public:
    ReplayPort(const LinkLog& log, Clock& clock);

    bool Open() override;
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    void PurgeInput() override;
    void PurgeInputAndOutput() override { PurgeInput(); }
    void Write(std::string_view bytes) override;
    size_t BytesWaiting() override;
    std::string Read(size_t count) override;
    void Configure(const std::string& device, int baud) override;
    const std::string& Device() const override { return device_; }
    int Baud() const override { return baud_; }
    std::string Error() const override { return {}; }

    // Writes that differed from the recording ("" when the replay followed it exactly).
    const std::string& Divergence() const { return divergence_; }

private:
    struct Pending {
        Clock::Milliseconds at;
        char byte;
    };
    void ScheduleReplies();

    const LinkLog& log_;
    Clock& clock_;
    size_t next_ = 0;         // the next entry of the recording
    size_t writeOffset_ = 0;  // bytes of the current ">" entry already matched
    std::deque<Pending> pending_;
    bool open_ = false;
    std::string device_ = "replay";
    int baud_ = 9600;
    std::string divergence_;
};

}  // namespace tessaro
