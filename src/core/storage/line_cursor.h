#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/common/file_io.h"

namespace tessaro {

// A file read a window at a time, so that reading a large document never holds all its bytes.
// Positions count from the start of the file, after a UTF-8 byte-order mark if it has one.
class FileWindow {
public:
    // The window grows past `windowBytes` only for a block or line that does not fit.
    FileWindow(const std::filesystem::path& path, std::size_t windowBytes);
    bool IsOpen() const { return in_.is_open(); }
    // A read failed part way (the bytes handed out so far were right).
    bool Failed() const { return failed_; }

    // The bytes held, from Base() on; the end of the file is in them when AtEnd().
    std::string_view Bytes() const { return {buffer_.data(), size_}; }
    std::size_t Base() const { return base_; }
    bool AtEnd() const { return atEnd_; }

    // Reads on: keeps the bytes from `keep` (within the window) and adds as many as there is
    // room for, making room when the kept bytes fill most of it. False when nothing was added.
    bool ReadOn(std::size_t keep);
    // Starts the window at `position`.
    void Restart(std::size_t position);

private:
    void Fill();

    std::ifstream in_;
    std::string buffer_;
    std::size_t origin_ = 0;  // file offset of position 0 (3 after a byte-order mark)
    std::size_t base_ = 0;
    std::size_t size_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
};

// Walks the lines of a document file. CR LF ends a line, and so do CR CR LF (a file that went
// once through a text-mode copy); a CR without LF after it is a line end of its own, and so
// is a lone LF. Line numbers count from 1.
//
// The bytes are either all in memory or a FileWindow's. A line handed out by Next stays valid
// until the next call of Next, Seek or Rewind; to keep more lines, Pin the position of the
// first and take them again with View once they are all read.
class LineCursor {
public:
    explicit LineCursor(std::string_view bytes) : bytes_(bytes) {}
    explicit LineCursor(FileWindow& file) : file_(&file), bytes_(file.Bytes()) {}

    bool Next(std::string_view& line) {
        while (true) {
            const size_t start = pos_ - base_;
            if (start >= bytes_.size()) {
                if (ReadOn(pos_)) continue;
                return false;
            }
            const size_t end = LineEndFrom(bytes_, start);
            size_t next = end;
            while (next < bytes_.size() && bytes_[next] == '\r')
                ++next;
            // The line, or the blanks that end it, may go on past the window.
            if (next >= bytes_.size() && ReadOn(pos_)) continue;
            line = bytes_.substr(start, end - start);
            pos_ = base_ + end;
            if (end < bytes_.size()) {
                if (next < bytes_.size() && bytes_[next] == '\n')
                    pos_ = base_ + next + 1;
                else
                    ++pos_;
            }
            ++lineNumber_;
            return true;
        }
    }
    // Skips lines until one satisfies the test; false at the end of the file.
    template <typename Test>
    bool SkipUntil(std::string_view& line, Test&& test) {
        while (Next(line)) {
            if (test(line)) return true;
        }
        return false;
    }
    void Rewind() { Seek(0, 0); }
    size_t LineNumber() const { return lineNumber_; }
    size_t Position() const { return pos_; }
    void Seek(size_t pos, size_t lineNumber) {
        if (file_ != nullptr && (pos < base_ || pos > base_ + bytes_.size())) {
            file_->Restart(pos);
            bytes_ = file_->Bytes();
            base_ = file_->Base();
        }
        pos_ = pos;
        lineNumber_ = lineNumber;
    }
    // The file could not be read to its end.
    bool Failed() const { return file_ != nullptr && file_->Failed(); }
    // No byte after the position.
    bool AtEnd() {
        while (pos_ - base_ >= bytes_.size()) {
            if (!ReadOn(pos_)) return true;
        }
        return false;
    }

    // Bytes from `position` on stay in the window until Unpin.
    void Pin(size_t position) { pin_ = position; }
    void Unpin() { pin_ = kNone; }
    // Bytes at a position at or after the pin (or of the line Next gave last).
    std::string_view View(size_t position, size_t length) const {
        return bytes_.substr(position - base_, length);
    }
    // Where a part of the line Next gave last stands in the file.
    size_t PositionOf(std::string_view part) const {
        return base_ + static_cast<size_t>(part.data() - bytes_.data());
    }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    // Moves the window on; false when it stayed as it was (the end of the file). A window that
    // moved without new bytes still counts: what was found in it must be looked for again.
    bool ReadOn(size_t keep) {
        if (file_ == nullptr) return false;
        if (pin_ < keep) keep = pin_;
        const std::string_view before = bytes_;
        const size_t baseBefore = base_;
        file_->ReadOn(keep);
        bytes_ = file_->Bytes();
        base_ = file_->Base();
        return base_ != baseBefore || bytes_.data() != before.data() ||
               bytes_.size() != before.size();
    }

    FileWindow* file_ = nullptr;
    std::string_view bytes_;
    size_t base_ = 0;  // the position of bytes_[0]
    size_t pos_ = 0;
    size_t lineNumber_ = 0;
    size_t pin_ = kNone;
};

}  // namespace tessaro
