#include "ui/text_codec.h"

#include "core/common/code_page.h"

namespace tessaro::ui {

QString FromBytes(std::string_view bytes) {
    QString text;
    text.resize(static_cast<qsizetype>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const char32_t code = Windows1252ToUnicode(byte);
        // An undefined byte keeps its own number, so that it survives a round trip.
        text[static_cast<qsizetype>(i)] = QChar(code == 0xFFFD ? char16_t(byte) : char16_t(code));
    }
    return text;
}

std::string ToBytes(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // The undefined bytes came in as their own numbers.
        const bool undefinedByte = code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D;
        bytes += undefinedByte ? static_cast<char>(code) : UnicodeToWindows1252(code);
    }
    return bytes;
}

}  // namespace tessaro::ui
