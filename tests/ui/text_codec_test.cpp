/*
 * Checks that FromBytes and ToBytes turn the test bytes into the expected text and back unchanged,
 * and that characters outside the code page become "?".
 */
#include "ui/text_codec.h"

#include <gtest/gtest.h>

namespace tessaro::ui {
namespace {

TEST(TextCodec, Windows1252RoundTrip) {
    const std::string bytes = "Stromst\xE4rke \x80 \x96 \xB5\xA7\x81";
    const QString text = FromBytes(bytes);
    EXPECT_EQ(text, QString::fromUtf8("Stromstärke € – µ§") + QChar(0x81));
    EXPECT_EQ(ToBytes(text), bytes);
    EXPECT_EQ(ToBytes(QString::fromUtf8("Ω ≤")), "? ?");  // not in the code page
}

}  // namespace
}  // namespace tessaro::ui
