#pragma once

// The instrument data exchanges: reading the identification of the connected instrument, and
// writing the clock, the user data and (in the service modes) the serial number, the maker's
// data and the calibration date.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/settings_store.h"
#include "core/link/identification.h"
#include "core/link/link_session.h"

namespace tessaro {

// The service modes open with two words given first on the command line. The words and the
// guard value of the serial number block live in the settings, so that service staff can
// change them without a new build.
struct ServiceSettings {
    std::string factoryWord;
    std::string calibrationWord;
    uint16_t serialGuard = 0;

    static ServiceSettings From(const SettingsStore& settings);
};

struct ServiceModes {
    bool factory = false;      // the serial number and maker's data are written too
    bool calibration = false;  // the calibration date is written too
};
// The arguments after the program name: the factory word first, the calibration word first
// or second; exact and case-sensitive.
ServiceModes ServiceModesOf(const std::vector<std::string>& arguments,
                            const ServiceSettings& settings);
// Whether a first argument is a service word rather than a document to open.
bool IsServiceWord(std::string_view argument, const ServiceSettings& settings);

struct LocalDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    static LocalDateTime Now();
};

// A serial number has this many digits; the firm and user data texts hold at most this many
// characters.
inline constexpr size_t kSerialNumberDigits = 8;
inline constexpr size_t kInstrumentTextLength = 37;

// "MDT\r" or "MCD\r" and the six hexadecimal lines of the date and time.
std::string DateBlock(std::string_view command, const LocalDateTime& when);
// The command, the 16-bit check value low byte first, the text and a 0x00. The guard is
// combined with the sum for the serial number only.
std::string TextBlock(std::string_view command, std::string_view text,
                      std::optional<uint16_t> guard = std::nullopt);
// A memo's text as it travels: line breaks go as CR alone.
std::string WithoutLineFeeds(std::string_view text);

// The status line after a block; a time-out fails silently, an error code is shown.
bool ReadStatusReply(LinkSession& session, const std::string& modelText);

struct InstrumentDataReceived {
    bool shown = false;     // the data were read and are to be shown
    bool complete = false;  // every block of them arrived
    explicit operator bool() const { return shown; }
};
// Receive: empties the instrument data, then identifies the instrument of the current model
// key.
InstrumentDataReceived ReceiveInstrumentData(LinkSession& session, LinkState& state);

struct InstrumentDataToSend {
    std::string serialNo;
    std::string firmData;  // the memo's text; line feeds are dropped when sent
    std::string userData;
    ServiceModes modes;
    uint16_t serialGuard = 0;
    // The dialog always writes both; a script may leave either alone.
    bool setClock = true;
    bool writeUserData = true;
    LocalDateTime now;
};

enum class SendDataEnd { kNothingSent, kSent, kFailed };
// Send: the clock, then the blocks the service modes add, stopping at the first failure.
SendDataEnd SendInstrumentData(LinkSession& session, LinkState& state,
                               const InstrumentDataToSend& data);

// The serial number plus one with its leading zeros kept; nothing when it cannot be counted.
std::optional<std::string> IncrementSerial(const std::string& text);

// Whether the Send button of the dialog is on for the marked model entry; nothing when it
// keeps the state it had.
std::optional<bool> SendEnabledFor(std::string_view modelKey);

}  // namespace tessaro
