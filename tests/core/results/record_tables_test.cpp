// The code tables are written by hand next to the field tables; these checks catch a rule
// that points outside its record, a header the record lacks or a prefix name no slot answers.
#include <gtest/gtest.h>

#include "core/results/function_codes.h"
#include "core/results/record_catalogue.h"
#include "core/results/units.h"

namespace tessaro::results {
namespace {

// For each record id, the catalogue entry must carry that id and match AccessOf in slot count, and
// the header pointers AccessOf sets must be exactly the fields the catalogue lists.
TEST(RecordCatalogue, SlotTablesMatchTheRecords) {
    TResultsData data;
    for (std::size_t i = 0; i < kRecordCount; ++i) {
        const auto id = static_cast<RecordId>(i);
        const RecordInfo& info = InfoOf(id);
        EXPECT_EQ(info.id, id);
        const RecordAccess access = AccessOf(data, id);
        EXPECT_EQ(info.slots.size(), access.slots.size()) << info.name;
        for (HeaderField field : info.header) {
            EXPECT_NE(access.Header(field), nullptr) << info.name << " " << HeaderFieldName(field);
        }
        // The converse check: a field absent from the catalogue's header list must have a null
        // pointer, so neither side can list a header the other lacks.
        for (std::size_t h = 0; h < kHeaderFieldCount; ++h) {
            const bool listed = std::find(info.header.begin(), info.header.end(),
                                          static_cast<HeaderField>(h)) != info.header.end();
            EXPECT_EQ(listed, access.header[h] != nullptr) << info.name << " header " << h;
        }
    }
}

TEST(FunctionCodes, EveryRuleStaysInsideItsRecord) {
    TResultsData data;
    // Codes must rise strictly from above 0, and FindFunctionCode must return the table entry's
    // own address, so a duplicate or out-of-order code fails here.
    int previous = 0;
    for (const FunctionCode& code : AllFunctionCodes()) {
        EXPECT_GT(code.code, previous);
        previous = code.code;
        EXPECT_EQ(FindFunctionCode(code.code), &code);
        const RecordAccess access = AccessOf(data, code.record);
        const auto slotCount = static_cast<int>(access.slots.size());
        // Only a gate other than Status is checked against the record's headers.
        if (code.gate != HeaderField::Status) {
            EXPECT_NE(access.Header(code.gate), nullptr);
        }
        for (const FieldRule& rule : code.rules) {
            SCOPED_TRACE(testing::Message() << "code " << code.code << " field " << rule.first);
            EXPECT_LE(rule.first, rule.last);
            // No rule may start before field 3.
            EXPECT_GE(rule.first, 3);
            switch (rule.action) {
                case Action::Slot:
                case Action::SlotDash:
                case Action::SlotText:
                    EXPECT_GE(rule.slot, 0);
                    EXPECT_LT(rule.slot, slotCount);
                    break;
                // Prefix rules must name the slot that PrefixSlot gives for the code's function
                // number and prefix name; a mismatch means the prefix would land in another slot.
                case Action::Prefix:
                case Action::PrefixDash:
                    EXPECT_LT(rule.slot, slotCount);
                    EXPECT_EQ(PrefixSlot(code.functionNumber, rule.prefixName), rule.slot)
                        << rule.prefixName;
                    break;
                // A Range maps fields first..last onto consecutive slots starting at rule.slot, so
                // the last slot used is slot + (last - first); slot 2 with fields 5 to 7 uses
                // slots 2 to 4.
                case Action::Range:
                    EXPECT_LT(rule.slot + (rule.last - rule.first), slotCount);
                    break;
                case Action::List:
                    for (const ListSlot& slot : rule.list) {
                        EXPECT_LT(slot.slot, slotCount);
                        // List entries without a prefix name only need a slot inside the record.
                        if (!slot.prefixName.empty()) {
                            EXPECT_EQ(PrefixSlot(code.functionNumber, slot.prefixName), slot.slot);
                        }
                    }
                    break;
                case Action::Map:
                    // ASSERT ends the test on a null map; a Map rule also needs the header it
                    // reads.
                    ASSERT_NE(rule.map, nullptr);
                    EXPECT_NE(access.Header(rule.header), nullptr);
                    break;
                case Action::Count:
                    EXPECT_LT(rule.slot, slotCount);
                    break;
                default:
                    break;
            }
            if (rule.test != SlotTest::None) {
                EXPECT_LT(rule.testSlot, slotCount);
            }
            // A rule limited to certain modes or systems needs the record to have the Mode or
            // System header it filters on.
            if (rule.modes != kAnyValue) {
                EXPECT_NE(access.Header(HeaderField::Mode), nullptr);
            }
            if (rule.systems != kAnyValue) {
                EXPECT_NE(access.Header(HeaderField::System), nullptr);
            }
        }
    }
}

// Each code with a nonzero function number must lead back through RecordOfFunction to its own
// record; codes with function number 0 are skipped.
TEST(FunctionCodes, UnitRoutineKnowsEveryFunctionNumber) {
    for (const FunctionCode& code : AllFunctionCodes()) {
        if (code.functionNumber == 0) continue;
        EXPECT_EQ(RecordOfFunction(code.functionNumber), code.record) << code.code;
    }
}

}  // namespace
}  // namespace tessaro::results
