/*
 * Moves the PV module list between a VX07 or VX08 instrument and the program. ReceiveModules
 * connects, identifies, checks class and model, reads the count with "MNM", then fetches each
 * module with "MM1;n". SendModuleList connects, sends "MCP", checks its status and then sends each
 * module with "MAM;n" followed by its line. Both report through the session's feedback and, except
 * in one early failure, end through FinishPv. FinishPv disconnects a PV model and only closes the
 * port for any other key.
 */
#include "core/link/pv_module_link.h"

#include <charconv>
#include <cmath>

#include "core/common/number_text.h"
#include "core/link/checksum.h"
#include "core/link/link_replies.h"
#include "core/link/model_table.h"
#include "core/text/language_texts.h"

namespace tessaro {
namespace {

using std::chrono::milliseconds;

// Limits: time-outs in a row before reading stops, mismatched answers tolerated before a module is
// given up, and reply lines searched for the status line.
constexpr int kTimeOutsInARow = 4;
constexpr int kMismatchesAllowed = 5;
constexpr int kStatusLinesExamined = 5;

bool IsPvKey(const std::string& key) {
    return key == "VX07" || key == "VX08";
}

// Lines up to the status line; at most five are examined and a sixth is read and ignored.
bool ReadUpToStatus(LinkSession& session) {
    // Failed reads count toward the five as well. When no "SER" line appears, one more line is
    // read and discarded to consume the rest of the reply.
    std::string line;
    for (int i = 0; i < kStatusLinesExamined; ++i) {
        if (session.ReadLine(line, 1.5) && line.starts_with("SER")) return true;
    }
    session.ReadLine(line, 1.5);
    return false;
}

// Half-second pauses before and after reopening give the port and adapter time to settle. A failed
// reopen returns false.
bool ReopenPort(LinkSession& session) {
    session.Port().Close();
    session.GetClock().Sleep(milliseconds(500));
    if (!session.Port().Open()) return false;
    session.GetClock().Sleep(milliseconds(500));
    return true;
}

// The connection and identification both PV buttons start with.
bool ConnectPvInstrument(LinkSession& session, LinkState& state, const std::string& key) {
    // A non-PV key returns false without trying to connect. On an identification failure this
    // function disconnects and shows the message itself, and the caller still ends through
    // FinishPv.
    if (!IsPvKey(key) || !session.Connect(Dialect::kFamilyA)) return false;
    if (!IdentifyFamilyA(session, state.instrument)) {
        session.Disconnect(Dialect::kFamilyA);
        session.Feedback().Message(LanguageKey("msgConnectError_35"));
        return false;
    }
    return true;
}

ModuleTransferEnd FinishPv(LinkSession& session, const std::string& key, ModuleTransferEnd end) {
    if (IsPvKey(key)) {
        session.Disconnect(Dialect::kFamilyA);
    } else {
        session.Port().Close();
    }
    return end;
}

}  // namespace

// Commas become dots and one leading '+' is skipped. The whole rest must parse as a finite number,
// or nothing is returned, including for empty text. The value is divided by 1000 before rounding,
// so "45" or "+45" is sent as 0.045 in fixed notation.
std::optional<std::string> AlphaForInstrument(const std::string& alpha) {
    std::string text = alpha;
    for (char& c : text) {
        if (c == ',') c = '.';
    }
    double value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    const std::string rounded = GeneralNumberText(value / 1000.0, 7);
    return FixedNumberText(LeadingNumber(rounded).value_or(0), 6);
}

// Twelve fields, each followed by ';'. The null slot in third place is sent as the constant "12",
// and alpha goes in its converted form. A line reads "M;name;pmax;12;noct;...;rs;".
std::string ModuleLine(const TPV_Modul& module) {
    // A text that is no number travels as it stands: the instrument refuses it with a status
    // code, which the user sees.
    const std::string alpha = AlphaForInstrument(module.Alpha).value_or(module.Alpha);
    std::string line = "M;";
    for (const std::string* field :
         {&module.Name, &module.Pmax, static_cast<const std::string*>(nullptr), &module.NOCT,
          &module.Umpp, &module.Impp, &module.Isc, &module.Uoc, &alpha, &module.Beta, &module.Gamma,
          &module.Rs}) {
        line += field ? *field : std::string("12");
        line += ";";
    }
    return line;
}

// The text before the first ';' must be a whole non-negative integer, for example "12;..." gives
// 12. The status lines are read even when the count is bad, so the reply does not linger in the
// input.
std::optional<int> ReadModuleCount(LinkSession& session) {
    session.Port().PurgeInput();
    session.SendText("MNM\r");
    std::string line;
    if (!ReadAnswerLine(session, line, 1.5)) return std::nullopt;
    std::optional<int> count;
    const size_t semicolon = line.find(';');
    if (semicolon != std::string::npos && semicolon > 0) {
        int value = 0;
        const auto [end, error] = std::from_chars(line.data(), line.data() + semicolon, value);
        if (error == std::errc() && end == line.data() + semicolon && value >= 0) count = value;
    }
    if (!count) session.Feedback().Message(LanguageKey("msgDataCorrupt_35"));
    const bool status = ReadUpToStatus(session);
    if (!count || !status) return std::nullopt;
    return count;
}

// The index moves on only after a good line, an "SER2" answer (the module is counted as corrupted)
// or too many mismatches. A time-out reopens the port and asks for the same module again, and four
// in a row return with completed false. The mismatch counter spans modules and is reset only when
// a module is given up.
ModuleReadResult ReadModules(LinkSession& session, int count, std::vector<TPV_Modul>& modules) {
    ModuleReadResult result;
    modules.assign(static_cast<size_t>(std::max(count, 0)), TPV_Modul{});
    int timeOuts = 0;
    int mismatches = 0;
    std::vector<bool> givenUp(modules.size(), false);
    for (size_t i = 0; i < modules.size();) {
        // Modules are numbered from 1 on the instrument.
        session.SendText("MM1;" + std::to_string(i + 1) + "\r");
        std::string line;
        if (!ReadAnswerLine(session, line, 5)) {
            if (++timeOuts >= kTimeOutsInARow || !ReopenPort(session)) return result;
            continue;
        }
        timeOuts = 0;
        if (line.starts_with("SER2")) {
            givenUp[i] = true;
            ++result.corrupted;
            ++i;
            continue;
        }
        // A broken line or one that is no module line is asked for again, after dropping the
        // rest of that answer: its status line must not be taken for the next module.
        if (VerifyCheckSuffix(line) == CheckResult::kMismatch || !line.starts_with("M")) {
            DrainInput(session);
            if (++mismatches > kMismatchesAllowed) {
                mismatches = 0;
                givenUp[i] = true;
                ++result.corrupted;
                ++i;
            }
            continue;
        }
        modules[i].Line = line;
        ReadUpToStatus(session);
        ++i;
    }
    result.completed = true;
    if (result.corrupted > 0) {
        // Given-up modules have empty lines and are removed. For example, with a count of 3 and an
        // "SER2" answer for module 2, two modules remain and the message reports 1 corrupted
        // module.
        std::erase_if(modules, [](const TPV_Modul& module) { return module.Line.empty(); });
        session.Feedback().PlainMessage("Recognised   " + std::to_string(result.corrupted) +
                                        "  corrupted modules !");
    }
    return result;
}

// Each module costs one reply line within 10 units. A line not starting with "SER" is passed over.
// A code that is empty or "0" means accepted, "99" means memory full, and any other code is shown
// and stops the transfer. A read time-out counts as failed.
ModuleSendEnd SendModules(LinkSession& session, const std::vector<TPV_Modul>& modules) {
    for (size_t i = 0; i < modules.size(); ++i) {
        session.SendText("MAM;" + std::to_string(i + 1) + "\r");
        session.GetClock().Sleep(milliseconds(200));
        session.SendText(ModuleLine(modules[i]) + "\r");
        std::string line;
        if (!session.ReadLine(line, 10)) return ModuleSendEnd::kFailed;
        if (!line.starts_with("SER")) continue;
        const std::string code = line.substr(3);
        if (code.empty() || code == "0") continue;
        if (code == "99") {
            session.Feedback().Message(LanguageKey("msgMemoryFull_35"));
            return ModuleSendEnd::kMemoryFull;
        }
        session.Feedback().PlainMessage("Error: #" + code);
        return ModuleSendEnd::kFailed;
    }
    return ModuleSendEnd::kSent;
}

// The instrument must report class "70" or "72" and the model text that matches the selected key,
// for example "VX 08" for "VX08". A count of zero ends as nothing stored without a message.
ModuleTransferEnd ReceiveModules(LinkSession& session, LinkState& state,
                                 std::vector<TPV_Modul>& modules) {
    session.ClearCancel();
    const std::string key = CurrentModelKey(session, state);
    if (!ConnectPvInstrument(session, state, key))
        return FinishPv(session, key, ModuleTransferEnd::kNotConnected);
    const TInstrumentData& data = state.instrument;
    const bool pvClass = data.InstrClass == "70" || data.InstrClass == "72";
    const bool pvModel = (data.ModelText == "VX 07" && key == "VX07") ||
                         (data.ModelText == "VX 08" && key == "VX08");
    if (!pvClass || !pvModel) {
        session.Feedback().Message(LanguageKey("msgConnectError_35"));
        return FinishPv(session, key, ModuleTransferEnd::kNotConnected);
    }
    const std::optional<int> count = ReadModuleCount(session);
    if (!count) {
        session.Feedback().Message(LanguageKey("msgCommunFail_35"));
        return FinishPv(session, key, ModuleTransferEnd::kFailed);
    }
    if (*count == 0) return FinishPv(session, key, ModuleTransferEnd::kNothingStored);
    const ModuleReadResult read = ReadModules(session, *count, modules);
    if (!read.completed) {
        session.Feedback().Message(LanguageKey("msgCommunFail_35"));
        return FinishPv(session, key, ModuleTransferEnd::kFailed);
    }
    session.Feedback().Message(LanguageKey("msgSuccesExec_35"));
    return FinishPv(session, key, ModuleTransferEnd::kDone);
}

ModuleTransferEnd SendModuleList(LinkSession& session, LinkState& state,
                                 const std::vector<TPV_Modul>& modules) {
    session.ClearCancel();
    const std::string key = CurrentModelKey(session, state);
    if (!ConnectPvInstrument(session, state, key))
        return FinishPv(session, key, ModuleTransferEnd::kNotConnected);
    // The instrument must answer "MCP" with a status line of code empty or "0" before any module
    // is sent. If no line arrives, this path disconnects directly and returns without FinishPv.
    session.SendText("MCP\r");
    std::string line;
    if (!session.ReadLine(line, 1.5)) {
        session.Disconnect(Dialect::kFamilyA);
        session.Feedback().Message(LanguageKey("msgCommunFail_35"));
        return ModuleTransferEnd::kFailed;
    }
    if (!line.starts_with("SER")) {
        session.Feedback().Message(LanguageKey("msgCommunFail_35"));
        return FinishPv(session, key, ModuleTransferEnd::kFailed);
    }
    if (const std::string code = line.substr(3); !code.empty() && code != "0") {
        session.Feedback().PlainMessage("Error: #" + code);
        return FinishPv(session, key, ModuleTransferEnd::kFailed);
    }
    if (SendModules(session, modules) == ModuleSendEnd::kFailed) {
        session.Feedback().Message(LanguageKey("msgCommunFail_35"));
        return FinishPv(session, key, ModuleTransferEnd::kFailed);
    }
    session.Feedback().Message(LanguageKey("msgSuccesExec_35"));
    return FinishPv(session, key, ModuleTransferEnd::kDone);
}

}  // namespace tessaro
