#include "core/text/clipboard_buffer.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(ClipboardBuffer, EscapesZeroAndFFBytes) {
    TOdlozisce buffer;
    EXPECT_TRUE(buffer.Append(std::string("a\xFF" "b\0c", 5)));
    EXPECT_EQ(buffer.Bytes(), "a\xFF\xFF" "b\xFF\xFE" "c");
    EXPECT_EQ(buffer.Length(), 7);
    buffer.Clear();
    EXPECT_EQ(buffer.Length(), 0);
    EXPECT_EQ(buffer.Bytes(), "");
}

TEST(ClipboardBuffer, StopsPastTheLimitWithoutError) {
    struct Case {
        int32_t before;   // bytes already in the buffer
        std::string add;  // what is appended next
        int32_t lengthAfter;
        bool roomLeft;
    };
    const Case cases[] = {
        {120000, "x", 120001, false},          // 120001 is no longer "below 120001"
        {119999, "x", 120000, true},
        {120010, "xyz", 120011, false},        // written while not past 120010, then stops
        {120009, "\xFF\xFF\xFF", 120011, false},  // a doubled byte may overshoot by one
        {120011, "x", 120011, false},
    };
    for (const auto& c : cases) {
        TOdlozisce buffer;
        buffer.Append(std::string(static_cast<size_t>(c.before), 'a'));
        ASSERT_EQ(buffer.Length(), c.before);
        EXPECT_EQ(buffer.Append(c.add), c.roomLeft) << c.before;
        EXPECT_EQ(buffer.Length(), c.lengthAfter) << c.before;
        EXPECT_LT(buffer.Length(), TOdlozisce::kCapacity);
    }
}

}  // namespace
}  // namespace tessaro
