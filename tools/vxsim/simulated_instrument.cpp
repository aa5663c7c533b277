/*
 * Simulates an instrument's serial dialogue. FromIni builds the scenario, and FamilyOf fixes one
 * of three command dialects at construction. Receive buffers incoming bytes and cuts them into
 * commands for that dialect: CR-ended lines, three-byte commands or single bytes. Handlers queue
 * replies with a due time through Reply, and the caller collects those that have come due with
 * TakeDue. remote_ gates most commands after a start command. FaultFor keeps per-record counters
 * that decide when a configured fault is applied and when the instrument falls silent.
 */
#include "simulated_instrument.h"

#include <cstdlib>
#include <utility>

namespace vxsim {
namespace {

// Identification fields come from the [instrument] section, keeping the given fallback when the
// key is absent.
std::string Field(const tessaro::IniDocument& ini, const char* key, const std::string& fallback) {
    return ini.ReadString("instrument", key, fallback);
}

// Fault settings come from [faults]. An empty value counts as missing, and text that is not a
// number yields atoi's 0.
int Number(const tessaro::IniDocument& ini, const char* key, int fallback) {
    const auto value = ini.Value("faults", key);
    return value && !value->empty() ? std::atoi(value->c_str()) : fallback;
}

// The check suffix the instruments put behind lines (CRC-16/X-25 of the text before it).
std::string CheckSuffix(std::string_view text, bool corrupt) {
    // Reflected CRC: start at 0xFFFF, XOR each byte into the low bits, shift right eight times
    // applying 0x8408 whenever the low bit was set, then complement. corrupt flips one bit in each
    // byte. The suffix is ";!" plus four uppercase hex digits, high nibble first; a CRC of 0x1A2B
    // gives ";!1A2B".
    uint16_t crc = 0xFFFF;
    for (const char c : text) {
        crc ^= static_cast<uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408)
                            : static_cast<uint16_t>(crc >> 1);
    }
    crc = static_cast<uint16_t>(crc ^ 0xFFFF);
    if (corrupt) crc = static_cast<uint16_t>(crc ^ 0x0101);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string suffix = ";!";
    for (int shift = 12; shift >= 0; shift -= 4)
        suffix += kDigits[(crc >> shift) & 0xF];
    return suffix;
}

}  // namespace

// Absent keys keep the struct's defaults for identification, busy lines and delay. The fault flags
// and record numbers fall back to 0, fault_times to 1 and structure_capacity to 0.
Scenario Scenario::FromIni(const tessaro::IniDocument& ini) {
    Scenario s;
    s.model = Field(ini, "model", s.model);
    s.instrumentClass = Field(ini, "class", s.instrumentClass);
    s.name = Field(ini, "name", s.name);
    s.modelText = Field(ini, "model_text", s.modelText);
    s.firmware = Field(ini, "firmware", s.firmware);
    s.hardware = Field(ini, "hardware", s.hardware);
    s.serial = Field(ini, "serial", s.serial);
    s.makerData = Field(ini, "maker_data", s.makerData);
    s.userData = Field(ini, "user_data", s.userData);
    s.calibration = Field(ini, "calibration", s.calibration);
    s.levels = Field(ini, "levels", s.levels);
    // Parsed with atoi and narrowed to 16 bits, so 70000 becomes 4464.
    s.serialGuard = static_cast<uint16_t>(
        std::atoi(Field(ini, "serial_guard", std::to_string(s.serialGuard)).c_str()));
    s.structureCapacity = std::atoi(Field(ini, "structure_capacity", "0").c_str());
    s.busyLines = Number(ini, "busy_lines", s.busyLines);
    s.replyDelayMs = Number(ini, "reply_delay_ms", s.replyDelayMs);
    s.silent = Number(ini, "silent", 0) != 0;
    s.garbage = Number(ini, "garbage", 0) != 0;
    s.badCheck = Number(ini, "bad_check", 0) != 0;
    s.badCheckRecord = Number(ini, "bad_check_record", 0);
    s.ser2Record = Number(ini, "ser2_record", 0);
    s.noiseRecord = Number(ini, "noise_record", 0);
    s.dropRecord = Number(ini, "drop_record", 0);
    s.badCheckName = Number(ini, "bad_check_name", 0);
    s.badCheckModule = Number(ini, "bad_check_module", 0);
    s.faultTimes = Number(ini, "fault_times", 1);
    s.silentAfter = Number(ini, "silent_after", 0);
    s.memory = StoredMemory::FromIni(ini);
    return s;
}

// Only the exact key VX33 is dialect C, and only the ten listed keys are dialect B. Any other
// model, including a lower-case key or an empty one, is dialect A.
Family FamilyOf(const std::string& model) {
    if (model == "VX33") return Family::kC;
    static constexpr const char* kFamilyB[] = {"VX02", "VX05", "VX05H", "VX14", "VX15",
                                               "VX22", "VX23", "VX29",  "VX30", "VX31B"};
    for (const char* key : kFamilyB) {
        if (model == key) return Family::kB;
    }
    return Family::kA;
}

// family_ is computed from the member scenario_, which already holds the moved-in scenario.
SimulatedInstrument::SimulatedInstrument(Scenario scenario)
    : scenario_(std::move(scenario)), family_(FamilyOf(scenario_.model)) {}

// A silent scenario, or one that has fallen silent, queues nothing. Otherwise the reply is due
// after replyDelayMs plus extraDelayMs; with 100 and 600 that is 700 ms after now. In garbage mode
// the junk line shares the same due time and is queued first, so it goes out first.
void SimulatedInstrument::Reply(std::string bytes, Clock::time_point now, int extraDelayMs) {
    if (scenario_.silent || fallenSilent_) return;
    const auto due = now + std::chrono::milliseconds(scenario_.replyDelayMs + extraDelayMs);
    // Line noise: a junk line before the answer, as a cable with interference delivers.
    if (scenario_.garbage) outgoing_.emplace_back(due, std::string("\x13\x7F~#\xFE\r", 6));
    outgoing_.emplace_back(due, std::move(bytes));
}

// Entries leave in queue order and stop at the first one not yet due. Because of this an entry
// never overtakes one queued before it.
std::string SimulatedInstrument::TakeDue(Clock::time_point now) {
    std::string due;
    while (!outgoing_.empty() && outgoing_.front().first <= now) {
        due += outgoing_.front().second;
        outgoing_.pop_front();
    }
    return due;
}

// Hands over the whole queue regardless of due times and leaves it empty.
std::deque<std::pair<SimulatedInstrument::Clock::time_point, std::string>>
SimulatedInstrument::TakeScheduled() {
    return std::exchange(outgoing_, {});
}

// Incomplete input, such as a line without CR or fewer than three bytes, stays in input_ until
// more arrives.
void SimulatedInstrument::Receive(std::string_view bytes, Clock::time_point now) {
    input_ += bytes;
    switch (family_) {
        case Family::kA:
            while (true) {
                // While a text block is pending, input goes to ConsumeTextBlock instead of the
                // line splitter; a false result waits for more bytes.
                if (!textBlock_.empty()) {
                    if (!ConsumeTextBlock(now)) break;
                    continue;
                }
                const size_t end = input_.find('\r');
                if (end == std::string::npos) break;
                const std::string line = input_.substr(0, end);
                input_.erase(0, end + 1);
                HandleFamilyA(line, now);
            }
            break;
        case Family::kB:
            // Line ends of other dialects' commands mean nothing here.
            std::erase_if(input_, [](char c) { return c == '\r' || c == '\n'; });
            while (input_.size() >= 3) {
                const std::string command = input_.substr(0, 3);
                input_.erase(0, 3);
                HandleFamilyB(command, now);
            }
            break;
        case Family::kC:
            // Each byte is a command, so nothing waits for later input.
            for (const char c : input_)
                HandleFamilyC(c, now);
            input_.clear();
            break;
    }
}

// MRD is always accepted and enters remote mode. The busy "%" lines are 300 ms apart and SER
// follows them; with 2 busy lines they come at 0 and 300 ms and SER at 600 ms, all on top of
// replyDelayMs. Other lines get no reply until remote mode is on.
void SimulatedInstrument::HandleFamilyA(const std::string& line, Clock::time_point now) {
    if (line == "MRD") {
        remote_ = true;
        for (int i = 0; i < scenario_.busyLines; ++i)
            Reply("%\r", now, 300 * i);
        Reply("SER\r", now, 300 * scenario_.busyLines);
        return;
    }
    if (!remote_) return;
    if (line == "MEX") {
        remote_ = false;
        return;
    }
    if (line == "MWH") {
        // Twelve numbered fields, each CR-ended, then SER. Field 06 is always empty and field 10
        // is always "1".
        std::string block;
        const auto add = [&](const char* prefix, const std::string& value) {
            block += std::string(prefix) + value + "\r";
        };
        add("01.", scenario_.instrumentClass);
        add("02.", scenario_.name);
        add("03.", scenario_.modelText);
        add("04.", scenario_.firmware);
        add("05.", scenario_.hardware);
        add("06.", "");
        add("07.", scenario_.serial);
        add("08.", scenario_.makerData);
        add("09.", scenario_.userData);
        add("10.", "1");
        add("11.", scenario_.calibration);
        add("12.", scenario_.levels);
        Reply(block + "SER\r", now);
        return;
    }
    // Upload commands are tried before download commands.
    if (HandleFamilyAUpload(line, now)) return;
    if (HandleFamilyADownload(line, now)) return;
    // A command this instrument does not know: an error status, with a check suffix.
    const std::string status = "SER5";
    Reply(status + CheckSuffix(status, scenario_.badCheck) + "\r", now);
}

// The first byte is the class text parsed as a number and cut to one byte, so "3" gives byte 3.
// That byte is followed by a NUL, then six fields, each ended by a NUL.
std::string SimulatedInstrument::FamilyBIdentification() const {
    std::string block;
    block += static_cast<char>(std::atoi(scenario_.instrumentClass.c_str()));
    block += '\0';
    for (const std::string* field :
         {&scenario_.name, &scenario_.modelText, &scenario_.firmware, &scenario_.serial,
          &scenario_.makerData, &scenario_.userData}) {
        block += *field;
        block += '\0';
    }
    return block;
}

// MRD answers "SER" and two NULs. MWH and MHW answer a header followed by a two-byte length, high
// byte first; a 300-byte block gives 0x01 0x2C. Commands other than MRD and MEX are ignored
// outside remote mode.
void SimulatedInstrument::HandleFamilyB(const std::string& command, Clock::time_point now) {
    if (command == "MRD") {
        remote_ = true;
        Reply(std::string("SER\0\0", 5), now);
    } else if (command == "MEX") {
        remote_ = false;
    } else if (command == "MWH" && remote_) {
        const std::string block = FamilyBIdentification();
        std::string header = "SWH";
        header += static_cast<char>((block.size() >> 8) & 0xFF);
        header += static_cast<char>(block.size() & 0xFF);
        Reply(header + block, now);
    } else if (command == "MHW" && remote_) {
        const std::string block = scenario_.hardware + std::string(1, '\0');
        std::string header = "SHW";
        header += static_cast<char>((block.size() >> 8) & 0xFF);
        header += static_cast<char>(block.size() & 0xFF);
        Reply(header + block, now);
    } else if (command == "MNU" && remote_) {
        // The count follows "SNU" and a NUL as two bytes, high first. Asking for the count also
        // restarts record reading at the first record.
        const size_t count = scenario_.memory.byteRecords.size();
        std::string reply("SNU\0", 4);
        reply += static_cast<char>((count >> 8) & 0xFF);
        reply += static_cast<char>(count & 0xFF);
        nextByteRecord_ = 0;
        Reply(reply, now);
    } else if ((command == "MRE" || command == "MRG") && remote_) {
        // Each request takes the next record, and n is its 1-based number for FaultFor. A drop
        // steps the cursor back so the next request asks for the same record. Silence keeps the
        // cursor advanced and sends nothing.
        const size_t index = nextByteRecord_++;
        const int n = static_cast<int>(index) + 1;
        std::string header = command == "MRE" ? "SRE" : "SRG";
        if (index >= scenario_.memory.byteRecords.size()) {
            Reply(header + std::string(1, '\0'), now);  // nothing more stored
            return;
        }
        const Fault fault = FaultFor(n);
        if (fault == Fault::kDrop || fault == Fault::kSilent) {
            if (fault == Fault::kDrop) --nextByteRecord_;
            return;
        }
        const StoredMemory::ByteRecord& record = scenario_.memory.byteRecords[index];
        std::string block = record.bytes;
        std::string tail;
        // The graph marker is part of the block and is counted in its length; the graph text and
        // end marker follow after it.
        if (command == "MRG" && !record.graph.empty()) {
            block += std::string("\0G01", 4);
            tail = record.graph + "*#\n\r#EOF;";
        }
        // The length is a single byte, the low 8 bits of the block size, and does not count the
        // tail.
        header += static_cast<char>(block.size() & 0xFF);
        Reply(header + block + tail, now);
    }
}

// A zero-filled 362-byte block starting with 0x02. The four fields are cut to 39 characters at
// offsets 2, 42, 82 and 122, so each 40-byte slot keeps a NUL after its text.
std::string SimulatedInstrument::FamilyCBlock() const {
    std::string block(362, '\0');
    block[0] = 0x02;
    const std::string* fields[] = {&scenario_.makerData, &scenario_.name, &scenario_.firmware,
                                   &scenario_.serial};
    for (size_t i = 0; i < 4; ++i) {
        const std::string text = fields[i]->substr(0, 39);
        block.replace(2 + i * 40, text.size(), text);
    }
    return block;
}

// After 'R' the next byte is its argument. 0xFF asks for the count: 0x02, a NUL, the low byte, and
// the high byte only above 255 records, so 300 gives 0x2C then 0x01. A 0 restarts at the first
// record, and any other byte takes the next one. Records are padded or cut to 21 bytes, and past
// the end 21 NULs are sent.
void SimulatedInstrument::HandleFamilyC(char command, Clock::time_point now) {
    if (pendingRecordRequest_) {
        pendingRecordRequest_ = false;
        const auto& records = scenario_.memory.byteRecords;
        if (command == '\xFF') {
            std::string reply("\x02\0", 2);
            reply += static_cast<char>(records.size() & 0xFF);
            if (records.size() > 0xFF) reply += static_cast<char>((records.size() >> 8) & 0xFF);
            Reply(reply, now);
            return;
        }
        if (command == '\0') nextByteRecord_ = 0;
        const size_t index = nextByteRecord_++;
        const Fault fault = FaultFor(static_cast<int>(index) + 1);
        if (fault == Fault::kDrop) {
            --nextByteRecord_;
            return;
        }
        if (fault == Fault::kSilent) return;
        std::string record = index < records.size() ? records[index].bytes : std::string();
        record.resize(21, '\0');
        Reply(record, now);
        return;
    }
    switch (command) {
        case 'R':
            if (remote_) pendingRecordRequest_ = true;
            break;
        // 'P' enters remote mode and answers "E". 't' sends the block and 'u' leaves remote mode;
        // both 't' and 'R' are ignored outside remote mode.
        case 'P':
            remote_ = true;
            Reply("E", now);
            break;
        case 't':
            if (remote_) Reply(FamilyCBlock(), now);
            break;
        case 'u':
            remote_ = false;
            break;
        default:
            break;
    }
}

}  // namespace vxsim

namespace vxsim {

std::string SimulatedInstrument::WithCheck(const std::string& line, bool corrupt) const {
    return line + CheckSuffix(line, corrupt);
}

// True only when n equals the faulty number, which must be 1 or more, and only for the first
// faultTimes requests for that n, counted in answers. With faultTimes 2 the third request comes
// back unspoilt.
bool SimulatedInstrument::SpoiltAnswer(std::vector<int>& answers, int n, int faulty) const {
    if (n != faulty || n < 1) return false;
    if (answers.size() < static_cast<size_t>(n) + 1) answers.resize(static_cast<size_t>(n) + 1);
    return ++answers[static_cast<size_t>(n)] <= scenario_.faultTimes;
}

// Once a number passes silentAfter the instrument stays silent for good, which also stops every
// later Reply. Counters are kept per number, so with faultTimes 1 the first request gets the fault
// and a retry gets the clean answer. If a number matches several settings, bad check wins, then
// SER2, noise and drop.
SimulatedInstrument::Fault SimulatedInstrument::FaultFor(int n) {
    if (fallenSilent_) return Fault::kSilent;
    if (scenario_.silentAfter > 0 && n > scenario_.silentAfter) {
        fallenSilent_ = true;
        return Fault::kSilent;
    }
    if (answersPerRecord_.size() < static_cast<size_t>(n) + 1) answersPerRecord_.resize(n + 1);
    const int answer = ++answersPerRecord_[static_cast<size_t>(n)];
    if (answer > scenario_.faultTimes) return Fault::kNone;
    if (n == scenario_.badCheckRecord) return Fault::kBadCheck;
    if (n == scenario_.ser2Record) return Fault::kSer2;
    if (n == scenario_.noiseRecord) return Fault::kNoise;
    if (n == scenario_.dropRecord) return Fault::kDrop;
    return Fault::kNone;
}

// The fault is decided before the range check, and busy lines here carry no extra delay.
// Out-of-range numbers get SER2. Lines starting "F;" or "P" carry a check suffix, but only the
// "F;" lines are corrupted by a bad-check fault.
void SimulatedInstrument::AnswerRecord(int n, Clock::time_point now) {
    const auto& records = scenario_.memory.records;
    const Fault fault = FaultFor(n);
    if (fault == Fault::kDrop || fault == Fault::kSilent) return;
    for (int i = 0; i < scenario_.busyLines; ++i)
        Reply("%\r", now);
    if (fault == Fault::kSer2 || n < 1 || static_cast<size_t>(n) > records.size()) {
        Reply("SER2\r", now);
        return;
    }
    std::string answer;
    if (fault == Fault::kNoise) answer += std::string("\x13\x7F~#\xFE\r", 6);
    for (const std::string& line : records[static_cast<size_t>(n) - 1]) {
        const bool checked = line.starts_with("F;") || line.starts_with("P");
        answer += (checked ? WithCheck(line, fault == Fault::kBadCheck && line.starts_with("F;"))
                           : line) +
                  "\r";
    }
    Reply(answer, now);
}

// Names are 1-based and always carry a check suffix, which is spoilt as SpoiltAnswer decides.
void SimulatedInstrument::AnswerName(int k, Clock::time_point now) {
    const auto& names = scenario_.memory.names;
    if (k < 1 || static_cast<size_t>(k) > names.size()) {
        Reply("SER2\r", now);
        return;
    }
    Reply(WithCheck(names[static_cast<size_t>(k) - 1],
                    SpoiltAnswer(answersPerName_, k, scenario_.badCheckName)) +
              "\r",
          now);
}

// Each call sends one item's lines. After the last one the transfer ends with SER.
void SimulatedInstrument::NextItem(Clock::time_point now) {
    const auto& items = scenario_.memory.items;
    if (nextItem_ >= items.size()) {
        transfer_ = Transfer::kNone;
        Reply("SER\r", now);
        return;
    }
    std::string answer;
    for (const std::string& line : items[nextItem_])
        answer += line + "\r";
    ++nextItem_;
    Reply(answer, now);
}

// Each call sends "P" plus the item, the group's lines and "-"; after the last group it sends
// "P---" and ends. The fault is decided before the cursor moves, so silence repeats the same
// group, and faults other than silence are not applied here.
void SimulatedInstrument::NextGroup(Clock::time_point now) {
    const auto& groups = scenario_.memory.groups;
    if (nextGroup_ >= groups.size()) {
        transfer_ = Transfer::kNone;
        Reply("P---\r", now);
        return;
    }
    const Fault fault = FaultFor(static_cast<int>(nextGroup_) + 1);
    if (fault == Fault::kSilent) return;
    const StoredMemory::Group& group = groups[nextGroup_++];
    std::string answer = "P" + group.item + "\r";
    for (const std::string& line : group.lines)
        answer += line + "\r";
    Reply(answer + "-\r", now);
}

// A number can come in the same line, as "MR1;3", or as the line after a bare "MR1". In the second
// form whatever line comes next is taken as the number, and text that is not a number reads as 0,
// which AnswerRecord and AnswerName answer with SER2.
bool SimulatedInstrument::HandleFamilyADownload(const std::string& line, Clock::time_point now) {
    const StoredMemory& memory = scenario_.memory;
    if (!pendingCommand_.empty()) {
        const std::string command = pendingCommand_;
        pendingCommand_.clear();
        const int number = std::atoi(line.c_str());
        if (command == "MR1") AnswerRecord(number, now);
        if (command == "MN1") AnswerName(number, now);
        if (command == "MPR") Reply("SER\r", now);
        return true;
    }
    if (line == "MR1" || line == "MN1" || line == "MPR") {
        pendingCommand_ = line;
        return true;
    }
    if (line.starts_with("MR1;")) {
        AnswerRecord(std::atoi(line.c_str() + 4), now);
        return true;
    }
    if (line.starts_with("MN1;")) {
        AnswerName(std::atoi(line.c_str() + 4), now);
        return true;
    }
    if (line.starts_with("MPR;")) {
        Reply("SER\r", now);
        return true;
    }
    // Busy lines first, then the number and SER; 5 gives "5\rSER\r".
    const auto count = [&](size_t n) {
        for (int i = 0; i < scenario_.busyLines; ++i)
            Reply("%\r", now);
        Reply(std::to_string(n) + "\rSER\r", now);
    };
    if (line == "MNU") {
        // Counts records when the memory holds no items, otherwise groups.
        count(memory.items.empty() ? memory.records.size() : memory.groups.size());
    } else if (line == "MNN") {
        count(memory.names.size());
    } else if (line == "MNS") {
        count(memory.items.size());
    } else if (line == "MST") {
        transfer_ = Transfer::kItems;
        nextItem_ = 0;
        NextItem(now);
    } else if (line == "MRA") {
        transfer_ = Transfer::kGroups;
        nextGroup_ = 0;
        NextGroup(now);
    } else if (line == "+") {
        if (transfer_ == Transfer::kItems) NextItem(now);
        if (transfer_ == Transfer::kGroups) NextGroup(now);
    } else if (line == "-") {
        transfer_ = Transfer::kNone;
    } else {
        // Unclaimed lines go back to HandleFamilyA, which answers them with SER5.
        return false;
    }
    return true;
}

}  // namespace vxsim
