#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text/ini_document.h"
#include "stored_memory.h"

namespace vxsim {

// What the simulated instrument is and how it misbehaves, read from a scenario file:
//
//   [instrument]
//   model=VX13            ; VX13 (family A), VX02 (family B) or VX33 (family C)
//   class=70
//   name=Installation tester
//   model_text=VX 13BT
//   firmware=1.4.2
//   hardware=HW 2.0-DE
//   serial=12345678
//   maker_data=Varnel_Service
//   user_data=
//   calibration=2026-01-15
//   levels=4
//   serial_guard=23100    ; the guard value of the serial number block ("MWN")
//   structure_capacity=0  ; items the structure memory takes ("SER99" beyond); 0: no limit
//   [faults]
//   busy_lines=2          ; "%" lines before each family-A answer
//   reply_delay_ms=20     ; before every answer
//   silent=0              ; 1: never answer
//   garbage=0             ; 1: noise bytes before every answer
//   bad_check=0           ; 1: check suffixes that do not match
//   ; download faults, each on the first answers to one stored record (numbered from 1)
//   bad_check_record=2    ; its result line carries a check suffix that does not match
//   ser2_record=3         ; answered "SER2"
//   noise_record=4        ; noise bytes before the answer
//   drop_record=5         ; not answered at all
//   bad_check_name=2      ; the name line with this number carries a check that does not match
//   bad_check_module=1    ; so does the PV module with this number
//   fault_times=1         ; how many answers to that record, name or module are spoilt
//   silent_after=6        ; after this record nothing more is answered
// and the stored data (see stored_memory.h).
struct Scenario {
    std::string model = "VX13";
    std::string instrumentClass = "70";
    std::string name = "Installation tester";
    std::string modelText = "VX 13BT";
    std::string firmware = "1.4.2";
    std::string hardware = "HW 2.0-DE";
    std::string serial = "12345678";
    std::string makerData = "Varnel_Service";
    std::string userData;
    std::string calibration = "2026-01-15";
    std::string levels = "4";
    uint16_t serialGuard = 0x5A3C;
    int structureCapacity = 0;
    int busyLines = 0;
    int replyDelayMs = 20;
    bool silent = false;
    bool garbage = false;
    bool badCheck = false;
    int badCheckRecord = 0;
    int ser2Record = 0;
    int noiseRecord = 0;
    int dropRecord = 0;
    int badCheckName = 0;
    int badCheckModule = 0;
    int faultTimes = 1;
    int silentAfter = 0;
    StoredMemory memory;

    static Scenario FromIni(const tessaro::IniDocument& ini);
};

enum class Family { kA, kB, kC };
Family FamilyOf(const std::string& model);

// The instrument's side of the conversation: bytes from the PC go in, replies come out with
// the time they are due. No I/O here, so tests drive it directly.
class SimulatedInstrument {
public:
    using Clock = std::chrono::steady_clock;
    explicit SimulatedInstrument(Scenario scenario);

    void Receive(std::string_view bytes, Clock::time_point now);
    // Replies due at or before now, in order.
    std::string TakeDue(Clock::time_point now);
    // Every scheduled reply with its due time, for a harness that keeps its own time.
    std::deque<std::pair<Clock::time_point, std::string>> TakeScheduled();
    bool InRemoteMode() const { return remote_; }
    // Everything the instrument keeps (identification, clock, structure, PV modules) as JSON.
    std::string MemoryJson() const;
    // Whether the memory changed since the last call.
    bool TakeMemoryChanged() { return std::exchange(memoryChanged_, false); }

private:
    void HandleFamilyA(const std::string& line, Clock::time_point now);
    void HandleFamilyB(const std::string& command, Clock::time_point now);
    void HandleFamilyC(char command, Clock::time_point now);
    void Reply(std::string bytes, Clock::time_point now, int extraDelayMs = 0);
    std::string FamilyBIdentification() const;
    std::string FamilyCBlock() const;
    // Download answers.
    bool HandleFamilyADownload(const std::string& line, Clock::time_point now);
    void AnswerRecord(int n, Clock::time_point now);
    void AnswerName(int k, Clock::time_point now);
    void NextItem(Clock::time_point now);
    void NextGroup(Clock::time_point now);
    // The fault planned for this answer to record n, if any; counts the answers.
    enum class Fault { kNone, kBadCheck, kSer2, kNoise, kDrop, kSilent };
    Fault FaultFor(int n);
    std::string WithCheck(const std::string& line, bool corrupt = false) const;
    // Whether this answer to name or module n is one of the spoilt ones (counts the answers).
    bool SpoiltAnswer(std::vector<int>& answers, int n, int faulty) const;
    // Structure upload, clock and text blocks, PV modules.
    bool HandleFamilyAUpload(const std::string& line, Clock::time_point now);
    void StoreOneLineItem(const std::string& line, Clock::time_point now);
    void StoreMultiLineItem(Clock::time_point now);
    void StoreDate(const std::string& dateCommand, Clock::time_point now);
    // A text block ("MWN", "MWF", "MWU") once all of it arrived; false while it is incomplete.
    bool ConsumeTextBlock(Clock::time_point now);
    bool StructureFull() const;

    Scenario scenario_;
    Family family_;
    std::string input_;
    bool remote_ = false;
    std::deque<std::pair<Clock::time_point, std::string>> outgoing_;
    // The argument line a two-line family-A command waits for ("MR1", "MN1", "MPR").
    std::string pendingCommand_;
    std::vector<int> answersPerRecord_;
    std::vector<int> answersPerName_;
    std::vector<int> answersPerModule_;
    bool fallenSilent_ = false;
    size_t nextItem_ = 0;
    size_t nextGroup_ = 0;
    enum class Transfer { kNone, kItems, kGroups } transfer_ = Transfer::kNone;
    size_t nextByteRecord_ = 0;
    bool pendingRecordRequest_ = false;  // family C: "R" waits for its argument byte
    // The lines a multi-line command still waits for, and those it has.
    std::string upload_;
    size_t uploadLinesExpected_ = 0;
    std::vector<std::string> uploadLines_;
    std::string textBlock_;  // the text block command whose bytes are arriving
    std::string clock_;      // the instrument clock as last set
    bool memoryChanged_ = false;
};

}  // namespace vxsim
