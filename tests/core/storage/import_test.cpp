/*
 * Exercises the import of the instrument's text export and the unpacking of zipped documents
 * through their public functions, with fixed inputs and expected outputs. The helpers HexValue,
 * SplitFunctionLine and MeasurementNameOf are checked alone, then ConvertImportFile turns a
 * fixture into the text document format, and ImportDocument writes that intermediate file and
 * reads it into a StructureDocument. The PackedDocuments fixture builds archives with libzip in a
 * fresh temporary folder per test, and the tests check that UnpackDocument either writes the
 * document and its attachment folder whole or, on any refused or damaged entry, leaves every file
 * beside the archive unchanged.
 */
#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <functional>
#include <map>

#include "core/common/file_io.h"
#include "core/storage/kvt_import.h"
#include "core/storage/packed_document.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;
// Holds import.kvt, the fixture that the conversion and import tests share.
const fs::path kData = fs::path(TESSARO_TEST_DATA_DIR) / "storage";

// Text lookup for the keys the converter and unpacker ask for; any other key gives "**", so an
// unexpected key shows up in the output.
TextLookup Texts() {
    return [](std::string_view key) {
        if (key == "Result_10") return std::string("Result");
        if (key == "UnKnown_15") return std::string("Unknown");
        if (key == "AllItems_15") return std::string("All items");
        if (key == "msgOverWriteFile_50") return std::string("exists. Replace?");
        return std::string("**");
    };
}

// Non-hex characters count as the digit zero rather than ending the number: "1g" is 1*16+0 = 16
// and "zz" is 0. The value wraps to 32 bits, so "FFFFFFFF" reads as -1 and the ninth digit of
// "123456789" is shifted out, leaving 0x23456789.
TEST(HexValue, LenientDigits) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {{"", 0},
                          {"0", 0},
                          {"1a", 26},
                          {"1A", 26},
                          {"FFFF", 65535},
                          {"ffff", 65535},
                          {"1g", 16},
                          {"zz", 0},
                          {"2710", 10000},
                          {"FFFFFFFF", -1},
                          {"123456789", 0x23456789}};
    for (const Case& c : cases)
        EXPECT_EQ(HexValue(c.text), c.value) << c.text;
}

// For type 22 the fifth field is cut into pieces of 8, 5, 16 and 7 characters plus an empty fifth
// piece, each written as its own line with the piece number appended; the 36 characters fill the
// first four exactly and "tail" is dropped.
TEST(SplitFunctionLine, PiecesOfTheFifthField) {
    const auto lines = SplitFunctionLine("F;22;1;0;ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789;tail;");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "F;22;1;0;ABCDEFGH;1;");
    EXPECT_EQ(lines[1], "F;22;1;0;IJKLM;2;");
    EXPECT_EQ(lines[2], "F;22;1;0;NOPQRSTUVWXYZ012;3;");
    EXPECT_EQ(lines[3], "F;22;1;0;3456789;4;");
    EXPECT_EQ(lines[4], "F;22;1;0;;5;");
    // Type 24 keeps one piece of two characters; a line with fewer than five fields and a type
    // without a split rule both come back unchanged.
    EXPECT_EQ(SplitFunctionLine("F;24;a;b;XYZ"), std::vector<std::string>{"F;24;a;b;XY;1;"});
    EXPECT_EQ(SplitFunctionLine("F;22;short"), std::vector<std::string>{"F;22;short"});
    EXPECT_EQ(SplitFunctionLine("F;12;1;0;abc;"), std::vector<std::string>{"F;12;1;0;abc;"});
}

// Only a line with the PN code yields a name: the leading "#L1#CB" codes are skipped, a doubled
// "##" gives one '#', as "RCD##1" becomes "RCD#1", and a PR line gives an empty name.
TEST(MeasurementName, FirstTextRunOfAnNLine) {
    EXPECT_EQ(MeasurementNameOf("X#PN#L1#CBLoop impedance"), "Loop impedance");
    EXPECT_EQ(MeasurementNameOf("X#PNRCD##1#FBbold"), "RCD#1");
    EXPECT_EQ(MeasurementNameOf("X#PR#L1Value"), "");
}

// CalDate is set before the call to show that fields the file does not carry keep their old value.
TEST(ConvertImportFile, HeaderStructureAndResults) {
    TInstrumentData instrument;
    instrument.CalDate = "kept";
    const std::string converted =
        ConvertImportFile(ReadFileBytes(kData / "import.kvt").value(), instrument, Texts());
    EXPECT_EQ(instrument.InstrClass, "61");
    // FirmData joins the address lines with a bare CR.
    EXPECT_EQ(instrument.FirmData, "Maker\rRoad 5");
    EXPECT_EQ(instrument.CalDate, "kept");
    // Structure IDs are read as hex, so "2710" becomes 10000 and parent "FFFF" becomes 65535;
    // measurements get IDs counted from 5000 and no BID. A measurement without its own name takes
    // the Result_10 text, and each FP line is split as in SplitFunctionLine. Structure items end
    // with a separator counting from 0, measurements with one carrying their ID.
    const std::string expectedItems =
        "$StructureItems%\r\n"
        "ID: 1\r\nPID: -1\r\nBID: -1\r\nName: House\r\nType: 1\r\n----------0\r\n"
        "ID: 10000\r\nPID: 1\r\nBID: -1\r\nName: Board\r\nType: 2\r\n----------1\r\n"
        "ID: 26\r\nPID: 65535\r\nBID: -1\r\nName: Odd\r\nType: 22\r\n----------2\r\n"
        "ID: 5000\r\nPID: 10000\r\nName: Loop impedance\r\nType: 23\r\n"
        "ResText: X#PN#L1#CBLoop impedance\r\nResText: D;01;02;03;04;05;06\r\n"
        "FP_String: F;22;1;0;ABCDEFGH;1;\r\nFP_String: F;22;1;0;IJKLM;2;\r\nFP_String: "
        "F;22;1;0;NOPQRSTUVWXYZ012;3;\r\n"
        "FP_String: F;22;1;0;3456789;4;\r\nFP_String: F;22;1;0;;5;\r\n----------5000\r\n"
        "ID: 5001\r\nPID: 1\r\nName: Result\r\nType: 23\r\nResText: "
        "X#PR#L1Value\r\n----------5001\r\n";
    // Only the part from the items header on is compared, so header lines before it may change
    // without failing this test.
    ASSERT_NE(converted.find("$StructureItems%"), std::string::npos);
    EXPECT_EQ(converted.substr(converted.find("$StructureItems%")), expectedItems);
}

// Each file holds one structure item whose type line varies: only the leading two characters count
// ("01xyz" gives 1), and a zero or empty type falls back to 22.
TEST(ConvertImportFile, TypeCodes) {
    struct Case {
        const char* typeLine;
        int type;
    };
    const Case cases[] = {{"0B", 11}, {"2B", 22}, {"00", 22}, {"2A", 42}, {"01xyz", 1}, {"", 22}};
    for (const Case& c : cases) {
        TInstrumentData instrument;
        const std::string file = std::string(">>MWH<<\n>>>SER\n>>MST<<\n5\nFFFF\nFFFF\nN\n") +
                                 c.typeLine + "\n>+<\n>>>SER\n";
        const std::string converted = ConvertImportFile(file, instrument, Texts());
        EXPECT_NE(converted.find("Type: " + std::to_string(c.type) + "\r\n"), std::string::npos)
            << c.typeLine;
    }
}

// Without the markers nothing is read into the instrument and the output stops right after the
// items header.
TEST(ConvertImportFile, MissingMarkersStopTheConversion) {
    TInstrumentData instrument;
    instrument.InstrName = "unchanged";
    const std::string converted = ConvertImportFile("01.99\r\nno markers\r\n", instrument, Texts());
    EXPECT_EQ(instrument.InstrName, "unchanged");
    EXPECT_TRUE(converted.ends_with("$StructureItems%\r\n"));
    // A measurement whose end marker is missing is not written.
    const std::string cut = ConvertImportFile(
        ">>MWH<<\n>>>SER\n>>MST<<\n>>>SER\n>>MRA<<\nP1\nX#PNa\n", instrument, Texts());
    // The measurement opened by the MRA marker has no closing marker, so its first ID 5000 never
    // appears.
    EXPECT_EQ(cut.find("ID: 5000"), std::string::npos);
}

// The intermediate file is named from the number passed as the fourth argument, here "#Import1#".
TEST(ImportDocument, ReadsTheConvertedDocument) {
    const fs::path results = fs::temp_directory_path() / "tessaro_import_results";
    fs::remove_all(results);
    StructureDocument document;
    TInstrumentData instrument;
    ReadOptions options;
    options.texts = Texts();
    const ImportResult result =
        ImportDocument(document, kData / "import.kvt", results, 1, instrument, options);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.intermediateFile, results / "#Import1#");
    EXPECT_TRUE(fs::exists(result.intermediateFile));
    // The document takes the import file's path with the TSR extension and counts as never saved,
    // so the first save goes through the usual save path.
    EXPECT_EQ(document.path, kData / "import.TSR");
    EXPECT_FALSE(document.savedOnce);
    EXPECT_EQ(document.instrumentData.InstrClass, "61");
    const StructureNode& board = *document.FindById(10000);
    EXPECT_EQ(board.Parent()->Text(), "House");
    ASSERT_EQ(board.ChildCount(), 1u);
    EXPECT_EQ(board.Child(0).Text(), "Loop impedance");
    // The date line "D;01;02;03;04;05;06" from the fixture is read back as "X#PD01.02.03  04:05".
    EXPECT_EQ(board.Child(0).data.ResultLines[1], "X#PD01.02.03  04:05");
    // Item 26 names parent 65535, which does not exist, so it is hung under an item carrying the
    // UnKnown_15 text.
    EXPECT_EQ(document.FindById(26)->Parent()->Text(), "Unknown");
    fs::remove_all(results);
}

// Each test gets its own folder named after it, so tests never share leftovers; the archive sits
// in "inner" so that an entry escaping one level lands in folder_ where the tests look for it.
class PackedDocuments : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("tessaro_tsrx_" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "inner");
    }
    void TearDown() override { fs::remove_all(folder_); }
    // stored: no compression, so that a test can damage an entry's bytes; link: the entry
    // of that name is marked as a symbolic link.
    fs::path Pack(const std::vector<std::pair<std::string, std::string>>& entries,
                  bool stored = false, const std::string& link = "") {
        const fs::path archive = folder_ / "inner" / "Plant.TSRX";
        int error = 0;
        zip_t* zip = zip_open(archive.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        for (const auto& [name, text] : entries) {
            // A zero freep flag means libzip does not own the buffer; the entries must stay alive
            // until zip_close, which reads them, and they do because the vector outlives this
            // function's body.
            zip_source_t* source = zip_source_buffer(zip, text.data(), text.size(), 0);
            // Raw encoding keeps the name's bytes as given, so hostile names such as
            // "..\\evil.txt" reach the archive unaltered.
            const zip_int64_t index =
                zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_RAW);
            if (stored) zip_set_file_compression(zip, index, ZIP_CM_STORE, 0);
            if (name == link) {
                // The Unix file mode sits in the high 16 bits of the external attributes; 0120777
                // is a symbolic link mode.
                zip_file_set_external_attributes(zip, index, 0, ZIP_OPSYS_UNIX,
                                                 static_cast<zip_uint32_t>(0120777) << 16);
            }
        }
        zip_close(zip);
        return archive;
    }
    fs::path folder_;
};

// A null confirmation callback is passed; with no existing document the question is never needed.
TEST_F(PackedDocuments, UnpacksTheDocumentAndItsAttachments) {
    const fs::path archive = Pack({{"Plant.TSR", "doc"}, {".Plant.TSR_data/Hall_1_a.jpg", "img"}});
    const UnpackResult result = UnpackDocument(archive, nullptr);
    ASSERT_TRUE(result.Unpacked()) << result.error;
    EXPECT_EQ(result.document, folder_ / "inner" / "Plant.TSR");
    EXPECT_EQ(ReadFileBytes(folder_ / "inner" / ".Plant.TSR_data" / "Hall_1_a.jpg"), "img");
}

// Declining leaves the old document; confirming replaces it and also removes the old attachment
// folder, because the archive carries none.
TEST_F(PackedDocuments, AnExistingDocumentIsReplacedOnlyWhenConfirmed) {
    const fs::path archive = Pack({{"Plant.TSR", "new"}});
    WriteFileAtomically(folder_ / "inner" / "Plant.TSR", "old");
    WriteFileAtomically(folder_ / "inner" / ".Plant.TSR_data" / "stale_1_x", "s");
    fs::path asked;
    EXPECT_EQ(UnpackDocument(archive,
                             [&](const fs::path& existing) {
                                 asked = existing;
                                 return false;
                             })
                  .outcome,
              UnpackResult::Outcome::kDeclined);
    EXPECT_EQ(ReadFileBytes(folder_ / "inner" / "Plant.TSR"), "old");
    EXPECT_EQ(asked, folder_ / "inner" / "Plant.TSR");
    ASSERT_TRUE(UnpackDocument(archive, [](const fs::path&) { return true; }).Unpacked());
    EXPECT_EQ(ReadFileBytes(folder_ / "inner" / "Plant.TSR"), "new");
    EXPECT_FALSE(fs::exists(folder_ / "inner" / ".Plant.TSR_data"));
    // The question puts the file name, spaces and the msgOverWriteFile_50 text together.
    EXPECT_EQ(OverwriteQuestion(folder_ / "Plant.TSR", Texts()),
              "Plant.TSR        exists. Replace?");
}

// Each hostile name escapes the folder by a parent step, an absolute path, a backslash or a drive
// letter. The valid Plant.TSR in the same archive is not written either, so every entry is checked
// before any is unpacked.
TEST_F(PackedDocuments, HostileEntriesRefuseTheWholeArchive) {
    for (const char* hostile :
         {"../evil.txt", "/tmp/evil.txt", "a/../../evil.txt", "..\\evil.txt", "C:evil.txt"}) {
        const fs::path archive = Pack({{"Plant.TSR", "doc"}, {hostile, "bad"}});
        const UnpackResult result = UnpackDocument(archive, nullptr);
        EXPECT_EQ(result.outcome, UnpackResult::Outcome::kFailed) << hostile;
        EXPECT_NE(result.error.find("refused entry"), std::string::npos) << hostile;
        EXPECT_FALSE(fs::exists(folder_ / "evil.txt")) << hostile;
        EXPECT_FALSE(fs::exists(folder_ / "inner" / "Plant.TSR"))
            << hostile << ": nothing is written";
    }
}

TEST_F(PackedDocuments, AnArchiveWithoutTheDocumentSaysSo) {
    const fs::path archive = Pack({{"Other.TSR", "doc"}});
    const UnpackResult result = UnpackDocument(archive, nullptr);
    EXPECT_EQ(result.outcome, UnpackResult::Outcome::kFailed);
    // The failure carries a text key for the message rather than only an error string.
    EXPECT_EQ(result.messageKey, "msgFileNotExist_35");
}

TEST_F(PackedDocuments, ADocumentThatIsInTheArchiveTwiceIsNamedAsSuch) {
    // libzip never writes one name twice: the second name is changed in the archive's bytes.
    const fs::path archive = Pack({{"Plant.TSR", "first"}, {"Plant.TSQ", "second"}}, true);
    // The archive is stored uncompressed, so both names appear as plain bytes in the local and
    // central headers. Both spellings are 9 characters long, so every offset in the archive stays
    // valid after the swap.
    std::string bytes = ReadFileBytes(archive).value();
    for (size_t at = bytes.find("Plant.TSQ"); at != std::string::npos;
         at = bytes.find("Plant.TSQ", at))
        bytes.replace(at, 9, "Plant.TSR");
    ASSERT_EQ(WriteFileAtomically(archive, bytes), "");
    const UnpackResult result = UnpackDocument(archive, nullptr);
    EXPECT_EQ(result.outcome, UnpackResult::Outcome::kFailed);
    EXPECT_NE(result.error.find("'Plant.TSR': it is in the archive twice"), std::string::npos)
        << result.error;
    EXPECT_FALSE(fs::exists(folder_ / "inner" / "Plant.TSR"));
}

// What sits in the archive's folder: every file below it with its bytes, links as links.
std::map<std::string, std::string> FolderContents(const fs::path& folder) {
    // recursive_directory_iterator does not follow directory links by default, so a link is
    // recorded with its target and the folder it points to is not walked; folders themselves are
    // not recorded.
    std::map<std::string, std::string> contents;
    for (auto it = fs::recursive_directory_iterator(folder);
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), folder).generic_string();
        if (it->is_symlink()) {
            contents[relative] = "-> " + fs::read_symlink(it->path()).string();
        } else if (it->is_regular_file()) {
            // An unreadable file shows as "?" instead of ending the comparison.
            contents[relative] = ReadFileBytes(it->path()).value_or("?");
        }
    }
    return contents;
}

// The old document, its attachment and a link to a folder outside are in place before each case;
// after the failing unpack the folder must match byte for byte, the archive must be unchanged and
// the outside folder must stay empty.
TEST_F(PackedDocuments, AFailingArchiveLeavesTheOldDocumentAndItsAttachmentsAsTheyWere) {
    const fs::path inner = folder_ / "inner";
    WriteFileAtomically(inner / "Plant.TSR", "old document");
    WriteFileAtomically(inner / ".Plant.TSR_data" / "Hall_1_a.jpg", "old picture");
    fs::create_directories(folder_ / "outside");
    fs::create_directory_symlink(folder_ / "outside", inner / "linked");

    // 3,000,000 bytes, above the 2 MiB limit set below.
    const std::string big(3000000, 'z');
    struct Case {
        const char* what;
        std::function<fs::path()> make;
        const char* error;
    };
    const Case cases[] = {
        {"a damaged entry",
         [&] {
             const fs::path archive = Pack(
                 {{"Plant.TSR", "new document"}, {".Plant.TSR_data/Hall_1_a.jpg", "new picture"}},
                 true);
             std::string bytes = ReadFileBytes(archive).value();
             bytes[bytes.find("new picture")] = 'N';  // the checksum no longer fits
             WriteFileAtomically(archive, bytes);
             return archive;
         },
         "damaged entry"},
        {"an entry named like the archive",
         [&] {
             // Entry name differs from the archive's name only in case.
             return Pack({{"Plant.TSR", "new"}, {"plant.tsrx", "19 bytes of nothing"}});
         },
         "replace the archive itself"},
        {"a symbolic link",
         [&] {
             return Pack({{"Plant.TSR", "new"}, {"evil", "/etc/passwd"}}, false, "evil");
         },
         "symbolic link"},
        {"a folder on the way that is a link",
         [&] {
             return Pack({{"Plant.TSR", "new"}, {"linked/x.txt", "through the link"}});
         },
         "symbolic link"},
        {"more than the limit",
         [&] {
             return Pack({{"Plant.TSR", "new"}, {"big.bin", big}});
         },
         "expands to more than"},
    };
    StorageLimits limits;
    // 2 << 20 is 2,097,152 bytes.
    limits.maxUnpackedBytes = 2 << 20;
    for (const Case& c : cases) {
        const fs::path archive = c.make();
        const std::string archiveBytes = ReadFileBytes(archive).value();
        // The archive itself is left out, as each case writes a new one in the same place.
        auto before = FolderContents(inner);
        before.erase("Plant.TSRX");
        bool asked = false;
        // The callback confirms, so a failure comes from the archive and not from a refused
        // replacement.
        const UnpackResult result = UnpackDocument(
            archive,
            [&](const fs::path&) {
                asked = true;
                return true;
            },
            limits);
        EXPECT_EQ(result.outcome, UnpackResult::Outcome::kFailed) << c.what;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << c.what << ": " << result.error;
        auto after = FolderContents(inner);
        after.erase("Plant.TSRX");
        EXPECT_EQ(after, before) << c.what;
        EXPECT_EQ(ReadFileBytes(archive), archiveBytes) << c.what;
        EXPECT_TRUE(fs::is_empty(folder_ / "outside")) << c.what;
    }
}

// 40 MiB of zeros compress to under 1 MiB; the default limits refuse the archive by its ratio of
// unpacked to packed size before anything is written.
TEST_F(PackedDocuments, AnArchiveThatExpandsFarBeyondItsSizeIsRefusedBeforeWriting) {
    const fs::path archive =
        Pack({{"Plant.TSR", "doc"}, {"zeros.bin", std::string(40 << 20, '\0')}});
    ASSERT_LT(fs::file_size(archive), 1u << 20);
    const UnpackResult result = UnpackDocument(archive, nullptr);
    EXPECT_EQ(result.outcome, UnpackResult::Outcome::kFailed);
    EXPECT_NE(result.error.find("times its size"), std::string::npos) << result.error;
    EXPECT_FALSE(fs::exists(folder_ / "inner" / "Plant.TSR"));
    EXPECT_FALSE(fs::exists(folder_ / "inner" / "zeros.bin"));
}

// The attachment folder is a link to a folder outside holding keep.txt; unpacking must swap the
// link for a real folder, leave keep.txt alone and leave no ".tessaro-unpack" working entry beside
// the document.
TEST_F(PackedDocuments, AReplacedAttachmentFolderThatIsALinkIsReplacedNotWrittenThrough) {
    const fs::path inner = folder_ / "inner";
    WriteFileAtomically(inner / "Plant.TSR", "old");
    fs::create_directories(folder_ / "outside");
    WriteFileAtomically(folder_ / "outside" / "keep.txt", "keep");
    fs::create_directory_symlink(folder_ / "outside", inner / ".Plant.TSR_data");
    const fs::path archive =
        Pack({{"Plant.TSR", "new"}, {".Plant.TSR_data/Hall_1_a.jpg", "picture"}});
    ASSERT_TRUE(UnpackDocument(archive, [](const fs::path&) { return true; }).Unpacked());
    EXPECT_FALSE(fs::is_symlink(inner / ".Plant.TSR_data"));
    EXPECT_EQ(ReadFileBytes(inner / ".Plant.TSR_data" / "Hall_1_a.jpg"), "picture");
    EXPECT_EQ(FolderContents(folder_ / "outside"),
              (std::map<std::string, std::string>{{"keep.txt", "keep"}}));
    EXPECT_EQ(ReadFileBytes(inner / "Plant.TSR"), "new");
    for (const auto& entry : fs::directory_iterator(inner)) {
        EXPECT_EQ(entry.path().filename().string().find(".tessaro-unpack"), std::string::npos);
    }
}

// The extension check is case-exact: "TSRX" and "tsrx" pass, a mixed spelling does not.
TEST(PackedDocumentPaths, OnlyTheTwoSpellingsArePacked) {
    EXPECT_TRUE(IsPackedDocumentPath("a/Plant.TSRX"));
    EXPECT_TRUE(IsPackedDocumentPath("a/Plant.tsrx"));
    EXPECT_FALSE(IsPackedDocumentPath("a/Plant.Tsrx"));
    EXPECT_FALSE(IsPackedDocumentPath("a/Plant.KVT"));
    // The target keeps the folder and stem and takes the TSR extension.
    EXPECT_EQ(PackedDocumentTarget("a/Plant.TSRX"), fs::path("a/Plant.TSR"));
}

}  // namespace
}  // namespace tessaro
