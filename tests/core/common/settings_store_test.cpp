/*
 * Tests MemorySettingsStore: value names match regardless of case, integers and bools read back as
 * text or integers, and switches for availability and writability change what reads and writes do.
 */
#include "core/common/settings_store.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(MemorySettingsStore, NamesAreCaseInsensitiveAndKindsConvertLikeTheRegistry) {
    MemorySettingsStore store;
    store.WriteString("Language", "DEUTSCH");
    store.WriteInteger("LangIndex", 1);
    store.WriteBool("SUB_State", true);
    EXPECT_EQ(store.ReadString("language", ""), "DEUTSCH");
    EXPECT_EQ(store.ReadInteger("LANGINDEX", -1), 1);
    // An integer reads back as its decimal text, and a bool true reads back as the integer 1.
    EXPECT_EQ(store.ReadString("LangIndex", ""), "1");
    EXPECT_EQ(store.ReadInteger("SUB_State", -1), 1);
    EXPECT_FALSE(store.ReadInteger("Language").has_value());  // text that is no number
    EXPECT_EQ(store.ReadInteger("Missing", 7), 7);
    store.DeleteValue("LANGUAGE");
    EXPECT_FALSE(store.ValueExists("Language"));
}

TEST(MemorySettingsStore, AnUnavailableKeyReadsDefaultsAndDropsWrites) {
    MemorySettingsStore store;
    store.WriteString("A", "x");
    // While unavailable, reads give the default and writes are dropped, so B does not exist once
    // the store is available again.
    store.SetAvailable(false);
    EXPECT_EQ(store.ReadString("A", "default"), "default");
    store.WriteString("B", "y");
    store.SetAvailable(true);
    EXPECT_FALSE(store.ValueExists("B"));
    // A read-only store keeps the old value and ignores the write.
    store.SetWritable(false);
    store.WriteString("A", "changed");
    EXPECT_EQ(store.ReadString("A", ""), "x");
}

}  // namespace
}  // namespace tessaro
