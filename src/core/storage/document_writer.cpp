#include "core/storage/document_writer.h"

#include <array>
#include <charconv>

#include "core/common/file_io.h"
#include "core/storage/attachments.h"
#include "core/storage/field_list.h"
#include "core/structure/item_types.h"
#include "core/structure/tree_editing.h"
#include "core/text/language_texts.h"

namespace tessaro {
namespace {

using namespace item_type;

constexpr std::string_view kNewLine = "\r\n";

// A value written on one line: line breaks would split the file's line.
void AppendOneLine(std::string& out, std::string_view text, char carriageReturnAs = ' ') {
    bool plain = true;
    for (char c : text)
        plain = plain && c != '\r' && c != '\n';
    if (plain) {
        out += text;
        return;
    }
    for (char c : text) {
        if (c == '\r') c = carriageReturnAs;
        if (c == '\n') c = ' ';
        out += c;
    }
}

std::string OneLine(std::string_view text, char carriageReturnAs = ' ') {
    std::string out;
    AppendOneLine(out, text, carriageReturnAs);
    return out;
}

void KeyedLine(std::string& out, std::string_view key, std::string_view value) {
    out += key;
    AppendOneLine(out, value);
    out += "\r\n";
}

void Line(std::string& out, std::string_view text) {
    out += text;
    out += kNewLine;
}

void Keyed(std::string& out, std::string_view key, std::string_view value) {
    out += key;
    out += value;
    out += kNewLine;
}

void KeyedNumber(std::string& out, std::string_view key, int32_t value) {
    char buffer[16];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    Keyed(out, key, std::string_view(buffer, static_cast<size_t>(end - buffer)));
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
std::string TextList(const std::array<std::string, N>& texts) {
    std::string value;
    for (const std::string& text : texts)
        AppendField(value, EscapeFieldText(text));
    return value;
}

template <size_t N>
std::string CheckList(const std::array<bool, N>& checks) {
    std::string value;
    for (bool check : checks)
        AppendField(value, check ? "1" : "0");
    return value;
}

void WriteDeReport(std::string& out, const TStructItemData& item) {
    const TProtDataOBFR_DE* de = item.ProtocolData_DE.Data.get();
    if (de == nullptr) return;
    if (item.Type == kObject) {
        Keyed(out, "EditBox_DE_P1: ", TextList(de->Texts_P1));
        Keyed(out, "CheckBox_DE_P1: ", CheckList(de->Checks_P1));
        Keyed(out, "EditBox_DE_P4: ", TextList(de->Texts_P4));
    } else if (item.Type == kBlock) {
        Keyed(out, "EditBox_DE_P2: ", TextList(de->Texts_P2));
        Keyed(out, "CheckBox_DE_P2: ", CheckList(de->Checks_P2));
        for (size_t r = 0; r < de->Rows_P2.size(); ++r) {
            const TFuseRCD_PrVal_DE& row = de->Rows_P2[r];
            std::string value;
            for (size_t k = 1; k < row.Fields.size(); ++k)
                AppendField(value, EscapeFieldText(row.Fields[k]));
            AppendField(value, std::to_string(row.ItemNumber));
            AppendField(value, EscapeFieldText(row.Fields[0]));
            Keyed(out, "ArrProtVals_DE_P2" + std::to_string(r) + ": ", value);
        }
        Keyed(out, "EditBox_DE_P3: ", TextList(de->Texts_P3));
        Keyed(out, "CheckBox_DE_P3: ", CheckList(de->Checks_P3));
        std::string devices;
        for (const TDeviceArrRow& column : de->Devices_P3) {
            for (size_t cell = 0; cell < column.size(); ++cell) {
                devices += OneLine(column[cell]);
                devices += cell + 1 == column.size() ? ";;" : ";";
                devices += kFieldEnd;
            }
        }
        Keyed(out, "DeviceArr_DE_P3: ", devices);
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
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

void WriteResultLines(std::string& out, const TStructItemData& item) {
    if (item.FpLines.empty()) {
        for (const std::string& line : item.ResultLines) {
            if (StartsWith(line, "X")) KeyedLine(out, "ResText: ", line);
        }
        return;
    }
    const int32_t code = FunctionCodeOf(item.FpLines.front());
    const bool dropHeaderLines =
        code == 201 || code == 202 || code == 204 || code == 206 || code == 207;
    for (const std::string& line : item.ResultLines) {
        const bool kept = (StartsWith(line, "X#PD") && !dropHeaderLines) ||
                          StartsWith(line, "X#PN") || StartsWith(line, "D") ||
                          StartsWith(line, "A");
        if (kept) KeyedLine(out, "ResText: ", line);
    }
}

void WriteItem(std::string& out, const StructureNode& node, int32_t position) {
    const TStructItemData& item = node.data;
    KeyedNumber(out, "ID: ", item.ID);
    KeyedNumber(out, "PID: ", item.PID);
    KeyedNumber(out, "BID: ", item.BID);
    KeyedLine(out, "Name: ", item.Name);
    KeyedNumber(out, "Type: ", item.Type);
    if (item.ProtVer > 1) KeyedNumber(out, "ProtVer: ", item.ProtVer);
    WriteResultLines(out, item);
    if (IsMeasurementType(item.Type)) {
        for (const std::string& line : item.FpLines) {
            if (StartsWith(line, "F")) KeyedLine(out, "FP_String: ", line);
        }
    }
    WriteDeReport(out, item);
    if (item.ShowIndex != 0) {
        KeyedNumber(out, "ShowIndex: ", item.ShowIndex);
        Keyed(out, "Created: ", item.ProtocolData_DE.Created ? "True" : "False");
    }
    KeyedNumber(out, "----------", position);
}

}  // namespace

std::string_view WriteResult::FailureMessageKey() {
    return LanguageKey("msgWriteError_35");
}

std::string SerializeDocument(
    StructureDocument& document,
    const std::function<void(StructureNode& item, int32_t oldId)>& onItem) {
    std::string out;
    size_t estimate = 1 << 16;
    document.ForEachItem([&estimate](StructureNode& node) {
        estimate += 96 + node.data.Name.size();
        for (const std::string& line : node.data.ResultLines)
            estimate += line.size() + 11;
        for (const std::string& line : node.data.FpLines)
            estimate += line.size() + 13;
    });
    out.reserve(estimate);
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
    RenumberItems(document, onItem);
    // The blocks are written once every BID is known.
    int32_t position = 0;
    if (StructureNode* root = document.Root()) {
        std::vector<const StructureNode*> pending;
        for (size_t i = root->ChildCount(); i > 0; --i)
            pending.push_back(&root->Child(i - 1));
        while (!pending.empty()) {
            const StructureNode* node = pending.back();
            pending.pop_back();
            WriteItem(out, *node, ++position);
            for (size_t i = node->ChildCount(); i > 0; --i)
                pending.push_back(&node->Child(i - 1));
        }
    }
    return out;
}

WriteResult WriteDocument(StructureDocument& document, const std::filesystem::path& path) {
    WriteResult result;
    struct Renumbered {
        StructureNode* item;
        int32_t oldId;
    };
    std::vector<Renumbered> renumbered;
    renumbered.reserve(document.ItemCount());
    const std::string bytes = SerializeDocument(document, [&](StructureNode& item, int32_t oldId) {
        renumbered.push_back({&item, oldId});
    });
    const std::string error = WriteFileAtomically(path, bytes);
    if (!error.empty()) {
        // The old file stays, and so do the IDs its attachment files carry.
        for (const Renumbered& entry : renumbered)
            entry.item->data.ID = entry.oldId;
        document.RebuildIndex();
        result.ok = false;
        result.error = error;
        return result;
    }
    // The attachment files follow only a file that was written.
    AttachmentRenumbering attachments(document, path);
    for (const Renumbered& entry : renumbered) {
        attachments.Item(entry.oldId, entry.item->data.ID, entry.item->data.Name);
    }
    result.attachmentIssues = attachments.Finish();
    document.modified = false;
    document.path = path;
    document.savedOnce = true;
    return result;
}

}  // namespace tessaro
