/*
 * Searches the serial ports for an instrument that answers, on behalf of Auto Find. AutoFindPort
 * makes two passes over dialects A, B and C, skipping those the marked model excludes: first the
 * selected port at the selected rate, then every port at every rate. For each port and rate,
 * TryPort reconfigures and opens the port, and Attempt keeps sending the dialect's probe for a
 * fixed window. On a hit, IdentifyFound runs that dialect's identification, marks the model and
 * closes the port. Every open and every reply prefix is appended to the result's log, and the
 * session's cancel flag is checked between steps.
 */
#include "core/link/port_search.h"

#include <cstdlib>

#include "core/link/model_table.h"
#include "core/text/language_texts.h"

namespace tessaro {
namespace {

using std::chrono::milliseconds;
// 2160 ms is 2.5 units of 0.864 s. The reply window is about 0.7 unit.
constexpr milliseconds kAttemptWindow{2160};
constexpr milliseconds kSearchReplyWait{605};

// References only; it lives for a single AutoFindPort call and ties together the session, the
// state being marked, the port list and the result being filled.
struct SearchContext {
    LinkSession& session;
    LinkState& state;
    const std::vector<PortCandidate>& ports;
    PortSearchResult& result;
};

char Letter(Dialect dialect) {
    return dialect == Dialect::kFamilyA ? 'A' : dialect == Dialect::kFamilyB ? 'B' : 'C';
}

// Auto Find allows every dialect and an unknown key allows none. Family A needs protocol family 2
// or 3, and family B needs family 1 with dialect B. Family C needs the key "VX33", which has
// family 1 but dialect C, so for VX33 only C passes.
bool DialectAllowed(Dialect dialect, const std::string& selectedKey) {
    if (selectedKey == kAutoFindKey) return true;
    const InstrumentModel* model = ModelByKey(selectedKey);
    if (!model) return false;
    if (dialect == Dialect::kFamilyA)
        return model->protocolFamily == 2 || model->protocolFamily == 3;
    if (dialect == Dialect::kFamilyB)
        return model->protocolFamily == 1 && model->dialect == Dialect::kFamilyB;
    return selectedKey == "VX33";
}

// Opens the port at the rate and logs the attempt ("SUCCESS_" or "EXCEPT_" with the step).
bool OpenAt(SearchContext& search, size_t port, int baudIndex, int step, Dialect dialect) {
    // An already open port counts as opened. A log entry reads like "COM:3 / BR:9600
    // SUCCESS_2A". Step 1 is the first open at the lowest rate and step 2 an open at the rate
    // being tried.
    SerialPort& serial = search.session.Port();
    const bool opened = serial.IsOpen() || serial.Open();
    search.result.log.push_back("COM:" + std::to_string(PortNumber(search.ports[port].name)) +
                                " / BR:" + std::to_string(kBaudRates[baudIndex]) + "   " +
                                (opened ? "SUCCESS_" : "EXCEPT_") + std::to_string(step) +
                                Letter(dialect));
    return opened;
}

// One attempt at a port and rate: wake-ups for 2.16 s, each read for up to 0.6048 s.
bool Attempt(SearchContext& search, Dialect dialect) {
    // The purge at the top of each round drops leftovers from the previous probe, so a late reply
    // to an earlier probe is not read as this one's.
    LinkSession& session = search.session;
    SerialPort& serial = session.Port();
    Clock& clock = session.GetClock();
    const auto start = clock.Now();
    while (clock.Now() - start < kAttemptWindow) {
        serial.PurgeInputAndOutput();
        const auto readStart = clock.Now();
        switch (dialect) {
            case Dialect::kFamilyA: {
                session.SendText("MRD\r");
                search.result.log.push_back("MRD #13");
                if (session.CancelRequested()) return false;
                auto waitStart = readStart;
                std::string line;
                // The window is checked only before each read. A failed ReadLine ends this round
                // and a new probe is sent while the 2.16 s attempt window lasts.
                while (clock.Now() - waitStart < kSearchReplyWait && session.ReadLine(line, 1.5)) {
                    if (session.CancelRequested()) return false;
                    search.result.log.push_back("   " + line.substr(0, 3));
                    // A line starting with "%" restarts the reply window, so such lines keep the
                    // wait going instead of using it up.
                    if (line.starts_with("%")) {
                        waitStart = clock.Now();
                        continue;
                    }
                    if (line.size() >= 3 && line.starts_with("SER")) return true;
                }
                break;
            }
            case Dialect::kFamilyB:
            case Dialect::kFamilyC: {
                serial.PurgeInputAndOutput();
                const bool familyB = dialect == Dialect::kFamilyB;
                session.SendText(familyB ? "MRD" : "P");
                search.result.log.push_back(familyB ? "  MRD" : "  P");
                if (session.CancelRequested()) return false;
                while (clock.Now() - readStart < kSearchReplyWait) {
                    if (session.CancelRequested()) return false;
                    // Family B waits for at least 5 bytes before it judges the reply, family C for
                    // one. A reply that does not start with "SER" or "E" ends the round, and the
                    // probe is sent again.
                    if (serial.BytesWaiting() >= (familyB ? 5u : 1u)) {
                        const std::string reply = serial.ReadAll();
                        search.result.log.push_back("   " + reply.substr(0, familyB ? 3 : 1));
                        if (familyB ? reply.starts_with("SER") : reply.starts_with("E"))
                            return true;
                        break;
                    }
                    clock.Sleep(link_timing::kPoll);
                }
                break;
            }
        }
        if (session.CancelRequested()) return false;
    }
    return false;
}

// What follows a hit: the identification of the dialect marks the model.
void IdentifyFound(SearchContext& search, Dialect dialect) {
    // The port stays open from the hit, so identification runs on it at the rate that answered.
    // Family C sends only "u": it has no identification here, so no model is marked and the label
    // stays empty.
    LinkSession& session = search.session;
    LinkState& state = search.state;
    switch (dialect) {
        case Dialect::kFamilyA:
            if (IdentifyFamilyA(session, state.instrument)) {
                if (const auto* row =
                        IdentifyModelText(state.instrument.ModelText, Dialect::kFamilyA, false)) {
                    MarkIdentifiedModel(state, row->key);
                    search.result.label = ModelLabel(row->key, row->reportedText);
                }
            }
            session.SendText(ExitCommand(Dialect::kFamilyA));
            break;
        case Dialect::kFamilyB:
            // The VX14 model is selected before family B identification when the variant name
            // starts with "Brisca".
            if (state.variantName.starts_with("Brisca")) SelectModel(state, "VX14");
            if (IdentifyFamilyB(session, state.instrument, true, state.selectedKey,
                                state.variantName)) {
                if (const auto* row =
                        IdentifyModelText(state.instrument.ModelText, Dialect::kFamilyB, false)) {
                    MarkIdentifiedModel(state, row->key);
                    search.result.label = ModelLabel(row->key, row->reportedText);
                }
            }
            session.SendText(ExitCommand(Dialect::kFamilyB));
            break;
        case Dialect::kFamilyC:
            session.SendText("u");
            break;
    }
    session.Port().Close();
}

// The port is first opened at kBaudRates[0] as a probe. If even that fails, the port is skipped at
// every rate. Each rate then gets close, configure, a settling pause (400 ms for family C, 200 ms
// otherwise) and a fresh open. A failed open moves on to the next rate.
bool TryPort(SearchContext& search, size_t port, const std::vector<int>& baudIndexes,
             Dialect dialect) {
    LinkSession& session = search.session;
    SerialPort& serial = session.Port();
    Clock& clock = session.GetClock();
    if (serial.IsOpen()) serial.Close();
    serial.Configure(search.ports[port].device, kBaudRates[0]);
    clock.Sleep(milliseconds(200));
    if (!OpenAt(search, port, 0, 1, dialect)) return false;
    if (session.CancelRequested()) return false;
    for (const int baudIndex : baudIndexes) {
        serial.Close();
        serial.Configure(search.ports[port].device, kBaudRates[baudIndex]);
        clock.Sleep(milliseconds(dialect == Dialect::kFamilyC ? 400 : 200));
        if (!OpenAt(search, port, baudIndex, 2, dialect)) continue;
        if (session.CancelRequested()) return false;
        if (Attempt(search, dialect)) {
            search.result.found = true;
            search.result.portIndex = port;
            search.result.baudIndex = baudIndex;
            IdentifyFound(search, dialect);
            return true;
        }
        serial.Close();
        if (session.CancelRequested()) return false;
    }
    return false;
}

}  // namespace

// The number is read after the first three characters whatever they are: "COM12" gives 12. A name
// of three characters or fewer, or one with no leading digits after them, gives 0.
int PortNumber(const std::string& name) {
    return name.size() > 3 ? std::atoi(name.c_str() + 3) : 0;
}

PortSearchResult AutoFindPort(LinkSession& session, LinkState& state,
                              const std::vector<PortCandidate>& ports, size_t selectedPort,
                              int selectedBaud) {
    PortSearchResult result;
    SearchContext search{session, state, ports, result};
    // Copied so the allowed dialects stay those of the model marked at the start, even when
    // identification selects or marks another model in state.
    const std::string markedModel = state.selectedKey;
    std::vector<int> allRates;
    // Indexes from 6 down to 0, that is from 256000 baud down to 4800.
    for (int i = kBaudRateCount - 1; i >= 0; --i)
        allRates.push_back(i);
    const Dialect dialects[] = {Dialect::kFamilyA, Dialect::kFamilyB, Dialect::kFamilyC};
    for (int pass = 1; pass <= 2 && !result.found; ++pass) {
        for (const Dialect dialect : dialects) {
            if (!DialectAllowed(dialect, markedModel)) continue;
            if (pass == 1) {
                // Pass 1 is skipped for a dialect when the selected port index lies outside the
                // list. A hit breaks out of the dialect loop, and result.found then ends the pass
                // loop.
                if (selectedPort < ports.size() &&
                    TryPort(search, selectedPort, {selectedBaud}, dialect))
                    break;
            } else {
                bool hit = false;
                for (size_t port = 0; port < ports.size() && !hit; ++port) {
                    hit = TryPort(search, port, allRates, dialect);
                    if (session.CancelRequested()) break;
                }
                if (hit) break;
            }
            if (session.CancelRequested()) break;
        }
        if (session.CancelRequested()) break;
    }
    if (session.Port().IsOpen()) session.Port().Close();
    // A cancel reports not found even if a port had answered, though portIndex and baudIndex may
    // already be filled.
    if (session.CancelRequested()) result.found = false;
    return result;
}

}  // namespace tessaro
