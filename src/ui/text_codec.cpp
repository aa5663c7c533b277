#include "ui/text_codec.h"

#include <array>

namespace tessaro::ui {
namespace {

// 0x80 to 0x9F differ from Latin-1; 0 marks the five bytes the code page leaves undefined,
// which are kept as the control character of the same number.
constexpr std::array<char16_t, 32> kHighControlRange = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t Decode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        const char16_t mapped = kHighControlRange[byte - 0x80];
        return mapped ? mapped : byte;
    }
    return byte;
}

}  // namespace

QString FromBytes(std::string_view bytes) {
    QString text;
    text.resize(static_cast<qsizetype>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) {
        text[static_cast<qsizetype>(i)] = QChar(Decode(static_cast<unsigned char>(bytes[i])));
    }
    return text;
}

std::string ToBytes(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            bytes += static_cast<char>(code);
            continue;
        }
        char found = '?';
        for (int i = 0; i < 32; ++i) {
            if (Decode(static_cast<unsigned char>(0x80 + i)) == code) {
                found = static_cast<char>(0x80 + i);
                break;
            }
        }
        bytes += found;
    }
    return bytes;
}

}  // namespace tessaro::ui
