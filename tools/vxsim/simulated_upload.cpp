// What the simulated instrument does with what the program writes into it: a structure (one
// item line at a time, or six lines per item for the older models), the clock and calibration
// date, the serial number, maker's and user data blocks, and the PV module list.

#include <cstdio>
#include <cstdlib>

#include "simulated_instrument.h"

namespace vxsim {
namespace {

// Module slots run from 1 to this count; MAM with any other slot is refused with SER99.
constexpr size_t kModuleCapacity = 20;

// CRC-16/X-25: reflected polynomial 0x8408, start 0xFFFF, result inverted; CheckMatches compares
// it with the hex digits after ";!".
uint16_t Crc16X25(std::string_view text) {
    uint16_t crc = 0xFFFF;
    for (const char c : text) {
        crc ^= static_cast<uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408)
                            : static_cast<uint16_t>(crc >> 1);
    }
    return static_cast<uint16_t>(crc ^ 0xFFFF);
}

// A line with ";!" and four hex digits must match its text; one without passes.
bool CheckMatches(const std::string& line) {
    // rfind takes the last ";!", so the text may contain the mark itself; a mark at position 0
    // counts as no check.
    const size_t mark = line.rfind(";!");
    if (mark == std::string::npos || mark == 0) return true;
    return std::strtol(line.substr(mark + 2).c_str(), nullptr, 16) ==
           Crc16X25(std::string_view(line).substr(0, mark));
}

// Keeps empty fields: "MAS;1;;X" gives MAS, 1, an empty field and X, so n separators give n+1
// fields.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t at; (at = line.find(';', start)) != std::string::npos; start = at + 1)
        fields.push_back(line.substr(start, at - start));
    fields.push_back(line.substr(start));
    return fields;
}

// "4" at width 3 gives "004"; text atoi cannot read becomes zeros.
std::string Padded(const std::string& number, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, std::atoi(number.c_str()));
    return text;
}

// Keeps the low 16 bits as four uppercase hex digits: 3 gives "0003".
std::string Hex4(long value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04lX", value & 0xFFFF);
    return text;
}

std::string JsonText(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);  // Latin-1 as code points
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string JsonList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? ", " : "") + items[i];
    return out + "]";
}

}  // namespace

// Names and items both count against structure_capacity; a capacity of 0 or less never reports
// full.
bool SimulatedInstrument::StructureFull() const {
    const size_t stored = scenario_.memory.names.size() + scenario_.memory.items.size();
    return scenario_.structureCapacity > 0 &&
           stored >= static_cast<size_t>(scenario_.structureCapacity);
}

// Returns false for lines that are no upload command. While upload_ is set, every line is an
// argument of that command until uploadLinesExpected_ have arrived; only then is it carried out.
bool SimulatedInstrument::HandleFamilyAUpload(const std::string& line, Clock::time_point now) {
    StoredMemory& memory = scenario_.memory;
    if (!upload_.empty()) {
        uploadLines_.push_back(line);
        if (uploadLines_.size() < uploadLinesExpected_) return true;
        // upload_ is cleared first, so the next line starts a new command even when storing fails.
        const std::string command = std::exchange(upload_, {});
        if (command == "MAS") StoreMultiLineItem(now);
        if (command == "MDT" || command == "MCD") StoreDate(command, now);
        if (command == "MAM") {
            // uploadLines_[0] is the slot from the "MAM;" line and line is the module text; slot 5
            // on an empty list leaves slots 1 to 4 empty.
            const size_t slot = static_cast<size_t>(std::atoi(uploadLines_[0].c_str()));
            if (slot < 1 || slot > kModuleCapacity) {
                Reply("SER99\r", now);
            } else {
                if (memory.modules.size() < slot) memory.modules.resize(slot);
                memory.modules[slot - 1] = line;
                memoryChanged_ = true;
                Reply("SER\r", now);
            }
        }
        return true;
    }
    const auto collect = [&](const std::string& command, size_t lines,
                             std::vector<std::string> first = {}) {
        upload_ = command;
        uploadLinesExpected_ = lines;
        uploadLines_ = std::move(first);
    };
    if (line == "MCM") {
        memory.names.clear();
        memory.items.clear();
        memoryChanged_ = true;
        Reply("%50\r%100\rSER\r", now);
    } else if (line.starts_with("MFM;")) {
        // Upload mode on or off: nothing to answer.
    } else if (line.starts_with("MAS;")) {
        StoreOneLineItem(line, now);
    } else if (line == "MAS") {
        collect("MAS", 5);
    } else if (line == "MDT" || line == "MCD") {
        collect(line, 6);
    } else if (line == "MWN" || line == "MWF" || line == "MWU") {
        // Only remembers which block is coming; its bytes are taken from input_ by
        // ConsumeTextBlock.
        textBlock_ = line;
    } else if (line == "MNM") {
        for (int i = 0; i < scenario_.busyLines; ++i)
            Reply("%\r", now);
        Reply(std::to_string(memory.modules.size()) + ";\rSER\r", now);
    } else if (line.starts_with("MM1;")) {
        const size_t n = static_cast<size_t>(std::atoi(line.c_str() + 4));
        // A number past the list, or an empty slot left by a sparse MAM, answers SER2.
        if (n < 1 || n > memory.modules.size() || memory.modules[n - 1].empty()) {
            Reply("SER2\r", now);
        } else {
            const bool spoilt =
                SpoiltAnswer(answersPerModule_, static_cast<int>(n), scenario_.badCheckModule);
            Reply(WithCheck(memory.modules[n - 1], spoilt) + "\rSER\r", now);
        }
    } else if (line == "MCP") {
        memory.modules.clear();
        memoryChanged_ = true;
        Reply("SER\r", now);
    } else if (line.starts_with("MAM;")) {
        // The slot after "MAM;" counts as the first argument line, so only the module line is
        // still awaited.
        collect("MAM", 2, {line.substr(4)});
    } else {
        return false;
    }
    return true;
}

void SimulatedInstrument::StoreOneLineItem(const std::string& line, Clock::time_point now) {
    const bool fourLevels = scenario_.levels == "4";
    // The check is tested first, so a wrong check gets SER3 even when the structure is full.
    if (!CheckMatches(line)) {
        Reply("SER3\r", now);
        return;
    }
    if (StructureFull()) {
        Reply("SER99\r", now);
        return;
    }
    const std::vector<std::string> f = Fields(line.substr(0, line.rfind(";!")));
    // Field 0 is the command itself, so four levels need eight fields, the others six.
    const size_t expected = fourLevels ? 8 : 6;
    if (f.size() < expected) {
        Reply("SER4\r", now);
        return;
    }
    // Kept as the name list the instrument serves to a download.
    if (fourLevels) {
        scenario_.memory.names.push_back("S2;4;" + f[1] + ";" + f[2] + ";" + f[3] + ";" + f[4] +
                                         ";" + f[5] + ";" + f[6]);
    } else {
        // "MAS;1;2;3;4;House" is stored as "S;001;002;003;04;House"; an empty fourth field becomes
        // two blanks.
        const std::string code = f[4].empty() ? "  " : Padded(f[4], 2);
        scenario_.memory.names.push_back("S;" + Padded(f[1], 3) + ";" + Padded(f[2], 3) + ";" +
                                         Padded(f[3], 3) + ";" + code + ";" + f[5]);
    }
    memoryChanged_ = true;
    Reply("SER\r", now);
}

// Of the five collected lines, [1] is the parent, [3] the name and [4] the type, cut to two
// characters.
void SimulatedInstrument::StoreMultiLineItem(Clock::time_point now) {
    auto& items = scenario_.memory.items;
    if (StructureFull()) {
        Reply("0000\rSER99\r", now);
        return;
    }
    // A parent other than "FFFF" is read as hex and rewritten, so "a" becomes "000A".
    const std::string parent = uploadLines_[1] == "FFFF"
                                   ? "FFFF"
                                   : Hex4(std::strtol(uploadLines_[1].c_str(), nullptr, 16));
    // Chains the new item after the last stored item with the same parent; FFFF when there is
    // none.
    std::string previous = "FFFF";
    for (const auto& item : items) {
        if (item[1] == parent) previous = item[0];
    }
    // Items are numbered by position from 1 in hex: with two stored, the new one is "0003".
    const std::string number = Hex4(static_cast<long>(items.size()) + 1);
    items.push_back({number, parent, previous, uploadLines_[3], uploadLines_[4].substr(0, 2)});
    memoryChanged_ = true;
    Reply(number + "\rSER\r", now);
}

// Each of the six lines is read as hex, e.g. a month "0C" gives 12, and written as decimal.
void SimulatedInstrument::StoreDate(const std::string& dateCommand, Clock::time_point now) {
    int v[6];
    for (size_t i = 0; i < 6; ++i)
        v[i] = static_cast<int>(std::strtol(uploadLines_[i].c_str(), nullptr, 16));
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", v[0], v[1], v[2], v[3], v[4],
                  v[5]);
    // The calibration keeps only the date.
    if (dateCommand == "MCD") {
        scenario_.calibration = std::string(text).substr(0, 10);
    } else {
        clock_ = text;
    }
    memoryChanged_ = true;
    Reply("SER\r", now);
}

// input_ must hold a two-byte check, low byte first, then the text and a NUL; until the NUL
// arrives the bytes stay and false is returned.
bool SimulatedInstrument::ConsumeTextBlock(Clock::time_point now) {
    if (input_.size() < 3) return false;
    const size_t end = input_.find('\0', 2);
    if (end == std::string::npos) return false;
    const auto check = static_cast<uint16_t>(static_cast<uint8_t>(input_[0]) |
                                             (static_cast<uint8_t>(input_[1]) << 8));
    const std::string text = input_.substr(2, end - 2);
    // The block is consumed and textBlock_ cleared whether or not the check matches.
    input_.erase(0, end + 1);
    const std::string command = std::exchange(textBlock_, {});
    // Byte sum modulo 65536: "AB" gives 0x41 + 0x42 = 0x83, so the block starts 0x83, 0x00; for
    // MWN the sum is XORed with serial_guard first.
    uint16_t sum = 0;
    for (const char c : text)
        sum = static_cast<uint16_t>(sum + static_cast<uint8_t>(c));
    if (command == "MWN") sum ^= scenario_.serialGuard;
    if (sum != check) {
        Reply("SER3\r", now);
        return true;
    }
    if (command == "MWN") scenario_.serial = text;
    if (command == "MWF") scenario_.makerData = text;
    if (command == "MWU") scenario_.userData = text;
    memoryChanged_ = true;
    Reply("SER\r", now);
    return true;
}

// Names and modules become JSON strings, items objects with their five fields.
std::string SimulatedInstrument::MemoryJson() const {
    const StoredMemory& memory = scenario_.memory;
    std::vector<std::string> names;
    for (const std::string& line : memory.names)
        names.push_back(JsonText(line));
    std::vector<std::string> items;
    for (const auto& item : memory.items) {
        items.push_back("{\"number\": " + JsonText(item[0]) + ", \"parent\": " + JsonText(item[1]) +
                        ", \"previous\": " + JsonText(item[2]) + ", \"name\": " +
                        JsonText(item[3]) + ", \"type\": " + JsonText(item[4]) + "}");
    }
    std::vector<std::string> modules;
    for (const std::string& line : memory.modules)
        modules.push_back(JsonText(line));
    std::string json = "{\n";
    json += "  \"model\": " + JsonText(scenario_.model) + ",\n";
    json += "  \"identification\": {\"class\": " + JsonText(scenario_.instrumentClass) +
            ", \"name\": " + JsonText(scenario_.name) +
            ", \"model_text\": " + JsonText(scenario_.modelText) +
            ", \"firmware\": " + JsonText(scenario_.firmware) +
            ", \"hardware\": " + JsonText(scenario_.hardware) +
            ", \"serial\": " + JsonText(scenario_.serial) +
            ", \"maker_data\": " + JsonText(scenario_.makerData) +
            ", \"user_data\": " + JsonText(scenario_.userData) +
            ", \"calibration\": " + JsonText(scenario_.calibration) +
            ", \"levels\": " + JsonText(scenario_.levels) + "},\n";
    json += "  \"clock\": " + JsonText(clock_) + ",\n";
    json += "  \"structure\": {\"names\": " + JsonList(names) + ", \"items\": " + JsonList(items) +
            "},\n";
    json += "  \"pv_modules\": " + JsonList(modules) + "\n}\n";
    return json;
}

}  // namespace vxsim
