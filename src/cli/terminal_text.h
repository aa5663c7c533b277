#pragma once

// Text for a person at a terminal: document texts are Windows-1252 bytes, a terminal today
// mostly reads UTF-8.

#include <ostream>
#include <streambuf>

namespace tessaro::cli {

// Whether the terminal's locale names UTF-8: the first of LC_ALL, LC_CTYPE and LANG that is set.
// Read from the environment, so that nothing else of the C library's locale is touched.
bool TerminalIsUtf8();

// While it lives, the stream hands its Windows-1252 bytes on as UTF-8 when the terminal reads
// UTF-8, and unchanged otherwise.
class TerminalText {
public:
    explicit TerminalText(std::ostream& out);
    ~TerminalText();
    TerminalText(const TerminalText&) = delete;
    TerminalText& operator=(const TerminalText&) = delete;

private:
    class Converting : public std::streambuf {
    public:
        explicit Converting(std::streambuf* target);

    protected:
        int_type overflow(int_type c) override;
        int sync() override;

    private:
        bool Flush();
        std::streambuf* target_;
        char buffer_[4096];
    };

    std::ostream& out_;
    std::streambuf* original_ = nullptr;
    Converting converting_;
};

}  // namespace tessaro::cli
