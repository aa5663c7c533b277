/*
 * Detects a UTF-8 terminal from the locale variables. While a TerminalText lives, its stream
 * writes into Converting, a 4096-byte put area that turns Windows-1252 into UTF-8 on each flush
 * before passing the bytes to the stream's original buffer. The destructor flushes the stream and
 * restores the original buffer.
 */
#include "cli/terminal_text.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "core/common/code_page.h"

namespace tessaro::cli {

bool TerminalIsUtf8() {
    // The first set, non-empty variable decides even if it names no UTF-8: LC_ALL=C gives false
    // without LANG being read, while "en_US.UTF-8" lowercases to contain "utf-8".
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        std::string lower(value);
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
    }
    return false;
}

TerminalText::TerminalText(std::ostream& out) : out_(out), converting_(out.rdbuf()) {
    if (TerminalIsUtf8()) original_ = out_.rdbuf(&converting_);
}

TerminalText::~TerminalText() {
    if (original_ == nullptr) return;
    out_.flush();
    out_.rdbuf(original_);
}

TerminalText::Converting::Converting(std::streambuf* target) : target_(target) {
    setp(buffer_, buffer_ + sizeof buffer_);
}

// Windows-1252 has one byte per character, so converting at any buffer boundary never splits a
// character.
bool TerminalText::Converting::Flush() {
    const std::string text =
        Windows1252ToUtf8(std::string_view(pbase(), static_cast<size_t>(pptr() - pbase())));
    setp(buffer_, buffer_ + sizeof buffer_);
    const auto size = static_cast<std::streamsize>(text.size());
    return target_->sputn(text.data(), size) == size;
}

TerminalText::Converting::int_type TerminalText::Converting::overflow(int_type c) {
    if (!Flush()) return traits_type::eof();
    // An EOF argument only flushes; any other character goes into the now empty buffer.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return sputc(traits_type::to_char_type(c));
}

int TerminalText::Converting::sync() {
    return Flush() && target_->pubsync() == 0 ? 0 : -1;
}

}  // namespace tessaro::cli
