// Numbers written to files, the wire and exports must not follow the process locale: the
// desktop sets it from the user's region, and a German one writes "0,5" through printf.

#include <gtest/gtest.h>

#include <clocale>
#include <sstream>
#include <string>

#include "core/common/number_text.h"
#include "core/link/identification.h"
#include "core/link/link_log.h"
#include "core/link/pv_module_link.h"
#include "core/results/report_values.h"
#include "core/results/units.h"
#include "core/workbook/xlsx_workbook.h"

namespace tessaro {
namespace {

// Switches the whole process to the German locale for each test and puts the earlier locale back
// afterwards; setlocale with nullptr only queries the current one.
class GermanRegion : public ::testing::Test {
protected:
    void SetUp() override {
        const char* current = std::setlocale(LC_ALL, nullptr);
        // A null answer from the query falls back to "C", so TearDown always has a locale name to
        // restore.
        previous_ = current ? current : "C";
        // Without this locale the test fails here, instead of running under a locale whose decimal
        // separator is already a point.
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "the locale de_DE.UTF-8 is not generated (scripts/install-deps.sh does it)";
    }
    void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }

private:
    std::string previous_;
};

TEST_F(GermanRegion, NumberTextsUseAPoint) {
    // Each expected text has a decimal point even though printf under this locale would write a
    // comma.
    EXPECT_EQ(GeneralNumberText(0.0045, 7), "0.0045");
    EXPECT_EQ(GeneralNumberText(1.5e-5, 15), "1.5e-05");
    EXPECT_EQ(FixedNumberText(0.0045, 6), "0.004500");
    EXPECT_EQ(FixedNumberText(12.25, 3), "12.250");
    // Reads the number at the start of the text and ignores what follows; text that does not start
    // with a number, or is empty, gives nullopt.
    EXPECT_EQ(LeadingNumber("1.25 s"), 1.25);
    EXPECT_EQ(LeadingNumber("+2.5"), 2.5);
    EXPECT_EQ(LeadingNumber("x1"), std::nullopt);
    EXPECT_EQ(LeadingNumber(""), std::nullopt);
}

TEST_F(GermanRegion, ResultNumbersAndScaling) {
    EXPECT_EQ(results::FormatNumber(1234.5), "1234.5");
    EXPECT_EQ(results::FormatNumber(0.35), "0.35");
    EXPECT_EQ(results::FormatNumber(1.5e-5), "1.5E-5");
    // ">1.25" with "k" becomes 1250 with the ">" dropped, and "0,0015" with "M" becomes 1500, so a
    // comma is also accepted on input.
    EXPECT_EQ(results::BaseValue(">1.25", "k"), "1250");
    EXPECT_EQ(results::BaseValue("0,0015", "M"), "1500");
    EXPECT_EQ(results::ReadNumber("0,5"), 0.5);
    EXPECT_EQ(results::ReadNumber("0.5"), 0.5);
    // The value chosen by the comparison keeps its text "0.2" with a point.
    const auto compared = results::CompareValues("1.5m", "0.2", "Max");
    ASSERT_TRUE(compared);
    EXPECT_EQ(compared->text, "0.2");
}

TEST_F(GermanRegion, InstrumentTexts) {
    // 4.5 becomes 0.0045, written with six decimals; "12,345" becomes 0.012345, so the comma form
    // reads the same way.
    EXPECT_EQ(AlphaForInstrument("4.5"), "0.004500");
    EXPECT_EQ(AlphaForInstrument("12,345"), "0.012345");
    TPV_Modul module;
    module.Name = "Mono";
    module.Alpha = "4.5";
    // The module line carries the alpha value with a point between its separators.
    EXPECT_NE(ModuleLine(module).find(";0.004500;"), std::string::npos) << ModuleLine(module);
    // "1.1" read as 1 would skip the hardware query of newer firmware.
    EXPECT_DOUBLE_EQ(FirmwareNumber("V1.1"), 1.1);
    EXPECT_DOUBLE_EQ(FirmwareNumber("2.04b"), 2.04);
}

TEST_F(GermanRegion, LinkLogTimesWrittenAndReadBack) {
    ManualClock clock;
    std::ostringstream log;
    {
        // Accepts every call and never delivers bytes, so only what the logging wrapper writes is
        // under test.
        class NullPort : public SerialPort {
        public:
            bool Open() override { return true; }
            void Close() override {}
            bool IsOpen() const override { return true; }
            void PurgeInput() override {}
            void PurgeInputAndOutput() override {}
            void Write(std::string_view) override {}
            size_t BytesWaiting() override { return 0; }
            std::string Read(size_t) override { return {}; }
            void Configure(const std::string&, int) override {}
            const std::string& Device() const override { return device_; }
            int Baud() const override { return 9600; }
            std::string Error() const override { return {}; }

        private:
            std::string device_ = "/dev/null";
        } port;
        LoggingSerialPort logging(port, clock, log, {{"baud", "9600"}});
        // Moves virtual time on by 1250 ms, so the write below is stamped 1.250.
        clock.Sleep(std::chrono::milliseconds(1250));
        logging.Write("MRD\r");
    }
    // The time is written with a point and three decimals, followed by the hex bytes of "MRD\r".
    EXPECT_NE(log.str().find("\n1.250 > 4D 52 44 0D"), std::string::npos) << log.str();
    std::string error;
    const auto parsed = ParseLinkLog(log.str(), error);
    ASSERT_TRUE(parsed) << error;
    bool found = false;
    for (const LinkLogEntry& entry : parsed->entries) {
        if (entry.direction == '>') {
            // Reading back 1.25, and not 1 or 1250, shows that parsing the log also ignores the
            // locale.
            EXPECT_DOUBLE_EQ(entry.seconds, 1.25);
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(GermanRegion, WorkbookNumberCells) {
    workbook::Sheet sheet;
    // A number cell written to workbook bytes must read back as the same number under this locale.
    sheet.Set(1, 1, workbook::CellValue::Number(0.5));
    const std::string bytes = workbook::WorkbookBytes(sheet);
    const workbook::WorkbookRead read = workbook::ReadWorkbookBytes(bytes);
    ASSERT_TRUE(read.sheet) << read.error;
    EXPECT_EQ(read.sheet->Cell(1, 1), workbook::CellValue::Number(0.5));
}

}  // namespace
}  // namespace tessaro
