/*
 * Reads the stored data of a scenario into a StoredMemory, one ini section per kind: records,
 * names, items, groups, byte_records and modules. Each section is read through ForEachNumbered, so
 * its keys must run 1, 2, 3 without gaps. Multi-part values are split on " | " and their parts
 * trimmed of blanks. Byte records are turned into raw bytes by ParseByteText and may carry a graph
 * under a second key.
 */
#include "stored_memory.h"

#include <cstdlib>

namespace vxsim {
namespace {

// Strips blanks only, not tabs; an all-blank text gives an empty string.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Text without the separator still gives one part, so callers may always take the first.
std::vector<std::string> SplitOn(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos;) {
        parts.push_back(Trim(text.substr(start, at - start)));
        start = at + separator.size();
    }
    parts.push_back(Trim(text.substr(start)));
    return parts;
}

// Values of keys 1, 2, 3, ... until one is missing.
template <typename Visit>
void ForEachNumbered(const tessaro::IniDocument& ini, const char* section, Visit visit) {
    // Stops at the first missing key: with keys 1, 2 and 4 only 1 and 2 are read.
    for (int i = 1;; ++i) {
        const auto value = ini.Value(section, std::to_string(i));
        if (!value) return;
        visit(i, *value);
    }
}

}  // namespace

// Blanks are skipped, quoted text is copied as it stands (an unclosed quote takes the rest), and
// anything else is read two characters at a time as hex: "00 1C \"R\"" gives 0x00, 0x1C, 'R'.
std::string ParseByteText(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
        } else if (text[i] == '"') {
            const size_t end = text.find('"', i + 1);
            bytes += text.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? text.size() : end + 1;
        } else {
            bytes += static_cast<char>(std::strtol(text.substr(i, 2).c_str(), nullptr, 16));
            i += 2;
        }
    }
    return bytes;
}

StoredMemory StoredMemory::FromIni(const tessaro::IniDocument& ini) {
    StoredMemory memory;
    ForEachNumbered(ini, "records", [&](int, const std::string& value) {
        memory.records.push_back(SplitOn(value, " | "));
    });
    ForEachNumbered(ini, "names",
                    [&](int, const std::string& value) { memory.names.push_back(Trim(value)); });
    ForEachNumbered(ini, "items", [&](int, const std::string& value) {
        const std::vector<std::string> parts = SplitOn(value, " | ");
        std::array<std::string, 5> item;
        // Missing parts stay empty and parts beyond the fifth are dropped.
        for (size_t i = 0; i < item.size() && i < parts.size(); ++i)
            item[i] = parts[i];
        memory.items.push_back(item);
    });
    ForEachNumbered(ini, "groups", [&](int, const std::string& value) {
        std::vector<std::string> parts = SplitOn(value, " | ");
        // SplitOn always returns at least one part, so front() is the item number and the rest are
        // the lines.
        Group group{parts.front(), {parts.begin() + 1, parts.end()}};
        memory.groups.push_back(std::move(group));
    });
    ForEachNumbered(ini, "byte_records", [&](int i, const std::string& value) {
        ByteRecord record{ParseByteText(value), {}};
        // The graph comes from the key "i.graph"; each part split on " / " becomes one line ended
        // by "\n\r".
        if (const auto graph = ini.Value("byte_records", std::to_string(i) + ".graph")) {
            for (const std::string& line : SplitOn(*graph, " / "))
                record.graph += line + "\n\r";
        }
        memory.byteRecords.push_back(std::move(record));
    });
    ForEachNumbered(ini, "modules",
                    [&](int, const std::string& value) { memory.modules.push_back(Trim(value)); });
    return memory;
}

}  // namespace vxsim
