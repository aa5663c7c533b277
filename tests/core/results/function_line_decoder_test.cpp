/*
 * Tests DecodeFunctionLine, which reads one semicolon-separated line starting with "F;" and writes
 * one record of a TResultsData. It sets the record's header fields, the value and unit text of its
 * slots, and an out flag for format errors, and it returns a DecodeOutcome. Most cases are table
 * rows run through Check. Check decodes each line with a fresh context and fresh data, then
 * compares the named header fields and slots and requires every other slot value to stay empty.
 * Separate tests cover lines that are rejected, text after ";!", a last field with no closing ';',
 * repeated decoding into reused data, the harmonics array of the power record, and a PV curve
 * written into a graph that the caller passes in through the context.
 */
#include "core/results/function_line_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/results/record_catalogue.h"

namespace tessaro::results {
namespace {

using H = HeaderField;

// One expected slot, given by its index in the record's slot vector. Unit is compared exactly, so
// an empty string here means the slot must carry no unit text.
struct SlotExpectation {
    int slot;
    std::string value;
    std::string unit;
};

// One table-driven case. The header list is checked only for the fields it names, so a field left
// out is not checked at all. formatError, protocolVersion and region have defaults, so most rows
// omit them. The last two go into the DecodeContext and change how some codes are laid out.
struct DecodeCase {
    std::string title;
    std::string line;
    RecordId record;
    std::vector<std::pair<HeaderField, int>> header;
    std::vector<SlotExpectation> slots;  // every other slot must hold no value
    bool formatError = false;
    int protocolVersion = 1;
    std::string region = "";
};

// Bundles every output of one decode, so a test can still inspect the data and the flag when the
// outcome is not Decoded.
struct Decoded {
    TResultsData data;
    bool formatError = false;
    DecodeOutcome outcome;
};

// Builds a new DecodeContext and a new TResultsData on each call, so no case sees state left by an
// earlier line. Only the PV curve test passes a graph; every other caller leaves it null.
Decoded Decode(const std::string& line, int protocolVersion = 1, std::string_view region = {},
               TGraphData_Solar* graph = nullptr) {
    Decoded decoded;
    DecodeContext context;
    context.protocolVersion = protocolVersion;
    context.region = region;
    context.graph = graph;
    // The flag starts false in Decoded, so a true value after this call means the decoder set it.
    decoded.outcome = DecodeFunctionLine(line, context, decoded.data, decoded.formatError);
    return decoded;
}

// Runs one table case and reports every mismatch, so a single run can report several differences
// in a row.
void Check(const DecodeCase& c) {
    // One test body runs many rows, so the title and raw line are attached to every failure raised
    // inside this call.
    SCOPED_TRACE(c.title + ": " + c.line);
    Decoded decoded = Decode(c.line, c.protocolVersion, c.region);
    EXPECT_EQ(decoded.outcome, DecodeOutcome::Decoded);
    EXPECT_EQ(decoded.data.Filled, c.record);
    EXPECT_EQ(decoded.formatError, c.formatError);
    // Access is taken for the expected record rather than for data.Filled. If Filled is wrong, the
    // slot checks still look at the record the row describes.
    const RecordAccess access = AccessOf(decoded.data, c.record);
    for (const auto& [field, value] : c.header) {
        // A field that the record does not have comes back as a null pointer. ASSERT returns from
        // Check before that pointer is dereferenced.
        ASSERT_NE(access.Header(field), nullptr) << HeaderFieldName(field);
        EXPECT_EQ(*access.Header(field), value) << HeaderFieldName(field);
    }
    // Marks which slots the row names, sized to the slot count of this record, so the loop below
    // can find the unnamed ones.
    std::vector<bool> expected(access.slots.size());
    for (const SlotExpectation& slot : c.slots) {
        // Guards the index before the vector<bool> and the slot vector are indexed. A row with a
        // bad index stops here instead of reading out of range.
        ASSERT_LT(static_cast<std::size_t>(slot.slot), access.slots.size());
        expected[static_cast<std::size_t>(slot.slot)] = true;
        EXPECT_EQ(access.slots[slot.slot].Value, slot.value) << "slot " << slot.slot;
        EXPECT_EQ(access.slots[slot.slot].Unit, slot.unit) << "slot " << slot.slot;
    }
    // Only Value is required to be empty for unnamed slots. A unit left on an otherwise empty slot
    // would still pass.
    for (std::size_t i = 0; i < access.slots.size(); ++i) {
        if (!expected[i]) {
            EXPECT_EQ(access.slots[i].Value, "") << "slot " << i << " filled";
        }
    }
}

// Unit text that the decoder writes for resistance-like values. The tests treat it as opaque text
// and build prefixed forms by concatenation, so "M" + kOhm is what a "1.00M" field yields in an
// insulation slot.
const std::string kOhm = "#S258";

// Codes 51 and up. Mode and status are mapped, not copied: for code 52, mode token 10 becomes Mode
// 3 and 16 becomes Mode 10. Status tokens 2 and 3 come out as Status 1 and 2 in the voltage and
// impedance rows. Whether a prefix moves into the unit depends on the slot. "1.2k" in the ZLINE
// current slot splits into "1.2" and "kA", while "1.2k" in the POWER slot stays whole with unit
// "W".
TEST(FunctionLineDecoder, NewerCodes) {
    // Rows worth noting: "-" and "--.-" both end as "-". Status token 7 sets the format flag but
    // the rest of the line is still decoded. Region "Tarvo" moves the fourth ZLINE value into slot
    // 8 instead of slot 7. Protocol 2 inserts two RCD fields that land in slots 12 and 13. The
    // last row shows that a field starting with '!' after ';' ends the scan, so only slot 0 is
    // filled.
    const DecodeCase cases[] = {
        {"voltage single-phase",
         "F;51;0;2;1;0;231.4;230.9;0.5;50.0;",
         RecordId::VOLT,
         {{H::Status, 1}, {H::System, 1}, {H::Mode, 0}},
         {{0, "231.4", "V"}, {1, "230.9", "V"}, {2, "0.5", "V"}, {6, "50.0", "Hz"}}},
        {"voltage, not measured",
         "F;51;0;2;1;0;231.4;230.9;-;50.0;",
         RecordId::VOLT,
         {{H::Status, 1}, {H::System, 1}, {H::Mode, 0}},
         {{0, "231.4", "V"}, {1, "230.9", "V"}, {2, "-", "V"}, {6, "50.0", "Hz"}}},
        {"voltage in IT moves to the line-to-line slots",
         "F;51;0;0;2;0;400.2;231;--.-;50.0;",
         RecordId::VOLT,
         {{H::Status, 0}, {H::System, 2}},
         {{3, "400.2", "V"}, {4, "231", "V"}, {5, "-", "V"}, {6, "50.0", "Hz"}}},
        {"status token 7 is no status, the rest still counts",
         "F;51;0;7;1;1;401;399;402;50.0;",
         RecordId::VOLT,
         {{H::Status, 0}, {H::System, 1}, {H::Mode, 1}},
         {{0, "401", "V"}, {1, "399", "V"}, {2, "402", "V"}, {6, "50.0", "Hz"}},
         true},
        {"line impedance with prefixes",
         "F;52;10;2;B;16A;0.4s;80;0.45;1.2k;0.9k;0.5k;0.3k;",
         RecordId::ZLINE,
         {{H::Status, 1}, {H::System, 1}, {H::Mode, 3}},
         {{4, "B", ""},
          {5, "16", "A"},
          {6, "0.4", "s"},
          {7, "80", "A"},
          {0, "0.45", kOhm},
          {1, "1.2", "kA"},
          {19, "0.9", "kA"},
          {20, "0.5", "kA"},
          {21, "0.3", "kA"}}},
        {"line impedance, Tarvo sends the impedance limit",
         "F;52;16;0;B;32A;24.5ms;1.44;0.45;510;4.1%;2.3;0.12;",
         RecordId::ZLINE,
         {{H::Status, 0}, {H::Mode, 10}},
         {{4, "B", ""},
          {5, "32", "A"},
          {6, "24.5", "ms"},
          {8, "1.44", kOhm},
          {0, "0.45", kOhm},
          {1, "510", "A"},
          {16, "4.1", "%"},
          {17, "2.3", ""},
          {18, "0.12", kOhm}},
         false,
         1,
         "Tarvo"},
        {"line impedance, any whole mode 2 to 9 is mode 0; 22 is unknown",
         "F;52;7;1;",
         RecordId::ZLINE,
         {{H::Status, 5}, {H::Mode, 0}},
         {}},
        {"loop impedance",
         "F;53;2;3;C;10A;0.1s;1.6;0.52;442;0.5;0.1;",
         RecordId::ZLOOP,
         {{H::Status, 2}, {H::System, 1}, {H::Mode, 4}},
         {{8, "C", ""},
          {9, "10", "A"},
          {10, "0.1", "s"},
          {11, "1.6", "A"},
          {0, "0.52", kOhm},
          {1, "442", "A"},
          {6, "0.5", kOhm},
          {7, "0.1", kOhm}}},
        {"RCD trip time: ms never piles onto s",
         "F;54;1;0;30mA;#S300;x1;50;24.5ms;1.2;0.9;",
         RecordId::RCD,
         {{H::Status, 0}, {H::System, 1}, {H::Mode, 0}},
         {{19, "30", "mA"},
          {20, "#S300", ""},
          {21, "x1", ""},
          {22, "50", "V"},
          {2, "24.5", "ms"},
          {3, "0.9", "V"}}},
        {"RCD automatic sequence, protocol 1",
         "F;54;3;0;30m;AC;50;20ms;22ms;8ms;9ms;150ms;155ms;21m;22m;1.1;",
         RecordId::RCD,
         {{H::Status, 0}, {H::Mode, 2}},
         {{19, "30", "mA"},
          {20, "AC", ""},
          {22, "50", "V"},
          {8, "20", "ms"},
          {9, "22", "ms"},
          {10, "8", "ms"},
          {11, "9", "ms"},
          {6, "150", "ms"},
          {7, "155", "ms"},
          {14, "21", "mA"},
          {15, "22", "mA"},
          {3, "1.1", "V"}}},
        {"RCD automatic sequence, protocol 2",
         "F;54;3;0;30m;AC;50;20ms;22ms;40ms;41ms;8ms;9ms;150ms;155ms;21m;22m;1.1;",
         RecordId::RCD,
         {{H::Status, 0}, {H::Mode, 2}},
         {{19, "30", "mA"},
          {20, "AC", ""},
          {22, "50", "V"},
          {8, "20", "ms"},
          {9, "22", "ms"},
          {12, "40", "ms"},
          {13, "41", "ms"},
          {10, "8", "ms"},
          {11, "9", "ms"},
          {6, "150", "ms"},
          {7, "155", "ms"},
          {14, "21", "mA"},
          {15, "22", "mA"},
          {3, "1.1", "V"}},
         false,
         2},
        {"RCD contact voltage, extra field",
         "F;54;4;2;30m;A;50;1.3;12;---;x;",
         RecordId::RCD,
         {{H::Status, 1}, {H::Mode, 3}},
         {{19, "30", "mA"},
          {20, "A", ""},
          {22, "50", "V"},
          {3, "1.3", "V"},
          {16, "12", kOhm},
          {23, "---", kOhm}},
         true},
        {"insulation L-PE with prefixes",
         "F;55;1;2;500;1.00M;>199.9M;512;",
         RecordId::ISO,
         {{H::Status, 1}, {H::Mode, 10}},
         {{14, "500", "V"}, {15, "1.00", "M" + kOhm}, {1, ">199.9", "M" + kOhm}, {8, "512", "V"}}},
        {"insulation, limit not given",
         "F;55;8;3;250;-----;1.2G;260;a;b;55M;",
         RecordId::ISO,
         {{H::Status, 2}, {H::Mode, 14}},
         {{14, "250", "V"},
          {15, "-", kOhm},
          {3, "1.2", "G" + kOhm},
          {10, "260", "V"},
          {17, "a", ""},
          {16, "b", ""},
          {18, "55M", kOhm}}},
        {"continuity both polarities",
         "F;56;1;0;2.00;0.21;0.20;0.22;",
         RecordId::CONT,
         {{H::Mode, 1}, {H::Status, 0}},
         {{4, "2.00", kOhm}, {1, "0.21", kOhm}, {2, "0.20", kOhm}, {3, "0.22", kOhm}}},
        {"earth resistivity",
         "F;57;3;0;x;-;85.3k;1.2k;2.3k;",
         RecordId::EARTH,
         {{H::Mode, 3}},
         {{6, "-", ""}, {5, "85.3k", ""}, {2, "1.2", "k" + kOhm}, {3, "2.3", "k" + kOhm}}},
        {"two currents",
         "F;58;4;0;12.5mA;1.2A;",
         RecordId::CURRENT,
         {{H::Mode, 1}},
         {{2, "12.5", "mA"}, {3, "1.2", "A"}}},
        {"socket",
         "F;64;1;2;1.00;0.2;0.3;0.4;0.5;",
         RecordId::SOCKET,
         {{H::Switch, 0}, {H::Status, 1}},
         {{4, "1.00", kOhm},
          {0, "0.2", kOhm},
          {1, "0.3", kOhm},
          {2, "0.4", kOhm},
          {3, "0.5", kOhm}}},
        {"power",
         "F;65;1;0;1.2k;1.3k;0.4k;0.95;2.1;3.4;",
         RecordId::POWER,
         {{H::Mode, 0}},
         {{0, "1.2k", "W"},
          {1, "1.3k", "VA"},
          {2, "0.4k", "Var"},
          {3, "0.95", ""},
          {4, "2.1", ""},
          {5, "3.4", "A"}}},
        {"IMD with resistance limit",
         "F;69;0;2;1;50k;120k;0.4mA;130k;0.3mA;",
         RecordId::IMD,
         {{H::Status, 1}, {H::LimitKind, 2}},
         {{5, "50", "k" + kOhm},
          {0, "120", "k" + kOhm},
          {2, "0.4", "mA"},
          {1, "130", "k" + kOhm},
          {3, "0.3", "mA"}}},
        {"micro-ohm meter, unknown mode keeps mode without a flag",
         "F;80;9;4;0.0123;0.0122;0.0124;1.0;10;x;y;",
         RecordId::RES_MICRO,
         {{H::Mode, 0}, {H::Status, 9}},
         {{0, "0.0122", kOhm},
          {3, "0.0124", "V"},
          {4, "1.0", "A"},
          {6, "10", kOhm},
          {5, "x", "A"},
          {7, "y", ""}}},
        {"micro-ohm meter single",
         "F;80;1;5;0.0123;0.0122;0.0124;1.0;10;x;y;",
         RecordId::RES_MICRO,
         {{H::Mode, 1}, {H::Status, 10}},
         {{0, "0.0123", kOhm},
          {1, "0.0122", kOhm},
          {2, "0.0124", kOhm},
          {4, "1.0", "A"},
          {5, "10", "A"}}},
        {"scan ends at a ! after a ;",
         "F;51;0;2;1;0;231.4;!x;230.9;",
         RecordId::VOLT,
         {{H::Status, 1}},
         {{0, "231.4", "V"}}},
    };
    // Each row decodes through its own fresh Decode call, so the order of rows does not matter.
    for (const DecodeCase& c : cases)
        Check(c);
}

// Codes below 51 and in the 100, 200 and 300 ranges. The same code family can differ by one field.
// In the continuity rows, field 10 sets the system for code 3 but not for code 103, which leaves
// System 0. Machine codes 301 and 305 carry no header fields, so their rows check slots only.
TEST(FunctionLineDecoder, OlderCodes) {
    // Some rows synthesize values that are not in the line. Code 17 with device token 1 writes
    // "200" with unit "mA" into slot 4, and code 27 writes "7" with unit "mA" into slot 6. Status
    // token 255 for code 25 becomes Status 3. Kind token 2 for code 16 becomes Kind 3. An unknown
    // device type sets the format flag but keeps decoding the slots that follow.
    const DecodeCase cases[] = {
        {"voltage",
         "F;1;0;0;1;0;0;230.1;229.8;0.3;50.0;",
         RecordId::VOLT,
         {{H::Status, 0}, {H::System, 1}, {H::Mode, 0}},
         {{0, "230.1", "V"}, {1, "229.8", "V"}, {2, "0.3", "V"}, {6, "50.0", "Hz"}}},
        {"voltage, field 6 overrides the system",
         "F;101;0;1;1;2;0;400;401;399;50.0;",
         RecordId::VOLT,
         {{H::Status, 1}, {H::System, 2}},
         {{3, "400", "V"}, {4, "401", "V"}, {5, "399", "V"}, {6, "50.0", "Hz"}}},
        {"voltage, bad system override",
         "F;1;0;0;1;7;0;",
         RecordId::VOLT,
         {{H::System, 1}},
         {},
         true},
        {"insulation L-N older",
         "F;2;0;0;500;1M;>999M;520;1;",
         RecordId::ISO,
         {{H::Mode, 0}, {H::System, 1}},
         {{14, "500", "V"}, {15, "1", "M" + kOhm}, {0, ">999", "M" + kOhm}, {7, "520", "V"}}},
        {"insulation three pairs",
         "F;102;3;1;500;1M;12M;13M;14M;510;511;512;2;",
         RecordId::ISO,
         {{H::Mode, 3}, {H::Status, 1}, {H::System, 2}},
         {{14, "500", "V"},
          {15, "1", "M" + kOhm},
          {0, "12", "M" + kOhm},
          {1, "13", "M" + kOhm},
          {2, "14", "M" + kOhm},
          {7, "510", "V"},
          {8, "511", "V"},
          {9, "512", "V"}}},
        {"continuity with fuse: prefix of the fuse current dropped",
         "F;3;5;0;16kA;230;0.5;0.6;0.7;1;0.9;",
         RecordId::CONT,
         {{H::Mode, 5}, {H::Status, 0}, {H::System, 1}},
         {{7, "16", "A"},
          {8, "230", "V"},
          {12, "0.5", kOhm},
          {11, "0.6", kOhm},
          {5, "0.7", kOhm},
          {6, "0.9", kOhm}}},
        {"continuity with fuse, field 10 is the system only for code 3",
         "F;103;5;0;16A;230;0.5;0.6;0.7;1;0.9;",
         RecordId::CONT,
         {{H::Mode, 5}, {H::System, 0}},
         {{7, "16", "A"},
          {8, "230", "V"},
          {12, "0.5", kOhm},
          {11, "0.6", kOhm},
          {5, "0.7", kOhm},
          {6, "0.9", kOhm}}},
        {"continuity with protective device, flag 0",
         "F;3;2;0;0;16;2.1;0.4;0.3;0.2;0.1;",
         RecordId::CONT,
         {{H::Mode, 2}},
         {{0, "0", ""},
          {7, "16", "A"},
          {8, "2.1", "V"},
          {9, "0.4", kOhm},
          {10, "0.3", kOhm},
          {5, "0.2", kOhm},
          {6, "0.1", kOhm}}},
        {"line impedance older",
         "F;4;0;0;B;16A;0.4s;80;0.45;510;0.44;0.05;x;1;",
         RecordId::ZLINE,
         {{H::Mode, 0}, {H::Status, 0}, {H::System, 1}},
         {{4, "B", ""},
          {5, "16", "A"},
          {6, "0.4", "s"},
          {7, "80", "A"},
          {0, "0.45", kOhm},
          {1, "510", "A"},
          {2, "0.44", kOhm},
          {3, "0.05", kOhm}}},
        {"line impedance older, Tarvo",
         "F;104;0;0;B;16A;0.4s;2.3;0.45;510;0.44;0.05;x;y;z;w;v;1;",
         RecordId::ZLINE,
         {{H::System, 1}},
         {{4, "B", ""},
          {5, "16", "A"},
          {6, "0.4", "s"},
          {8, "2.3", kOhm},
          {0, "0.45", kOhm},
          {1, "510", "A"},
          {2, "0.44", kOhm},
          {3, "0.05", kOhm}},
         false,
         1,
         "Tarvo"},
        {"line impedance older, no device: limit is the impedance limit",
         "F;4;0;0;;;;2.3;0.45;510;0.44;0.05;x;1;",
         RecordId::ZLINE,
         {{H::System, 1}},
         {{8, "2.3", kOhm},
          {0, "0.45", kOhm},
          {1, "510", "A"},
          {2, "0.44", kOhm},
          {3, "0.05", kOhm}}},
        {"loop impedance in reduced voltage",
         "F;5;0;0;3;C;10A;0.1s;;0.6;0.7;1.1k;1.2k;x;1;2;3;4;",
         RecordId::ZLOOP,
         {{H::System, 3}, {H::Mode, 0}},
         {{8, "C", ""},
          {9, "10", "A"},
          {10, "0.1", "s"},
          {12, "", kOhm},
          {2, "0.6", kOhm},
          {4, "0.7", kOhm},
          {3, "1.1", "kA"},
          {5, "1.2", "kA"},
          {14, "1", "A"},
          {15, "2", "A"},
          {16, "3", "V"}}},
        {"RCD automatic older",
         "F;6;2;0;1;30mA;AC;50;150;155;20;22;8;9;1.1;40;41;",
         RecordId::RCD,
         {{H::Mode, 2}, {H::System, 1}},
         {{19, "30", "mA"},
          {20, "AC", ""},
          {22, "50", "V"},
          {6, "150", "s"},
          {7, "155", "s"},
          {8, "20", "s"},
          {9, "22", "s"},
          {10, "8", "s"},
          {11, "9", "s"},
          {3, "1.1", "V"},
          {12, "40", "s"},
          {13, "41", "s"}}},
        {"RCD trip time older, field 12 is an error",
         "F;106;0;2;1;30mA;AC;x5;50;24ms;1.2;9;",
         RecordId::RCD,
         {{H::Mode, 0}, {H::Status, 2}},
         {{19, "30", "mA"},
          {20, "AC", ""},
          {21, "x5", ""},
          {22, "50", "V"},
          {2, "24", "ms"},
          {3, "1.2", "V"}},
         true},
        {"earth resistance",
         "F;8;0;0;10;2.5;1.2k;3.4k;1;",
         RecordId::EARTH,
         {{H::System, 1}},
         {{4, "10", kOhm}, {0, "2.5", kOhm}, {2, "1.2", "k" + kOhm}, {3, "3.4", "k" + kOhm}}},
        {"visual inspection by kind",
         "F;16;2;1;Cable OK;",
         RecordId::VISUAL,
         {{H::Kind, 3}, {H::Status, 1}},
         {{3, "Cable OK", ""}}},
        {"earth continuity 200 mA",
         "F;17;3;0;1;0.15;0.12;0.13;0.14;1;",
         RecordId::ERTCONT,
         {{H::Mode, 0}, {H::System, 1}},
         {{4, "200", "mA"},
          {3, "0.15", kOhm},
          {0, "0.12", kOhm},
          {1, "0.13", kOhm},
          {2, "0.14", kOhm}}},
        {"earth continuity, unknown device type",
         "F;17;1;0;9;1.5;16;2;",
         RecordId::ERTCONT,
         {{H::Mode, 2}},
         {{6, "1.5", "mm2"}, {7, "16", "A"}, {8, "2", kOhm}},
         true},
        {"fault loop with RCD",
         "F;21;1;2;4;1;3;4;16;0.4;1.5;2.1;",
         RecordId::FOLTLOOP,
         {{H::Mode, 1}, {H::Status, 2}, {H::System, 4}},
         {{4, "RCD", ""},
          {5, "D", ""},
          {8, "4", "A"},
          {10, "16", "s"},
          {11, "0.4", kOhm},
          {2, "1.5", kOhm},
          {3, "2.1", kOhm}}},
        {"schedule text",
         "F;22;0;0;Sheet 1;ok;",
         RecordId::FULSCHED,
         {{H::Status, 0}},
         {{0, "Sheet 1", ""}, {1, "ok", ""}}},
        {"ring",
         "F;25;0;255;0.5;0.51;0.8;0.6;0.4;1;",
         RecordId::RING,
         {{H::Mode, 0}, {H::Status, 3}, {H::System, 1}},
         {{0, "0.5", kOhm},
          {1, "0.51", kOhm},
          {2, "0.8", kOhm},
          {3, "0.6", kOhm},
          {5, "0.4", kOhm}}},
        {"continuity R2, 7 mA leaves field 8 as the system",
         "F;27;2;0;0;2;0.3;1;",
         RecordId::CONTAT,
         {{H::Mode, 2}, {H::System, 1}},
         {{6, "7", "mA"}, {5, "2", kOhm}, {2, "0.3", kOhm}}},
        {"older insulation 116",
         "F;116;0;1;12M;510;55M;a;b;500;2;",
         RecordId::ISO,
         {{H::Status, 1}, {H::System, 2}},
         {{3, "12M", kOhm},
          {10, "510", "V"},
          {18, "55M", kOhm},
          {17, "a", ""},
          {16, "b", ""},
          {14, "500", "V"}}},
        {"insulation tester",
         "F;202;0;1;1.2G;1000;0.5n;12n;1;2;990;x;t1;t2;",
         RecordId::ISO_TO,
         {{H::Status, 0}},
         {{0, "1.2G", kOhm},
          {1, "1000", "V"},
          {2, "0.5n", "A"},
          {3, "12n", "F"},
          {4, "1", kOhm},
          {5, "2", kOhm},
          {6, "990", "V"},
          {7, "x", ""},
          {8, "t1", ""},
          {9, "t2", ""}}},
        {"machine high voltage",
         "F;301;1.5kV;x;10mA;2mA;PASS;y;",
         RecordId::HV_MT,
         {},
         {{2, "1.5kV", ""}, {3, "10mA", ""}, {1, "2mA", ""}, {0, "PASS", ""}}},
        {"machine, a field too many",
         "F;305;5s;a;b;c;2.1s;d;e;",
         RecordId::dt_MT,
         {},
         {{1, "5s", ""}, {0, "2.1s", ""}},
         true},
        {"RPE",
         "F;40;2;2;0.3;0.12;",
         RecordId::RPE,
         {{H::Kind, 1}, {H::Status, 1}},
         {{0, "0.3", kOhm}, {1, "0.12", kOhm}}},
    };
    // As with the newer codes, every row runs on fresh state.
    for (const DecodeCase& c : cases)
        Check(c);
}

// Lines that never reach a record. A lowercase "f" and an empty line are NotAFunctionLine, and the
// format flag stays clear.
TEST(FunctionLineDecoder, LinesThatAreNoMeasurement) {
    Decoded lower = Decode("f;51;0;2;1;0;1;2;3;4;");
    EXPECT_EQ(lower.outcome, DecodeOutcome::NotAFunctionLine);
    EXPECT_FALSE(lower.formatError);
    EXPECT_EQ(Decode("").outcome, DecodeOutcome::NotAFunctionLine);

    // A numeric code with no table entry is UnknownCode. It sets the flag and still stores the
    // code text, but no record is marked filled.
    Decoded unknown = Decode("F;99;1;2;");
    EXPECT_EQ(unknown.outcome, DecodeOutcome::UnknownCode);
    EXPECT_TRUE(unknown.formatError);
    EXPECT_EQ(unknown.data.Code, "99");
    EXPECT_EQ(unknown.data.Filled, RecordId::None);

    // With no ';' after the code there is no code field at all. The outcome is NoCode and Code
    // stays empty, so a code counts only once a separator closes it.
    Decoded noCode = Decode("F;51");
    EXPECT_EQ(noCode.outcome, DecodeOutcome::NoCode);
    EXPECT_EQ(noCode.data.Code, "");

    // Each of these is an unknown code: letters, an empty field, "051" (the leading zero is not
    // stripped, although 51 is known), 7 (not in the table), and a digit run too long for an int.
    for (std::string line : {"F;abc;1;", "F;;1;", "F;051;1;", "F;7;1;", "F;99999999999999;"}) {
        Decoded decoded = Decode(line);
        EXPECT_EQ(decoded.outcome, DecodeOutcome::UnknownCode) << line;
        EXPECT_TRUE(decoded.formatError) << line;
    }

    // A mode that is no number at all ends the decode.
    Decoded failed = Decode("F;52;abc;2;B;");
    // Failed is returned here, and slot 4 stays empty even though "B" follows. Nothing after the
    // bad mode is written into the record.
    EXPECT_EQ(failed.outcome, DecodeOutcome::Failed);
    EXPECT_TRUE(failed.formatError);
    EXPECT_EQ(failed.data.ZLINE.Slot[4].Value, "");
    // Mode 22 is a whole number that code 52 has no mapping for. Only the format flag is checked
    // for it here.
    EXPECT_TRUE(Decode("F;52;22;2;B;").formatError);
}

// Text after ";!" is outside the measurement.
TEST(FunctionLineDecoder, CheckSuffixAndUnterminatedLastField) {
    const std::string plain = "F;51;0;2;1;0;231.4;230.9;0.5;50.0;";
    // Plain already ends with ';', so the appended suffix adds one empty field before the '!'.
    // Slots and flag must still match the line without the suffix.
    Decoded withSuffix = Decode(plain + ";!1A2B");
    Decoded without = Decode(plain);
    EXPECT_EQ(withSuffix.data.VOLT.Slot, without.data.VOLT.Slot);
    EXPECT_EQ(withSuffix.formatError, without.formatError);

    // The same holds for an older code: the frequency in slot 6 survives the empty field and the
    // suffix after it.
    Decoded older = Decode("F;1;0;0;1;0;0;230.1;229.8;0.3;50.0;;!BEEF");
    EXPECT_EQ(older.data.VOLT.Slot[6].Value, "50.0");

    // A last field with no closing ';' is dropped. Slot 2 gets "0.5", but "50.0" never reaches
    // slot 6.
    Decoded unterminated = Decode("F;51;0;2;1;0;231.4;230.9;0.5;50.0");
    EXPECT_EQ(unterminated.data.VOLT.Slot[2].Value, "0.5");
    EXPECT_EQ(unterminated.data.VOLT.Slot[6].Value, "");
}

// Decoding must not depend on earlier calls that share a context and a TResultsData. For each line
// the reused data is first fed every line in the list, then this line twice. The result must equal
// a fresh decode, which shows that earlier contents are cleared and that a second pass does not
// pile up.
TEST(FunctionLineDecoder, RepeatableWhateverCameBefore) {
    const std::string lines[] = {
        "F;54;1;0;30mA;#S300;x1;50;24.5ms;1.2;0.9;",
        "F;52;10;2;B;16A;0.4s;80;0.45;1.2k;0.9k;0.5k;0.3k;",
        "F;55;1;2;500;1.00M;>199.9M;512;",
        "F;65;3;0;2.1;15.3;2;230;5.2k;1.2;0.3m;",
        "F;6;2;0;1;30mA;AC;50;150;155;20;22;8;9;1.1;40;41;",
    };
    for (const std::string& line : lines) {
        Decoded fresh = Decode(line);
        TResultsData reused;
        bool flag = false;
        DecodeContext context;
        // This loop also decodes the current line once, and includes code 65 and code 6 lines, so
        // leftovers from several different records are present before the checks.
        for (const std::string& other : lines)
            DecodeFunctionLine(other, context, reused, flag);
        DecodeFunctionLine(line, context, reused, flag);
        DecodeFunctionLine(line, context, reused, flag);
        const RecordAccess a = AccessOf(fresh.data, fresh.data.Filled);
        const RecordAccess b = AccessOf(reused, reused.Filled);
        // Compared before the slots because a and b only line up when both describe the same
        // record.
        ASSERT_EQ(fresh.data.Filled, reused.Filled) << line;
        for (std::size_t i = 0; i < a.slots.size(); ++i) {
            EXPECT_EQ(a.slots[i], b.slots[i]) << line << " slot " << i;
        }
        // Only header fields that exist for the fresh record are compared. For fields the record
        // lacks, both pointers are null and are skipped.
        for (std::size_t h = 0; h < kHeaderFieldCount; ++h) {
            if (a.header[h]) {
                EXPECT_EQ(*a.header[h], *b.header[h]) << line << " header " << h;
            }
        }
        // Harmonics live outside the slot vector, so they get their own comparison. This also
        // catches elements appended on the repeated decode.
        EXPECT_EQ(fresh.data.POWER.Harmonics, reused.POWER.Harmonics);
        // Only the record of the last line holds anything.
        for (std::size_t r = 0; r < kRecordCount; ++r) {
            if (static_cast<RecordId>(r) == reused.Filled) continue;
            // Records other than the filled one must be fully blank, with Unit as well as Value
            // empty, unlike the Value-only check in Check.
            for (const TResultValue& slot : AccessOf(reused, static_cast<RecordId>(r)).slots) {
                EXPECT_TRUE(slot.Value.empty() && slot.Unit.empty()) << line << " record " << r;
            }
        }
    }
}

// Mode token 3 gives POWER Mode 2, and slot 12 keeps the count text "3". The next 3 fields are
// voltages and the 3 after them are currents. The third voltage "1.1k" splits into "1.1" and "kV",
// and the third current "0.1m" into "0.1" and "mA".
TEST(FunctionLineDecoder, HarmonicsFollowTheirCount) {
    Decoded decoded = Decode("F;65;3;0;2.1;15.3;3;230;5.2;1.1k;1.2;0.3;0.1m;");
    EXPECT_FALSE(decoded.formatError);
    EXPECT_EQ(decoded.data.POWER.Mode, 2);
    EXPECT_EQ(decoded.data.POWER.Slot[12].Value, "3");
    const auto& harmonics = decoded.data.POWER.Harmonics;
    ASSERT_EQ(harmonics.size(), 3u);
    EXPECT_EQ(harmonics[0].U, (TResultValue{"230", "V"}));
    EXPECT_EQ(harmonics[2].U, (TResultValue{"1.1", "kV"}));
    EXPECT_EQ(harmonics[0].I, (TResultValue{"1.2", "A"}));
    EXPECT_EQ(harmonics[2].I, (TResultValue{"0.1", "mA"}));

    // The same line with one field ("9") after the six elements sets the format flag.
    EXPECT_TRUE(Decode("F;65;3;0;2.1;15.3;3;230;5.2;1.1;1.2;0.3;0.1;9;").formatError);

    // No count: nothing after it is an element.
    Decoded zero = Decode("F;65;6;0;230;1.2;x;230;");
    // With mode token 6, the count is read as slot 14. It shows "0" here, Scope stays empty, and
    // the leftover fields set the flag.
    EXPECT_EQ(zero.data.POWER.Slot[14].Value, "0");
    EXPECT_TRUE(zero.data.POWER.Scope.empty());
    EXPECT_TRUE(zero.formatError);

    // A wild count does not make a wild array.
    Decoded wild = Decode("F;65;3;0;1;2;2000000000;230;");
    // Slot 12 keeps the huge count as text, but the array holds at most one element, because only
    // one field ("230") follows the count.
    EXPECT_LE(wild.data.POWER.Harmonics.size(), 1u);
    EXPECT_EQ(wild.data.POWER.Slot[12].Value, "2000000000");
}

// Builds a code 66 line: mode 5, status 0, then fields 5 to 36 each carrying its own field number
// as text, so a slot value such as "19" shows which field filled it. Fields 15 and 16 carry "2"
// and "1" instead. The count follows field 36, then the point fields in the given order.
std::string CurveLine(const std::string& count, const std::vector<std::string>& points) {
    std::string line = "F;66;5;0;";
    for (int field = 5; field <= 36; ++field) {
        line += (field == 15 ? "2" : field == 16 ? "1" : std::to_string(field)) + ";";
    }
    line += count + ";";
    for (const std::string& point : points)
        line += point + ";";
    return line;
}

// The points hold count values per quantity, in blocks: U, I, Ustc, Istc, P, Pstc, two each here.
// Points is pre-sized to 5, and expecting size 2 shows the decoder sizes it from the count. The
// second current is not a plain number and is stored as "0".
TEST(FunctionLineDecoder, PvCurveFillsTheItemsGraph) {
    TGraphData_Solar graph;
    graph.Points.resize(5);
    const std::vector<std::string> points = {"30",   "45",               // U
                                             "8.1",  "#S272#S272#S272",  // I
                                             "31",   "46",               // Ustc
                                             "8.2",  "0,5",              // Istc
                                             "1.2k", "0.4k",             // P
                                             "250",  "x"};               // Pstc
    Decoded decoded = Decode(CurveLine("2", points), 1, {}, &graph);
    EXPECT_FALSE(decoded.formatError);
    EXPECT_EQ(decoded.data.SOLAR.Mode, 4);
    EXPECT_EQ(decoded.data.SOLAR.TempKind, 1);
    EXPECT_EQ(decoded.data.SOLAR.EnvSource, 1);
    EXPECT_EQ(decoded.data.SOLAR.Slot[12].Value, "5");
    EXPECT_EQ(decoded.data.SOLAR.Slot[14].Value, "6");
    EXPECT_EQ(decoded.data.SOLAR.Slot[48].Value, "19");
    EXPECT_EQ(decoded.data.SOLAR.Slot[56].Value, "27");
    ASSERT_EQ(graph.Points.size(), 2u);
    EXPECT_EQ(graph.PointCount, 2);
    EXPECT_EQ(graph.Points[1].U.Value, "45");
    EXPECT_EQ(graph.Points[1].I.Value, "0");
    EXPECT_EQ(graph.Points[0].P, (TResultValue{"1.2", "k"}));
    // Peaks and axis maxima derived from the points: U peaks at 45 with axis 50, P at 1200 (from
    // "1.2k") with axis 2000, and Pstc at 250 with axis 500.
    EXPECT_EQ(graph.PeakU, 45);
    EXPECT_EQ(graph.MaxU, 50);
    EXPECT_EQ(graph.MaxI, 10);
    EXPECT_EQ(graph.PeakP, 1200);
    EXPECT_EQ(graph.MaxP, 2000);
    EXPECT_EQ(graph.PeakPstc, 250);
    EXPECT_EQ(graph.MaxPstc, 500);

    TGraphData_Solar empty;
    // A zero count leaves the stray "1" after it, which sets the flag. Points stays empty, and the
    // axis maxima checked below are the values expected after a decode that read no points.
    Decoded none = Decode(CurveLine("0", {"1"}), 1, {}, &empty);
    EXPECT_TRUE(none.formatError);
    EXPECT_TRUE(empty.Points.empty());
    EXPECT_EQ(empty.MaxU, 25);
    EXPECT_EQ(empty.MaxI, 1);
    EXPECT_EQ(empty.MaxP, 20);
}

}  // namespace
}  // namespace tessaro::results
