/*
 * Fills the fixed buffer of TOdlozisce with escaped bytes and keeps a zero right after the last
 * one.
 */
#include "core/text/clipboard_buffer.h"

namespace tessaro {

void TOdlozisce::Clear() {
    length_ = 0;
    buffer_[0] = 0;
}

void TOdlozisce::Put(char byte) {
    buffer_[static_cast<size_t>(length_++)] = byte;
    buffer_[static_cast<size_t>(length_)] = 0;
}

bool TOdlozisce::Append(std::string_view text) {
    for (const char byte : text) {
        // Checked before each input byte, so the length reaches at most 120012, two bytes past
        // 120010, and its terminator still fits the 120500 bytes.
        if (length_ > kStopAfter) break;
        switch (static_cast<unsigned char>(byte)) {
            case 0xFF:
                Put(static_cast<char>(0xFF));
                Put(static_cast<char>(0xFF));
                break;
            case 0x00:
                Put(static_cast<char>(0xFF));
                Put(static_cast<char>(0xFE));
                break;
            default:
                Put(byte);
        }
    }
    // False once the length has reached 120001.
    return length_ < kFullAt;
}

}  // namespace tessaro
