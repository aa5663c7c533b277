#pragma once

#include <cstddef>
#include <string_view>

#include "core/common/file_io.h"

namespace tessaro {

// Walks the lines of a document file. CR LF ends a line, and so do CR CR LF (a file that went
// once through a text-mode copy); a CR without LF after it is a line end of its own, and so
// is a lone LF. Line numbers count from 1.
class LineCursor {
public:
    explicit LineCursor(std::string_view bytes) : bytes_(bytes) {}
    bool Next(std::string_view& line) {
        if (pos_ >= bytes_.size()) return false;
        const size_t end = LineEndFrom(bytes_, pos_);
        line = bytes_.substr(pos_, end - pos_);
        pos_ = end;
        if (pos_ < bytes_.size()) {
            size_t next = pos_;
            while (next < bytes_.size() && bytes_[next] == '\r')
                ++next;
            if (next < bytes_.size() && bytes_[next] == '\n')
                pos_ = next + 1;
            else
                ++pos_;
        }
        ++lineNumber_;
        return true;
    }
    // Skips lines until one satisfies the test; false at the end of the file.
    template <typename Test>
    bool SkipUntil(std::string_view& line, Test&& test) {
        while (Next(line)) {
            if (test(line)) return true;
        }
        return false;
    }
    void Rewind() {
        pos_ = 0;
        lineNumber_ = 0;
    }
    size_t LineNumber() const { return lineNumber_; }
    size_t Position() const { return pos_; }
    void Seek(size_t pos, size_t lineNumber) {
        pos_ = pos;
        lineNumber_ = lineNumber;
    }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
    size_t lineNumber_ = 0;
};

}  // namespace tessaro
