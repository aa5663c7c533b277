/*
 * Sends a structure tree to a family-A instrument. SendStructure connects and identifies the
 * instrument, tests depth and child limits, and clears or keeps stored items after asking the
 * caller. UploadItems then walks the tree and sends every item except the root and measurement
 * nodes (types 23 and 24). A one-line instrument gets one "MAS;..." line per item, addressed by
 * NumberItems' four numbers. A multi-line instrument gets a block naming the parent by the number
 * it returned for that parent, and UploadOutcome gathers the counts for the final report.
 */
#include "core/link/upload.h"

#include <cstdlib>

#include "core/link/checksum.h"
#include "core/link/link_replies.h"
#include "core/link/structure_codes.h"
#include "core/text/language_texts.h"

namespace tessaro {
namespace {

using std::chrono::milliseconds;

// An address number above 199 stops a one-line upload before anything is sent.
constexpr int kMaxChildren = 199;
// A refused item is resent up to six times, seven sends in all.
constexpr int kMaxRepeats = 6;
// Names of 14 to 16 characters stay whole; longer ones are cut to 16.
constexpr size_t kMultiLineNameCut = 13;
constexpr size_t kMultiLineNameKept = 16;

bool IsMeasurement(const StructureNode& node) {
    return node.data.Type == 23 || node.data.Type == 24;
}

bool IsSent(const StructureNode& node) {
    return !node.IsRoot() && !IsMeasurement(node);
}

// Each Loc text goes through atoi, so non-numeric text gives 0; an item without settings gets all
// zeros.
ItemAddress StoredAddress(const TStructItemData& data) {
    const TItemSettings* settings = data.Rare().SettingsData.get();
    if (!settings) return {};
    return {std::atoi(settings->Loc1.c_str()), std::atoi(settings->Loc2.c_str()),
            std::atoi(settings->Loc3.c_str()), std::atoi(settings->Loc4.c_str())};
}

enum class ItemAnswer { kStored, kMemoryFull, kRefused, kNoAnswer };

// The status after one item: a line other than a status line also means stored; a busy line
// is no answer yet.
ItemAnswer ReadItemAnswer(LinkSession& session) {
    std::string line;
    if (!ReadAnswerLine(session, line, 10)) return ItemAnswer::kNoAnswer;
    if (!line.starts_with("SER")) return ItemAnswer::kStored;
    const std::string code = line.substr(3);
    // SER or SER0 means stored, SER99 memory full, any other code a refusal that UploadItems
    // retries.
    if (code.empty() || code == "0") return ItemAnswer::kStored;
    if (code == "99") return ItemAnswer::kMemoryFull;
    return ItemAnswer::kRefused;
}

void ReportNameCleaned(LinkSession& session, UploadOutcome& outcome, const std::string& name) {
    outcome.cleanedNames.push_back(name);
    session.Feedback().Message(LanguageKey("msgNameCharsReplaced_70"), " " + name);
}

// Clears the structure memory ("MCM"); false after showing why it did not work.
bool ClearStructureMemory(LinkSession& session, Dialect dialect) {
    LinkFeedback& feedback = session.Feedback();
    session.SendText("MCM\r");
    feedback.SetMainBar(0);
    feedback.ShowProgress(LanguageKey("msgDeleting_70"), true, true);
    std::string line;
    while (true) {
        // Silence for the 1.5 wait: the exit command goes out before the failure is shown.
        if (!session.ReadLine(line, 1.5)) {
            session.SendText(ExitCommand(dialect));
            feedback.HideProgress();
            feedback.Message(LanguageKey("msgStructNotSent_70"));
            return false;
        }
        if (line.starts_with("SER")) {
            const std::string code = line.substr(3);
            // Success leaves the progress display up for the caller's next step.
            if (code.empty() || code == "0") return true;
            feedback.PlainMessage("Error: #" + code);
            feedback.HideProgress();
            feedback.Message(LanguageKey("msgStructNotSent_70"));
            return false;
        }
        if (line.starts_with("%")) {
            feedback.SetMainBar(std::atoi(line.c_str() + 1));
            // Cancel returns without a message; the caller's finish disconnects.
            if (session.CancelRequested()) return false;
            continue;
        }
        feedback.Message(LanguageKey("msgCommunFail_35"));
        feedback.HideProgress();
        feedback.Message(LanguageKey("msgStructNotSent_70"));
        return false;
    }
}

// The number of items a multi-line instrument holds; nothing when it does not answer or
// answers something else than a number (the clearing question must never rest on a guess).
std::optional<int> StoredItemCount(LinkSession& session) {
    std::optional<int> count;
    // A failed read is reported as a communication failure unless the user cancelled.
    if (!ReadCountReply(session, "MNS\r", count)) {
        if (!session.CancelRequested()) session.Feedback().Message(LanguageKey("msgCommunFail_35"));
        return std::nullopt;
    }
    // A reply that is no count, or a negative one, is treated as corrupt, never as an empty
    // memory.
    if (!count || *count < 0) {
        session.Feedback().Message(LanguageKey("msgDataCorrupt_35"));
        return std::nullopt;
    }
    return count;
}

}  // namespace

// A child copies its parent's address, so the walk must reach parents first. Level L sets number
// L-1 from a per-parent counter of sent children and zeros deeper numbers: the second sent child
// of {3,0,0,0} gets {3,2,0,0}. Children of the root or of an unsent parent start from zeros.
ItemAddresses NumberItems(const StructureNode& root) {
    ItemAddresses addresses;
    std::map<const StructureNode*, int> childCount;
    ForEachInSubtree(root, [&](const StructureNode& node) {
        if (!IsSent(node)) return;
        const int level = node.Level();
        if (level > 4) {
            addresses[&node] = StoredAddress(node.data);
            return;
        }
        const int number = ++childCount[node.Parent()];
        const auto parent = addresses.find(node.Parent());
        ItemAddress address = parent == addresses.end() ? ItemAddress{} : parent->second;
        address[static_cast<size_t>(level - 1)] = number;
        for (size_t deeper = static_cast<size_t>(level); deeper < 4; ++deeper)
            address[deeper] = 0;
        addresses[&node] = address;
    });
    return addresses;
}

std::string CheckUploadLimits(const StructureNode& root, const ItemAddresses& addresses,
                              const std::string& structLevels) {
    // No structLevels means three levels, "4" four, and any other value turns the depth test off
    // so only the child limit applies.
    const int deepest = structLevels.empty() ? 3 : structLevels == "4" ? 4 : 0;
    std::string problem;
    ForEachInSubtree(root, [&](const StructureNode& node) {
        // Only the first too-deep item is reported.
        if (!problem.empty() || !IsSent(node)) return;
        if (deepest > 0 && node.Level() > deepest) {
            problem = deepest == 3 ? "\rStructure includes more than three levels !    It can not "
                                     "be sent to the instrument !\r"
                                   : "\rStructure includes more than four levels !    It can not "
                                     "be sent to the instrument !\r";
        }
    });
    if (!problem.empty()) return problem;
    // Every number of every address is tested, stored addresses of deep items included.
    for (const auto& [node, address] : addresses) {
        for (const int number : address) {
            if (number > kMaxChildren)
                return "Maximum 199 Childs of any structure Item is allowed!";
        }
    }
    return {};
}

// CR and LF would end the line early and, in one-line mode, ';' would split a field, so each
// becomes a space.
std::string NameForItemLine(const std::string& name, bool oneLine, bool& changed) {
    std::string cleaned = name;
    changed = false;
    for (char& c : cleaned) {
        if (c == '\r' || c == '\n' || (oneLine && c == ';')) {
            c = ' ';
            changed = true;
        }
    }
    return cleaned;
}

// Three levels: address {1,2,0,0}, type 1 and name "Hall" give "MAS;1;2;0;1;Hall\r". Four levels
// add the fourth number and ";00", then CheckSuffixOf's text of everything before.
std::string OneLineItem(const ItemAddress& address, int type, const std::string& name,
                        bool fourLevels) {
    bool changed = false;
    std::string line = "MAS;" + std::to_string(address[0]) + ";" + std::to_string(address[1]) +
                       ";" + std::to_string(address[2]) + ";";
    if (fourLevels) line += std::to_string(address[3]) + ";";
    line += StructureCodeOf(type) + ";" + NameForItemLine(name, true, changed);
    if (fourLevels) {
        line += ";00";
        line += CheckSuffixOf(line);
    }
    return line + "\r";
}

// Six CR-ended lines: MAS, FFF0, the parent's instrument number, FFF0, the name, and the type in
// Hex followed by each measure byte in Hex.
std::string MultiLineItem(const std::string& parentNumber, const TStructItemData& item) {
    bool changed = false;
    std::string name = NameForItemLine(item.Name, false, changed);
    if (name.size() > kMultiLineNameCut) name.resize(std::min(name.size(), kMultiLineNameKept));
    std::string typeLine = Hex(static_cast<uint32_t>(item.Type));
    for (const uint8_t measure : item.Measures)
        typeLine += Hex(measure);
    return "MAS\rFFF0\r" + parentNumber + "\rFFF0\r" + name + "\r" + typeLine + "\r";
}

bool UploadItems(LinkSession& session, const StructureDocument& document, UploadMethod method,
                 const std::string& structLevels, UploadOutcome& outcome) {
    const StructureNode* root = document.Root();
    // An empty document succeeds with nothing sent.
    if (!root) return true;
    const bool oneLine = method == UploadMethod::kOneLineItems;
    const bool fourLevels = structLevels == "4";
    const ItemAddresses addresses = NumberItems(*root);
    if (oneLine) {
        // A failure shows the problem and requests Cancel before any item goes out.
        const std::string problem = CheckUploadLimits(*root, addresses, structLevels);
        if (!problem.empty()) {
            session.Feedback().PlainMessage(problem);
            session.RequestCancel();
            return false;
        }
    }
    outcome.itemsToSend = static_cast<int>(addresses.size());
    outcome.started = true;
    // At least 1 so the progress division never divides by zero.
    const size_t treeItems = std::max<size_t>(document.ItemCount(), 1);
    // The numbers the instrument gave the items of a multi-line upload, as it wrote them.
    std::map<const StructureNode*, std::string> instrumentNumbers;
    bool timedOut = false;
    // The instrument's answer is cut off by a time-out or Cancel: the instrument may have
    // stored the item, and the count says so rather than claim fewer than it holds.
    const auto answerCutOff = [&]() {
        ++outcome.itemsUnconfirmed;
        if (!session.CancelRequested()) timedOut = true;
    };
    size_t position = 0;
    ForEachInSubtree(*root, [&](const StructureNode& node) {
        // Every visited node advances the position, sent or not, so the bar follows the whole
        // walk.
        const size_t here = position++;
        if (timedOut || session.CancelRequested() || !IsSent(node)) return;
        bool cleaned = false;
        // Called only for its flag; the builders below clean the name again.
        NameForItemLine(node.data.Name, oneLine, cleaned);
        if (cleaned) ReportNameCleaned(session, outcome, node.data.Name);
        std::string lines;
        if (oneLine) {
            lines = OneLineItem(addresses.at(&node), node.data.Type, node.data.Name, fourLevels);
        } else {
            std::string parent = "FFFF";
            if (!node.Parent()->IsRoot()) {
                const auto found = instrumentNumbers.find(node.Parent());
                // The parent never reached the instrument: its children would land elsewhere.
                if (found == instrumentNumbers.end()) {
                    // This item gets no number either, so its own children are refused in turn.
                    ++outcome.itemsRefused;
                    return;
                }
                parent = found->second;
            }
            lines = MultiLineItem(parent, node.data);
        }
        // A multi-line instrument answers first with the number it gave the item, then with the
        // status line.
        for (int repeat = 0;; ++repeat) {
            session.SendText(lines);
            if (!oneLine) {
                std::string number;
                if (!ReadAnswerLine(session, number, 5)) {
                    answerCutOff();
                    return;
                }
                // Kept in Hex's form, which its children's parent line then carries.
                instrumentNumbers[&node] = Hex(HexToInt(number));
            }
            const ItemAnswer answer = ReadItemAnswer(session);
            if (answer == ItemAnswer::kNoAnswer) {
                // The number is dropped so no child is sent under an unconfirmed item.
                instrumentNumbers.erase(&node);
                answerCutOff();
                return;
            }
            if (answer == ItemAnswer::kStored) {
                ++outcome.itemsStored;
                break;
            }
            instrumentNumbers.erase(&node);
            if (answer == ItemAnswer::kMemoryFull) {
                session.Feedback().Message(LanguageKey("msgMemoryFull_35"));
                // Requesting Cancel stops the remaining items and makes the walk's end send "-\r".
                session.RequestCancel();
                break;
            }
            // Refusals resend the same lines; the seventh refusal gives the item up.
            if (repeat == kMaxRepeats) {
                ++outcome.itemsRefused;
                break;
            }
        }
        if (!session.CancelRequested()) {
            // The third node of ten sets the bar to 100*3/10 = 30.
            session.Feedback().SetMainBar(static_cast<int>(100 * (here + 1) / treeItems));
        }
    });
    // A time-out leaves without "-\r" and without Cancel, so the caller reports a communication
    // failure.
    if (timedOut) return false;
    if (session.CancelRequested()) {
        session.SendText("-\r");
        return false;
    }
    session.GetClock().Sleep(milliseconds(300));
    // Cancel is requested so the caller shows no communication failure for refusals.
    if (outcome.itemsRefused > 0) {
        session.RequestCancel();
        return false;
    }
    return true;
}

UploadOutcome SendStructure(LinkSession& session, LinkState& state,
                            const StructureDocument& document, const UploadQuestions& questions) {
    UploadOutcome outcome;
    LinkFeedback& feedback = session.Feedback();
    // A Cancel left from an earlier operation would otherwise stop this one at once.
    session.ClearCancel();
    const InstrumentModel* selected = ModelByKey(state.selectedKey);
    if (selected && selected->upload == UploadMethod::kNotSupported) {
        feedback.Message(LanguageKey("msgConnectError_35"));
        return outcome;
    }
    const std::string key = CurrentModelKey(session, state);
    const InstrumentModel* model = key.empty() ? nullptr : ModelByKey(key);
    outcome.key = key;
    if (!model) {
        session.Port().Close();
        return outcome;
    }
    // Every exit after connecting hides progress and disconnects in the model's dialect; it
    // returns outcome as it stands then.
    const auto finish = [&]() {
        feedback.HideProgress();
        session.Disconnect(model->dialect);
        return outcome;
    };
    if (model->upload == UploadMethod::kNotSupported) {
        feedback.Message(LanguageKey("msgConnectError_35"));
        session.Port().Close();
        return outcome;
    }
    const bool oneLine = model->upload == UploadMethod::kOneLineItems;
    // Methods other than the three handled here close the port without a message.
    if (!oneLine && model->upload != UploadMethod::kMultiLineItems &&
        model->upload != UploadMethod::kConnectOnly) {
        session.Port().Close();
        return outcome;
    }
    if (!session.Connect(Dialect::kFamilyA)) return finish();
    if (!IdentifyFamilyA(session, state.instrument)) {
        session.SendText(ExitCommand(Dialect::kFamilyA));
        feedback.Message(LanguageKey("msgConnectError_35"));
        return finish();
    }
    if (!MatchesSelectedModel(state.instrument, key)) {
        feedback.Message(LanguageKey("msgConnectError_35"));
        return finish();
    }
    // Connect-only models stop once the instrument is identified and matched.
    if (model->upload == UploadMethod::kConnectOnly) return finish();

    // The limits are tested before the instrument's memory is touched: a tree that cannot be
    // sent must not cost the structure the instrument holds.
    const std::string structLevels = state.instrument.StructLevels;
    if (oneLine && document.Root()) {
        const std::string problem =
            CheckUploadLimits(*document.Root(), NumberItems(*document.Root()), structLevels);
        if (!problem.empty()) {
            feedback.PlainMessage(problem);
            return finish();
        }
    }

    if (oneLine) {
        // Without a confirmSend callback nothing is sent.
        if (!questions.confirmSend || !questions.confirmSend()) return finish();
        if (!ClearStructureMemory(session, model->dialect)) return finish();
        // MFM;1 precedes the items and MFM;0 follows them, each with a 200 ms pause.
        session.SendText("MFM;1\r");
        session.GetClock().Sleep(milliseconds(200));
    } else {
        const std::optional<int> stored = StoredItemCount(session);
        if (!stored) return finish();
        if (*stored > 0) {
            const ClearAnswer answer =
                questions.clearStored ? questions.clearStored(*stored) : ClearAnswer::kCancel;
            if (answer == ClearAnswer::kCancel) return finish();
            if (answer == ClearAnswer::kYes && !ClearStructureMemory(session, model->dialect))
                return finish();
        }
    }

    feedback.SetMainBar(0);
    feedback.ShowProgress(LanguageKey("SendStructure_35"), true, true);
    outcome.succeeded = UploadItems(session, document, model->upload, structLevels, outcome);
    if (oneLine) {
        session.SendText("MFM;0\r");
        session.GetClock().Sleep(milliseconds(200));
    }
    session.GetClock().Sleep(milliseconds(300));
    feedback.HideProgress();
    if (outcome.succeeded) {
        feedback.Message(LanguageKey("msgSuccesExec_35"));
    } else {
        // Memory full and refused items also request Cancel, so they show no communication-failure
        // message.
        if (!session.CancelRequested()) feedback.Message(LanguageKey("msgCommunFail_35"));
        feedback.Message(LanguageKey("msgStrucNotSendSucces"));
        if (outcome.started) {
            std::string stored = std::to_string(outcome.itemsStored);
            // Unconfirmed items may be stored, so a range is shown: 5 stored, 2 unconfirmed, 10 to
            // send give "5-7 / 10".
            if (outcome.itemsUnconfirmed > 0)
                stored += "-" + std::to_string(outcome.itemsStored + outcome.itemsUnconfirmed);
            feedback.Message(LanguageKey("msgItemsStored_70"),
                             " " + stored + " / " + std::to_string(outcome.itemsToSend));
        }
    }
    return finish();
}

}  // namespace tessaro
