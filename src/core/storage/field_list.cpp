/*
 * Reads and writes the document file's list values, in which each field ends in ";" plus byte
 * 0x14, and swaps report-text line breaks for bytes 0x11 and 0x12 and back. AppendField writes the
 * form that SplitFieldList reads back.
 */
#include "core/storage/field_list.h"

namespace tessaro {

std::vector<std::string> SplitFieldList(std::string_view value) {
    std::vector<std::string> fields;
    std::string current;
    bool open = false;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Because 0x00 and 0x14 are dropped here, a split field can never contain either byte.
        if (c == '\0' || c == kFieldEnd) continue;
        if (c == ';') {
            size_t next = i + 1;
            // Zero bytes between a ";" and its 0x14 are passed over, so "a;\0\x14" still ends the
            // field "a".
            while (next < value.size() && value[next] == '\0')
                ++next;
            if (next >= value.size() || value[next] == kFieldEnd) {
                fields.push_back(std::move(current));
                current.clear();
                open = false;
                continue;
            }
        }
        current += c;
        open = true;
    }
    // A last field without its separator is still kept, but a value ending in a separator adds no
    // trailing empty field.
    if (open) fields.push_back(std::move(current));
    return fields;
}

std::string EscapeFieldText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\n') c = '\x11';
        if (c == '\r') c = '\x12';
    }
    return out;
}

std::string UnescapeFieldText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\x11') c = '\n';
        if (c == '\x12') c = '\r';
    }
    return out;
}

void AppendField(std::string& out, std::string_view field) {
    out += field;
    out += ';';
    out += kFieldEnd;
}

}  // namespace tessaro
