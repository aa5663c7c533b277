/*
 * Tests the decoders that turn raw instrument records into semicolon-separated result lines, a
 * function name and any messages. Records are built from std::string literals with the s suffix,
 * so embedded zero bytes are kept. Names come through a TextLookup that wraps each key in angle
 * brackets, so the expected name shows which key the decoder chose. Unknown codes in an insulation
 * record only add a message, while an installation record sets ok to false; both keep the line
 * decoded so far.
 */
#include "core/link/record_decoders.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

using namespace std::string_literals;

// Needs no text table: key X becomes <X>.
TextLookup KeyTexts() {
    return [](std::string_view key) { return "<" + std::string(key) + ">"; };
}

TEST(InsulationRecord, ResistanceWithTimeFillsItsFields) {
    // The spaces around 12.5 are dropped and the unit letter follows the value in the line.
    const std::string record = "\0\1\0\0\2"s + "R\0\3 12.5 \0"s + "T10:22\0"s;
    const DecodedRecord decoded = DecodeInsulationRecord(record, KeyTexts());
    EXPECT_EQ(decoded.line, "F;202;0;12.5M;;;;;;;;;10:22;;");
    EXPECT_EQ(decoded.name, "<Funct_INSUL-RES>");
    EXPECT_TRUE(decoded.messages.empty());
}

TEST(InsulationRecord, UnknownCodesAreReportedAndKeepWhatWasDecoded) {
    struct Case {
        std::string record;
        std::string line;
        std::string message;
    };
    // Each record carries one unknown code, for function, quantity or unit; the quantity message
    // also gives the function and quantity codes.
    const Case cases[] = {
        {"\0\0\0\0\x09"s, "", "Function Fail"},
        {"\0\0\0\0\1"s + "R\x07\1"
                         "5\0"s,
         "F;201;0;1;;;;;", "Quantity Fail FC:201 QC:7"},
        {"\0\0\0\0\1"s + "R\0\x0F"
                         "5\0"s,
         "F;201;0;1;;;;;", "Unit Fail"},
    };
    for (const Case& c : cases) {
        const DecodedRecord decoded = DecodeInsulationRecord(c.record, KeyTexts());
        EXPECT_EQ(decoded.line, c.line) << c.message;
        ASSERT_EQ(decoded.messages.size(), 1u);
        EXPECT_EQ(decoded.messages[0], c.message);
        // Unknown codes here do not make the decoding fail.
        EXPECT_TRUE(decoded.ok);
    }
}

// Six-byte header shared by the installation cases; the byte appended after it selects the
// function.
const std::string kHeader = "\0\1\0\2\0\3"s;

TEST(InstallationRecord, CodeTwoFollowsTheInstrumentClass) {
    const std::string record = kHeader + "\2";
    // The second argument is the instrument class text: 24 and 20 map code 2 to different
    // functions, and 30 to none.
    const DecodedRecord newer = DecodeInstallationRecord(record, "24", KeyTexts());
    EXPECT_EQ(newer.line, "F;125;4;3;");
    EXPECT_EQ(newer.name, "<Funct_CONT>");
    const DecodedRecord older = DecodeInstallationRecord(record, "20", KeyTexts());
    EXPECT_EQ(older.line, "F;103;1;3;-;");
    EXPECT_EQ(older.name, "<Funct_R-LowOhm>");
    EXPECT_FALSE(DecodeInstallationRecord(record, "30", KeyTexts()).ok);
}

TEST(InstallationRecord, RcdTypeFoldsThePolarityIntoOneSymbol) {
    // "P" 89 with unit 33 (180 degrees), then "P" 91 with unit 67 (General_B) and no value.
    const std::string record = kHeader + "\x07" + "P\x59\x21\0"s + "P\x5B\x43\0"s;
    const DecodedRecord decoded = DecodeInstallationRecord(record, "20", KeyTexts());
    EXPECT_EQ(decoded.line, "F;106;0;3;;;B #S321 ;");
    EXPECT_TRUE(decoded.ok);
}

TEST(InstallationRecord, VerdictWordsBecomeNumbers) {
    struct Case {
        std::string word;
        std::string field;
    };
    // Only these exact words count; a different case or an unknown word gives -1.
    const Case cases[] = {{"NEIN!", "1"},
                          {"Pass", "0"},
                          {"\xD1\xEE\xEE\xF2\xE2.", "0"},
                          {"maybe", "-1"},
                          {"pass", "-1"}};
    for (const Case& c : cases) {
        const std::string record = kHeader + "\x15" + "R\0\0"s + c.word + "\0"s;
        EXPECT_EQ(DecodeInstallationRecord(record, "20", KeyTexts()).line,
                  "F;109;0;" + c.field + ";-;")
            << c.word;
    }
}

TEST(InstallationRecord, FailuresKeepTheLineBuiltSoFar) {
    // The header alone has no function code to decode.
    EXPECT_FALSE(DecodeInstallationRecord(kHeader, "20", KeyTexts()).ok);  // nothing after it
    const DecodedRecord unknownUnit = DecodeInstallationRecord(kHeader + "\x15" +
                                                                   "R\0\x02"
                                                                   "1\0"s,
                                                               "20", KeyTexts());
    EXPECT_FALSE(unknownUnit.ok);
    // The line keeps the function's fields up to the failing value.
    EXPECT_EQ(unknownUnit.line, "F;109;0;3;-;");
    const DecodedRecord unknownQuantity = DecodeInstallationRecord(kHeader + "\x15" +
                                                                       "M\x09\0"
                                                                       "1\0"s,
                                                                   "20", KeyTexts());
    EXPECT_FALSE(unknownQuantity.ok);
}

TEST(InstallationRecord, SupplySystemAndPhaseOrder) {
    const std::string supply = kHeader + "\x1C" +
                               "R\0\x3F"
                               "IT\0"s;  // unit 63: "IT"
    EXPECT_EQ(DecodeInstallationRecord(supply, "20", KeyTexts()).line, "F;105;0;2;;*F;;;-;");
    const std::string order = kHeader + "\x21" +
                              "R\x10\0"
                              "2.1.3\0"s +
                              "R\x11\1"
                              "400\0"s;
    // Two values in one record fill the phase order and voltage fields of the same line.
    EXPECT_EQ(DecodeInstallationRecord(order, "20", KeyTexts()).line, "F;101;;3;;0;3;400;");
}

TEST(FamilyCRecord, ValueTexts) {
    struct Case {
        unsigned char v0, v1, v2;
        std::string text;
    };
    // v0 sets unit and point position, as 0x0C and 0x0D on the same digits show, while v1 and v2
    // give the digits in order.
    const Case cases[] = {
        {0x22, 0x12, 0x34, "12.34mA"}, {0xBA, 0x05, 0x0F, ">05.0MOhm"},
        {0x00, 0xFF, 0xFF, ""},        {0x28, 0xAA, 0xAA, "*****Ohm"},
        {0x08, 0xBB, 0xBB, "____V"},   {0x0C, 0x01, 0x23, ".0123V"},
        {0x0D, 0x01, 0x23, "0123V"},   {0x08, 0x12, 0x3F, "123V"},
        {0x08, 0x12, 0x34, "1234.V"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FamilyCValueText(c.v0, c.v1, c.v2), c.text);
}

TEST(FamilyCRecord, ResistanceRecordGivesLineNameDateAndTime) {
    // A resistance record followed by two empty value triples, 21 bytes in all; 21 zero bytes
    // instead end the sequence with more false.
    std::string record = "\x01\x02\x00\x07\x03\x00\x69\x10\x22\x13\x12\x26"s;
    record += "\x2A\x01\x23"s + "\x00\xFF\xFF"s + "\x00\xFF\xFF"s;
    const FamilyCRecord decoded = DecodeFamilyCRecord(record, KeyTexts());
    EXPECT_TRUE(decoded.more);
    EXPECT_EQ(decoded.line, "F;303;01.23Ohm;;;1500mOhm;;;");
    EXPECT_EQ(decoded.name, "<R-10A_16>");
    EXPECT_EQ(decoded.structureNumber, 2);
    EXPECT_EQ(decoded.time, "10:22");
    EXPECT_EQ(decoded.date, "13.12.26");
    EXPECT_FALSE(DecodeFamilyCRecord(std::string(21, '\0'), KeyTexts()).more);
}

TEST(FamilyCRecord, ParameterOptionAndSuffixTexts) {
    struct Case {
        unsigned char function, options, parameter;
        std::string tail;  // parameter;option;suffix;
    };
    const Case cases[] = {
        {1, 0x01, 0x11, "350mA;1250V; (R);"}, {1, 0x06, 0x11, "333mA;1500V; (C);"},
        {1, 0x0A, 0x11, "333mA;1500V;;"},     {1, 0x00, 0x02, "5mA;1000V; (R);"},
        {2, 0x00, 0x03, "2.6V, 1.5mm2;;;"},   {3, 0x00, 0x00, "*mOhm;;;"},
        {4, 0x01, 0x05, "0.6MOhm;1000V;;"},   {4, 0x00, 0x13, "20MOhm;500V;;"},
        {5, 0x01, 0x00, ";<FourPoint_14>;;"},
    };
    for (const Case& c : cases) {
        // Four header bytes, then function, options and parameter, then fourteen zero bytes, the
        // same 21-byte length as the resistance record.
        std::string record = "\x01\x01\x00\x01"s;
        record += static_cast<char>(c.function);
        record += static_cast<char>(c.options);
        record += static_cast<char>(c.parameter);
        record += std::string(5, '\0') + std::string(9, '\0');
        const std::string line = DecodeFamilyCRecord(record, KeyTexts()).line;
        // Only the tail is compared, so the leading fields do not matter here.
        EXPECT_TRUE(line.ends_with(c.tail)) << line;
    }
}

}  // namespace
}  // namespace tessaro
