/*
 * Stands in for a serial port in link tests and runs on a ManualClock. Each Write is recorded in
 * written and writes and is then handed to the responder, which calls Arrive to queue reply bytes
 * stamped with a due time. BytesWaiting and Read see only bytes whose time has come, so replies
 * appear only once the clock has moved past their delay. Setting openable to false makes Open fail
 * with an error text, and opens counts the successful opens.
 */
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "core/common/clock.h"
#include "core/link/serial_port.h"

namespace tessaro::testing {

// A serial port whose replies arrive on the virtual clock. A responder sees each write and
// schedules bytes; bytes become readable once their arrival time has come.
class FakePort : public SerialPort {
public:
    explicit FakePort(ManualClock& clock) : clock_(clock) {}

    using Responder = std::function<void(FakePort& port, const std::string& written)>;
    void SetResponder(Responder responder) { responder_ = std::move(responder); }
    // Bytes that arrive after the delay (relative to now).
    void Arrive(const std::string& bytes, int delayMs = 0) {
        // Every byte of one call shares the same due time. Bytes are queued in call order and are
        // not sorted, so a later call with a shorter delay still waits behind the earlier bytes.
        const auto at = clock_.Now() + std::chrono::milliseconds(delayMs);
        for (const char c : bytes) pending_.push_back({at, c});
    }

    bool Open() override {
        if (!openable) {
            error_ = "cannot open";
            return false;
        }
        open_ = true;
        ++opens;
        return true;
    }
    // Closing keeps the queued bytes, so they stay readable after a reopen.
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    // Purging drops only bytes that are already due; scheduled replies survive and arrive later,
    // which lets a test leave a status line pending across a purge.
    void PurgeInput() override { DropArrived(); }
    void PurgeInputAndOutput() override { DropArrived(); }
    void Write(std::string_view bytes) override {
        // The write is recorded before the responder runs, so a responder that inspects written
        // already sees it.
        written += bytes;
        writes.emplace_back(bytes);
        if (responder_) responder_(*this, std::string(bytes));
    }
    size_t BytesWaiting() override {
        size_t count = 0;
        for (const auto& byte : pending_) {
            // Counting stops at the first byte that is not yet due, even if later bytes are due,
            // which keeps the reply order intact.
            if (byte.at > clock_.Now()) break;
            ++count;
        }
        return count;
    }
    std::string Read(size_t count) override {
        std::string bytes;
        while (bytes.size() < count && !pending_.empty() && pending_.front().at <= clock_.Now()) {
            bytes += pending_.front().byte;
            pending_.pop_front();
        }
        return bytes;
    }
    void Configure(const std::string& device, int baud) override {
        device_ = device;
        baud_ = baud;
    }
    const std::string& Device() const override { return device_; }
    int Baud() const override { return baud_; }
    std::string Error() const override { return error_; }

    bool openable = true;
    int opens = 0;
    std::string written;
    std::vector<std::string> writes;

private:
    struct Pending {
        Clock::Milliseconds at;
        char byte;
    };
    void DropArrived() {
        while (!pending_.empty() && pending_.front().at <= clock_.Now()) pending_.pop_front();
    }

    ManualClock& clock_;
    Responder responder_;
    std::deque<Pending> pending_;
    bool open_ = false;
    std::string device_ = "/dev/fake";
    int baud_ = 115200;
    std::string error_;
};

}  // namespace tessaro::testing
