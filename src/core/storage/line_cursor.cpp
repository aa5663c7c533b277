#include "core/storage/line_cursor.h"

#include <algorithm>
#include <cstring>

namespace tessaro {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

FileWindow::FileWindow(const std::filesystem::path& path, std::size_t windowBytes)
    : in_(path, std::ios::binary) {
    if (!in_.is_open()) return;
    // Room for the byte-order mark at least.
    buffer_.resize(std::max<std::size_t>(windowBytes, kByteOrderMark.size() + 1));
    Fill();
    // Positions count after the mark, as they do when the bytes are read whole.
    if (Bytes().starts_with(kByteOrderMark)) {
        origin_ = kByteOrderMark.size();
        size_ -= origin_;
        std::memmove(buffer_.data(), buffer_.data() + origin_, size_);
        Fill();
    }
}

bool FileWindow::ReadOn(std::size_t keep) {
    if (atEnd_ || !in_.is_open()) return false;
    const std::size_t keepAt = keep - base_;
    const std::size_t kept = size_ - keepAt;
    if (kept * 2 > buffer_.size()) {
        // A block or a line as large as half the window: the window grows instead.
        std::string larger(buffer_.size() * 2, '\0');
        std::memcpy(larger.data(), buffer_.data() + keepAt, kept);
        buffer_.swap(larger);
    } else if (kept > 0) {
        std::memmove(buffer_.data(), buffer_.data() + keepAt, kept);
    }
    base_ = keep;
    size_ = kept;
    Fill();
    return size_ > kept;
}

void FileWindow::Restart(std::size_t position) {
    if (!in_.is_open()) return;
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(origin_ + position));
    base_ = position;
    size_ = 0;
    atEnd_ = false;
    Fill();
}

void FileWindow::Fill() {
    const std::size_t room = buffer_.size() - size_;
    if (room == 0 || atEnd_) return;
    in_.read(buffer_.data() + size_, static_cast<std::streamsize>(room));
    const auto got = static_cast<std::size_t>(in_.gcount());
    size_ += got;
    if (got < room) {
        atEnd_ = true;
        if (!in_.eof()) failed_ = true;
    }
}

}  // namespace tessaro
