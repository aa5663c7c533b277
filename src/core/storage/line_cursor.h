#pragma once

#include <cstddef>
#include <string_view>

namespace tessaro {

// Walks the lines of a document file. CR LF ends a line, and so do CR CR LF (a file that went
// once through a text-mode copy); a CR without LF after it is a line end of its own, and so
// is a lone LF. Line numbers count from 1.
class LineCursor {
public:
    explicit LineCursor(std::string_view bytes) : bytes_(bytes) {}
    bool Next(std::string_view& line) {
        if (pos_ >= bytes_.size()) return false;
        const char* start = bytes_.data() + pos_;
        const size_t rest = bytes_.size() - pos_;
        size_t length = 0;
        while (length < rest && start[length] != '\n' && start[length] != '\r')
            ++length;
        line = std::string_view(start, length);
        pos_ += length;
        if (pos_ < bytes_.size()) {
            size_t end = pos_;
            while (end < bytes_.size() && bytes_[end] == '\r')
                ++end;
            if (end < bytes_.size() && bytes_[end] == '\n')
                pos_ = end + 1;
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
