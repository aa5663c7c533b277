#include "core/storage/document_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "core/common/file_io.h"
#include "core/storage/attachment_renumbering.h"
#include "core/storage/attachments.h"
#include "core/storage/field_list.h"
#include "core/storage/output_buffer.h"
#include "core/storage/save_guard.h"
#include "core/structure/item_types.h"
#include "core/structure/tree_editing.h"
#include "core/text/language_texts.h"

namespace tessaro {
namespace {

using namespace item_type;

constexpr std::string_view kNewLine = "\r\n";

// Whether a byte below 14 occurs, eight bytes at a time: CR and LF are rare in values, and this
// test costs less than searching for each of them.
bool MayHoldLineBreak(std::string_view text) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighBits = 0x8080808080808080u;
    auto holdsLowByte = [&](size_t at) {
        uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        return ((word - kOnes * 14) & ~word & kHighBits) != 0;
    };
    if (text.size() < 8) {
        for (char c : text) {
            if (static_cast<unsigned char>(c) < 14) return true;
        }
        return false;
    }
    for (size_t at = 0; at + 8 < text.size(); at += 8) {
        if (holdsLowByte(at)) return true;
    }
    return holdsLowByte(text.size() - 8);  // the last word may overlap the one before
}

void MakeOneLine(char* first, size_t size, char carriageReturnAs) {
    for (char* c = first; c != first + size; ++c) {
        if (*c == '\r') *c = carriageReturnAs;
        if (*c == '\n') *c = ' ';
    }
}

// A value written on one line: line breaks would split the file's line.
void AppendOneLine(OutputBuffer& out, std::string_view text, char carriageReturnAs = ' ') {
    const size_t start = out.Size();
    out += text;
    if (MayHoldLineBreak(text)) MakeOneLine(out.At(start), text.size(), carriageReturnAs);
}

std::string OneLine(std::string_view text, char carriageReturnAs = ' ') {
    std::string line(text);
    MakeOneLine(line.data(), line.size(), carriageReturnAs);
    return line;
}

void KeyedLine(OutputBuffer& out, std::string_view key, std::string_view value) {
    out += key;
    AppendOneLine(out, value);
    out += kNewLine;
}

void Line(OutputBuffer& out, std::string_view text) {
    out += text;
    out += kNewLine;
}

void Keyed(OutputBuffer& out, std::string_view key, std::string_view value) {
    out += key;
    out += value;
    out += kNewLine;
}

void KeyedNumber(OutputBuffer& out, std::string_view key, int32_t value) {
    out += key;
    out.AppendNumber(value);
    out += kNewLine;
}

// One field of a list value, its line breaks escaped as the file keeps them.
// One field of a list value, its line breaks escaped as the file keeps them.
void AppendEscapedField(OutputBuffer& out, std::string_view text) {
    const size_t start = out.Size();
    out += text;
    if (MayHoldLineBreak(text)) {
        for (char* c = out.At(start); c != out.At(start + text.size()); ++c) {
            if (*c == '\n') *c = '\x11';
            if (*c == '\r') *c = '\x12';
        }
    }
    out += ';';
    out += kFieldEnd;
}

void AppendCheckField(OutputBuffer& out, bool check) {
    out += check ? '1' : '0';
    out += ';';
    out += kFieldEnd;
}

struct NumberedField {
    const char* prefix;
    std::string TInstrumentData::*field;
    bool carriageReturnAsUnderscore;
};
constexpr std::array kInstrumentLines = {
    NumberedField{"1: ", &TInstrumentData::InstrClass, false},
    NumberedField{"2: ", &TInstrumentData::InstrName, false},
    NumberedField{"3: ", &TInstrumentData::ModelText, false},
    NumberedField{"4: ", &TInstrumentData::FwVersion, false},
    NumberedField{"5: ", &TInstrumentData::HwVersion, false},
    NumberedField{"6: ", &TInstrumentData::Info06, false},
    NumberedField{"7: ", &TInstrumentData::SerialNo, false},
    NumberedField{"8: ", &TInstrumentData::FirmData, true},
    NumberedField{"9: ", &TInstrumentData::UserData, true},
    NumberedField{"10: ", &TInstrumentData::DocVersion, false},
    NumberedField{"11: ", &TInstrumentData::CalDate, false},
};

struct HeaderField {
    const char* prefix;
    std::string PrintHeader::*field;
};
constexpr std::array kOperatorLines = {
    HeaderField{"1: ", &PrintHeader::OperatorLine1},
    HeaderField{"2: ", &PrintHeader::OperatorLine2},
    HeaderField{"3: ", &PrintHeader::SiteLine1},
    HeaderField{"4: ", &PrintHeader::SiteLine2},
    HeaderField{"5: ", &PrintHeader::Footer},
    HeaderField{"6: ", &PrintHeader::OperatorLine3},
    HeaderField{"7: ", &PrintHeader::SiteLine3},
};
constexpr std::array kInstrumentHeaderLines = {
    HeaderField{"1: ", &PrintHeader::InstrName},
    HeaderField{"2: ", &PrintHeader::ModelText},
    HeaderField{"3: ", &PrintHeader::SerialNo},
    HeaderField{"4: ", &PrintHeader::FirmData},
};

template <size_t N>
void KeyedTextList(OutputBuffer& out, std::string_view key,
                   const std::array<std::string, N>& texts) {
    out += key;
    for (const std::string& text : texts)
        AppendEscapedField(out, text);
    out += kNewLine;
}

template <size_t N>
void KeyedCheckList(OutputBuffer& out, std::string_view key, const std::array<bool, N>& checks) {
    out += key;
    for (bool check : checks)
        AppendCheckField(out, check);
    out += kNewLine;
}

void WriteDeReport(OutputBuffer& out, const TStructItemData& item) {
    const TProtDataOBFR_DE* de = item.Rare().ProtocolData_DE.Data.get();
    if (de == nullptr) return;
    if (item.Type == kObject) {
        KeyedTextList(out, "EditBox_DE_P1: ", de->Texts_P1);
        KeyedCheckList(out, "CheckBox_DE_P1: ", de->Checks_P1);
        KeyedTextList(out, "EditBox_DE_P4: ", de->Texts_P4);
    } else if (item.Type == kBlock) {
        KeyedTextList(out, "EditBox_DE_P2: ", de->Texts_P2);
        KeyedCheckList(out, "CheckBox_DE_P2: ", de->Checks_P2);
        for (size_t r = 0; r < de->Rows_P2.size(); ++r) {
            const TFuseRCD_PrVal_DE& row = de->Rows_P2[r];
            out += "ArrProtVals_DE_P2";
            out.AppendNumber(static_cast<int32_t>(r));
            out += ": ";
            for (size_t k = 1; k < row.Fields.size(); ++k)
                AppendEscapedField(out, row.Fields[k]);
            out.AppendNumber(row.ItemNumber);
            out += ';';
            out += kFieldEnd;
            AppendEscapedField(out, row.Fields[0]);
            out += kNewLine;
        }
        KeyedTextList(out, "EditBox_DE_P3: ", de->Texts_P3);
        KeyedCheckList(out, "CheckBox_DE_P3: ", de->Checks_P3);
        out += "DeviceArr_DE_P3: ";
        for (const TDeviceArrRow& column : de->Devices_P3) {
            for (size_t cell = 0; cell < column.size(); ++cell) {
                AppendOneLine(out, column[cell]);
                out += cell + 1 == column.size() ? ";;" : ";";
                out += kFieldEnd;
            }
        }
        out += kNewLine;
    }
}

// The function code of an FP line "F;code;...".
int32_t FunctionCodeOf(std::string_view line) {
    if (line.size() < 2 || line[0] != 'F' || line[1] != ';') return -1;
    const size_t end = line.find(';', 2);
    const std::string_view code =
        line.substr(2, end == std::string_view::npos ? line.npos : end - 2);
    int32_t value = -1;
    std::from_chars(code.data(), code.data() + code.size(), value);
    return value;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin());
}

void WriteResultLines(OutputBuffer& out, const TStructItemData& item) {
    if (item.FpLines.empty()) {
        for (std::string_view line : item.ResultLines) {
            if (StartsWith(line, "X")) KeyedLine(out, "ResText: ", line);
        }
        return;
    }
    const int32_t code = FunctionCodeOf(item.FpLines.front());
    const bool dropHeaderLines =
        code == 201 || code == 202 || code == 204 || code == 206 || code == 207;
    // An insulation tester's empty header is the generator's; a dated one is the instrument's and
    // must survive the save.
    auto droppedHeader = [&](std::string_view line) {
        return dropHeaderLines && line.find_first_not_of(' ', 4) == std::string_view::npos;
    };
    for (std::string_view line : item.ResultLines) {
        const bool kept = (StartsWith(line, "X#PD") && !droppedHeader(line)) ||
                          StartsWith(line, "X#PN") || StartsWith(line, "D") ||
                          StartsWith(line, "A");
        if (kept) KeyedLine(out, "ResText: ", line);
    }
}

// The item must have its new ID: the closing line carries its position, which that ID is.
void WriteItem(OutputBuffer& out, const StructureNode& node) {
    const TStructItemData& item = node.data;
    KeyedNumber(out, "ID: ", item.ID);
    KeyedNumber(out, "PID: ", item.PID);
    KeyedNumber(out, "BID: ", item.BID);
    KeyedLine(out, "Name: ", item.Name);
    KeyedNumber(out, "Type: ", item.Type);
    if (item.ProtVer > 1) KeyedNumber(out, "ProtVer: ", item.ProtVer);
    WriteResultLines(out, item);
    if (IsMeasurementType(item.Type)) {
        for (std::string_view line : item.FpLines) {
            if (StartsWith(line, "F")) KeyedLine(out, "FP_String: ", line);
        }
        if (!item.Rare().GraphString.empty())
            KeyedLine(out, "GraphString: ", item.Rare().GraphString);
    }
    WriteDeReport(out, item);
    if (item.ShowIndex != 0) {
        KeyedNumber(out, "ShowIndex: ", item.ShowIndex);
        Keyed(out, "Created: ", item.Rare().ProtocolData_DE.Created ? "True" : "False");
    }
    KeyedNumber(out, "----------", item.ID);
}

// Everything before the items.
void WriteSections(OutputBuffer& out, const StructureDocument& document) {
    KeyedNumber(out, "Version: ", kWrittenFileVersion);
    KeyedNumber(out, "CodePage: ", kWrittenCodePage);
    for (int i = 0; i < 4; ++i)
        out += kNewLine;

    Line(out, "$InstrumentData%");
    for (const NumberedField& field : kInstrumentLines) {
        const std::string& value = document.instrumentData.*field.field;
        if (!value.empty())
            Keyed(out, field.prefix, OneLine(value, field.carriageReturnAsUnderscore ? '_' : ' '));
    }
    Line(out, "------");
    out += kNewLine;

    Line(out, "$HeaderOperator%");
    for (const HeaderField& field : kOperatorLines) {
        const std::string& value = document.printHeader.*field.field;
        if (!value.empty()) Keyed(out, field.prefix, OneLine(value));
    }
    Line(out, "------");
    out += kNewLine;

    Line(out, "$HeaderInstrData%");
    for (const HeaderField& field : kInstrumentHeaderLines) {
        const std::string& value = document.printHeader.*field.field;
        if (!value.empty()) Keyed(out, field.prefix, OneLine(value));
    }
    Line(out, "------");
    out += kNewLine;

    // Three lines nothing reads; what an earlier file held there is written back.
    Line(out, "$EndTableData%");
    for (size_t i = 0; i < 3; ++i) {
        const std::string value =
            i < document.endTableLines.size() ? OneLine(document.endTableLines[i]) : "0";
        Line(out, value == "------" || value.empty() ? "0" : value);
    }
    Line(out, "------");
    out += kNewLine;

    Line(out, "$ReportComments%");
    for (const std::string& comment : document.reportComments) {
        // A comment line that reads like the section end would cut the comments short.
        Line(out, comment == "------" ? std::string("------ ") : OneLine(comment));
    }
    Line(out, "------");
    out += kNewLine;

    out += "$StructureItems%";
    out += kNewLine;
}

// Output gathers in one buffer; once it holds this much it goes to the file, so that a large
// document is never held twice in memory and the buffer stays warm in the cache.
constexpr size_t kChunkSize = size_t{1} << 20;

// Numbers the items and writes each as soon as it has its new IDs: depth first, the parent and
// the previous sibling (PID and BID) are always numbered before the item itself.
template <typename OnItem, typename OnChunk>
void Serialize(StructureDocument& document, OutputBuffer& out, OnItem&& onItem, OnChunk&& onChunk) {
    WriteSections(out, document);
    RenumberItems(document, [&](StructureNode& item, int32_t oldId) {
        onItem(item, oldId);
        WriteItem(out, item);
        if (out.Size() >= kChunkSize) onChunk(out);
    });
}

}  // namespace

std::string_view WriteResult::FailureMessageKey() {
    return LanguageKey("msgWriteError_35");
}

std::string SerializeDocument(
    StructureDocument& document,
    const std::function<void(StructureNode& item, int32_t oldId)>& onItem) {
    OutputBuffer out;
    Serialize(
        document, out,
        [&onItem](StructureNode& item, int32_t oldId) {
            if (onItem) onItem(item, oldId);
        },
        [](OutputBuffer&) {});
    return out.Take();
}

WriteResult WriteDocument(StructureDocument& document, const std::filesystem::path& path) {
    WriteResult result;
    // A save that died earlier may have left its attachment renaming half done.
    result.attachmentIssues = RecoverAttachmentRenumbering(path);
    if (!document.path.empty() && document.path != path) {
        for (std::string& issue : RecoverAttachmentRenumbering(document.path))
            result.attachmentIssues.push_back(std::move(issue));
    }
    struct Renumbered {
        StructureNode* item;
        int32_t oldId;
    };
    std::vector<Renumbered> renumbered;
    renumbered.reserve(document.ItemCount());
    AtomicFileWriter file(path);
    // The fingerprint serves the attachment journal and the next save's look for changes
    // others made.
    DocumentFingerprint fingerprint;
    OutputBuffer chunk;
    chunk.Reserve(kChunkSize + kChunkSize / 4);
    Serialize(
        document, chunk,
        [&renumbered](StructureNode& item, int32_t oldId) {
            renumbered.push_back({&item, oldId});
        },
        [&file, &fingerprint](OutputBuffer& bytes) {
            fingerprint.Add(bytes.Bytes());
            file.Write(bytes.Bytes());
            bytes.Clear();
        });
    fingerprint.Add(chunk.Bytes());
    file.Write(chunk.Bytes());
    // The attachment files follow only a file that was written, and only by a plan that is
    // on disk before the file replaces the old one.
    AttachmentIdReader oldIds;
    for (const Renumbered& entry : renumbered)
        oldIds.Add(entry.item->data.Name, entry.oldId);
    AttachmentRenumbering attachments(document, path, std::move(oldIds));
    for (const Renumbered& entry : renumbered)
        attachments.Item(entry.oldId, entry.item->data.ID, entry.item->data.Name);
    std::string error = attachments.Prepare(fingerprint.Value());
    if (error.empty()) {
        error = file.Commit();
        if (!error.empty()) attachments.Abandon();
    }
    if (!error.empty()) {
        // The old file stays, and so do the IDs its attachment files carry.
        for (const Renumbered& entry : renumbered)
            entry.item->data.ID = entry.oldId;
        document.RebuildIndex();
        result.ok = false;
        result.error = error;
        return result;
    }
    for (std::string& issue : attachments.Apply())
        result.attachmentIssues.push_back(std::move(issue));
    // Items deleted since the last save left the file just written, and their files may go for
    // good; a file saved elsewhere leaves the old one holding them, and their files with it.
    if (!document.path.empty()) {
        if (SameDocumentFile(document.path, path))
            PurgeDeletedAttachments(path);
        else
            ReturnDeletedAttachments(document.path);
    }
    document.modified = false;
    document.history.MarkClean();
    document.path = path;
    document.fileStamp = StampWrittenFile(path, fingerprint.Value());
    document.savedOnce = true;
    return result;
}

}  // namespace tessaro
