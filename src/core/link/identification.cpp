/*
 * Identifies the connected instrument over three link dialects and records what it reports in
 * TInstrumentData and LinkState. AutoIdentify sends "MRD" wake-ups to families A and B until one
 * answers "SER", then runs the matching identification reader. CurrentModelKey runs that search
 * only when Auto Find is marked. The family A and B readers fill the identification fields and
 * take the region code from a version suffix, and the family-C reader cuts a fixed-size block into
 * 40-byte fields. The Matches functions and MarkIdentifiedModel check an identified key against
 * the model tables or apply it.
 */
#include "core/link/identification.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/common/number_text.h"
#include "core/link/model_table.h"
#include "core/text/language_texts.h"

namespace tessaro {
namespace {

using namespace link_timing;

// "08." and "09." hold free text: control bytes are dropped, "_" stands for a line break.
std::string CleanBlock(std::string_view text) {
    std::string clean;
    for (const char c : text) {
        // Bytes below 30 are dropped, including CR and LF. The cast to uint8_t keeps bytes of 128
        // and up. So "A\r\nB_C" becomes "AB", a CR, then "C".
        if (static_cast<uint8_t>(c) < 30) continue;
        clean += c == '_' ? '\r' : c;
    }
    return clean;
}

// Maps a three-character line prefix such as "07." to the member it fills by a linear search of
// the table. An unknown prefix yields nullptr, and the caller skips that line.
std::string* FieldOfLine(TInstrumentData& data, std::string_view prefix) {
    struct Row {
        std::string_view prefix;
        std::string TInstrumentData::*field;
    };
    static constexpr std::array<Row, 12> kRows = {{
        {"01.", &TInstrumentData::InstrClass},
        {"02.", &TInstrumentData::InstrName},
        {"03.", &TInstrumentData::ModelText},
        {"04.", &TInstrumentData::FwVersion},
        {"05.", &TInstrumentData::HwVersion},
        {"06.", &TInstrumentData::Info06},
        {"07.", &TInstrumentData::SerialNo},
        {"08.", &TInstrumentData::FirmData},
        {"09.", &TInstrumentData::UserData},
        {"10.", &TInstrumentData::DocVersion},
        {"11.", &TInstrumentData::CalDate},
        {"12.", &TInstrumentData::StructLevels},
    }};
    for (const auto& row : kRows) {
        if (row.prefix == prefix) return &(data.*row.field);
    }
    return nullptr;
}

// Resets every identification field except the raw reply and the region code. A region found
// earlier therefore survives when the new version text has no known suffix.
void ClearIdentification(TInstrumentData& data) {
    const std::string raw = data.RawReply;
    const std::string region = data.RegionCode;
    data = TInstrumentData{};
    data.RawReply = raw;
    data.RegionCode = region;
}

// True only for a key in the model table whose protocolFamily is 1 and whose dialect is family B;
// an unknown key gives false.
bool IsFamilyBModel(std::string_view key) {
    const InstrumentModel* model = ModelByKey(key);
    return model && model->protocolFamily == 1 && model->dialect == Dialect::kFamilyB;
}

}  // namespace

void SelectModel(LinkState& state, std::string_view key) {
    const InstrumentModel* model = ModelByKey(key);
    state.selectedKey = std::string(key);
    // The key is stored even when the table lacks it, and protocolFamily then falls back to 0.
    state.protocolFamily = model ? model->protocolFamily : 0;
}

void MarkIdentifiedModel(LinkState& state, std::string_view key) {
    const auto models = ModelTable();
    // Only keys listed by ModelTable() count as menu entries, while ModelByKey can also find keys
    // outside that list.
    const bool inMenu = std::any_of(models.begin(), models.end(),
                                    [&](const InstrumentModel& model) { return model.key == key; });
    if (inMenu) {
        SelectModel(state, key);
    } else if (const InstrumentModel* model = ModelByKey(key)) {
        state.protocolFamily = model->protocolFamily;
    }
}

bool IdentifyFamilyA(LinkSession& session, TInstrumentData& data) {
    session.SendText("MWH\r");
    ClearIdentification(data);
    std::string line;
    // Each "NN.rest" line stores rest in the field for prefix NN. Lines shorter than three
    // characters or with an unknown prefix are skipped. If ReadLine stops before a "SER" line, the
    // fields read so far stay filled and false is returned.
    while (session.ReadLine(line, 1.5)) {
        if (line.starts_with("SER")) {
            // Family A takes the region from the hardware version; family B takes it from the
            // firmware version.
            RegionFromVersion(data.HwVersion, data.RegionCode);
            session.SetIdentifiedModelText(data.ModelText);
            return true;
        }
        if (line.size() < 3) continue;
        std::string* field = FieldOfLine(data, std::string_view(line).substr(0, 3));
        if (!field) continue;
        const std::string_view value = std::string_view(line).substr(3);
        // Only the two free-text fields are cleaned; other values are stored as they came, e.g.
        // "07.00012345" stores "00012345".
        const bool block = line.starts_with("08.") || line.starts_with("09.");
        *field = block ? CleanBlock(value) : std::string(value);
    }
    return false;
}

// For "V1.10-E" the kept text is "1.10", which LeadingNumber then reads. Text without digits gives
// an empty string and so 0.
double FirmwareNumber(std::string_view version) {
    std::string number;
    for (const char c : version) {
        if (c >= '0' && c <= '9') {
            number += c;
        } else if (c == '.' && !number.empty()) {
            number += c;
        }
    }
    return LeadingNumber(number).value_or(0);
}

bool IdentifyFamilyB(LinkSession& session, TInstrumentData& data, bool queryHardware,
                     std::string_view selectedKey, std::string_view variantName) {
    int count = 0;
    // Exchange supplies the byte count of the reply block, which ReadBlock then reads into the
    // reply buffer. If either fails, the function returns false and leaves the data partly as it
    // was.
    if (!session.Exchange("MWH", "SWH", Dialect::kFamilyB, count)) return false;
    if (!session.ReadBlock(static_cast<size_t>(count))) return false;
    std::string block = session.ReplyBuffer();
    // The first byte is the instrument class, stored as its unsigned decimal value; e.g. a byte
    // 0x32 becomes "50".
    if (!block.empty()) data.InstrClass = std::to_string(static_cast<uint8_t>(block[0]));
    // RawReply gets the unaltered block appended, and this function never clears it.
    data.RawReply += block;
    std::replace(block.begin(), block.end(), '\0', '\r');
    std::vector<std::string> fields;
    // Fields start after the first two bytes and are split at CR, with the NULs already turned
    // into CRs. A trailing separator yields a final empty field, and the lambda below reads any
    // missing field as empty.
    size_t start = std::min<size_t>(2, block.size());
    while (start <= block.size()) {
        const size_t end = block.find('\r', start);
        fields.push_back(
            block.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    const auto field = [&](size_t i) { return i < fields.size() ? fields[i] : std::string(); };
    data.InstrName = field(0);
    data.ModelText = field(1);
    const std::string version = field(2);
    // Only these variant names set FwVersion here; for any other name it keeps its previous value.
    if (variantName.starts_with("Tessaro") || variantName.starts_with("Halvard")) {
        data.FwVersion = version;
    } else if (variantName.starts_with("Brisca")) {
        // "....fw..HW.hw": the firmware from the fifth character to two before "HW", the
        // hardware from three characters after the start of "HW".
        const size_t hw = version.find("HW");
        if (hw != std::string::npos) {
            const size_t p = hw + 1;  // 1-based position of "HW"
            // Worked example: in "XXX-1.10-HW-2", "HW" is at index 9, so p is 10. The firmware is
            // substr(4, 4) = "1.10" and the hardware is substr(12) = "2". The p >= 6 check keeps
            // the length p - 6 from going negative.
            if (p >= 6) data.FwVersion = version.substr(4, p - 2 - 5 + 1);
            if (p + 2 <= version.size()) data.HwVersion = version.substr(p + 2);
        }
    }
    data.SerialNo = field(3);
    data.FirmData = field(4);
    data.UserData = field(5);
    data.Info06 = field(6);
    RegionFromVersion(data.FwVersion, data.RegionCode);
    session.SetIdentifiedModelText(data.ModelText);
    // The hardware query runs only when the caller asks for it, the selected key is a family-B
    // model and the firmware number is at least 1.1. AutoIdentify passes false here and
    // ReceiveInstrumentData passes true. The reply up to its first CR or NUL replaces HwVersion.
    if (queryHardware && IsFamilyBModel(selectedKey) && FirmwareNumber(data.FwVersion) >= 1.1) {
        if (!session.Exchange("MHW", "SHW", Dialect::kFamilyB, count)) return false;
        if (!session.ReadBlock(static_cast<size_t>(count))) return false;
        std::string hardware = session.ReplyBuffer();
        std::replace(hardware.begin(), hardware.end(), '\0', '\r');
        data.HwVersion = hardware.substr(0, hardware.find('\r'));
    }
    return true;
}

bool IdentifyFamilyC(LinkSession& session, TInstrumentData& data) {
    if (!session.Connect(Dialect::kFamilyC)) return false;
    int count = 0;
    // The instrument must answer "P" with "E" before the "t" request. The block is a 2-byte head
    // and nine 40-byte fields: 2 + 9 * 40 = 362.
    if (!session.Exchange("P", "E", Dialect::kFamilyC, count)) return false;
    session.Feedback().ShowProgress(LanguageKey("DLoadData_35"), false, false);
    session.SendText("t");
    if (!session.ReadBlock(362)) return false;
    std::string block = session.ReplyBuffer();
    // 0xFF bytes are treated like NUL padding, so each field ends at its first padding byte. Only
    // the first four fields are stored.
    std::replace(block.begin(), block.end(), '\xFF', '\0');
    std::array<std::string, 9> fields;
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string raw = block.substr(2 + i * 40, 40);
        fields[i] = raw.substr(0, raw.find('\0'));
    }
    // Leading spaces of the first field are stripped, and a field of spaces only becomes empty.
    fields[0].erase(0, fields[0].find_first_not_of(' ') == std::string::npos
                           ? fields[0].size()
                           : fields[0].find_first_not_of(' '));
    data.FirmData = fields[0];
    data.InstrName = fields[1];
    data.FwVersion = fields[2];
    data.SerialNo = fields[3];
    // Progress is hidden only on success; on an early false, ReceiveInstrumentData closes it.
    session.Feedback().HideProgress();
    return true;
}

std::string AutoIdentify(LinkSession& session, LinkState& state) {
    if (!session.OpenPort()) return {};
    SerialPort& port = session.Port();
    Clock& clock = session.GetClock();
    session.Feedback().SetMainBar(0);
    session.Feedback().ShowProgress(LanguageKey("AutoIdentify_50"), false, true);
    session.Pause(std::chrono::milliseconds(300));

    std::string key;
    bool answered = false;
    Dialect answeredDialect = Dialect::kFamilyA;
    const auto start = clock.Now();
    const auto overall = std::chrono::milliseconds(4320);
    while (!answered && clock.Now() - start < overall) {
        // Family A.
        port.PurgeInputAndOutput();
        session.SendText("MRD\r");
        auto inner = clock.Now();
        std::string line;
        // Each "%" line restarts the kReplyWait window. An instrument that keeps sending them
        // holds this probe open, because the 4.32 s limit is checked only between probes.
        while (!answered && clock.Now() - inner < kReplyWait && session.ReadLine(line, 1.5)) {
            if (line.starts_with("%")) {
                inner = clock.Now();
                if (session.CancelRequested()) break;
                continue;
            }
            // answered is set as soon as "SER" arrives, even if the identification that follows
            // fails. In that case key stays empty, yet the exit command is still sent and no
            // connection error is shown.
            if (line.size() > 2 && line.starts_with("SER")) {
                answered = true;
                answeredDialect = Dialect::kFamilyA;
                if (IdentifyFamilyA(session, state.instrument)) {
                    if (const auto* row = IdentifyModelText(state.instrument.ModelText,
                                                            Dialect::kFamilyA, true)) {
                        key = std::string(row->key);
                    }
                }
            }
        }
        if (!answered && !session.CancelRequested()) {
            // Family B.
            port.PurgeInputAndOutput();
            session.SendText("MRD");
            const auto innerB = clock.Now();
            while (!answered && clock.Now() - innerB < kReplyWait && !session.CancelRequested()) {
                // Once more than four bytes wait, i.e. at least five, everything is read at once.
                // A reply not starting with "SER" is discarded, and polling continues until
                // kReplyWait runs out.
                if (port.BytesWaiting() > 4) {
                    const std::string reply = port.ReadAll();
                    if (reply.starts_with("SER")) {
                        answered = true;
                        answeredDialect = Dialect::kFamilyB;
                        if (IdentifyFamilyB(session, state.instrument, false, state.selectedKey,
                                            state.variantName)) {
                            if (const auto* row = IdentifyModelText(state.instrument.ModelText,
                                                                    Dialect::kFamilyB, true)) {
                                key = std::string(row->key);
                            }
                        }
                    }
                } else {
                    clock.Sleep(kPoll);
                }
            }
        }
        if (session.CancelRequested()) break;
    }
    // MarkIdentifiedModel runs only for a key that IdentifyModelText found. The exit command goes
    // to the dialect that answered, when that dialect has one.
    if (!key.empty()) MarkIdentifiedModel(state, key);
    if (answered && !ExitCommand(answeredDialect).empty())
        session.SendText(ExitCommand(answeredDialect));
    port.Close();
    session.Feedback().CloseProgress();
    // The connection error appears only when neither family answered and the user did not cancel.
    // The cancel flag is then cleared for the next operation.
    if (!answered && !session.CancelRequested()) {
        session.Feedback().Message(LanguageKey("msgConnectError_35"));
    }
    session.ClearCancel();
    return key;
}

std::string CurrentModelKey(LinkSession& session, LinkState& state) {
    // A marked model is returned without touching the port, so only Auto Find runs identification.
    if (state.selectedKey != kAutoFindKey) return state.selectedKey;
    std::string key = AutoIdentify(session, state);
    if (!key.empty()) session.Pause(std::chrono::milliseconds(1000));
    return key;
}

// Three checks run in order: the class must be a listed code, the key a listed family-A key, and a
// family-A row of the identification table must pair the key with the reported model text. An
// empty class fails at the first check.
bool MatchesSelectedModel(const TInstrumentData& data, std::string_view key) {
    static constexpr std::string_view kClasses[] = {"50", "51", "52", "53", "54", "55",
                                                    "60", "61", "62", "70", "72", "73",
                                                    "75", "80", "81", "82", "83"};
    if (std::find(std::begin(kClasses), std::end(kClasses), data.InstrClass) ==
        std::end(kClasses)) {
        return false;
    }
    static constexpr std::string_view kKeys[] = {
        "VX10H", "VX10", "VX11", "VX12", "VX25",   "VX26",    "VX27",   "VX28", "VX13",
        "VX07",  "VX08", "VX09", "VX01", "VX05BT", "VX05HBT", "VX03SE", "VX32", "VX19M",
        "VX24M", "VX18", "VX17", "VX16", "VX04",   "VX06",    "VX21",   "VX20"};
    if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys)) return false;
    for (const auto& row : IdentificationTable()) {
        if (row.dialect == Dialect::kFamilyA && row.key == key &&
            row.reportedText == data.ModelText) {
            return true;
        }
    }
    return false;
}

bool MatchesCountedModel(std::string_view modelText, std::string_view key) {
    // The pairs match exactly and case-sensitively. "VX 31" appears twice, so it is accepted for
    // both "VX05" and "VX31B".
    static constexpr std::pair<std::string_view, std::string_view> kModels[] = {
        {"VX 05", "VX05"},          {"VX 31", "VX05"},
        {"Halvard VX 31", "VX31B"}, {"Halvard VX 31 B", "VX31B"},
        {"VX 31", "VX31B"},         {"VX 05H", "VX05H"},
        {"VX 02", "VX02"},          {"VX 14", "VX14"},
        {"VX 15", "VX15"},          {"VX 30", "VX30"},
        {"VX 29", "VX29"},          {"VX23", "VX23"},
        {"VX 22", "VX22"},
    };
    return std::any_of(std::begin(kModels), std::end(kModels), [&](const auto& row) {
        return row.first == modelText && row.second == key;
    });
}

void RegionFromVersion(std::string_view text, std::string& regionCode) {
    struct Suffix {
        std::string_view plain;
        std::string_view marked;
        std::string_view region;
    };
    // The first row whose plain or x-marked ending matches wins; e.g. "1.20-CHx" sets "SVICA". The
    // "UK  " ending has two trailing spaces.
    static constexpr Suffix kSuffixes[] = {
        {"-E", "-Ex", "EU"},
        {"-ESP", "-ESPx", "ESP"},
        {"-A", "-Ax", "Tarvo"},
        {"-AUS", "-AUSx", "AUS"},
        {"-OST", "-OSTx", "AVSTRIJA"},
        {"-CH", "-CHx", "SVICA"},
        {"-IT", "-ITx", "Dravin"},
        {"-DE", "-DEx", "DE"},
        {"UK  ", "UKx  ", "Tarvo"},
        {"-TE", "-TEx", "Solvek"},
        {"-Karrow", "-Karrowx", "Karrow"},
        {"-Vintra", "-Vintrax", "Vintra"},
    };
    for (const auto& suffix : kSuffixes) {
        if (text.ends_with(suffix.plain) || text.ends_with(suffix.marked)) {
            regionCode = std::string(suffix.region);
            return;
        }
    }
}

}  // namespace tessaro
