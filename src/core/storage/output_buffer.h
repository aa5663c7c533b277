#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tessaro {

// Bytes of a file as they are made. A large document means tens of millions of small appends;
// this buffer keeps its own fill mark inside a string that only grows, so an append is a check
// and a copy, without the bookkeeping std::string does on every call.
class OutputBuffer {
public:
    size_t Size() const { return used_; }
    std::string_view Bytes() const { return std::string_view(bytes_.data(), used_); }
    void Clear() { used_ = 0; }
    void Reserve(size_t size) {
        if (bytes_.size() < size) bytes_.resize(size);
    }
    // Hands the bytes over; the buffer is empty afterwards.
    std::string Take() {
        bytes_.resize(used_);
        used_ = 0;
        return std::move(bytes_);
    }

    OutputBuffer& operator+=(std::string_view text) {
        std::memcpy(Room(text.size()), text.data(), text.size());
        used_ += text.size();
        return *this;
    }
    OutputBuffer& operator+=(char c) {
        *Room(1) = c;
        ++used_;
        return *this;
    }
    void AppendNumber(int32_t value) {
        static constexpr char kPairs[] =
            "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
            "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
            "8081828384858687888990919293949596979899";
        char digits[12];
        char* const end = digits + sizeof digits;
        char* first = end;
        uint32_t rest =
            value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        while (rest >= 100) {
            const uint32_t pair = rest % 100;
            rest /= 100;
            first -= 2;
            std::memcpy(first, kPairs + 2 * pair, 2);
        }
        if (rest >= 10) {
            first -= 2;
            std::memcpy(first, kPairs + 2 * rest, 2);
        } else {
            *--first = static_cast<char>('0' + rest);
        }
        if (value < 0) *--first = '-';
        *this += std::string_view(first, static_cast<size_t>(end - first));
    }
    // The bytes from position on, for changes in place after an append.
    char* At(size_t position) { return bytes_.data() + position; }

private:
    char* Room(size_t size) {
        if (bytes_.size() - used_ < size)
            bytes_.resize(std::max(bytes_.size() * 2, used_ + size + 4096));
        return bytes_.data() + used_;
    }

    std::string bytes_;
    size_t used_ = 0;
};

}  // namespace tessaro
