/*
 * Builds and sends the family-A instrument data blocks and reads the identification back for
 * display. ServiceSettings::From and ServiceModesOf decide from the settings and the command line
 * which service blocks are allowed. SendInstrumentData turns InstrumentDataToSend into DateBlock
 * and TextBlock strings and checks each one with ReadStatusReply. ReceiveInstrumentData and
 * SendInstrumentData both resolve the model through CurrentModelKey and end by closing or
 * disconnecting the link. IncrementSerial and SendEnabledFor serve the dialog's serial number
 * field and Send button.
 */
#include "core/link/instrument_data.h"

#include <algorithm>
#include <ctime>

#include "core/link/checksum.h"
#include "core/link/model_table.h"
#include "core/text/language_texts.h"

namespace tessaro {
namespace {

using std::chrono::milliseconds;

// Setting names read by ServiceSettings::From; the constants below are the fallback values it
// passes to ReadString and ReadInteger.
constexpr std::string_view kFactoryWordSetting = "ServiceWordFactory";
constexpr std::string_view kCalibrationWordSetting = "ServiceWordCalibration";
constexpr std::string_view kSerialGuardSetting = "SerialNumberGuard";
constexpr std::string_view kDefaultFactoryWord = "paxdorvilumet";
constexpr std::string_view kDefaultCalibrationWord = "wintopax";
constexpr uint16_t kDefaultSerialGuard = 0x5A3C;

// Sums the bytes as unsigned values and keeps 16 bits; e.g. "AB" gives 65 + 66 = 131 = 0x0083.
uint16_t ByteSum(std::string_view text) {
    uint32_t sum = 0;
    for (const char c : text)
        sum += static_cast<unsigned char>(c);
    return static_cast<uint16_t>(sum & 0xFFFF);
}

}  // namespace

ServiceSettings ServiceSettings::From(const SettingsStore& settings) {
    ServiceSettings service;
    service.factoryWord =
        settings.ReadString(std::string(kFactoryWordSetting), std::string(kDefaultFactoryWord));
    service.calibrationWord = settings.ReadString(std::string(kCalibrationWordSetting),
                                                  std::string(kDefaultCalibrationWord));
    // Only the low 16 bits of the stored integer are kept.
    service.serialGuard = static_cast<uint16_t>(
        settings.ReadInteger(std::string(kSerialGuardSetting), kDefaultSerialGuard) & 0xFFFF);
    return service;
}

ServiceModes ServiceModesOf(const std::vector<std::string>& arguments,
                            const ServiceSettings& settings) {
    ServiceModes modes;
    // An empty word never opens a mode (a setting emptied on purpose closes it).
    const auto is = [&](size_t index, const std::string& word) {
        // Comparison is exact. With the arguments {factory word, calibration word} both modes
        // open, while the factory word in second place opens none.
        return !word.empty() && index < arguments.size() && arguments[index] == word;
    };
    modes.factory = is(0, settings.factoryWord);
    modes.calibration = is(0, settings.calibrationWord) || is(1, settings.calibrationWord);
    return modes;
}

bool IsServiceWord(std::string_view argument, const ServiceSettings& settings) {
    // An empty argument never counts, even when a word setting is empty.
    return !argument.empty() &&
           (argument == settings.factoryWord || argument == settings.calibrationWord);
}

LocalDateTime LocalDateTime::Now() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
#ifdef _WIN32
    // localtime_s and localtime_r take their arguments in opposite order; both fill parts from the
    // same time_t.
    localtime_s(&parts, &now);
#else
    localtime_r(&now, &parts);
#endif
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted to calendar values.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

std::string DateBlock(std::string_view command, const LocalDateTime& when) {
    std::string block(command);
    // Six lines in the fixed order year, month, day, hour, minute, second; each is the Hex text of
    // the value followed by a CR.
    for (const int value : {when.year, when.month, when.day, when.hour, when.minute, when.second})
        block += Hex(static_cast<uint32_t>(value)) + "\r";
    return block;
}

std::string TextBlock(std::string_view command, std::string_view text,
                      std::optional<uint16_t> guard) {
    // The sum covers only the text, not the command or the trailing NUL. With a guard, the two
    // check bytes are the sum XOR the guard. For "AB" without a guard the block is the command,
    // 0x83, 0x00, "AB", 0x00.
    uint16_t check = ByteSum(text);
    if (guard) check ^= *guard;
    std::string block(command);
    block += static_cast<char>(check & 0xFF);
    block += static_cast<char>(check >> 8);
    block += text;
    block += '\0';
    return block;
}

std::string WithoutLineFeeds(std::string_view text) {
    std::string result(text);
    // Dropping LF turns each CRLF into a lone CR, and a bare LF disappears.
    std::erase(result, '\n');
    return result;
}

bool ReadStatusReply(LinkSession& session, const std::string& modelText) {
    // These two model texts get 500 ms before the status line is read.
    if (modelText == "VX 19S" || modelText == "VX24S") session.GetClock().Sleep(milliseconds(500));
    std::string line;
    // A time-out returns false without a message, leaving the send error to the caller. A line not
    // starting with "SER" counts as success.
    if (!session.ReadLine(line, 1.5)) return false;
    if (!line.starts_with("SER")) return true;
    const std::string code = line.substr(3);
    // An empty code or "0" is success. Any other code, e.g. "SER7", shows "Error: #7" and fails.
    if (code.empty() || code == "0") return true;
    session.Feedback().PlainMessage("Error: #" + code);
    return false;
}

InstrumentDataReceived ReceiveInstrumentData(LinkSession& session, LinkState& state) {
    session.ClearCancel();
    // The nine text fields are cleared before the model is resolved, so nothing arriving leaves
    // them empty rather than showing the previous instrument.
    state.instrument.InstrName.clear();
    state.instrument.ModelText.clear();
    state.instrument.FwVersion.clear();
    state.instrument.HwVersion.clear();
    state.instrument.DocVersion.clear();
    state.instrument.CalDate.clear();
    state.instrument.SerialNo.clear();
    state.instrument.FirmData.clear();
    state.instrument.UserData.clear();
    const std::string key = CurrentModelKey(session, state);
    const InstrumentModel* model = key.empty() ? nullptr : ModelByKey(key);
    // No key (Auto Find found nothing) or a key unknown to the table closes the port and returns
    // both flags false.
    if (!model) {
        session.Port().Close();
        return {};
    }
    bool received = false;
    bool complete = false;
    switch (model->dialect) {
        case Dialect::kFamilyA:
            // A failed connect leaves both flags false and shows no message here.
            if (!session.Connect(Dialect::kFamilyA)) break;
            received = complete = IdentifyFamilyA(session, state.instrument);
            if (!received) session.Feedback().Message(LanguageKey("msgConnectError_35"));
            break;
        case Dialect::kFamilyB:
            if (!session.Connect(Dialect::kFamilyB)) break;
            received = complete =
                IdentifyFamilyB(session, state.instrument, true, key, state.variantName);
            // After a failed family-B identification, the exit command goes out before the
            // Disconnect below.
            if (!received) session.SendText(ExitCommand(Dialect::kFamilyB));
            break;
        case Dialect::kFamilyC:
            // The family-C block carries no status: whatever arrived is shown, and a block cut
            // short is no complete answer.
            complete = IdentifyFamilyC(session, state.instrument);
            received = true;
            break;
    }
    // Family C closes the progress display, the port and the cancel flag itself; the other
    // dialects use Disconnect.
    if (model->dialect == Dialect::kFamilyC) {
        session.Feedback().CloseProgress();
        session.Port().Close();
        session.ClearCancel();
    } else {
        session.Disconnect(model->dialect);
    }
    return {received, complete};
}

SendDataEnd SendInstrumentData(LinkSession& session, LinkState& state,
                               const InstrumentDataToSend& data) {
    session.ClearCancel();
    const std::string key = CurrentModelKey(session, state);
    const InstrumentModel* model = key.empty() ? nullptr : ModelByKey(key);
    // Family C returns silently and family B shows the connection error. Neither sends anything,
    // and both return kNothingSent.
    if (!model || model->dialect == Dialect::kFamilyC) {
        session.Port().Close();
        return SendDataEnd::kNothingSent;
    }
    if (model->dialect == Dialect::kFamilyB) {
        session.Feedback().Message(LanguageKey("msgConnectError_35"));
        session.Port().Close();
        return SendDataEnd::kNothingSent;
    }
    if (!session.Connect(Dialect::kFamilyA)) {
        session.Disconnect(Dialect::kFamilyA);
        return SendDataEnd::kNothingSent;
    }
    const std::string& modelText = state.instrument.ModelText;
    std::vector<std::string> blocks;
    // Blocks are queued as clock, serial number with the guard, maker's data, user data,
    // calibration date. Each block waits for its status reply before the next is sent.
    if (data.setClock) blocks.push_back(DateBlock("MDT\r", data.now));
    if (data.modes.factory) {
        blocks.push_back(TextBlock("MWN\r", data.serialNo, data.serialGuard));
        blocks.push_back(TextBlock("MWF\r", WithoutLineFeeds(data.firmData)));
    }
    if (data.writeUserData) blocks.push_back(TextBlock("MWU\r", WithoutLineFeeds(data.userData)));
    if (data.modes.calibration) blocks.push_back(DateBlock("MCD\r", data.now));
    SendDataEnd end = SendDataEnd::kSent;
    for (const std::string& block : blocks) {
        session.SendText(block);
        // The first failed status reply shows the send error and skips the remaining blocks;
        // Disconnect runs either way.
        if (!ReadStatusReply(session, modelText)) {
            session.Feedback().Message(LanguageKey("msgSendError_35"));
            end = SendDataEnd::kFailed;
            break;
        }
    }
    session.Disconnect(Dialect::kFamilyA);
    return end;
}

std::optional<std::string> IncrementSerial(const std::string& text) {
    // Empty text, non-digits and more than 18 digits are rejected, which keeps stoull and the +1
    // within unsigned long long.
    if (text == "99999999") return std::nullopt;
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Leading zeros are kept as a prefix. "0" has none, and all-zero text keeps them all, e.g.
    // "0000" gives "00001".
    const size_t zeros = text == "0" ? 0 : std::min(text.find_first_not_of('0'), text.size());
    const std::string prefix = text.substr(0, zeros);
    std::string next = prefix + std::to_string(std::stoull(text) + 1);
    // When the carry pushes the result past eight digits, one leading zero is dropped: "00000999"
    // gives "00001000". Without leading zeros the result may exceed eight digits.
    if (!prefix.empty() && next.size() > kSerialNumberDigits) next.erase(0, 1);
    return next;
}

std::optional<bool> SendEnabledFor(std::string_view modelKey) {
    static constexpr std::string_view kOn[] = {
        "AutoFind", "VX04",   "VX06", "VX10",  "VX11",  "VX12", "VX25", "VX26", "VX27",
        "VX28",     "VX13",   "VX07", "VX08",  "VX09",  "VX01", "VX21", "VX20", "VX05BT",
        "VX05HBT",  "VX03SE", "VX32", "VX19M", "VX24M", "VX18", "VX17", "VX16"};
    static constexpr std::string_view kOff[] = {"VX05", "VX05H", "VX31B", "VX02",
                                                "VX22", "VX14",  "VX15"};
    // AutoFind counts as on, and a key in neither list yields nullopt.
    if (std::find(std::begin(kOn), std::end(kOn), modelKey) != std::end(kOn)) return true;
    if (std::find(std::begin(kOff), std::end(kOff), modelKey) != std::end(kOff)) return false;
    return std::nullopt;
}

}  // namespace tessaro
