/*
 * Runs the report command and checks the PDFs it writes with the poppler tools pdftotext, pdfinfo
 * and pdffonts, called through Tool. Each test is skipped when Tool cannot run pdftotext -v. The
 * light report, the structure print and the certificate (--pro) are checked for their texts, page
 * numbers, orientation, embedded fonts and language. The certificate is also checked on documents
 * filled in through the core's certificate model, and bad arguments are checked for their exit
 * codes. Some tests run the installed tessaro-cli as a process of its own, to give it its own
 * TESSARO_HOME or to see what a script sees.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "cli/cli_command.h"
#include "cli/cli_run.h"
#include "core/common/file_io.h"
#include "core/reports/certificate_fill.h"
#include "core/reports/certificate_model.h"
#include "core/reports/certificate_pages.h"
#include "core/storage/document_reader.h"
#include "core/storage/document_writer.h"
#include "core/structure/item_types.h"
#include "support/generated_documents.h"

namespace tessaro::cli {
namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(TESSARO_TEST_DATA_DIR) / "reports" / "light.tsr";

using test::CliRun;
constexpr auto Cli = test::RunWith;

// Output of a poppler tool, or nothing when it is not installed.
std::optional<std::string> Tool(const std::string& command) {
    // stderr is thrown away, and a nonzero exit becomes nullopt just as a failed popen does. A
    // missing tool and a failing command therefore look the same to the caller.
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string text;
    std::array<char, 4096> buffer{};
    // fread returns 0 at the end of the output, which ends the loop.
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        text.append(buffer.data(), n);
    if (pclose(pipe) != 0) return std::nullopt;
    return text;
}

// Counts each number as printed: "230.1 V, 230.1 V, 0,45" gives 230.1 twice, 0 once and 45 once,
// since only a point joins decimals.
std::map<std::string, int> NumbersIn(const std::string& text) {
    static const std::regex number(R"(\d+(?:\.\d+)?)");
    std::map<std::string, int> counts;
    for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it)
        ++counts[it->str()];
    return counts;
}

class ReportCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per process, made again by each SetUp and removed by each TearDown.
        dir_ = fs::temp_directory_path() / ("tessaro-report-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        if (!Tool("pdftotext -v")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(ReportCommand, LightReportPdfHoldsEveryTableValueTheHeaderAndThePageNumbers) {
    const fs::path pdf = dir_ / "light.pdf";
    const CliRun run = Cli({"report", kFixture.string(), "--light", "-o", pdf.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_TRUE(fs::exists(pdf));

    // -layout keeps each table row on one line of text; "-" sends the text to stdout.
    const std::string text = Tool("pdftotext -layout '" + pdf.string() + "' -").value_or("");
    const std::string info = Tool("pdfinfo '" + pdf.string() + "'").value_or("");
    std::smatch pagesMatch;
    // pdfinfo's "Pages:" line gives the total that every page number must end in.
    ASSERT_TRUE(std::regex_search(info, pagesMatch, std::regex(R"(Pages:\s+(\d+))")));
    const int pages = std::stoi(pagesMatch[1]);
    EXPECT_GE(pages, 3) << "240 measurements do not fit two pages";
    for (int p = 1; p <= pages; ++p) {
        // For 3 pages and p = 1 this looks for "1 / 3" with any spacing. The \b keeps "11 / 3"
        // from counting as page 1.
        const std::regex number("\\b" + std::to_string(p) + R"(\s*/\s*)" + std::to_string(pages));
        EXPECT_TRUE(std::regex_search(text, number)) << "page number of page " << p;
    }

    // The header, footer and comments, umlauts and all (the PDF text is UTF-8).
    for (const char* expected :
         {"Elektro M\u00fcller GmbH", "Lindenstra\u00dfe 4, K\u00f6ln", "Wohnhaus B\u00f6hm",
          "Gartenweg 12", "Pr\u00fcfbericht \u2013 vertraulich", "12345678",
          "K\u00fcche: Steckdose ersetzt.", "\u03a9"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }

    // Every number the result table shows is printed at least as often as the table shows it.
    const CliRun table = Cli({"export", kFixture.string()});
    // The export command gives the same document's result table as text, which is the source of
    // the numbers to find.
    ASSERT_EQ(table.code, 0) << table.err;
    const std::map<std::string, int> printed = NumbersIn(text);
    int checked = 0;
    for (const auto& [number, count] : NumbersIn(table.out)) {
        const auto it = printed.find(number);
        // A number printed 4 times in the table must appear at least 4 times in the PDF, where
        // page numbers and dates may add more.
        EXPECT_GE(it == printed.end() ? 0 : it->second, count) << "value " << number;
        checked += count;
    }
    // More than 1000 numbers checked shows the comparison covered a real table.
    EXPECT_GT(checked, 1000);

    // Every font is embedded, so the report prints the same anywhere.
    const std::string fonts = Tool("pdffonts '" + pdf.string() + "'").value_or("");
    std::istringstream lines(fonts);
    int fontCount = 0;
    for (std::string line; std::getline(lines, line);) {
        // Skips pdffonts' heading row, its dashed rule and empty lines. Every other line is one
        // font and must contain " yes ".
        if (line.rfind("name", 0) == 0 || line.rfind("----", 0) == 0 || line.empty()) continue;
        ++fontCount;
        EXPECT_NE(line.find(" yes "), std::string::npos) << line;
    }
    EXPECT_GT(fontCount, 0);
}

TEST_F(ReportCommand, StructurePrintShowsBranchesAndCircuits) {
    const fs::path pdf = dir_ / "structure.pdf";
    const CliRun run = Cli({"report", kFixture.string(), "--structure", "-o", pdf.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string text = Tool("pdftotext '" + pdf.string() + "' -").value_or("");
    for (const char* expected : {"Verteiler 1", "Verteiler 2", "F1.1", "F2.40", "(Haus)"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    EXPECT_EQ(text.find("U F1.1"), std::string::npos) << "measurement items never print";
}

TEST_F(ReportCommand, BadInputGivesAClearMessageAndWritesNothing) {
    const fs::path pdf = dir_ / "out.pdf";
    const struct {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{"report", kFixture.string(), "-o", pdf.string()}, 2, "--light, --structure or --pro"},
        {{"report", kFixture.string(), "--light", "--object", "1", "-o", pdf.string()},
         2,
         "--object and --create go with --pro"},
        {{"report", kFixture.string(), "--pro", "--object", "2", "-o", pdf.string()},
         1,
         "item 2 is no Object"},
        {{"report", kFixture.string(), "--light"}, 2, "-o"},
        {{"report", kFixture.string(), "--light", "--detail", "all", "-o", pdf.string()},
         2,
         "full, medium or low"},
        {{"report", (dir_ / "missing.tsr").string(), "--light", "-o", pdf.string()},
         1,
         "missing.tsr"},
        {{"report", kFixture.string(), "--light", "--item", "99999", "-o", pdf.string()},
         1,
         "no item with ID 99999"},
        {{"report", kFixture.string(), "--light", "-o", (dir_ / "no" / "dir.pdf").string()},
         1,
         "dir.pdf"},
    };
    // Every case uses the same pdf path, and no case may leave the file behind.
    for (const auto& c : cases) {
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(pdf));
    }
}

TEST_F(ReportCommand, AnItemAndADetailLevelNarrowTheReport) {
    const fs::path all = dir_ / "all.pdf", one = dir_ / "one.pdf";
    // The full report is only checked for success; the narrowed one is the one read.
    ASSERT_EQ(Cli({"report", kFixture.string(), "--light", "-o", all.string()}).code, 0);
    // Item 3 is the first fuse of the first board.
    ASSERT_EQ(Cli({"report", kFixture.string(), "--light", "--item", "3", "--detail", "low", "-o",
                   one.string()})
                  .code,
              0);
    const std::string text = Tool("pdftotext '" + one.string() + "' -").value_or("");
    EXPECT_NE(text.find("F1.1"), std::string::npos);
    EXPECT_EQ(text.find("F1.2"), std::string::npos);
    // "1 / 1" means the narrowed report is a single page.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\b1\s*/\s*1\b)")));
}

// The fixture with its certificate filled in as a user would: client, a cable type, the result.
fs::path FilledCertificate(const fs::path& dir) {
    StructureDocument document;
    ReadOptions options;
    // The document is read with options.texts answering every lookup with "x"; item 1 is the
    // Object whose certificate is built.
    options.texts = [](std::string_view) { return std::string("x"); };
    EXPECT_TRUE(ReadDocument(document, kFixture, options));
    StructureNode* object = document.FindById(1);
    results::DocumentResults decoded;
    reports::CertificateSources sources;
    sources.results = &decoded;
    sources.conflictText = "Conflict";
    reports::TFileProtData_DE table;
    // The pages are built in Create mode and filled with the report data before the model is made
    // over the same table. Each Store follows ShowPage of its own page, 1 then 2.
    reports::BuildPages(document, object, reports::BuildMode::Create, table, {});
    reports::CreateReportData(document, *object, sources);
    reports::CertificateModel model(document, table, nullptr);
    model.ShowPage(1);
    // The client's text is stored as Windows-1252 bytes with a CRLF line break; the PDF must show
    // the ö as UTF-8 text.
    model.Store({reports::ControlKind::Text, 1, 4}, "Wohnbau B\xF6hm GmbH\r\nGartenweg 12", true);
    model.StoreCheck({reports::ControlKind::Check, 1, 76}, true, true);
    model.ShowPage(2);
    model.Store({reports::ControlKind::Circuits, 2, 0, 2, 1}, "NYM-J", true);
    const fs::path path = dir / "filled.tsr";
    EXPECT_TRUE(WriteDocument(document, path));
    return path;
}

std::vector<std::string> PageSizes(const fs::path& pdf) {
    const std::string info = Tool("pdfinfo -f 1 -l 100 '" + pdf.string() + "'").value_or("");
    // pdfinfo prints one size line per page in the -f/-l range. "Page 2 size: 841.89 x 595.28 pts"
    // is wider than it is high and gives landscape.
    static const std::regex size(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+))");
    std::vector<std::string> sizes;
    for (std::sregex_iterator it(info.begin(), info.end(), size), end; it != end; ++it)
        sizes.push_back(std::stod((*it)[1]) > std::stod((*it)[2]) ? "landscape" : "portrait");
    return sizes;
}

TEST_F(ReportCommand, CertificatePrintsTheEnteredDataOnEverySheet) {
    const fs::path filled = FilledCertificate(dir_);
    const fs::path pdf = dir_ / "certificate.pdf";
    const CliRun run = Cli({"report", filled.string(), "--pro", "-o", pdf.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string text = Tool("pdftotext -layout '" + pdf.string() + "' -").value_or("");
    for (const char* expected :
         {"Wohnbau B\u00f6hm GmbH", "Gartenweg 12", "NYM-J", "Verteiler 1", "F1.1", "F2.40",
          ">199.9", "Distribution board:", "INSTALLATION STRUCTURE"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
    // Each of the four sheet kinds must carry its title with its number.
    for (int sheet = 1; sheet <= 4; ++sheet) {
        const std::regex title("Test report\\s+-\\s+Sheet\\s+" + std::to_string(sheet));
        EXPECT_TRUE(std::regex_search(text, title)) << "sheet " << sheet;
    }
    // the result of the test: "no defects found" is ticked, "defects found" is not
    EXPECT_TRUE(std::regex_search(text, std::regex("X\\s+No defects found")));
    EXPECT_FALSE(std::regex_search(text, std::regex("X\\s+Defects found")));
    // object, two boards of 40 circuits (two sheets 2 and a sheet 3 each), one structure sheet
    EXPECT_EQ(PageSizes(pdf),
              (std::vector<std::string>{"portrait", "landscape", "landscape", "portrait",
                                        "landscape", "landscape", "portrait", "portrait"}));
    // The last of the eight pages is numbered within the same count.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\b8/8\b)")));

    // made afresh, the entries are gone and the measurements are still there
    const CliRun fresh = Cli({"report", filled.string(), "--pro", "--create", "-o", pdf.string()});
    ASSERT_EQ(fresh.code, 0) << fresh.err;
    const std::string freshText = Tool("pdftotext -layout '" + pdf.string() + "' -").value_or("");
    EXPECT_EQ(freshText.find("Wohnbau"), std::string::npos);
    EXPECT_NE(freshText.find(">199.9"), std::string::npos);
}

// The text of pages first to last of a PDF.
std::string PagesText(const fs::path& pdf, int first, int last) {
    return Tool("pdftotext -layout -f " + std::to_string(first) + " -l " + std::to_string(last) +
                " '" + pdf.string() + "' -")
        .value_or("");
}

// A document of two Objects for two clients: the filled house and a garage with one board.
fs::path TwoObjects(const fs::path& dir) {
    // The filled document is read back, and an Object with ID 900 and its Block 901 are added
    // under the root. One Object then has certificate data and the other has none.
    StructureDocument document;
    ReadOptions options;
    options.texts = [](std::string_view) { return std::string("x"); };
    // FilledCertificate first writes filled.tsr into the same folder, and that file is read here.
    EXPECT_TRUE(ReadDocument(document, FilledCertificate(dir), options));
    TStructItemData garage;
    garage.Type = item_type::kObject;
    garage.Name = "Garage";
    garage.ID = 900;
    // InsertChild returns the new node, which becomes the Block's parent.
    StructureNode& added = document.InsertChild(*document.Root(), garage);
    TStructItemData board;
    board.Type = item_type::kBlock;
    board.Name = "Garagenverteiler";
    board.ID = 901;
    document.InsertChild(added, board);
    const fs::path path = dir / "two.tsr";
    EXPECT_TRUE(WriteDocument(document, path));
    return path;
}

// One Object without a certificate beside one whose certificate was filled in: the filled one
// prints as entered, only the missing one is made, and stderr says which.
TEST_F(ReportCommand, CertificateMakesOnlyTheMissingObjectsData) {
    const fs::path mixed = TwoObjects(dir_);
    const fs::path pdf = dir_ / "mixed.pdf";
    const CliRun run = Cli({"report", mixed.string(), "--pro", "-o", pdf.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string text = Tool("pdftotext -layout '" + pdf.string() + "' -").value_or("");
    for (const char* expected : {"Wohnbau B\u00f6hm GmbH", "NYM-J", "Garagenverteiler"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // stderr names the Object whose data had to be made. It never names the house, whose entries
    // are used as they are.
    EXPECT_NE(run.err.find("'Garage'"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Haus"), std::string::npos) << run.err;
}

// Made for the whole document, each Object's certificate is a complete set of its own: sheets 1
// to 4, numbered within the set, its structure sheet drawn from the Object down.
TEST_F(ReportCommand, EveryObjectGetsItsOwnCompleteCertificate) {
    const fs::path pdf = dir_ / "two.pdf";
    const CliRun run = Cli({"report", TwoObjects(dir_).string(), "--pro", "-o", pdf.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    // the house: sheet 1, two boards of two sheets 2 and a sheet 3 each, its structure sheet
    for (int page = 1; page <= 8; ++page) {
        // Each page is read alone, so the n/8 found belongs to that page.
        const std::string text = PagesText(pdf, page, page);
        EXPECT_TRUE(std::regex_search(text, std::regex("\\b" + std::to_string(page) + "/8\\b")))
            << "house page " << page << "\n"
            << text;
    }
    // Page 8, the house's structure sheet, starts at the house: no garage and no root item.
    const std::string houseTree = PagesText(pdf, 8, 8);
    EXPECT_NE(houseTree.find("Verteiler 1"), std::string::npos) << houseTree;
    EXPECT_EQ(houseTree.find("Garage"), std::string::npos) << houseTree;
    EXPECT_EQ(houseTree.find("All items"), std::string::npos) << houseTree;
    // the garage: sheet 1, one sheet 2, a sheet 3 and its own structure sheet
    for (int page = 1; page <= 4; ++page) {
        // The garage's pages follow as 9 to 12, numbered 1/4 to 4/4 within their own set.
        const std::string text = PagesText(pdf, 8 + page, 8 + page);
        EXPECT_TRUE(std::regex_search(text, std::regex("\\b" + std::to_string(page) + "/4\\b")))
            << "garage page " << page << "\n"
            << text;
    }
    // Eight house pages and four garage pages, and nothing else.
    EXPECT_EQ(PageSizes(pdf).size(), 12u);
    const std::string garageTree = PagesText(pdf, 12, 12);
    EXPECT_TRUE(std::regex_search(garageTree, std::regex("Structure of the installation")));
    EXPECT_NE(garageTree.find("Garagenverteiler"), std::string::npos) << garageTree;
    EXPECT_EQ(garageTree.find("Verteiler 1"), std::string::npos) << garageTree;
    EXPECT_EQ(garageTree.find("All items"), std::string::npos) << garageTree;
}

// The circuit table heads its columns with the real symbols, and the English certificate has
// no German label left.
TEST_F(ReportCommand, CertificateLabelsAreInTheLanguageWithTheirSymbols) {
    const fs::path pdf = dir_ / "labels.pdf";
    const CliRun run =
        Cli({"report", FilledCertificate(dir_).string(), "--pro", "-o", pdf.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string circuits = PagesText(pdf, 2, 2);
    // Δ and Ω must print as themselves, not spelled out in the plain-text forms checked below.
    for (const char* symbol : {"I\u0394n", "t\u0394", "\u0394U", "\u03A9", "M\u03A9"})
        EXPECT_NE(circuits.find(symbol), std::string::npos) << symbol << "\n" << circuits;
    for (const char* spelled : {"I dn", "Ohm", "dU"})
        EXPECT_EQ(circuits.find(spelled), std::string::npos) << spelled;
    const std::string text = Tool("pdftotext '" + pdf.string() + "' -").value_or("");
    // Parts of German labels, none of which may show anywhere in the English certificate.
    for (const char* german : {"Pr\u00fcf", "Auftrag", "Gem\u00e4\u00df", "Anlage", "Stromkreis",
                               "Verwendete", "Besichtigen", "Erproben", "Messen", "Seite", "Blatt",
                               "Unterschrift", "Datum", "Z\u00e4hler", "Ergebnis",
                               "Erl\u00e4uterungen", "Zielbezeichnung", "Fehler", "M\u00e4ngel"})
        EXPECT_EQ(text.find(german), std::string::npos) << german;
    for (const char* english : {"Test report", "Customer no.:", "Client:", "Inspection:",
                                "Meter reading:", "Page", "Circuit designation"})
        EXPECT_NE(text.find(english), std::string::npos) << english;
}

// With the German language chosen in the settings, the same certificate speaks German.
TEST_F(ReportCommand, GermanSettingsGiveTheGermanCertificate) {
    const fs::path home = dir_ / "home";
    fs::create_directories(home / "config");
    {
        // A settings file in the home's config folder picks German. The program is then run as a
        // process of its own with this home.
        std::ofstream settings(home / "config" / "Varnel Desk.ini");
        settings << "[Software\\Varnel Desk]\nLanguage=s:DEUTSCH\n";
    }
    const fs::path pdf = dir_ / "german.pdf";
    const std::string cli = TESSARO_CLI_PROGRAM;
    // With && echo written, the shell exits with the report's status when the report fails, so
    // Tool returns nullopt unless the PDF was made.
    const auto written = Tool("TESSARO_HOME='" + home.string() + "' '" + cli + "' report '" +
                              FilledCertificate(dir_).string() + "' --pro -o '" + pdf.string() +
                              "' && echo written");
    ASSERT_TRUE(written);
    const std::string text = Tool("pdftotext '" + pdf.string() + "' -").value_or("");
    // Labels a German certificate must carry, Δ included, while none of the English ones below may
    // appear.
    for (const char* german : {"Pr\u00fcfprotokoll", "Gem\u00e4\u00df ZVEH", "Auftraggeber:",
                               "Stromkreisverteiler:", "I\u0394n", "Seite", "Z\u00e4hlerstand:"})
        EXPECT_NE(text.find(german), std::string::npos) << german;
    for (const char* english : {"Test report", "Client:", "Page", "acc. to"})
        EXPECT_EQ(text.find(english), std::string::npos) << english;
}

// Each Object's boards print under that Object, and every page names the document, the day
// and its number in the program's language.
TEST_F(ReportCommand, StructurePrintPagesNameTheirDocumentDateAndNumber) {
    const fs::path file = TwoObjects(dir_);
    const struct {
        const char* language;  // empty: the program's default
        const char* page;
        const char* date;
    } cases[] = {{"", "Page", R"(\b\d{1,2}/\d{1,2}/\d{4}\b)"},
                 {"DEUTSCH", "Seite", R"(\b\d{2}\.\d{2}\.\d{4}\b)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const fs::path home = dir_ / (std::string("home-") + c.page);
        fs::create_directories(home / "config");
        // Only a named language writes a settings file; the default case runs on an empty home.
        if (*c.language) {
            std::ofstream settings(home / "config" / "Varnel Desk.ini");
            settings << "[Software\\Varnel Desk]\nLanguage=s:" << c.language << "\n";
        }
        const fs::path pdf = dir_ / (std::string(c.page) + ".pdf");
        const std::string cli = TESSARO_CLI_PROGRAM;
        ASSERT_TRUE(Tool("TESSARO_HOME='" + home.string() + "' '" + cli + "' report '" +
                         file.string() + "' --structure -o '" + pdf.string() +
                         "' && echo written"));
        const std::string text = Tool("pdftotext -layout '" + pdf.string() + "' -").value_or("");
        // The page band is the file name, a date in the language's format, then "Page 1 / N" or
        // "Seite 1 / N". For German the date is two digits, dot, two digits, dot, four digits.
        const std::regex band(std::string(R"(two\.tsr\s+)") + c.date + R"(\s+)" + c.page +
                              R"( 1 / \d+)");
        EXPECT_TRUE(std::regex_search(text, band)) << text;
        // The board is searched for from the garage's heading on, so it must come after it.
        const std::size_t garage = text.find("(Garage)");
        ASSERT_NE(garage, std::string::npos);
        EXPECT_NE(text.find("Garagenverteiler", garage), std::string::npos)
            << "the garage's board follows the garage's own heading";
    }
}

// The installed command line runs without the desktop libraries and hands drawing to the
// program beside it; what a script sees (the file, the exit code, the messages) is the same.
TEST_F(ReportCommand, TheCommandLineHandsDrawingToTheDrawingProgram) {
    const fs::path pdf = dir_ / "handed.pdf";
    const std::string cli = TESSARO_CLI_PROGRAM;
    // The whole stdout must be "written\n", so the report itself prints nothing on stdout.
    const auto written = Tool("'" + cli + "' report '" + kFixture.string() + "' --light -o '" +
                              pdf.string() + "' && echo written");
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, "written\n");
    const auto text = Tool("pdftotext '" + pdf.string() + "' -");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Gartenweg 12"), std::string::npos) << *text;

    // Without -o the report is refused. 2>&1 puts stderr into the captured text and the echo adds
    // the exit code, while Tool sees only the echo's success.
    const auto refused =
        Tool("'" + cli + "' report '" + kFixture.string() + "' --light 2>&1; echo \"exit $?\"");
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("tessaro-cli report:"), std::string::npos) << *refused;
    EXPECT_NE(refused->find("exit 2"), std::string::npos) << *refused;
}

TEST_F(ReportCommand, ADeepChainPrintsBoundedAndSaysWhereItStopped) {
    // An Object, a Block and a chain of Floors below it, deeper than the tree shows.
    std::string file = test_support::DeepChainDocument(600);
    // The item named L2 is changed from type 11 to type 2, which makes it the Block the comment
    // above speaks of.
    const std::string blockLine = "Name: L2\r\nType: 11\r\n";
    file.replace(file.find(blockLine), blockLine.size(), "Name: L2\r\nType: 2\r\n");
    const fs::path deep = dir_ / "deep.TSR";
    ASSERT_EQ(WriteFileAtomically(deep, file), "");
    for (const char* kind : {"--structure", "--pro"}) {
        SCOPED_TRACE(kind);
        const fs::path pdf = dir_ / "deep.pdf";
        std::vector<std::string> args{"report", deep.string(), kind, "-o", pdf.string()};
        // --pro is run with --create, building the certificate from the structure.
        if (std::string(kind) == "--pro") args.push_back("--create");
        const CliRun run = Cli(args);
        ASSERT_EQ(run.code, 0) << run.err;
        // stderr must say that printing stopped at 500 levels.
        EXPECT_NE(run.err.find("500 levels"), std::string::npos) << run.err;
        // Each page repeats a few path rows at most: a few hundred pages of a tree drawn once,
        // where the whole path on every page made hundreds of megabytes.
        std::error_code error;
        // 20u << 20 is 20 MiB, the bound on the PDF's size.
        EXPECT_LT(fs::file_size(pdf, error), 20u << 20);
    }
}

}  // namespace
}  // namespace tessaro::cli
