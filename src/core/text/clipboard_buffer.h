#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaro {

// The byte buffer that collects text copied from the result table before it goes to the
// system clipboard as plain text. The clipboard takes a zero-terminated text, so a zero byte
// is escaped (0x00 as 0xFF 0xFE, and 0xFF itself as 0xFF 0xFF) and the buffer never holds a
// zero before its end. The size is fixed: a large copy is cut, never refused.
class TOdlozisce {
public:
    static constexpr int32_t kCapacity = 120500;
    // Appending stops once the length has grown past this.
    static constexpr int32_t kStopAfter = 120010;
    // Append reports true while the length is below this.
    static constexpr int32_t kFullAt = 120001;

    TOdlozisce() { Clear(); }

    void Clear();
    // Appends the text; true while there is still room for more.
    bool Append(std::string_view text);

    int32_t Length() const { return length_; }
    // The bytes collected so far (without the terminating zero).
    std::string_view Bytes() const { return {buffer_.data(), static_cast<size_t>(length_)}; }

private:
    void Put(char byte);

    std::array<char, kCapacity> buffer_{};
    int32_t length_ = 0;
};

}  // namespace tessaro
