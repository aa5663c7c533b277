#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "core/structure/value_ptr.h"

namespace tessaro {

// A text that few records carry (a measurement's graph): when empty it costs a pointer, not a
// whole string, in every record of a large document.
class RareText {
public:
    RareText() = default;
    RareText(std::string_view text) { *this = text; }
    RareText& operator=(std::string_view text) {
        if (text.empty())
            text_.Reset();
        else
            text_.Ensure().assign(text);
        return *this;
    }

    operator std::string_view() const { return text_ ? std::string_view(*text_.get()) : ""; }
    bool empty() const { return !text_; }
    friend bool operator==(const RareText& a, std::string_view b) {
        return std::string_view(a) == b;
    }
    friend std::ostream& operator<<(std::ostream& out, const RareText& text) {
        return out << std::string_view(text);
    }

private:
    ValuePtr<std::string> text_;  // never holds an empty text
};

}  // namespace tessaro
