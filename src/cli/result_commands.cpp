/*
 * Implements the decode and export commands, both registered through ResultCommands. decode turns
 * each function line from the command line into one compact JSON object per output line.
 * DecodedJson builds that object from the record the shared DocumentResults filled, using
 * ValueJson, ElementsJson and GraphJson for the nested parts, and every text passes through ToUtf8
 * on the way. export parses its options into TableOptions and ExportFormat, opens the document
 * through OpenExportSource and writes the table with WriteExport to stdout, or with
 * WriteExportFile to the -o path. Usage errors give exit code 2, and a partly read document gives
 * kExitIncomplete.
 */
#include <nlohmann/json.hpp>

#include <charconv>
#include <optional>
#include <ostream>
#include <string>

#include "cli/cli_command.h"
#include "cli/cli_support.h"
#include "cli/export_source.h"
#include "core/common/code_page.h"
#include "core/common/file_io.h"
#include "core/results/document_pass.h"
#include "core/results/document_results.h"
#include "core/results/record_catalogue.h"
#include "core/results/result_table.h"
#include "core/results/table_text.h"
#include "core/storage/document_reader.h"
#include "core/text/language_texts.h"
#include "platform/paths.h"

namespace tessaro::cli {
namespace {

using nlohmann::ordered_json;
using namespace tessaro::results;
using tessaro::ReadDocument;

// Every string put into JSON goes through here because nlohmann::json dumps only valid UTF-8 and
// throws by default on any other bytes.
std::string ToUtf8(std::string_view bytes) {
    return Windows1252ToUtf8(bytes);
}

// Both value and unit stay strings exactly as decoded; nothing is parsed into a number here.
ordered_json ValueJson(const TResultValue& value) {
    return {{"value", ToUtf8(value.Value)}, {"unit", ToUtf8(value.Unit)}};
}

// Points keep the order of graph.Points, with six value/unit pairs each; axisMaxima copies the
// Max* fields and largest copies the Peak* fields, unchanged.
ordered_json GraphJson(const TGraphData_Solar& graph) {
    ordered_json points = ordered_json::array();
    for (const TGraph_Piont& point : graph.Points) {
        points.push_back({{"U", ValueJson(point.U)},
                          {"I", ValueJson(point.I)},
                          {"Ustc", ValueJson(point.Ustc)},
                          {"Istc", ValueJson(point.Istc)},
                          {"P", ValueJson(point.P)},
                          {"Pstc", ValueJson(point.Pstc)}});
    }
    return {{"PointCount", graph.PointCount},
            {"axisMaxima",
             {{"I", graph.MaxI},
              {"U", graph.MaxU},
              {"P", graph.MaxP},
              {"Istc", graph.MaxIstc},
              {"Ustc", graph.MaxUstc},
              {"Pstc", graph.MaxPstc}}},
            {"largest",
             {{"I", graph.PeakI},
              {"U", graph.PeakU},
              {"P", graph.PeakP},
              {"Istc", graph.PeakIstc},
              {"Ustc", graph.PeakUstc},
              {"Pstc", graph.PeakPstc}}},
            {"points", points}};
}

template <typename Element>
ordered_json ElementsJson(const std::vector<Element>& elements) {
    ordered_json list = ordered_json::array();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        list.push_back(
            {{"index", i}, {"U", ValueJson(elements[i].U)}, {"I", ValueJson(elements[i].I)}});
    }
    return list;
}

// When no record was filled, the object still carries the keys code, record (null), formatError
// and values (empty), so each input line yields the same basic shape.
ordered_json DecodedJson(TResultsData& data, bool formatError, const TGraphData_Solar& graph) {
    ordered_json object;
    object["code"] = ToUtf8(data.Code);
    if (data.Filled == RecordId::None) {
        object["record"] = nullptr;
        object["formatError"] = formatError;
        object["values"] = ordered_json::array();
        return object;
    }
    const RecordInfo& info = InfoOf(data.Filled);
    const RecordAccess access = AccessOf(data, data.Filled);
    object["record"] = info.name;
    object["formatError"] = formatError;
    for (HeaderField field : info.header) {
        // Each header field becomes a top-level key named by HeaderFieldName, beside code, record
        // and formatError.
        object[std::string(HeaderFieldName(field))] = *access.Header(field);
    }
    ordered_json values = ordered_json::array();
    // Slots with an empty value are skipped, but index stays the slot's position, so indexes can
    // have gaps: if only slots 0 and 2 hold values, the entries read 0 and 2.
    for (std::size_t i = 0; i < access.slots.size(); ++i) {
        const TResultValue& slot = access.slots[i];
        if (slot.Value.empty()) continue;
        ordered_json entry;
        entry["index"] = i;
        // A name is added only when the catalogue has a non-empty name at that position;
        // access.slots may be longer than info.slots.
        if (i < info.slots.size() && !info.slots[i].name.empty()) {
            entry["name"] = ToUtf8(info.slots[i].name);
        }
        entry["value"] = ToUtf8(slot.Value);
        entry["unit"] = ToUtf8(slot.Unit);
        values.push_back(entry);
    }
    object["values"] = values;
    // Harmonics and scope appear only for POWER records and only when non-empty.
    if (data.Filled == RecordId::POWER) {
        if (!data.POWER.Harmonics.empty()) object["harmonics"] = ElementsJson(data.POWER.Harmonics);
        if (!data.POWER.Scope.empty()) object["scope"] = ElementsJson(data.POWER.Scope);
    }
    // The graph is written only for SOLAR in mode 4; for any other record the graph argument is
    // not used.
    if (data.Filled == RecordId::SOLAR && data.SOLAR.Mode == 4) object["graph"] = GraphJson(graph);
    return object;
}

const LanguageTexts& CliLanguage() {
    return CliTexts();
}

// Options and lines may be mixed in any order; the defaults are protocol version 1 and an empty
// region.
int RunDecode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    int protocolVersion = 1;
    std::string region;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Both options take the next argument as their value; a missing value stops with exit code
        // 2 before anything is decoded.
        if (arg == "--protver" || arg == "--region") {
            if (i + 1 >= args.size()) {
                err << "tessaro-cli decode: " << arg << " needs a value\n";
                return 2;
            }
            const std::string& value = args[++i];
            if (arg == "--region") {
                region = value;
                continue;
            }
            // from_chars must consume the whole value: "12x" stops at 'x', and a number too large
            // for int fails with result_out_of_range, so both are rejected.
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), protocolVersion);
            if (error != std::errc() || end != value.data() + value.size()) {
                err << "tessaro-cli decode: --protver needs a whole number, not '" << value
                    << "'\n";
                return 2;
            }
        } else if (arg == "--") {
            lines.insert(lines.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                         args.end());
            break;
        } else {
            lines.push_back(arg);
        }
    }
    if (lines.empty()) {
        err << "tessaro-cli decode: no function line given (usage: decode [--protver N] LINE...)\n";
        return 2;
    }
    const LanguageTexts& language = CliLanguage();
    DocumentResults results(region, UnitTexts::FromLanguage(language));
    bool anyFormatError = false;
    for (const std::string& line : lines) {
        // A fresh graph for each line, so one line's SOLAR graph is never printed with another
        // line's object.
        TGraphData_Solar graph;
        results.Decode(line, protocolVersion, &graph);
        // Read right after each Decode so that each object reports its own line; the flags are
        // OR-ed for the closing warning.
        const bool formatError = results.TakeFormatError();
        anyFormatError = anyFormatError || formatError;
        out << DecodedJson(results.Data(), formatError, graph).dump() << "\n";
    }
    // The warning is printed once, on stderr, after all lines, so stdout stays one JSON object per
    // line; the exit code is 0 even when lines had format errors.
    if (anyFormatError) {
        std::string text = language.TextOf(UndecodedFunctionsMessageKey());
        // When the language has no text for the key, the key itself is printed.
        if (text == LanguageTexts::kMissing) text = std::string(UndecodedFunctionsMessageKey());
        err << "tessaro-cli: warning: " << ToUtf8(text) << "\n";
    }
    return 0;
}

// The choices of "export", each a table of words and what they select.
struct DetailWord {
    std::string_view word;
    DetailLevel level;
};
// Matching is exact and case-sensitive through FindWord, so "Full" or "LF" is rejected.
constexpr DetailWord kDetailWords[] = {
    {"full", DetailLevel::Full}, {"medium", DetailLevel::Medium}, {"low", DetailLevel::Low}};
struct DelimiterWord {
    std::string_view word;
    ExportDelimiter delimiter;
};
constexpr DelimiterWord kDelimiterWords[] = {{"tab", ExportDelimiter::Tab},
                                             {"semicolon", ExportDelimiter::Semicolon}};
struct LineEndWord {
    std::string_view word;
    ExportLineEnd lineEnd;
};
constexpr LineEndWord kLineEndWords[] = {
    {"crlf", ExportLineEnd::CrLf}, {"cr", ExportLineEnd::Cr}, {"lf", ExportLineEnd::Lf}};

// Linear search of a fixed table for an exact word; nullptr when it is absent, which each caller
// turns into an exit-2 message that lists the accepted words.
template <typename Entry, std::size_t N>
const Entry* FindWord(const Entry (&table)[N], std::string_view word) {
    for (const Entry& entry : table) {
        if (entry.word == word) return &entry;
    }
    return nullptr;
}

// Writes exactly the bytes the program's Export writes for the selection: the root with
// "SUB Items" unless an item is named.
int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string file, outPath;
    std::optional<int> itemId;
    // Left unset when neither --sub nor --no-sub is given; the default is resolved once --item is
    // known.
    std::optional<bool> subItems;
    TableOptions options;
    ExportFormat format;
    auto fail = [&](const std::string& message) {
        err << "tessaro-cli export: " << message << "\n";
        return 2;
    };
    // A repeated option overrides the earlier one, so "--sub --no-sub" ends with no sub-items; any
    // other argument is the document, and a second one is refused.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--sub" || arg == "--no-sub") {
            subItems = arg == "--sub";
            continue;
        }
        if (arg == "--item" || arg == "--detail" || arg == "--delimiter" || arg == "--eol" ||
            arg == "-o") {
            if (i + 1 >= args.size()) return fail(arg + " needs a value");
            const std::string& value = args[++i];
            if (arg == "-o") {
                outPath = value;
            } else if (arg == "--item") {
                itemId = WholeArgument(value);
                if (!itemId) return fail("--item needs an item ID, not '" + value + "'");
            } else if (arg == "--detail") {
                const auto* entry = FindWord(kDetailWords, value);
                if (!entry) return fail("--detail is full, medium or low, not '" + value + "'");
                options.detail = entry->level;
            } else if (arg == "--delimiter") {
                const auto* entry = FindWord(kDelimiterWords, value);
                if (!entry) return fail("--delimiter is tab or semicolon, not '" + value + "'");
                format.delimiter = entry->delimiter;
            } else {
                const auto* entry = FindWord(kLineEndWords, value);
                if (!entry) return fail("--eol is crlf, cr or lf, not '" + value + "'");
                format.lineEnd = entry->lineEnd;
            }
            continue;
        }
        if (!file.empty()) return fail("one document only ('" + arg + "' is one too many)");
        file = arg;
    }
    if (file.empty()) return fail("no document given");
    // No --item gives subItems true (the root with SUB Items); "--item 7" gives false unless --sub
    // is given.
    options.subItems = subItems.value_or(!itemId.has_value());

    ExportSource source;
    // A non-zero result means OpenExportSource has already reported the problem; it is returned as
    // the exit code unchanged.
    if (const int failed = OpenExportSource(source, "export", file, itemId, options, err,
                                            results::KeepDisplayLines::Yes))
        return failed;
    const ResultTexts& texts = source.prepared.texts;
    const ResultTable& table = source.table;
    // A partly read document is still exported as far as it was read, but the exit code becomes
    // kExitIncomplete instead of 0.
    const int done = source.read.Incomplete() ? kExitIncomplete : 0;
    if (outPath.empty()) {
        // Without -o, the export is streamed to out piece by piece as WriteExport produces it.
        WriteExport(table, format, texts, [&out](std::string_view piece) { out << piece; });
        return done;
    }
    // A failed file write returns 1, which takes precedence over the incomplete code.
    if (const std::string problem = WriteExportFile(table, format, texts, outPath);
        !problem.empty()) {
        err << "tessaro-cli export: " << outPath << ": " << problem << "\n";
        return 1;
    }
    return done;
}

}  // namespace

// Each entry holds the command word, its usage, its one-line description and its handler.
std::vector<Command> ResultCommands() {
    return {
        {"decode", "[--protver N] [--region R] LINE...",
         "decode function lines; one JSON object per line (code, record, header bytes, values)",
         RunDecode},
        {"export",
         "FILE [--item ID] [--sub|--no-sub] [--detail full|medium|low] "
         "[--delimiter tab|semicolon] [--eol crlf|cr|lf] [-o OUT]",
         "the result table as Export writes it (the root with SUB Items unless --item names "
         "an item)",
         RunExport},
    };
}

}  // namespace tessaro::cli
