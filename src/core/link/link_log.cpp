/*
 * Wraps a serial port so that every byte and port event is written to a text log with its time
 * since the wrapper was built, reads such a log back into entries, and plays it back as the
 * instrument's side of a link. LoggingSerialPort writes sent bytes at once but gathers received
 * bytes into chunks, flushing them before any other entry so the log keeps the order in which
 * things happened. ParseLinkLog turns the text into header values and entries. ReplayPort walks
 * those entries, checks each written byte against the recorded ">" bytes, and when a recorded
 * write is complete it queues the "<" bytes that followed it at their recorded delays on the given
 * clock.
 */
#include "core/link/link_log.h"

#include <cmath>
#include <cstdlib>

#include "core/common/number_text.h"

namespace tessaro {
namespace {

// Gathered received bytes are written once this many have arrived, so a "<" line holds at most 32
// bytes.
constexpr size_t kChunk = 32;

// For example "MRD\r" gives "4D 52 44 0D |MRD.|", which ParseLinkLog decodes from the hex part
// alone.
std::string HexAndText(std::string_view data) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    std::string text;
    for (const char c : data) {
        const auto byte = static_cast<unsigned char>(c);
        if (!hex.empty()) hex += ' ';
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
        text += byte >= 32 && byte <= 126 ? c : '.';
    }
    return hex + " |" + text + "|";
}

}  // namespace

LoggingSerialPort::LoggingSerialPort(SerialPort& port, Clock& clock, std::ostream& log,
                                     const std::map<std::string, std::string>& header)
    : port_(port), clock_(clock), log_(log), start_(clock.Now()) {
    // ParseLinkLog rejects a log without this line; header values follow as "# key value".
    log_ << "# Tessaro link log 1\n";
    for (const auto& [key, value] : header)
        log_ << "# " << key << " " << value << "\n";
}

LoggingSerialPort::~LoggingSerialPort() {
    FlushReceived();
    log_.flush();
}

// Milliseconds since construction, as seconds: 1234 ms gives 1.234, which Entry writes with three
// decimals.
double LoggingSerialPort::Seconds() {
    return static_cast<double>((clock_.Now() - start_).count()) / 1000.0;
}

void LoggingSerialPort::Entry(char direction, std::string_view data) {
    log_ << FixedNumberText(Seconds(), 3) << ' ' << direction << ' ' << data << "\n";
}

// The chunk is stamped with receivedAt_, the time its first byte was read, not the time it is
// flushed.
void LoggingSerialPort::FlushReceived() {
    if (received_.empty()) return;
    log_ << FixedNumberText(receivedAt_, 3) << " < " << HexAndText(received_) << "\n";
    received_.clear();
}

bool LoggingSerialPort::Open() {
    FlushReceived();
    const bool opened = port_.Open();
    Entry('*', opened ? "open " + port_.Device() : "open failed " + port_.Device());
    return opened;
}

void LoggingSerialPort::Close() {
    FlushReceived();
    // Only an open port logs "close", so repeated Close calls add a single entry.
    if (port_.IsOpen()) Entry('*', "close");
    port_.Close();
}

void LoggingSerialPort::PurgeInput() {
    FlushReceived();
    Entry('*', "purge");
    port_.PurgeInput();
}

void LoggingSerialPort::PurgeInputAndOutput() {
    FlushReceived();
    Entry('*', "purge");
    port_.PurgeInputAndOutput();
}

void LoggingSerialPort::Write(std::string_view bytes) {
    // Gathered received bytes go out first so that they appear before this write; every other
    // logging method flushes them the same way.
    FlushReceived();
    Entry('>', HexAndText(bytes));
    port_.Write(bytes);
}

// Only bytes the program actually reads are logged; bytes that are waiting but later purged never
// reach the log.
std::string LoggingSerialPort::Read(size_t count) {
    std::string bytes = port_.Read(count);
    for (const char c : bytes) {
        if (received_.empty()) receivedAt_ = Seconds();
        received_ += c;
        if (received_.size() >= kChunk) FlushReceived();
    }
    return bytes;
}

std::optional<LinkLog> ParseLinkLog(std::string_view text, std::string& error) {
    LinkLog log;
    size_t lineNumber = 0;
    bool sawMagic = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without "\n" is still read; a "\r" before the line end is dropped below.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (line.front() == '#') {
            if (line.starts_with("# Tessaro link log")) {
                sawMagic = true;
                continue;
            }
            // Skips "# " and splits at the first space; a "#" line with no space after its key is
            // a comment and is dropped, and a repeated key keeps its last value.
            const std::string_view rest = line.substr(std::min<size_t>(2, line.size()));
            const size_t space = rest.find(' ');
            if (space != std::string_view::npos)
                log.header[std::string(rest.substr(0, space))] =
                    std::string(rest.substr(space + 1));
            continue;
        }
        const size_t first = line.find(' ');
        // Needs at least a time, a space, a direction and one more character; "0.000 *" fails,
        // while "0.000 * " gives an event with empty text.
        if (first == std::string_view::npos || first + 2 >= line.size()) {
            error = "line " + std::to_string(lineNumber) + ": no time and direction";
            return std::nullopt;
        }
        LinkLogEntry entry;
        // An unreadable time becomes 0 instead of failing the parse.
        entry.seconds = LeadingNumber(line.substr(0, first)).value_or(0);
        entry.direction = line[first + 1];
        const std::string_view data = line.substr(std::min(line.size(), first + 3));
        if (entry.direction == '*') {
            entry.bytes = std::string(data);
        } else if (entry.direction == '>' || entry.direction == '<') {
            // Only the hex pairs before the first "|" are decoded, two characters at a time with
            // spaces skipped; a lone trailing character is ignored.
            const std::string_view hex = data.substr(0, data.find('|'));
            for (size_t i = 0; i + 1 < hex.size();) {
                if (hex[i] == ' ') {
                    ++i;
                    continue;
                }
                entry.bytes += static_cast<char>(
                    std::strtol(std::string(hex.substr(i, 2)).c_str(), nullptr, 16));
                i += 2;
            }
        } else {
            error = "line " + std::to_string(lineNumber) + ": unknown direction";
            return std::nullopt;
        }
        log.entries.push_back(std::move(entry));
    }
    // The magic line may stand anywhere in the text; it is checked only after all lines parse.
    if (!sawMagic) {
        error = "not a link log (no \"# Tessaro link log\" line)";
        return std::nullopt;
    }
    return log;
}

ReplayPort::ReplayPort(const LinkLog& log, Clock& clock) : log_(log), clock_(clock) {
    if (const auto baud = log.header.find("baud"); baud != log.header.end())
        baud_ = std::atoi(baud->second.c_str());
}

bool ReplayPort::Open() {
    open_ = true;
    return true;
}

void ReplayPort::Configure(const std::string& device, int baud) {
    device_ = device;
    if (baud > 0) baud_ = baud;
}

void ReplayPort::PurgeInput() {
    // Only bytes already due are dropped; replies scheduled for later still arrive, like bytes
    // still on the wire.
    while (!pending_.empty() && pending_.front().at <= clock_.Now())
        pending_.pop_front();
}

// writeOffset_ carries across calls, so a recorded "MRD\r" written as "MR" then "D\r" still
// matches. A mismatch is noted but the replay goes on, and notes stop after the text passes 4000
// characters. Past the recording's end, the rest of that write is dropped with one note.
void ReplayPort::Write(std::string_view bytes) {
    for (const char c : bytes) {
        while (next_ < log_.entries.size() &&
               (log_.entries[next_].direction != '>' || log_.entries[next_].bytes.empty()))
            ++next_;
        if (next_ >= log_.entries.size()) {
            divergence_ += "write after the end of the recording\n";
            return;
        }
        const std::string& expected = log_.entries[next_].bytes;
        if (expected[writeOffset_] != c && divergence_.size() < 4000)
            divergence_ += "byte " + std::to_string(static_cast<unsigned char>(c)) +
                           " where the recording has " +
                           std::to_string(static_cast<unsigned char>(expected[writeOffset_])) +
                           "\n";
        if (++writeOffset_ >= expected.size()) {
            writeOffset_ = 0;
            ScheduleReplies();
        }
    }
}

// The replies recorded after the write just completed, at their recorded distance from it.
void ReplayPort::ScheduleReplies() {
    // Replies run up to the next ">" entry, with "*" entries passed over. A write recorded at
    // 0.201 and a reply at 0.233 put the reply 32 ms after now. Taking the later of that and the
    // last queued time keeps the queue in time order, which BytesWaiting and Read rely on to stop
    // at the first byte not yet due.
    const double writtenAt = log_.entries[next_].seconds;
    ++next_;
    const auto now = clock_.Now();
    for (size_t i = next_; i < log_.entries.size() && log_.entries[i].direction != '>'; ++i) {
        const LinkLogEntry& entry = log_.entries[i];
        if (entry.direction != '<') continue;
        const auto delay = Clock::Milliseconds(
            static_cast<int64_t>(std::llround((entry.seconds - writtenAt) * 1000.0)));
        const auto at = std::max(now + delay, pending_.empty() ? now : pending_.back().at);
        for (const char c : entry.bytes)
            pending_.push_back({at, c});
    }
}

// The queue is in time order, so the count stops at the first byte not yet due.
size_t ReplayPort::BytesWaiting() {
    size_t count = 0;
    for (const Pending& byte : pending_) {
        if (byte.at > clock_.Now()) break;
        ++count;
    }
    return count;
}

std::string ReplayPort::Read(size_t count) {
    std::string bytes;
    while (bytes.size() < count && !pending_.empty() && pending_.front().at <= clock_.Now()) {
        bytes += pending_.front().byte;
        pending_.pop_front();
    }
    return bytes;
}

}  // namespace tessaro
