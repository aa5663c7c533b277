#include "core/storage/document_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/common/ascii.h"
#include "core/common/file_io.h"
#include "core/storage/attachment_renumbering.h"
#include "core/storage/attachments.h"
#include "core/storage/document_shape.h"
#include "core/storage/field_list.h"
#include "core/storage/line_cursor.h"
#include "core/structure/item_types.h"
#include "core/structure/tree_editing.h"
#include "core/text/language_texts.h"

namespace tessaro {
namespace {

using namespace item_type;

// A set of file versions 0-63.
class VersionSet {
public:
    constexpr VersionSet(std::initializer_list<int32_t> versions) {
        for (int32_t v : versions)
            bits_ |= uint64_t{1} << v;
    }
    static constexpr VersionSet All() {
        VersionSet set{};
        set.all_ = true;
        return set;
    }
    constexpr bool Contains(int32_t v) const {
        return all_ || (v >= 0 && v < 64 && ((bits_ >> v) & 1));
    }

private:
    uint64_t bits_ = 0;
    bool all_ = false;
};

constexpr VersionSet kVersionsWithComments{3, 7, 8, 9, 12, 15, 20, 25, 30, 31, 32};

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

constexpr std::string_view kItemEnd = "----------";
// A lightning rod's sketch: this line, then lines of hex pairs up to "PictureEnd".
constexpr std::string_view kPictureKey = "Picture";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view From(std::string_view text, size_t position) {
    return position < text.size() ? text.substr(position) : std::string_view();
}

// A whole decimal number with optional sign and surrounding spaces.
std::optional<int32_t> ParseInt32(std::string_view text) {
    text = TrimSpaces(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

int32_t ParseInt32Or(std::string_view text, int32_t fallback) {
    return ParseInt32(text).value_or(fallback);
}

struct ReadFailure {
    size_t line;
    std::string message;
};

// --- header sections ---

struct InstrumentField {
    int number;
    std::string TInstrumentData::*field;
    bool underscoreIsCarriageReturn;
};
constexpr std::array kInstrumentFields = {
    InstrumentField{1, &TInstrumentData::InstrClass, false},
    InstrumentField{2, &TInstrumentData::InstrName, false},
    InstrumentField{3, &TInstrumentData::ModelText, false},
    InstrumentField{4, &TInstrumentData::FwVersion, false},
    InstrumentField{5, &TInstrumentData::HwVersion, false},
    InstrumentField{6, &TInstrumentData::Info06, false},
    InstrumentField{7, &TInstrumentData::SerialNo, false},
    InstrumentField{8, &TInstrumentData::FirmData, true},
    InstrumentField{9, &TInstrumentData::UserData, true},
    InstrumentField{10, &TInstrumentData::DocVersion, false},
    InstrumentField{11, &TInstrumentData::CalDate, false},
};

constexpr std::array<std::string PrintHeader::*, 7> kOperatorFields = {
    &PrintHeader::OperatorLine1, &PrintHeader::OperatorLine2, &PrintHeader::SiteLine1,
    &PrintHeader::SiteLine2,     &PrintHeader::Footer,        &PrintHeader::OperatorLine3,
    &PrintHeader::SiteLine3,
};
constexpr size_t kVersion1OperatorFields = 5;  // version 1 files cycle through the first five

constexpr std::array<std::string PrintHeader::*, 4> kHeaderInstrumentFields = {
    &PrintHeader::InstrName, &PrintHeader::ModelText, &PrintHeader::SerialNo,
    &PrintHeader::FirmData};

// --- item keys ---

enum class Key {
    kId,
    kPid,
    kBid,
    kName,
    kType,
    kProtVer,
    kResText,
    kFpString,
    kEditBoxDeP1,
    kCheckBoxDeP1,
    kEditBoxDeP4,
    kEditBoxDeP2,
    kCheckBoxDeP2,
    kArrProtValsDeP2,
    kEditBoxDeP3,
    kCheckBoxDeP3,
    kDeviceArrDeP3,
    kShowIndexDe,
    kCreatedDe,
    kOEdits,
    kBEdits,
    kBChecks,
    kSEdits,
    kTEdits,
    kSChecks,
    kProArrVals,
    kPicture,
    kShowIndexGeneral,
    kCreatedGeneral,
    kUsedGeneral,
    kGraphString,
    kShowIndexSina,
    kCreatedSina,
    kShowIndexNcic,
    kCreatedNcic,
    kShowIndexRebt,
    kCreatedRebt,
    kShowIndexPv,
    kCreatedPv,
    kShowIndexHd384,
    kCreatedHd384,
    kShowIndexKehe,
    kCreatedKehe,
};

constexpr TypeSet kAnyType = TypeSet::Range(0, 63);

struct KeyRule {
    std::string_view key;
    Key handler;
    VersionSet versions;
    TypeSet itemTypes;
};

constexpr VersionSet kDeVersions{7, 12, 31};
constexpr VersionSet kGeneralVersions{3, 9, 30, 32};

// Keys of an item block, in the order they are tested. A key matches as the whole key
// followed by ": " (the numbered DE rows by their prefix and number).
const std::array kKeyRules = {
    KeyRule{"ResText", Key::kResText, VersionSet::All(), kAnyType},
    KeyRule{"FP_String", Key::kFpString, VersionSet::All(), kAnyType},
    KeyRule{"ID", Key::kId, VersionSet::All(), kAnyType},
    KeyRule{"PID", Key::kPid, VersionSet::All(), kAnyType},
    KeyRule{"BID", Key::kBid, VersionSet::All(), kAnyType},
    KeyRule{"Name", Key::kName, VersionSet::All(), kAnyType},
    KeyRule{"Type", Key::kType, VersionSet::All(), kAnyType},
    KeyRule{"ProtVer", Key::kProtVer, VersionSet::All(), kAnyType},
    KeyRule{"EditBox_DE_P1", Key::kEditBoxDeP1, kDeVersions, {kObject}},
    KeyRule{"CheckBox_DE_P1", Key::kCheckBoxDeP1, kDeVersions, {kObject}},
    KeyRule{"EditBox_DE_P4", Key::kEditBoxDeP4, kDeVersions, {kObject}},
    KeyRule{"EditBox_DE_P2", Key::kEditBoxDeP2, kDeVersions, {kBlock}},
    KeyRule{"CheckBox_DE_P2", Key::kCheckBoxDeP2, kDeVersions, {kBlock}},
    KeyRule{"ArrProtVals_DE_P2", Key::kArrProtValsDeP2, kDeVersions, {kBlock}},
    KeyRule{"EditBox_DE_P3", Key::kEditBoxDeP3, kDeVersions, {kBlock}},
    KeyRule{"CheckBox_DE_P3", Key::kCheckBoxDeP3, kDeVersions, {kBlock}},
    KeyRule{"DeviceArr_DE_P3", Key::kDeviceArrDeP3, kDeVersions, {kBlock}},
    KeyRule{"ShowIndex", Key::kShowIndexDe, kDeVersions, kAnyType},
    KeyRule{"Created", Key::kCreatedDe, kDeVersions, kAnyType},
    KeyRule{"O_Edits", Key::kOEdits, kGeneralVersions, {kObject}},
    KeyRule{"B_Edits", Key::kBEdits, kGeneralVersions, {kBlock, kMpe}},
    KeyRule{"B_Checks", Key::kBChecks, kGeneralVersions, {kBlock, kMpe}},
    KeyRule{"ProArrVals",
            Key::kProArrVals,
            kGeneralVersions,
            {kBlock, kMpe, kFuse, kRcd, kLightningRod}},
    KeyRule{"S_Edits", Key::kSEdits, kGeneralVersions, {kLightningRod}},
    KeyRule{"T_Edits", Key::kTEdits, kGeneralVersions, {kLightningRod}},
    KeyRule{"S_Checks", Key::kSChecks, kGeneralVersions, {kLightningRod}},
    KeyRule{"Picture", Key::kPicture, kGeneralVersions, {kLightningRod}},
    KeyRule{"ShowIndex", Key::kShowIndexGeneral, kGeneralVersions, kAnyType},
    KeyRule{"Created", Key::kCreatedGeneral, kGeneralVersions, kAnyType},
    KeyRule{"Used", Key::kUsedGeneral, kGeneralVersions, kAnyType},
    // Files of every version keep a measurement's graph: downloads and this program's own files
    // write it in version 7, and readers of other programs skip a key they do not know.
    KeyRule{"GraphString", Key::kGraphString, VersionSet::All(), kAnyType},
    KeyRule{"ShowIndex_SINA", Key::kShowIndexSina, {12, 31}, kAnyType},
    KeyRule{"Created_SINA", Key::kCreatedSina, {12, 31}, kAnyType},
    KeyRule{"ShowIndex_NCIC", Key::kShowIndexNcic, {10, 11, 13, 14}, kAnyType},
    KeyRule{"Created_NCIC", Key::kCreatedNcic, {10, 11, 13, 14}, kAnyType},
    KeyRule{"REBT_ShowIndex", Key::kShowIndexRebt, {8, 9}, kAnyType},
    KeyRule{"REBT_Created", Key::kCreatedRebt, {8, 9}, kAnyType},
    KeyRule{"PV_ShowIndex", Key::kShowIndexPv, {14, 30, 31, 32}, kAnyType},
    KeyRule{"PV_Created", Key::kCreatedPv, {14, 30, 31, 32}, kAnyType},
    KeyRule{"HD384_ShowIndex", Key::kShowIndexHd384, {32}, kAnyType},
    KeyRule{"HD384_Created", Key::kCreatedHd384, {32}, kAnyType},
    KeyRule{"KEHE_ShowIndex", Key::kShowIndexKehe, {32}, kAnyType},
    KeyRule{"KEHE_Created", Key::kCreatedKehe, {32}, kAnyType},
};

constexpr std::string_view kRowsKey = "ArrProtVals_DE_P2";

// Row kinds of "ProArrVals" by name.
struct RowKindName {
    std::string_view name;
    LimitRowKind kind;
};
constexpr std::array kRowKindNames = {
    RowKindName{"rtBlock", LimitRowKind::kBlock},
    RowKindName{"rtFuse", LimitRowKind::kFuse},
    RowKindName{"rtRCD", LimitRowKind::kRcd},
    RowKindName{"trLigRod", LimitRowKind::kLightningRod},
};

// Field k of a "ProArrVals" limit row goes to text kLimitRowTextOfField[k-1].
constexpr std::array<int, 18> kLimitRowTextOfField = {1,  2,  3,  4,  5,  6,  7,  9,  8,
                                                      10, 11, 12, 13, 16, 14, 15, 17, 18};

// Splits a keyed line into key and value; a numbered DE row key gives its row number.
struct KeyedLine {
    std::string_view key;
    std::string_view value;
    std::string_view rowNumber;
};

std::optional<KeyedLine> SplitKeyedLine(std::string_view line) {
    const size_t colon = line.find(": ");
    KeyedLine keyed;
    if (colon != std::string_view::npos) {
        keyed.key = line.substr(0, colon);
        keyed.value = line.substr(colon + 2);
    } else if (!line.empty() && line.back() == ':') {
        keyed.key = line.substr(0, line.size() - 1);  // a value emptied by trailing-space trimming
    } else {
        return std::nullopt;
    }
    if (StartsWith(keyed.key, kRowsKey) && keyed.key.size() > kRowsKey.size()) {
        keyed.rowNumber = keyed.key.substr(kRowsKey.size());
        keyed.key = kRowsKey;
    }
    return keyed;
}

bool ParseCreated(std::string_view value, bool& flag) {
    if (value == "True") flag = true;
    if (value == "False") flag = false;
    return flag;
}

// Rarely carried values: an item gets its rare data only for a value other than the one it
// reads already (files of some versions name each of them on every item).
using RareFlag = bool& (*)(TRareItemData&);
using RareNumber = int32_t& (*)(TRareItemData&);

void ParseRareCreated(std::string_view value, TStructItemData& record, RareFlag flag) {
    const bool current = record.RareData ? flag(*record.RareData.get()) : false;
    bool parsed = current;
    ParseCreated(value, parsed);
    if (parsed != current) flag(record.MutableRare()) = parsed;
}

void ParseRareNumber(std::string_view value, TStructItemData& record, RareNumber number) {
    const int32_t current = record.RareData ? number(*record.RareData.get()) : 0;
    const int32_t parsed = ParseInt32Or(value, current);
    if (parsed != current) number(record.MutableRare()) = parsed;
}

void SetChecks(std::string_view value, bool* checks, size_t count) {
    const std::vector<std::string> fields = SplitFieldList(value);
    for (size_t k = 0; k < fields.size() && k < count; ++k) {
        if (fields[k] == "1") checks[k] = true;
        if (fields[k] == "0") checks[k] = false;
    }
}

template <size_t N>
void SetTexts(std::string_view value, std::array<std::string, N>& texts, bool unescape) {
    const std::vector<std::string> fields = SplitFieldList(value);
    for (size_t k = 0; k < fields.size() && k < N; ++k) {
        texts[k] = unescape ? UnescapeFieldText(fields[k]) : fields[k];
    }
}

// The device table is one list of 25 columns of 22 cells, column by column. A cell may hold
// ";" (only ";" before 0x14 ends a field), so the cells are counted, not the ";;" that closes
// a column: the list rule leaves that extra ";" at the end of each 22nd cell.
template <size_t Columns, size_t Cells>
void SetDeviceTable(std::string_view value,
                    std::array<std::array<std::string, Cells>, Columns>& devices) {
    std::vector<std::string> fields = SplitFieldList(value);
    for (size_t k = 0; k < fields.size() && k < Columns * Cells; ++k) {
        std::string& cell = fields[k];
        if (k % Cells == Cells - 1 && !cell.empty() && cell.back() == ';') cell.pop_back();
        devices[k / Cells][k % Cells] = std::move(cell);
    }
}

// "D" result lines of old files hold a date and time: D;dd;mm;yy;hh;mm;...
std::string ConvertDateLine(std::string_view value) {
    std::string out = "X#PD";
    int semicolons = 0;
    for (size_t i = 2; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '!') break;
        if (c != ';') {
            out += c;
            continue;
        }
        ++semicolons;
        if (semicolons <= 2) {
            out += '.';
        } else if (semicolons == 3) {
            out += "  ";
        } else if (semicolons == 4) {
            out += ':';
        } else {
            break;
        }
    }
    return out;
}

void TakeALineCode(std::string_view value, uint8_t& code) {
    // The third ";"-separated field, "A" being the first; it must end at a third ";".
    size_t start = 0;
    for (int field = 1; field < 3; ++field) {
        const size_t semicolon = value.find(';', start);
        if (semicolon == std::string_view::npos) return;
        start = semicolon + 1;
    }
    const size_t end = value.find(';', start);
    if (end == std::string_view::npos) return;
    const std::string_view field = value.substr(start, end - start);
    if (field == "0") code = 0;
    if (field == "1") code = 5;
    if (field == "2") code = 1;
    if (field == "3") code = 2;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// --- the reader ---

class Reader {
public:
    Reader(LineCursor& lines, const ReadOptions& options) : lines_(lines), options_(options) {}

    std::optional<ReadFailure> Read();

    int32_t version = 1;
    TInstrumentData instrument;
    PrintHeader header;
    std::vector<std::string> comments;
    std::vector<std::string> endTableLines;
    bool hasItems = false;
    std::vector<std::unique_ptr<StructureNode>> items;  // in file order
    size_t versionLine = 0;
    // The first line of an item block that the end of the file cut off, if any.
    size_t cutOffBlockLine = 0;
    // The item loop went on to the end of the file (rather than stopping at an empty block).
    bool readToTheEnd = false;
    // Where the item loop started and stopped.
    TakenBlocks takenBlocks;

private:
    std::optional<ReadFailure> ReadVersion();
    bool ReadInstrumentData();
    bool ReadOperatorHeader();
    bool ReadInstrumentHeader();
    bool ReadEndData();
    bool ReadComments();
    std::optional<ReadFailure> ReadItems();
    std::optional<ReadFailure> ReadItemBlocks();
    // Reads one block into record; false when the block ended the file without ID and Type.
    std::optional<ReadFailure> ReadItemBlock(TStructItemData& record);
    std::optional<ReadFailure> ApplyKey(TStructItemData& record, const KeyedLine& keyed);
    void ReserveFunctionLines(TStructItemData& record) const;
    // Puts the item's stored result lines together in one step.
    void PutResultLinesTogether(TStructItemData& record);
    ReadFailure Malformed(std::string_view what) const {
        return {currentLine_, "malformed number in " + std::string(what)};
    }

    // Where a part of a keyed line stands in the file: the window may move while a block is
    // gathered, so the parts are taken as views only once the whole block is in.
    struct Span {
        size_t at = 0, length = 0;
    };
    struct PendingLine {
        Span key, value, rowNumber;
        bool rowsKey;  // the key is kRowsKey, which the line spells with its row number
        size_t number;
    };
    struct BlockLine {
        KeyedLine keyed;
        size_t number;
    };
    // After a "Picture" line: the sketch's lines, read on to their end.
    Span SketchLines();
    Span SpanOf(std::string_view part) const {
        return part.empty() ? Span{} : Span{lines_.PositionOf(part), part.size()};
    }
    std::string_view ViewOf(Span span) const {
        return span.length == 0 ? std::string_view() : lines_.View(span.at, span.length);
    }

    LineCursor& lines_;
    const ReadOptions& options_;
    std::vector<PendingLine> pendingLines_;
    // The block's stored result lines: views of the window, or of convertedDates_.
    std::vector<std::string_view> storedResults_;
    std::deque<std::string> convertedDates_;  // a deque: the views stay when it grows
    std::size_t convertedDateCount_ = 0;
    std::vector<BlockLine> blockLines_;  // the keyed lines of the block being read
    size_t currentLine_ = 0;             // the line being applied, for messages
};

std::optional<ReadFailure> Reader::ReadVersion() {
    std::string_view line;
    bool found = lines_.SkipUntil(line, [](std::string_view l) { return !l.empty(); });
    if (found && StartsWith(line, "Version")) {
        const auto number = ParseInt32(From(line, 9));
        currentLine_ = lines_.LineNumber();
        if (!number) return Malformed("the version line");
        // Every number reads; it only chooses the sections and keys.
        version = *number < 2 ? 1 : *number;
        versionLine = lines_.LineNumber();
    } else {
        lines_.Rewind();
        version = 1;
    }
    // A "CodePage" line may follow; any other line belongs to what comes next.
    const size_t position = lines_.Position();
    const size_t lineNumber = lines_.LineNumber();
    if (lines_.Next(line) && !StartsWith(line, "CodePage")) lines_.Seek(position, lineNumber);
    return std::nullopt;
}

bool Reader::ReadInstrumentData() {
    std::string_view line;
    if (!lines_.SkipUntil(
            line, [](std::string_view l) { return l == "$InstrumentData%" || l == "------"; })) {
        return false;
    }
    if (line != "$InstrumentData%") return true;
    while (lines_.Next(line) && line != "------") {
        if (line.empty() || !IsDigit(line[0])) continue;
        int number = 0;
        std::string_view value;
        if (line.size() > 1 && line[1] == ':') {
            number = line[0] - '0';
            value = From(line, 3);
        } else if (line.size() > 1 && IsDigit(line[1])) {
            number = (line[0] - '0') * 10 + (line[1] - '0');
            value = From(line, 4);
        }
        for (const InstrumentField& field : kInstrumentFields) {
            if (field.number != number) continue;
            std::string text(value);
            if (field.underscoreIsCarriageReturn) std::replace(text.begin(), text.end(), '_', '\r');
            instrument.*field.field = std::move(text);
        }
    }
    if (options_.sink) options_.sink->InstrumentDataRead(instrument);
    return true;
}

bool Reader::ReadOperatorHeader() {
    std::string_view line;
    if (!lines_.SkipUntil(
            line, [](std::string_view l) { return l == "$HeaderOperator%" || l == "****"; })) {
        return false;
    }
    if (line != "$HeaderOperator%") return true;
    size_t next = 0;
    while (lines_.Next(line) && line != "------") {
        if (version == 1) {
            header.*kOperatorFields[next] = std::string(line);
            next = (next + 1) % kVersion1OperatorFields;
        } else if (line.size() >= 2 && line[0] >= '1' && line[0] <= '7' && line[1] == ':') {
            header.*kOperatorFields[line[0] - '1'] = std::string(From(line, 3));
        }
    }
    return true;
}

bool Reader::ReadInstrumentHeader() {
    std::string_view line;
    if (!lines_.SkipUntil(
            line, [](std::string_view l) { return l == "$HeaderInstrData%" || l == "------"; })) {
        return false;
    }
    if (line != "$HeaderInstrData%") return true;
    size_t next = 0;
    while (lines_.Next(line)) {
        if (version == 1) {
            if (line == "------") break;
            header.*kHeaderInstrumentFields[next] = std::string(line);
            next = (next + 1) % kHeaderInstrumentFields.size();
            continue;
        }
        if (line.empty() || !IsDigit(line[0])) break;
        if (line.size() >= 2 && line[0] >= '1' && line[0] <= '4' && line[1] == ':') {
            header.*kHeaderInstrumentFields[line[0] - '1'] = std::string(From(line, 3));
        }
    }
    return true;
}

bool Reader::ReadEndData() {
    std::string_view line;
    if (!lines_.SkipUntil(line, [](std::string_view l) { return l == "$EndTableData%"; }))
        return false;
    if (options_.filledByImport) {
        lines_.Next(line);
        return true;
    }
    if (lines_.Next(line) && line != "------") {
        endTableLines.emplace_back(line);
        for (int i = 0; i < 2 && lines_.Next(line); ++i)
            endTableLines.emplace_back(line);
        lines_.Next(line);
    } else {
        lines_.Next(line);
    }
    return true;
}

bool Reader::ReadComments() {
    std::string_view line;
    if (!lines_.SkipUntil(
            line, [](std::string_view l) { return l == "$ReportComments%" || l == "------"; })) {
        return false;
    }
    if (line != "$ReportComments%") return true;
    while (lines_.Next(line) && line != "------")
        comments.emplace_back(line);
    return true;
}

std::optional<ReadFailure> Reader::Read() {
    if (auto failure = ReadVersion()) return failure;
    if (version >= 2 && !ReadInstrumentData()) return std::nullopt;
    if (!ReadOperatorHeader()) return std::nullopt;
    if (!ReadInstrumentHeader()) return std::nullopt;
    if (version >= 2 && !ReadEndData()) return std::nullopt;
    if (kVersionsWithComments.Contains(version) && !ReadComments()) return std::nullopt;
    return ReadItems();
}

std::optional<ReadFailure> Reader::ReadItems() {
    if (options_.sink == nullptr) return ReadItemBlocks();
    std::optional<ReadFailure> failure;
    try {
        failure = ReadItemBlocks();
    } catch (...) {
        // The sink may still be working on items that go with this reader.
        try {
            options_.sink->ItemsRead();
        } catch (...) {
        }
        throw;
    }
    options_.sink->ItemsRead();
    return failure;
}

std::optional<ReadFailure> Reader::ReadItemBlocks() {
    std::string_view line;
    if (!lines_.SkipUntil(
            line, [](std::string_view l) { return l == "$StructureItems%" || l == "------"; }) ||
        line != "$StructureItems%") {
        return std::nullopt;
    }
    hasItems = true;
    takenBlocks.begin = lines_.Position();
    while (true) {
        TStructItemData record;  // every block starts from a fresh record
        if (auto failure = ReadItemBlock(record)) return failure;
        if (record.ID == -1 && record.Type == -1) {
            readToTheEnd = lines_.AtEnd();
            takenBlocks.end = lines_.Position();
            takenBlocks.lineBeforeEnd = lines_.LineNumber();
            break;
        }
        if (IsMeasurementType(record.Type) && record.ResultLines.empty() && record.FpLines.empty())
            continue;
        record.SubResultCount = static_cast<int32_t>(std::count_if(
            record.ResultLines.begin(), record.ResultLines.end(),
            [](std::string_view l) { return l.find("#L1") != std::string_view::npos; }));
        items.push_back(StructureNode::Make(std::move(record), RecordArena::Current()));
        if (options_.sink) {
            TStructItemData& item = items.back()->data;
            for (std::string_view fp : item.FpLines) {
                if (StartsWith(fp, "F")) options_.sink->FunctionLine(item, fp, item.ProtVer);
            }
            options_.sink->ItemLoaded(item);
        }
    }
    return std::nullopt;
}

std::optional<ReadFailure> Reader::ReadItemBlock(TStructItemData& record) {
    // The block's keyed lines are gathered first, so that the item's line lists are sized once
    // and not grown line by line.
    pendingLines_.clear();
    lines_.Pin(lines_.Position());
    std::string_view line;
    bool ended = false;
    while (lines_.Next(line)) {
        if (StartsWith(line, kItemEnd)) {
            ended = true;
            break;
        }
        if (line.empty()) continue;
        if (line == kPictureKey) {
            const Span key = SpanOf(line);
            const size_t number = lines_.LineNumber();
            pendingLines_.push_back({key, SketchLines(), {}, false, number});
            continue;
        }
        if (const auto keyed = SplitKeyedLine(line)) {
            const bool rowsKey = !keyed->rowNumber.empty();
            pendingLines_.push_back({rowsKey ? Span{} : SpanOf(keyed->key), SpanOf(keyed->value),
                                     SpanOf(keyed->rowNumber), rowsKey, lines_.LineNumber()});
        }
    }
    blockLines_.clear();
    for (const PendingLine& pending : pendingLines_) {
        const std::string_view key = pending.rowsKey ? kRowsKey : ViewOf(pending.key);
        blockLines_.push_back(
            {{key, ViewOf(pending.value), ViewOf(pending.rowNumber)}, pending.number});
    }
    lines_.Unpin();
    ReserveFunctionLines(record);
    storedResults_.clear();
    convertedDateCount_ = 0;
    for (const BlockLine& keyedLine : blockLines_) {
        currentLine_ = keyedLine.number;
        if (auto failure = ApplyKey(record, keyedLine.keyed)) return failure;
    }
    PutResultLinesTogether(record);
    if (!ended && (record.ID != -1 || record.Type != -1))
        cutOffBlockLine = blockLines_.front().number;
    return std::nullopt;
}

Reader::Span Reader::SketchLines() {
    // The sketch's hex lines stand inside the item's block: they are taken here, where they
    // stand. Reading them after the block would take the items behind it for the sketch. A
    // sketch without its end line ends with the block, so no later item is lost to it.
    size_t first = 0, end = 0;
    std::string_view line;
    while (true) {
        const size_t position = lines_.Position();
        const size_t lineNumber = lines_.LineNumber();
        if (!lines_.Next(line) || line == "PictureEnd") break;
        if (StartsWith(line, kItemEnd)) {
            lines_.Seek(position, lineNumber);
            break;
        }
        if (end == 0) first = lines_.PositionOf(line);
        end = lines_.PositionOf(line) + line.size();
    }
    return end == 0 ? Span{} : Span{first, end - first};
}

void Reader::ReserveFunctionLines(TStructItemData& record) const {
    size_t fpLines = 0, fpBytes = 0;
    for (const BlockLine& keyedLine : blockLines_) {
        if (keyedLine.keyed.key == "FP_String") {
            ++fpLines;
            fpBytes += keyedLine.keyed.value.size();
        }
    }
    record.FpLines.ReserveMore(fpLines, fpBytes, RecordArena::Current());
}

void Reader::PutResultLinesTogether(TStructItemData& record) {
    size_t bytes = 0;
    for (std::string_view line : storedResults_)
        bytes += line.size();
    record.ResultLines.ReserveMore(storedResults_.size(), bytes, RecordArena::Current());
    for (std::string_view line : storedResults_)
        record.ResultLines.push_back(line);
}

std::optional<ReadFailure> Reader::ApplyKey(TStructItemData& record, const KeyedLine& keyed) {
    const KeyRule* rule = nullptr;
    for (const KeyRule& candidate : kKeyRules) {
        if (candidate.key == keyed.key && candidate.versions.Contains(version)) {
            rule = &candidate;
            break;
        }
    }
    if (rule == nullptr) return std::nullopt;
    if (!(rule->itemTypes == kAnyType) && !rule->itemTypes.Contains(record.Type))
        return std::nullopt;
    const std::string_view value = keyed.value;
    auto number = [&](int32_t& target, std::string_view what) -> std::optional<ReadFailure> {
        const auto parsed = ParseInt32(value);
        if (!parsed) return Malformed(what);
        target = *parsed;
        return std::nullopt;
    };
    auto de = [&]() -> TProtDataOBFR_DE& {
        return record.MutableRare().ProtocolData_DE.Data.Ensure();
    };
    auto general = [&]() -> TProtocolValues& {
        return record.MutableRare().ProtocolData.Values.Ensure();
    };

    switch (rule->handler) {
        case Key::kId:
            return number(record.ID, "ID");
        case Key::kPid:
            return number(record.PID, "PID");
        case Key::kBid:
            return number(record.BID, "BID");
        case Key::kType:
            return number(record.Type, "Type");
        case Key::kProtVer:
            return number(record.ProtVer, "ProtVer");
        case Key::kName:
            record.Name = std::string(value);
            break;
        case Key::kResText:
            if (StartsWith(value, "D")) {
                // Kept apart until the block is done; the strings are reused block after block.
                if (convertedDateCount_ == convertedDates_.size()) convertedDates_.emplace_back();
                convertedDates_[convertedDateCount_] = ConvertDateLine(value);
                storedResults_.push_back(convertedDates_[convertedDateCount_++]);
                break;
            }
            if (StartsWith(value, "A")) TakeALineCode(value, record.ALineCode);
            storedResults_.push_back(value);
            break;
        case Key::kFpString:
            if (IsMeasurementType(record.Type)) record.FpLines.emplace_back(value);
            break;
        case Key::kEditBoxDeP1:
            SetTexts(value, de().Texts_P1, true);
            break;
        case Key::kCheckBoxDeP1:
            SetChecks(value, de().Checks_P1.data(), de().Checks_P1.size());
            break;
        case Key::kEditBoxDeP4:
            SetTexts(value, de().Texts_P4, true);
            break;
        case Key::kEditBoxDeP2:
            SetTexts(value, de().Texts_P2, true);
            break;
        case Key::kCheckBoxDeP2:
            SetChecks(value, de().Checks_P2.data(), de().Checks_P2.size());
            break;
        case Key::kEditBoxDeP3:
            SetTexts(value, de().Texts_P3, true);
            break;
        case Key::kCheckBoxDeP3:
            SetChecks(value, de().Checks_P3.data(), de().Checks_P3.size());
            break;
        case Key::kArrProtValsDeP2: {
            auto& rows = de().Rows_P2;
            rows.emplace_back();
            // Rows are numbered 0, 1, 2, ...; a number that names an earlier row that is still
            // empty fills it, anything else fills the new row, so no line is ever lost.
            size_t target = rows.size() - 1;
            const auto r = ParseInt32(keyed.rowNumber);
            if (r && *r >= 0 && static_cast<size_t>(*r) < target) {
                const TFuseRCD_PrVal_DE& named = rows[*r];
                const bool empty = named.ItemNumber == 0 &&
                                   std::all_of(named.Fields.begin(), named.Fields.end(),
                                               [](const std::string& f) { return f.empty(); });
                if (empty) target = static_cast<size_t>(*r);
            }
            TFuseRCD_PrVal_DE& row = rows[target];
            const std::vector<std::string> fields = SplitFieldList(value);
            for (size_t k = 0; k < fields.size() && k < 21; ++k) {
                if (k < 19) row.Fields[k + 1] = UnescapeFieldText(fields[k]);
                if (k == 19) row.ItemNumber = ParseInt32Or(fields[k], 0);
                if (k == 20) row.Fields[0] = UnescapeFieldText(fields[k]);
            }
            if (target != rows.size() - 1) rows.pop_back();
            break;
        }
        case Key::kDeviceArrDeP3:
            SetDeviceTable(value, de().Devices_P3);
            break;
        case Key::kShowIndexDe:
        case Key::kShowIndexGeneral:
            record.ShowIndex = ParseInt32Or(value, record.ShowIndex);
            break;
        case Key::kCreatedDe:
            ParseRareCreated(value, record,
                             [](TRareItemData& r) -> bool& { return r.ProtocolData_DE.Created; });
            break;
        case Key::kCreatedGeneral:
            ParseRareCreated(value, record,
                             [](TRareItemData& r) -> bool& { return r.ProtocolData.Created; });
            break;
        case Key::kUsedGeneral:
            ParseRareCreated(value, record,
                             [](TRareItemData& r) -> bool& { return r.ProtocolData.Used; });
            break;
        case Key::kOEdits:
            SetTexts(value, general().ObjectTexts, false);
            break;
        case Key::kBEdits:
            SetTexts(value, general().BlockTexts, false);
            break;
        case Key::kBChecks:
            SetChecks(value, general().BlockChecks.data(), general().BlockChecks.size());
            break;
        case Key::kSEdits:
            SetTexts(value, general().RodTexts, false);
            break;
        case Key::kTEdits:
            SetTexts(value, general().RodExtraTexts, false);
            break;
        case Key::kSChecks:
            SetChecks(value, general().RodChecks.data(), general().RodChecks.size());
            break;
        case Key::kProArrVals: {
            const std::vector<std::string> fields = SplitFieldList(value);
            auto kindOf = [](std::string_view name) {
                for (const RowKindName& entry : kRowKindNames) {
                    if (entry.name == name) return entry.kind;
                }
                return LimitRowKind::kNone;
            };
            if (record.Type == kLightningRod) {
                TLightningRodRow row;
                for (size_t k = 0; k < fields.size() && k < 11; ++k) {
                    if (k < 9) row.Texts[k] = fields[k];
                    if (k == 9) row.ItemNumber = ParseInt32Or(fields[k], 0);
                    if (k == 10) row.RowKind = kindOf(fields[k]);
                }
                general().RodRows.push_back(std::move(row));
            } else {
                TLimitRow row;
                for (size_t k = 0; k < fields.size() && k < 20; ++k) {
                    if (k < 18) row.Texts[kLimitRowTextOfField[k] - 1] = fields[k];
                    if (k == 18) row.ItemNumber = ParseInt32Or(fields[k], 0);
                    if (k == 19) row.RowKind = kindOf(fields[k]);
                }
                general().LimitRows.push_back(std::move(row));
            }
            break;
        }
        case Key::kPicture: {
            std::string& picture = general().RodPicture;
            picture.clear();
            // The value is the sketch's lines with their line ends; each line's pairs count
            // from its first character up to the first that is no hex pair.
            for (size_t start = 0; start < value.size();) {
                size_t end = value.find_first_of("\r\n", start);
                if (end == std::string_view::npos) end = value.size();
                const std::string_view line = value.substr(start, end - start);
                for (size_t i = 0; i + 1 < line.size(); i += 2) {
                    const int high = HexDigit(line[i]);
                    const int low = HexDigit(line[i + 1]);
                    if (high < 0 || low < 0) break;
                    picture += static_cast<char>(high * 16 + low);
                }
                start = value.find_first_not_of("\r\n", end);
                if (start == std::string_view::npos) break;
            }
            break;
        }
        case Key::kGraphString:
            if (!value.empty() || record.RareData) record.MutableRare().GraphString = value;
            break;
        case Key::kShowIndexSina:
            ParseRareNumber(value, record,
                            [](TRareItemData& r) -> int32_t& { return r.ShowIndex_SINA; });
            break;
        case Key::kCreatedSina:
            ParseRareCreated(value, record,
                             [](TRareItemData& r) -> bool& { return r.ProtocolData_SINA.Created; });
            break;
        case Key::kShowIndexNcic:
            ParseRareNumber(value, record,
                            [](TRareItemData& r) -> int32_t& { return r.ShowIndex_NCIC; });
            break;
        case Key::kCreatedNcic:
            ParseRareCreated(value, record,
                             [](TRareItemData& r) -> bool& { return r.ProtocolData_NCIC.Created; });
            break;
        case Key::kShowIndexRebt:
            ParseRareNumber(value, record,
                            [](TRareItemData& r) -> int32_t& { return r.REBT_ShowIndex; });
            break;
        case Key::kCreatedRebt:
            ParseRareCreated(value, record,
                             [](TRareItemData& r) -> bool& { return r.ProtocolData_REBT.Created; });
            break;
        case Key::kShowIndexPv:
            ParseRareNumber(value, record,
                            [](TRareItemData& r) -> int32_t& { return r.PV_ShowIndex; });
            break;
        case Key::kCreatedPv:
            ParseRareCreated(value, record,
                             [](TRareItemData& r) -> bool& { return r.ProtocolData_PV.Created; });
            break;
        case Key::kShowIndexHd384:
            ParseRareNumber(value, record,
                            [](TRareItemData& r) -> int32_t& { return r.HD384_ShowIndex; });
            break;
        case Key::kCreatedHd384:
            ParseRareCreated(value, record, [](TRareItemData& r) -> bool& {
                return r.ProtocolData_HD384.Created;
            });
            break;
        case Key::kShowIndexKehe:
            ParseRareNumber(value, record,
                            [](TRareItemData& r) -> int32_t& { return r.KEHE_ShowIndex; });
            break;
        case Key::kCreatedKehe:
            ParseRareCreated(value, record,
                             [](TRareItemData& r) -> bool& { return r.ProtocolData_KEHE.Created; });
            break;
    }
    return std::nullopt;
}

// --- restructure ---

// Puts the children of one parent in the order of their BID chain: first the child with BID
// -1, then each time the child whose BID is the ID of the child placed before it; searching
// starts at the next free position, and a position without a match keeps its child.
void OrderByBidChain(std::vector<std::unique_ptr<StructureNode>>& children) {
    const size_t count = children.size();
    if (count < 2) return;
    // A file this program wrote has its children in chain order already: nothing to move.
    bool chained = children[0]->data.BID == -1;
    for (size_t i = 1; chained && i < count; ++i)
        chained = children[i]->data.BID == children[i - 1]->data.ID;
    if (chained) return;
    std::vector<std::unique_ptr<StructureNode>> ordered;
    ordered.reserve(count);
    if (count <= 32) {
        std::vector<std::unique_ptr<StructureNode>> rest = std::move(children);
        for (size_t position = 0; position < count; ++position) {
            const int32_t wanted = position == 0 ? -1 : ordered.back()->data.ID;
            auto match = std::find_if(rest.begin(), rest.end(), [wanted](const auto& child) {
                return child->data.BID == wanted;
            });
            if (match == rest.end()) match = rest.begin();
            ordered.push_back(std::move(*match));
            rest.erase(match);
        }
        children = std::move(ordered);
        return;
    }
    // The same for a long list: the unplaced children keep their order, so the first unplaced
    // child of a BID bucket is the first match, and the first unplaced child overall is the one
    // that keeps the position.
    std::unordered_map<int32_t, std::vector<size_t>> byBid;
    std::unordered_map<int32_t, size_t> bucketCursor;
    for (size_t i = 0; i < count; ++i)
        byBid[children[i]->data.BID].push_back(i);
    std::vector<bool> placed(count, false);
    size_t head = 0;
    for (size_t position = 0; position < count; ++position) {
        const int32_t wanted = position == 0 ? -1 : ordered.back()->data.ID;
        size_t chosen = count;
        const auto bucket = byBid.find(wanted);
        if (bucket != byBid.end()) {
            size_t& cursor = bucketCursor[wanted];
            while (cursor < bucket->second.size() && placed[bucket->second[cursor]])
                ++cursor;
            if (cursor < bucket->second.size()) chosen = bucket->second[cursor];
        }
        while (head < count && placed[head])
            ++head;
        if (chosen == count) chosen = head;
        placed[chosen] = true;
        ordered.push_back(std::move(children[chosen]));
    }
    children = std::move(ordered);
}

}  // namespace

// Builds the tree outside the document: StructureDocument's helpers would notify observers
// and index every item one by one; the finished tree is handed over in one piece.
struct TreeAssembly {
    static void Append(StructureNode& parent, std::unique_ptr<StructureNode> child) {
        child->parent_ = &parent;
        parent.MutableChildren().push_back(std::move(child));
    }
    static void OrderChildren(StructureNode& root) {
        std::vector<StructureNode*> pending{&root};
        while (!pending.empty()) {
            StructureNode* node = pending.back();
            pending.pop_back();
            if (!node->children_) continue;
            OrderByBidChain(*node->children_);
            // The lists grew one child at a time; a whole site keeps them for its lifetime.
            node->children_->shrink_to_fit();
            for (auto& child : *node->children_)
                pending.push_back(child.get());
        }
    }
};

namespace {

// The position of the first item with each ID. A saved file numbers its items 1, 2, 3, ..., so
// the IDs usually index a vector; a file with far-flung IDs falls back to a hash map. Positions
// are 32 bits: a document the reader accepts holds far fewer items than that.
class FirstItemById {
public:
    explicit FirstItemById(const std::vector<std::unique_ptr<StructureNode>>& items) {
        int64_t highest = -1;
        bool dense = true;
        for (const auto& item : items) {
            dense = dense && item->data.ID >= 0;
            highest = std::max<int64_t>(highest, item->data.ID);
        }
        dense = dense && highest < static_cast<int64_t>(4 * items.size() + 1024);
        if (dense) positions_.assign(static_cast<size_t>(highest + 1), kNone);
        for (size_t i = 0; i < items.size(); ++i) {
            const int32_t id = items[i]->data.ID;
            if (!dense) {
                sparse_.emplace(id, static_cast<uint32_t>(i));
            } else if (positions_[static_cast<size_t>(id)] == kNone) {
                positions_[static_cast<size_t>(id)] = static_cast<uint32_t>(i);
            }
        }
    }
    std::optional<size_t> Find(int32_t id) const {
        if (!sparse_.empty()) {
            const auto found = sparse_.find(id);
            return found != sparse_.end() ? std::optional(found->second) : std::nullopt;
        }
        if (id < 0 || static_cast<size_t>(id) >= positions_.size() ||
            positions_[static_cast<size_t>(id)] == kNone)
            return std::nullopt;
        return positions_[static_cast<size_t>(id)];
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    std::vector<uint32_t> positions_;
    std::unordered_map<int32_t, uint32_t> sparse_;  // emplace keeps the first of an ID
};

std::unique_ptr<StructureNode> Restructure(std::vector<std::unique_ptr<StructureNode>> items,
                                           TStructItemData rootRecord, const TextLookup& texts) {
    auto root = std::make_unique<StructureNode>(std::move(rootRecord));
    const size_t count = items.size();
    // The first item of each ID; the root answers to its own ID.
    const FirstItemById firstById(items);
    constexpr uint32_t kRootIndex = UINT32_MAX;

    // Which top-level tree each item belongs to, so that a PID chain that loops back onto
    // itself goes to the unknown item instead of cutting a subtree off the tree.
    std::vector<uint32_t> group(count);
    for (size_t i = 0; i < count; ++i)
        group[i] = static_cast<uint32_t>(i);
    auto findGroup = [&group](uint32_t i) {
        uint32_t top = i;
        while (group[top] != top && group[top] != kRootIndex)
            top = group[top];
        const uint32_t result = group[top] == kRootIndex ? kRootIndex : top;
        while (i != top) {
            const uint32_t next = group[i];
            group[i] = result == kRootIndex ? kRootIndex : top;
            i = next;
        }
        return result;
    };

    // The items are handed to their parents in file order; an item handed over early must still
    // be found as the parent of a later one. Owned here until then, so that a whole site's
    // list of owners is not held beside the list of items.
    struct NotYetHandedOver {
        std::vector<StructureNode*> nodes;
        size_t next = 0;
        ~NotYetHandedOver() {
            for (size_t i = next; i < nodes.size(); ++i)
                delete nodes[i];
        }
    } pending;
    pending.nodes.reserve(count);
    for (auto& item : items)
        pending.nodes.push_back(item.release());
    std::vector<std::unique_ptr<StructureNode>>().swap(items);
    const std::vector<StructureNode*>& nodes = pending.nodes;
    StructureNode* unknown = nullptr;
    for (size_t i = 0; i < count; ++i) {
        std::unique_ptr<StructureNode> node(nodes[i]);
        pending.next = i + 1;
        const int32_t pid = node->data.PID;
        StructureNode* parent = nullptr;
        if (pid == -1) {
            parent = root.get();
            group[i] = kRootIndex;
        } else if (const auto found = firstById.Find(pid)) {
            const auto target = static_cast<uint32_t>(*found);
            const uint32_t targetGroup = findGroup(target);
            if (targetGroup != i) {
                parent = nodes[target];
                group[i] = targetGroup;
            }
        }
        if (parent == nullptr) {
            if (unknown == nullptr) {
                TStructItemData record;
                record.Type = kRoot;
                record.Name = texts ? texts(LanguageKey("UnKnown_15")) : "UnKnown_15";
                auto created = std::make_unique<StructureNode>(std::move(record));
                unknown = created.get();
                TreeAssembly::Append(*root, std::move(created));
            }
            parent = unknown;
            group[i] = kRootIndex;
        }
        TreeAssembly::Append(*parent, std::move(node));
    }
    TreeAssembly::OrderChildren(*root);
    return root;
}

}  // namespace

namespace {

// What of the file the reader left out, if anything.
void NoteWhatWasNotRead(const Reader& reader, LineCursor& lines, ReadResult& result) {
    // Every block the reader took lies in the taken region, which the search passes over: no
    // end line it meets was read, and a whole site need not keep a number per block for it.
    const size_t unread =
        FirstUnreadItemBlock(lines, {}, reader.hasItems && reader.readToTheEnd, reader.takenBlocks);
    if (unread != 0) {
        result.warningLine = unread;
        result.warning = "line " + std::to_string(unread) +
                         ": the item block there and any after it were not read (a section line "
                         "before them is missing or misspelled, or an empty block ended the "
                         "items)";
    } else if (reader.cutOffBlockLine != 0) {
        result.warningLine = reader.cutOffBlockLine;
        result.warning = "line " + std::to_string(reader.cutOffBlockLine) +
                         ": the file ends inside this item block; it may be cut off";
    } else if (reader.version > kHighestKnownVersion) {
        result.warningLine = reader.versionLine;
        result.warning = "line " + std::to_string(reader.versionLine) + ": file version " +
                         std::to_string(reader.version) +
                         " is newer than this program knows; what it added was not read";
    }
}

ReadResult ReadLines(StructureDocument& document, LineCursor& lines, const ReadOptions& options) {
    // The items read, their lines and what the result pass keeps of them live and go together.
    RecordArenaScope arena;
    ReadResult result;
    if (std::string reason = NotADocumentReason(lines); !reason.empty()) {
        result.ok = false;
        result.error = std::move(reason);
        return result;
    }
    lines.Rewind();
    Reader reader(lines, options);
    if (auto failure = reader.Read()) {
        result.ok = false;
        result.errorLine = failure->line;
        result.error = "line " + std::to_string(failure->line) + ": " + failure->message;
        return result;
    }
    result.version = reader.version;
    NoteWhatWasNotRead(reader, lines, result);
    // A file that stopped reading part way is not taken for a shorter document.
    if (lines.Failed()) {
        result.ok = false;
        return result;
    }
    document.readIncompletely = result.Incomplete();

    document.instrumentData = std::move(reader.instrument);
    document.printHeader = std::move(reader.header);
    document.reportComments = std::move(reader.comments);
    document.endTableLines = std::move(reader.endTableLines);
    document.SetIdCounter(-1);
    if (!reader.hasItems) {
        document.Clear();
    } else {
        TStructItemData rootRecord;
        rootRecord.Type = kRoot;
        rootRecord.Name =
            options.texts ? options.texts(LanguageKey("AllItems_15")) : document.RootText();
        rootRecord.ID = document.NextItemId();
        rootRecord.ShowIndex = -1;
        int32_t highestId = 0;
        for (const auto& item : reader.items)
            highestId = std::max(highestId, item->data.ID);
        auto root = Restructure(std::move(reader.items), std::move(rootRecord), options.texts);
        root->expanded = true;
        document.ReplaceTree(std::move(root));
        // New items continue after the loaded ones; an ID the file already uses is never
        // handed out again.
        document.SetIdCounter(std::max(static_cast<int32_t>(document.ItemCount()) - 1, highestId));
    }
    document.modified = false;
    document.history.Clear(false);
    return result;
}

}  // namespace

ReadResult ReadDocumentBytes(StructureDocument& document, std::string_view bytes,
                             const ReadOptions& options) {
    LineCursor lines(WithoutByteOrderMark(bytes));
    return ReadLines(document, lines, options);
}

ReadResult ReadDocument(StructureDocument& document, const std::filesystem::path& path,
                        const ReadOptions& options) {
    std::error_code sizeError;
    const uintmax_t size = std::filesystem::file_size(path, sizeError);
    if (!sizeError && size > options.maxFileBytes) {
        ReadResult result;
        result.ok = false;
        result.error = "the file is " + std::to_string(size >> 20) +
                       " MB, more than the largest document this program opens (" +
                       std::to_string(options.maxFileBytes >> 20) + " MB)";
        return result;
    }
    // Stamped before the read: a change made while reading makes the stamp look older than
    // what was read, so the next save asks rather than misses it.
    std::optional<FileStamp> stamp = StampFile(path);
    // Read a window at a time: a whole site's bytes need not be held next to its items.
    FileWindow file(path, options.windowBytes);
    LineCursor lines(file);
    ReadResult result;
    if (file.IsOpen()) result = ReadLines(document, lines, options);
    if (!file.IsOpen() || file.Failed()) {
        result = ReadResult();
        result.ok = false;
        result.error = "cannot read " + path.string();
        return result;
    }
    if (!result) return result;
    // A save that died may have left the attachment files half renamed: put them in step with
    // the file that is there now before they are matched to the items.
    std::error_code journalError;
    if (std::filesystem::exists(AttachmentJournalOf(path), journalError)) {
        const auto bytes = ReadFileBytes(path);
        result.attachmentIssues = RecoverAttachmentRenumberingOf(path, bytes.value_or(""));
    }
    document.path = path;
    document.fileStamp = stamp;
    document.savedOnce = true;
    result.attachmentListError = MarkAttachedItems(document);
    return result;
}

}  // namespace tessaro
