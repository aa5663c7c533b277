/*
 * Checks the static model table and its lookups: each key occurs once, each stored text leads back
 * to its own row, and unknown stored texts fall back to the AutoFind row. Identification is tested
 * per table part, chosen by dialect, and per caller, since automatic identification and the port
 * search accept different texts.
 */
#include "core/link/model_table.h"

#include <gtest/gtest.h>

#include <set>

namespace tessaro {
namespace {

TEST(ModelTable, KeysAreUniqueAndStoredTextsFindTheirModel) {
    std::set<std::string_view> keys;
    for (const auto& model : ModelTable()) {
        EXPECT_TRUE(keys.insert(model.key).second) << model.key;
        EXPECT_EQ(ModelByStoredText(model.stored).key, model.key);
    }
    EXPECT_EQ(ModelByStoredText("VX31/31B").key, "VX31B");
    EXPECT_EQ(ModelByStoredText("VX31/31B").protocolFamily, 1);
    EXPECT_EQ(ModelByStoredText("no such model").key, "AutoFind");
    EXPECT_EQ(ModelByKey("VX34")->protocolFamily, 3);  // the adapter, without menu entry
    EXPECT_EQ(ModelByKey("VX33")->dialect, Dialect::kFamilyC);
}

TEST(ModelTable, IdentificationTexts) {
    struct Case {
        const char* text;
        Dialect part;
        bool automatic;
        const char* key;  // nullptr: not identified
    };
    // A null key means IdentifyModelText must return nullptr; paired rows with the same text
    // differ only in dialect or in the automatic flag, showing which caller accepts it.
    const Case cases[] = {
        {"VX 13BT", Dialect::kFamilyA, true, "VX13"},
        {"Quenby VX28BT", Dialect::kFamilyA, true, "VX28"},
        {"VX 34", Dialect::kFamilyA, true, "VX34"},
        {"VX 34", Dialect::kFamilyA, false, nullptr},  // the adapter: the port search does not
        {"VX 35T", Dialect::kFamilyA, false, "VX13"},  // a brand partner: the port search knows it
        {"VX 35T", Dialect::kFamilyA, true, nullptr},  // automatic identification does not
        {"VX 02", Dialect::kFamilyB, true, "VX02"},
        {"VX 02", Dialect::kFamilyA, true, nullptr},  // wrong part of the table
        {"vx 13", Dialect::kFamilyA, true, nullptr},  // case-sensitive
        {"Halvard VX 31 B", Dialect::kFamilyB, true, "VX31B"},
    };
    for (const auto& c : cases) {
        const auto* row = IdentifyModelText(c.text, c.part, c.automatic);
        if (c.key) {
            ASSERT_NE(row, nullptr) << c.text;
            EXPECT_EQ(row->key, c.key) << c.text;
        } else {
            EXPECT_EQ(row, nullptr) << c.text;
        }
    }
    // A label takes its brand from the identified text; with no text it comes from the key alone,
    // and a text equal to the plain model name gets no brand.
    EXPECT_EQ(ModelLabel("VX13", "VX 37"), "Ostrel VX 37");
    EXPECT_EQ(ModelLabel("VX32"), "Halvard VX 32");
    EXPECT_EQ(ModelLabel("VX13", "VX 13"), "VX 13");
}

}  // namespace
}  // namespace tessaro
