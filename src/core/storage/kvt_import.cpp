/*
 * Turns an import file into the text of a document file and reads that text into a document.
 * ConvertImportFile walks the bytes once with Lines, which only moves forward, so the >>MWH<<
 * header, the >>MST<< item records and the >>MRA<< measurement blocks are found only in that
 * order. A missing section marker ends the conversion with what has been written so far.
 * ImportDocument first writes the converted text to an intermediate file and gives the caller's
 * instrument data the imported header only after that write succeeds.
 */
#include "core/storage/kvt_import.h"

#include <array>
#include <system_error>

#include "core/common/ascii.h"
#include "core/common/file_io.h"
#include "core/text/language_texts.h"

namespace tessaro {
namespace {

constexpr std::string_view kNewLine = "\r\n";

// Pieces of the fifth field of an "F" line: (first character from 1, length).
struct Piece {
    int first;
    int length;
};
// The code is compared with the two characters at indexes 2 and 3 of an "F" line.
struct SplitRule {
    std::string_view code;
    std::vector<Piece> pieces;
};
// A piece that starts past the end of the field comes out empty, and a piece running past the end
// is cut there.
const std::array<SplitRule, 6> kSplitRules = {{
    {"22", {{1, 8}, {9, 5}, {14, 16}, {30, 29}, {59, 16}}},
    {"23", {{1, 7}, {8, 3}, {11, 8}, {19, 29}, {48, 13}}},
    {"24", {{1, 2}}},
    {"30", {{1, 7}, {8, 7}, {15, 3}, {18, 2}, {20, 11}, {31, 5}, {36, 5}, {41, 2}}},
    {"31", {{1, 7}, {8, 5}, {13, 2}, {15, 11}, {26, 5}, {31, 5}, {36, 2}}},
    {"32", {{1, 7}, {8, 4}, {12, 2}, {14, 8}, {22, 3}, {25, 5}, {30, 2}}},
}};

struct InstrumentLine {
    std::string_view prefix;
    // The TInstrumentData string that takes the line's value through instrument.*field.
    std::string TInstrumentData::*field;
    bool blockOfData;  // bytes below 30 dropped, "_" turned into a carriage return
};
// The value is the rest of the line after its three-character prefix.
constexpr std::array kHeaderLines = {
    InstrumentLine{"01.", &TInstrumentData::InstrClass, false},
    InstrumentLine{"02.", &TInstrumentData::InstrName, false},
    InstrumentLine{"03.", &TInstrumentData::ModelText, false},
    InstrumentLine{"04.", &TInstrumentData::FwVersion, false},
    InstrumentLine{"05.", &TInstrumentData::HwVersion, false},
    InstrumentLine{"06.", &TInstrumentData::Info06, false},
    InstrumentLine{"07.", &TInstrumentData::SerialNo, false},
    InstrumentLine{"08.", &TInstrumentData::FirmData, true},
    InstrumentLine{"09.", &TInstrumentData::UserData, true},
    InstrumentLine{"10.", &TInstrumentData::DocVersion, false},
    InstrumentLine{"11.", &TInstrumentData::CalDate, false},
};

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != text.npos;
}

// Splits on CR LF, lone CR or lone LF. The position only moves forward, so each skip also consumes
// the line it stops on.
class Lines {
public:
    explicit Lines(std::string_view bytes) : bytes_(bytes) {}
    bool Next(std::string_view& line) {
        if (pos_ >= bytes_.size()) return false;
        size_t end = bytes_.find_first_of("\r\n", pos_);
        if (end == std::string_view::npos) end = bytes_.size();
        line = bytes_.substr(pos_, end - pos_);
        pos_ = end;
        if (pos_ < bytes_.size()) {
            // CR LF counts as one line end, so "\r\r\n" yields one extra empty line.
            if (bytes_[pos_] == '\r' && pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '\n')
                ++pos_;
            ++pos_;
        }
        return true;
    }
    // Past the end a line reads empty, as the import always read its files.
    std::string_view NextOrEmpty() {
        std::string_view line;
        return Next(line) ? line : std::string_view();
    }
    bool SkipTo(std::string_view marker) {
        std::string_view line;
        while (Next(line)) {
            // The line is compared after TrimSpaces, so a marker surrounded by spaces still
            // matches.
            if (TrimSpaces(line) == marker) return true;
        }
        return false;
    }
    bool SkipToContaining(std::string_view marker) {
        std::string_view line;
        while (Next(line)) {
            if (Contains(line, marker)) return true;
        }
        return false;
    }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

void Keyed(std::string& out, std::string_view key, std::string_view value) {
    out += key;
    out += value;
    out += kNewLine;
}

int32_t NumberOrNone(std::string_view line) {
    // An empty line and "FFFF" both mean no reference and give -1.
    if (line.empty() || line == "FFFF") return -1;
    return HexValue(line);
}

}  // namespace

int32_t HexValue(std::string_view text) {
    uint32_t value = 0;  // wraps like the 32-bit arithmetic of the files' writers
    for (char c : text) {
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
        // Past eight digits the value wraps modulo 2^32. The cast then reads the top bit as the
        // sign, so "FFFFFFFF" gives -1.
        value = value * 16 + digit;
    }
    return static_cast<int32_t>(value);
}

std::vector<std::string> SplitFunctionLine(std::string_view line) {
    const SplitRule* rule = nullptr;
    if (line.size() >= 4 && line[0] == 'F') {
        for (const SplitRule& candidate : kSplitRules) {
            if (line.substr(2, 2) == candidate.code) rule = &candidate;
        }
    }
    // If no rule matches, the line is kept unchanged.
    if (rule == nullptr) return {std::string(line)};
    // The head runs up to and including the fourth ";"; a line with fewer is kept as it is.
    size_t fourth = std::string_view::npos;
    size_t position = 0;
    for (int count = 0; count < 4; ++count) {
        const size_t semicolon = line.find(';', position);
        if (semicolon == std::string_view::npos) return {std::string(line)};
        fourth = semicolon;
        position = semicolon + 1;
    }
    const std::string_view head = line.substr(0, fourth + 1);
    const size_t fifth = line.find(';', fourth + 1);
    // The fifth field runs up to the fifth ";", or to the end of the line if there is none.
    const std::string_view field =
        line.substr(fourth + 1, fifth == std::string_view::npos ? line.npos : fifth - fourth - 1);
    std::vector<std::string> lines;
    // For example, "F 24;x;y;z;ABCD;" has the head "F 24;x;y;z;" and the field "ABCD". Rule "24"
    // gives the single line "F 24;x;y;z;AB;1;".
    for (size_t i = 0; i < rule->pieces.size(); ++i) {
        const Piece piece = rule->pieces[i];
        const size_t start = static_cast<size_t>(piece.first - 1);
        const std::string_view text = start < field.size()
                                          ? field.substr(start, static_cast<size_t>(piece.length))
                                          : std::string_view();
        lines.push_back(std::string(head) + std::string(text) + ";" + std::to_string(i + 1) + ";");
    }
    return lines;
}

std::string MeasurementNameOf(std::string_view line) {
    // Treats "#" as an escape. "##" is a literal "#", "#P" takes the next character as the line
    // type, "#L" skips one character, "#A", "#C", "#F" and "#H" skip one character and start a new
    // run, and "#K" and "#S" skip three. Bytes below 32 and byte 255 are dropped.
    if (line.empty() || line[0] != 'X') return {};
    char lineType = 0;
    std::vector<std::string> runs(1);
    for (size_t i = 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c != '#') {
            if (static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) != 255)
                runs.back() += c;
            continue;
        }
        // A "#" as the last character ends the scan.
        if (i + 1 >= line.size()) break;
        const char code = line[++i];
        switch (code) {
            case '#':
                runs.back() += '#';
                break;
            case 'P':
                if (i + 1 < line.size()) lineType = line[++i];
                break;
            case 'L':
                if (i + 1 < line.size()) ++i;
                break;
            case 'A':
            case 'C':
            case 'F':
            case 'H':
                if (i + 1 < line.size()) ++i;
                runs.emplace_back();  // a changed property starts a new text run
                break;
            case 'K':
            case 'S':
                // Clamped to the last index, so the loop's ++i then ends the scan instead of
                // overrunning the line.
                i = std::min(line.size() - 1, i + 3);
                break;
            default:
                break;
        }
    }
    // For example, "X#PNHello" sets the line type to 'N', leaves one run "Hello" and returns it.
    if (lineType != 'N') return {};
    for (const std::string& run : runs) {
        // Empty runs are skipped, so "X#PN#A1#A2Name" yields "Name".
        if (!run.empty()) return run;
    }
    return {};
}

std::string ConvertImportFile(std::string_view importBytes, TInstrumentData& instrument,
                              const TextLookup& texts) {
    std::string out;
    // Every result begins with this fixed skeleton. The item and measurement records are appended
    // after its last line, "$StructureItems%".
    for (std::string_view line :
         {"Version: 7", "", "$InstrumentData%", "------", "", "$HeaderOperator%", "------", "",
          "$HeaderInstrData%", "------", "", "$EndTableData%", "------", "", "$ReportComments%",
          "------", "", "$StructureItems%"}) {
        out += line;
        out += kNewLine;
    }
    Lines lines(importBytes);
    std::string_view line;

    if (!lines.SkipTo(">>MWH<<")) return out;
    while (lines.Next(line) && !Contains(line, ">>>SER")) {
        // The header block ends at a line containing ">>>SER", and lines that match no prefix are
        // ignored.
        for (const InstrumentLine& header : kHeaderLines) {
            if (!StartsWith(line, header.prefix)) continue;
            std::string value;
            for (char c : line.substr(3)) {
                // For block-of-data lines, "08.a_b" with a control byte between a and _ stores
                // "a\rb".
                if (header.blockOfData && static_cast<unsigned char>(c) < 30) continue;
                value += header.blockOfData && c == '_' ? '\r' : c;
            }
            instrument.*header.field = std::move(value);
        }
    }

    if (!lines.SkipTo(">>MST<<")) return out;
    int32_t emptyIds = 10000;
    // Each item record is an ID line and four more lines: parent, BID, name and type. Anything up
    // to ">+<" is skipped.
    for (int k = 0;; ++k) {
        if (!lines.Next(line)) return out;
        if (Contains(line, ">>>SER")) break;
        // Items with an empty ID line get IDs counting up from 10000.
        const int32_t id = line.empty() ? emptyIds++ : HexValue(line);
        Keyed(out, "ID: ", std::to_string(id));
        Keyed(out, "PID: ", std::to_string(NumberOrNone(lines.NextOrEmpty())));
        Keyed(out, "BID: ", std::to_string(NumberOrNone(lines.NextOrEmpty())));
        Keyed(out, "Name: ", lines.NextOrEmpty());
        const int32_t type = HexValue(lines.NextOrEmpty().substr(0, 2));
        // Only the first two characters are read as hex. For example, "2A" gives 42, which is
        // kept, while "2B" gives 43 and becomes 22.
        Keyed(out, "Type: ", std::to_string(type >= 1 && type <= 42 ? type : 22));
        // Each record ends with ten dashes followed by its index k.
        out += "----------" + std::to_string(k);
        out += kNewLine;
        lines.SkipTo(">+<");
    }

    if (!lines.SkipTo(">>MRA<<")) return out;
    // The fallback name for measurements without a usable "#PN" line. When no lookup is given, the
    // key itself is used.
    const std::string defaultName = texts ? texts(LanguageKey("Result_10")) : "Result_10";
    // Each closed block gets the next ID from 5000 up.
    for (int32_t measurement = 5000;;) {
        if (!lines.Next(line)) return out;
        // ">P---<" ends the conversion, and empty lines between blocks are skipped.
        if (line == ">P---<") return out;
        if (line.empty()) continue;
        // The parent ID is the hex after the line's first character.
        const int32_t parent = HexValue(line.substr(1));
        std::vector<std::string> kept;
        bool closed = false;
        while (lines.Next(line)) {
            if (line == ">-<") {
                closed = true;
                break;
            }
            // Only lines starting with X, D or F are kept. An F line may become several lines
            // through SplitFunctionLine.
            if (StartsWith(line, "X") || StartsWith(line, "D")) {
                kept.emplace_back(line);
            } else if (StartsWith(line, "F")) {
                for (std::string& piece : SplitFunctionLine(line))
                    kept.push_back(std::move(piece));
            }
        }
        // A block with no ">-<" before the end of the bytes is dropped, and the conversion stops
        // there.
        if (!closed) return out;
        std::string name = defaultName;
        // Only the first kept line containing "#PN" is tried. If it yields no name, the default
        // name stays.
        for (const std::string& keptLine : kept) {
            if (!Contains(keptLine, "#PN")) continue;
            const std::string fromLine = MeasurementNameOf(keptLine);
            if (!fromLine.empty()) name = fromLine;
            break;
        }
        Keyed(out, "ID: ", std::to_string(measurement));
        Keyed(out, "PID: ", std::to_string(parent));
        Keyed(out, "Name: ", name);
        Keyed(out, "Type: ", "23");
        for (const std::string& keptLine : kept) {
            // F lines are written as "FP_String: " and X and D lines as "ResText: ". Every
            // measurement gets type 23.
            Keyed(out, StartsWith(keptLine, "F") ? "FP_String: " : "ResText: ", keptLine);
        }
        out += "----------" + std::to_string(measurement);
        out += kNewLine;
        ++measurement;
        lines.SkipTo(">+<");
    }
}

ImportResult ImportDocument(StructureDocument& document, const std::filesystem::path& importFile,
                            const std::filesystem::path& resultsFolder, int importNumber,
                            TInstrumentData& instrument, const ReadOptions& options) {
    ImportResult result;
    const auto bytes = ReadFileBytes(importFile);
    if (!bytes) {
        result.ok = false;
        result.messageKey = LanguageKey("msgWriteError_35");
        result.error = "cannot read " + importFile.string();
        return result;
    }
    std::error_code folderError;
    std::filesystem::create_directories(resultsFolder, folderError);
    result.intermediateFile = resultsFolder / ("#Import" + std::to_string(importNumber) + "#");
    // The conversion works on a copy, so the caller's instrument data stays as it was when the
    // intermediate file cannot be written.
    TInstrumentData imported = instrument;
    const std::string converted = ConvertImportFile(*bytes, imported, options.texts);
    if (const std::string error = WriteFileAtomically(result.intermediateFile, converted);
        !error.empty()) {
        result.ok = false;
        result.messageKey = LanguageKey("msgWriteError_35");
        result.error = error;
        return result;
    }
    // The copy is taken over before reading, so a failed read still leaves the imported header in
    // instrument.
    instrument = imported;
    ReadOptions importOptions = options;
    importOptions.filledByImport = true;
    const ReadResult read = ReadDocumentBytes(document, converted, importOptions);
    // A read failure returns read.error and leaves messageKey empty.
    if (!read) {
        result.ok = false;
        result.error = read.error;
        return result;
    }
    document.instrumentData = instrument;
    std::filesystem::path documentPath = importFile;
    // The document gets a ".TSR" path but savedOnce false, so it has a path yet counts as never
    // saved.
    documentPath.replace_extension(".TSR");
    document.path = documentPath;
    document.savedOnce = false;
    document.modified = false;
    document.history.Clear(false);
    return result;
}

}  // namespace tessaro
