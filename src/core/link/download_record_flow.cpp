// The record-by-record flow of family-A instruments: every stored result is asked for by its
// number, the tree is rebuilt from the results' addresses, and models with a name list send
// the names of their structure items afterwards.

#include <algorithm>

#include "core/link/checksum.h"
#include "core/link/download_flows.h"
#include "core/link/model_table.h"
#include "core/link/result_line_rules.h"
#include "core/link/structure_codes.h"
#include "core/text/language_texts.h"

namespace tessaro::download {
namespace {

using std::chrono::milliseconds;

// One result as it arrives: the lines that make it, before it becomes a tree item.
struct WorkingRecord {
    std::string address;  // "P;..." or "P2..."; cleared when the record was given up
    std::string date;
    std::string autoSequence;
    // Stays 1 unless a V line of protocol family 3 carries a version digit.
    int protVer = 1;
    // Normalised F lines only, each with a ';' appended by Classify.
    std::vector<std::string> lines;
    // Set from each F line in turn, so the last one wins; ReadRecords replaces it when there is
    // more than one line.
    std::string name;
};

// Six bad answers of the same kind give up a record here, or a name in ReadNames.
constexpr int kGiveUpAfter = 6;
// On the third time-out of the same record the whole reading ends, not just that record.
constexpr int kTimeoutsPerRecord = 3;

// A class text that is not a whole number is never allowed.
bool ClassAllowed(std::string_view instrumentClass) {
    const std::optional<int> number = WholeNumber(instrumentClass);
    if (!number) return false;
    const int c = *number;
    return (c >= 51 && c <= 55) || (c >= 60 && c <= 62) || c == 70 || c == 72 || c == 73 ||
           c == 75 || (c >= 80 && c <= 83);
}

// True only when a family-A row of the identification table has this key and its reported text
// equals the model text exactly.
bool IdentifiedAs(std::string_view modelText, std::string_view key) {
    const auto table = IdentificationTable();
    return std::any_of(table.begin(), table.end(), [&](const IdentifiedModel& row) {
        return row.dialect == Dialect::kFamilyA && row.key == key && row.reportedText == modelText;
    });
}

bool StartsWithAny(std::string_view line, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](std::string_view prefix) { return line.starts_with(prefix); });
}

// Field 3 of the A line picks a name: 2 gives "AUTO TN (rcd)". Values outside 1 to 4, or text that
// is not a number, give an empty name.
std::string AutoSequenceName(std::string_view line) {
    static constexpr std::string_view kNames[] = {"AUTO TT", "AUTO TN (rcd)", "AUTO TN", "AUTO IT"};
    const std::optional<int> kind = WholeNumber(FieldAt(line, 3));
    return kind && *kind >= 1 && *kind <= 4 ? std::string(kNames[*kind - 1]) : std::string();
}

enum class Answer { kValid, kLineError, kCheckError, kTimeout, kCancelled };

// Across requests it keeps only the drain flag; everything else lives in the record that each call
// fills.
class RecordReader {
public:
    RecordReader(FlowContext& context, int protocolFamily)
        : context_(context), protocolFamily_(protocolFamily) {}

    // The next request follows an answer that may not have been read to its end.
    void DrainBeforeNextRequest() { drainFirst_ = true; }

    // Asks for record n once and reads its lines into `record`.
    Answer Request(int n, WorkingRecord& record) {
        LinkSession& session = context_.session;
        // Each retry starts from an empty record, so lines of a failed attempt never mix with the
        // next one.
        record = WorkingRecord{};
        // A stale line of an earlier, broken answer must not become part of this record.
        if (drainFirst_) DrainInput(session);
        drainFirst_ = false;
        // Purging happens on every attempt, after the optional drain, so the request goes out with
        // an empty input buffer.
        session.Port().PurgeInput();
        // Protocol family 3 separates command and record number with ';', all others with a
        // carriage return.
        session.SendText(protocolFamily_ == 3 ? "MR1;" + std::to_string(n) + "\r"
                                              : "MR1\r" + std::to_string(n) + "\r");
        // Three lines are expected at first; a V line of family 3 raises this to at least 4 and an
        // A line adds its own count.
        int expected = 3;
        bool lineError = false;
        bool checkError = false;
        for (int received = 0; received < expected;) {
            std::string line;
            if (!session.ReadLine(line, 5))
                return session.CancelRequested() ? Answer::kCancelled : Answer::kTimeout;
            // Busy lines are neither counted nor checked.
            if (line.starts_with("%")) continue;  // busy: the record follows
            ++received;
            if (line.starts_with("SER2")) return Answer::kLineError;  // nothing more comes
            // An unknown line is counted and flagged, but reading goes on so the rest of the
            // answer is still consumed.
            if (!StartsWithAny(line, {"P;", "P2", "X;", "X#", "D;", "V;", "F;", "A;"})) {
                lineError = true;
                continue;
            }
            // Only lines carrying ";!" are checked, and only a definite mismatch counts as an
            // error.
            if (line.find(";!") != std::string::npos &&
                VerifyCheckSuffix(line) == CheckResult::kMismatch) {
                checkError = true;
            }
            Classify(line, record, expected);
        }
        // When both kinds of error occur in one answer, it is reported as a line error.
        if (lineError) return Answer::kLineError;
        if (checkError) return Answer::kCheckError;
        return Answer::kValid;
    }

private:
    // Only the first P, date and A line of an answer are kept; later ones are ignored, while every
    // F line is kept.
    void Classify(const std::string& line, WorkingRecord& record, int& expected) {
        const std::string_view instrumentClass = context_.state.instrument.InstrClass;
        // For other families a V line matches no branch and is dropped.
        if (line.starts_with("V;") && protocolFamily_ == 3) {
            expected = std::max(expected, 4);
            if (line.size() > 2 && line[2] >= '0' && line[2] <= '9') record.protVer = line[2] - '0';
        } else if (line.starts_with("P")) {
            if (record.address.empty()) record.address = line;
        } else if (line.starts_with(protocolFamily_ == 3 ? "D" : "X")) {
            if (record.date.empty()) record.date = line;
        } else if (line.starts_with("A")) {
            if (record.autoSequence.empty()) record.autoSequence = line;
            // Field 1 of an A line counts the lines still to come: with 4 there, expected grows
            // from 3 to 7.
            expected += WholeNumber(FieldAt(line, 1)).value_or(0);
        } else if (line.starts_with("F")) {
            // The normalised text is built once and then used both for the name lookup and for the
            // stored line.
            const std::string normal = NormaliseResultLine(line, instrumentClass) + ";";
            record.name = FunctionName(FieldAt(normal, 1), FieldAt(normal, 2), context_.texts);
            record.lines.push_back(normal);
        }
    }

    FlowContext& context_;
    int protocolFamily_;
    bool drainFirst_ = false;
};

struct ReadingEnd {
    bool timedOut = false;
    bool cancelled = false;
};

// Reads records 1 to count in order and appends each one, including given-up records, which are
// removed at the end. Reading stops at the first cancel or at the third time-out of a record.
// Records read before that stop stay in the vector.
ReadingEnd ReadRecords(FlowContext& context, int count, int protocolFamily,
                       std::vector<WorkingRecord>& records) {
    LinkSession& session = context.session;
    RecordReader reader(context, protocolFamily);
    // Both counters live outside the record loop and are reset only when they reach the limit, so
    // errors from earlier records count toward giving up a later one.
    int lineErrors = 0;
    int checkErrors = 0;
    int givenUp = 0;
    ReadingEnd end;
    for (int n = 1; n <= count; ++n) {
        WorkingRecord record;
        int timeouts = 0;
        bool done = false;
        while (!done) {
            const Answer answer = reader.Request(n, record);
            switch (answer) {
                case Answer::kValid:
                    done = true;
                    break;
                case Answer::kCancelled:
                    // The cancel is cleared before "-\r" is sent, so the rest of the flow does not
                    // see it again.
                    session.ClearCancel();
                    session.SendText("-\r");
                    // The answer already on its way must not be read as the name count.
                    session.GetClock().Sleep(milliseconds(200));
                    session.Port().PurgeInput();
                    WarnNotComplete(context);
                    end.cancelled = true;
                    break;
                case Answer::kTimeout:
                    // The break leaves only the switch; the check below then leaves the retry
                    // loop.
                    if (++timeouts >= kTimeoutsPerRecord) {
                        end.timedOut = true;
                        break;
                    }
                    // The port is closed and reopened with half-second pauses, and the same record
                    // is asked for again.
                    session.Port().Close();
                    session.GetClock().Sleep(milliseconds(500));
                    session.Port().Open();
                    session.GetClock().Sleep(milliseconds(500));
                    continue;
                case Answer::kLineError:
                case Answer::kCheckError: {
                    reader.DrainBeforeNextRequest();
                    int& errors = answer == Answer::kLineError ? lineErrors : checkErrors;
                    // `continue` repeats the request for the same record and skips the stop check
                    // below.
                    if (++errors < kGiveUpAfter) continue;
                    errors = 0;
                    // An empty address marks the record; it is still appended and then removed by
                    // the erase below.
                    record.address.clear();
                    ++givenUp;
                    done = true;
                    break;
                }
            }
            if (end.cancelled || end.timedOut) break;
        }
        if (end.cancelled || end.timedOut) break;
        // With more than one F line, the name is replaced: class 73 gets a fixed text, 80 to 83
        // get the A-line name, and all other classes get "AUTOTEST".
        if (record.lines.size() > 1) {
            const std::optional<int> c = WholeNumber(context.state.instrument.InstrClass);
            if (c == 73) {
                record.name = "AUTO SEQUENCE";
            } else if (c && *c >= 80 && *c <= 83) {
                record.name = AutoSequenceName(record.autoSequence);
            } else {
                record.name = "AUTOTEST";
            }
        }
        records.push_back(std::move(record));
        // The bar shows the share done, truncated: with a count of 3, record 1 gives 33.
        session.Feedback().SetMainBar(static_cast<int>(100.0 / count * n));
    }
    // Given-up records are added to the flow's corrupted count even when none were given up
    // before.
    context.corrupted += givenUp;
    if (givenUp > 0) {
        std::erase_if(records, [](const WorkingRecord& r) { return r.address.empty(); });
        session.Feedback().PlainMessage("Recognised   " + std::to_string(givenUp) +
                                        "  corrupted measurements !");
    }
    return end;
}

// Reads `length` characters starting at 1-based column `from`, trims spaces and parses them; a
// line shorter than `from`, or text that is not a number, gives 0.
int NumberAt(std::string_view line, size_t from, size_t length) {
    if (line.size() < from) return 0;
    std::string_view digits = line.substr(from - 1, length);
    while (!digits.empty() && digits.front() == ' ')
        digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == ' ')
        digits.remove_suffix(1);
    return WholeNumber(digits).value_or(0);
}

std::string_view BeforeCheckMark(std::string_view line) {
    // Without a '!' the whole line is returned.
    return line.substr(0, line.find('!'));
}

// The address and the structure codes of an address line of either format.
void ParseAddress(std::string_view line, bool fourLevelFormat, DownloadedResult& result) {
    if (fourLevelFormat) {
        const std::string_view cut = BeforeCheckMark(line);
        for (size_t level = 0; level < 4; ++level) {
            result.address[level] = WholeNumber(FieldAt(cut, 2 + 2 * level)).value_or(0);
            result.lineCodes[level] = WholeNumber(FieldAt(cut, 3 + 2 * level)).value_or(-1);
        }
        return;
    }
    result.address = {NumberAt(line, 3, 3), NumberAt(line, 7, 3), NumberAt(line, 11, 3), 0};
    result.lineCodes = {NumberAt(line, 15, 2), NumberAt(line, 18, 2), NumberAt(line, 21, 2), -1};
}

// A default name used when the name list gave none: level and code select the row, key and joiner
// start the text, and number picks the address level whose number is appended.
struct DefaultName {
    int level;
    int code;
    std::string_view key;
    std::string_view joiner;  // between the text and the number
    int number;               // the level whose number follows; 0: none
    int type;
};
// The first row matching level and code wins; code 20 has one row for level 3 and one for level 4,
// both numbered from level 3.
constexpr DefaultName kDefaultNames[] = {
    {1, 1, "labObject_15", "", 1, 1},       {1, 2, "labObject_15", "", 1, 30},
    {1, 16, "labObject_15", " ", 1, 1},     {2, 3, "labBlock_15", "", 2, 2},
    {2, 4, "labDistBoard_15", "", 2, 31},   {2, 17, "labLocation_15", "1  ", 2, 12},
    {2, 19, "labInverter_15", "", 2, 15},   {3, 5, "labFuse_15", "", 3, 5},
    {3, 6, "labCicuit_15", "", 3, 33},      {3, 7, "labEarthElectr_15", "", 0, 42},
    {3, 8, "labEarthCond_15", "", 0, 34},   {3, 9, "labWaterServ_15", "", 0, 36},
    {3, 10, "labOilServ_15", "", 0, 37},    {3, 11, "labLightProt_15", "", 0, 38},
    {3, 12, "labGasServ_15", "", 0, 39},    {3, 13, "labStructSteel_15", "", 0, 40},
    {3, 14, "labOtherServ_15", "", 0, 41},  {3, 18, "labLocation_15", "2  ", 3, 13},
    {3, 20, "labPanel_15", "", 3, 16},      {3, 21, "labString_15", "", 3, 17},
    {4, 22, "labConnection_15", "", 4, 14}, {4, 20, "labPanel_15", "", 3, 16},
};

// A node keeps a name from the name list only when its type is non-negative; otherwise a default
// name is built from its level and code.
void NameNode(const FlowContext& context, bool fourLevels, const DownloadNode& node,
              ItemBlock& block) {
    if (!node.name.empty() && node.type >= 0) {
        block.name = node.name;
        block.type = node.type;
        return;
    }
    const int level = LevelOf(node.address);
    // Four-level trees use the node's own code, while three-level trees take the line code of the
    // node's deepest level.
    const int code = fourLevels   ? node.code
                     : level >= 1 ? node.lineCodes[static_cast<size_t>(level - 1)]
                                  : -1;
    for (const DefaultName& row : kDefaultNames) {
        if (row.level != level || row.code != code) continue;
        // Level-4 rows apply only to four-level trees.
        if (row.level == 4 && !fourLevels) continue;
        std::string name = context.Text(row.key) + std::string(row.joiner);
        if (row.number > 0) {
            int number = node.address[static_cast<size_t>(row.number - 1)];
            // Circuit numbers are shown 8 lower, never below 0: address 11 becomes 3, and 5
            // becomes 0.
            if (row.key == "labCicuit_15") number = std::max(0, number - 8);
            name += std::to_string(number);
        }
        block.name = name;
        block.type = row.type;
        return;
    }
    // No row: shown as an undefined item that tells where it is, rather than lost.
    block.name = AddressName(node.address, fourLevels);
    // Type 22 goes with the address name, for example "1.2.3" in a three-level tree.
    block.type = 22;
}

// The name list of models that keep names: false when it failed (three time-outs in a row).
bool ReadNames(FlowContext& context, int protocolFamily, DownloadTree& tree) {
    LinkSession& session = context.session;
    std::optional<int> count;
    if (!ReadCountReply(session, "MNN\r", count)) {
        if (session.CancelRequested()) session.ClearCancel();
        WarnNotComplete(context);
        return true;
    }
    if (!count) {
        context.Message(LanguageKey("msgDataCorrupt_35"));
        return true;
    }
    for (int k = 1; k <= *count; ++k) {
        int timeouts = 0;
        int badAnswers = 0;
        while (true) {
            // Each attempt purges the input and sends the request again.
            session.Port().PurgeInput();
            session.SendText(protocolFamily == 3 ? "MN1;" + std::to_string(k) + "\r"
                                                 : "MN1\r" + std::to_string(k) + "\r");
            std::string line;
            bool got = false;
            // Busy lines are skipped; `got` stays false once a read times out.
            while ((got = session.ReadLine(line, 5)) && line.starts_with("%")) {
            }
            // A cancel is looked at after the read, whatever the read returned.
            if (session.CancelRequested()) {
                session.ClearCancel();
                session.SendText("-\r");
                WarnNotComplete(context);
                return true;
            }
            if (!got) {
                if (++timeouts >= 3) return false;
                session.GetClock().Sleep(milliseconds(200));
                continue;
            }
            // Any answer resets the time-out count, so only consecutive time-outs end the list.
            timeouts = 0;
            const bool known = line.starts_with("S;") || line.starts_with("S2");
            // After six bad answers the name is skipped and counted as corrupted, and the loop
            // moves on to the next one.
            if (!known || VerifyCheckSuffix(line) == CheckResult::kMismatch) {
                DrainInput(session);
                if (++badAnswers >= kGiveUpAfter) {
                    ++context.corrupted;
                    break;
                }
                continue;
            }
            ItemAddress address{};
            int code = -1;
            std::string name;
            // S; lines use fixed columns, with the name in field 5. S2 lines use fields 2 to 5 for
            // the address, 6 for the code and 7 for the name, all cut at '!'.
            if (line.starts_with("S;")) {
                address = {NumberAt(line, 3, 3), NumberAt(line, 7, 3), NumberAt(line, 11, 3), 0};
                code = NumberAt(line, 15, 2);
                name = std::string(FieldAt(line, 5));
            } else {
                const std::string_view cut = BeforeCheckMark(line);
                for (size_t level = 0; level < 4; ++level)
                    address[level] = WholeNumber(FieldAt(cut, 2 + level)).value_or(0);
                code = WholeNumber(FieldAt(cut, 6)).value_or(-1);
                name = std::string(FieldAt(cut, 7));
            }
            // A name whose address has no node adds a new node.
            tree.SetName(address, TypeOfStructureCode(code), code, std::move(name));
            break;
        }
        session.Feedback().SetMainBar(static_cast<int>(100.0 / *count * k));
    }
    return true;
}

}  // namespace

FlowEnd RecordByRecord(FlowContext& context, bool withNames) {
    LinkSession& session = context.session;
    TInstrumentData& instrument = context.state.instrument;
    // The model is looked up by key and dereferenced without a check.
    const int protocolFamily = ModelByKey(context.key)->protocolFamily;
    if (!session.Connect(Dialect::kFamilyA)) return FlowEnd::kNoDocument;
    // The identification must succeed, its class must be allowed and its model text must match the
    // key's family-A row.
    if (!IdentifyFamilyA(session, instrument) || !ClassAllowed(instrument.InstrClass) ||
        !IdentifiedAs(instrument.ModelText, context.key)) {
        context.Message(LanguageKey("msgConnectError_35"));
        return FlowEnd::kNoDocument;
    }
    session.Pause(milliseconds(500));
    // The file is created only after the instrument is accepted; from here on, some failures still
    // return kLoad.
    if (!context.CreateFile()) return FlowEnd::kNoDocument;
    session.Feedback().SetMainBar(0);
    session.Feedback().ShowProgress(LanguageKey("DLoadResults_35"), true, true);
    context.out = DownloadDocumentHead();

    std::optional<int> count;
    // A failed count read gives no document only when cancelled; otherwise both failure messages
    // are shown and the flow still returns kLoad.
    if (!ReadCountReply(session, "MNU\r", count)) {
        if (session.CancelRequested()) return FlowEnd::kNoDocument;
        context.Message(LanguageKey("msgCommunFail_35"));
        context.Message(LanguageKey("msgCorectRecData_35"));
        return FlowEnd::kLoad;
    }
    if (!count) {
        context.Message(LanguageKey("msgDataCorrupt_35"));
        return FlowEnd::kNoDocument;
    }
    // A count below 1 leaves the document unwritten.
    if (*count < 1) {
        context.Message(LanguageKey("msgNoDataToDownL_35"));
        return FlowEnd::kNoDocument;
    }

    std::vector<WorkingRecord> records;
    const ReadingEnd reading = ReadRecords(context, *count, protocolFamily, records);

    // The address format follows the first record.
    const std::string firstAddress = records.empty() ? std::string() : records.front().address;
    // An address of any other form, or no records at all, leaves both flags false, and no tree is
    // written.
    const bool fourLevelFormat = firstAddress.starts_with("P2");
    const bool threeLevelFormat = firstAddress.starts_with("P;");
    int levels = 3;
    if (fourLevelFormat) {
        // The level count is the digit right after "P2": "P24..." gives 4, and a non-digit falls
        // back to 3.
        levels = firstAddress.size() > 3 && firstAddress[3] >= '0' && firstAddress[3] <= '9'
                     ? firstAddress[3] - '0'
                     : 3;
    } else if (threeLevelFormat) {
        // Three-level addresses take their level count from the instrument, 3 when it is not a
        // number.
        levels = WholeNumber(instrument.StructLevels).value_or(3);
    }
    const bool fourLevels = levels >= 4;
    DownloadTree tree(fourLevels);
    std::vector<DownloadedResult> results;
    for (const WorkingRecord& record : records) {
        DownloadedResult result;
        if (fourLevelFormat || threeLevelFormat) {
            // A record whose own address has a different prefix keeps a zero address and drops out
            // of the tree below.
            if (record.address.starts_with("P2") || record.address.starts_with("P;"))
                ParseAddress(record.address, fourLevelFormat, result);
        }
        result.name = record.name;
        result.type =
            record.lines.size() > 0 && record.lines.front().compare(2, 4, "66;5") == 0 ? 24 : 23;
        result.protVer = record.protVer;
        // The date text comes first and the auto-sequence line second.
        if (!record.date.empty()) result.resTexts.push_back(record.date);
        if (!record.autoSequence.empty()) result.resTexts.push_back(record.autoSequence);
        result.fpLines = record.lines;
        results.push_back(std::move(result));
    }
    bool namesFailed = false;
    if (fourLevelFormat || threeLevelFormat) {
        std::vector<DownloadedResult> addressed;
        for (const DownloadedResult& result : results)
            if (LevelOf(result.address) > 0) addressed.push_back(result);
        tree.AddResultNodes(addressed);
        // Names are cleared before the list is read, so only names from the list survive; NameNode
        // builds the rest.
        tree.ForgetNames();
        if (withNames) namesFailed = !ReadNames(context, protocolFamily, tree);
        // Linking comes after the names, because SetName can add nodes that need ids and parents.
        tree.Link();
        // WriteTree gets all results, including those left out of the tree.
        WriteTree(context, tree, results, [&](const DownloadNode& node, ItemBlock& block) {
            NameNode(context, fourLevels, node, block);
        });
    }
    // After a time-out or a failed name list, a cancel gives no document; otherwise the failure
    // messages are shown and what was read is kept.
    if (reading.timedOut || namesFailed) {
        if (reading.cancelled || session.CancelRequested()) return FlowEnd::kNoDocument;
        context.Message(LanguageKey("msgCommunFail_35"));
        context.Message(LanguageKey("msgCorectRecData_35"));
    }
    return FlowEnd::kLoad;
}

}  // namespace tessaro::download
