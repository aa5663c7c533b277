/*
 * Works out verdicts from function lines and combines them up the structure tree. JudgementOf
 * tells how a function code's line is judged. MeasurementJudge takes one measurement's decoded
 * lines in order, and an unreadable line or a failed status settles the verdict so that later
 * lines are skipped. MeasurementVerdict decodes each line through DocumentResults and feeds the
 * judge until it settles. StructureVerdict merges the verdicts of an item's measurements, and
 * PropagatedVerdict merges an item's own verdict with those of its children.
 */
#include "core/results/verdicts.h"

#include <initializer_list>

#include "core/results/function_line_decoder.h"
#include "core/results/record_catalogue.h"

namespace tessaro::results {
namespace {

// Whose Status judges a function line.
struct JudgementRow {
    std::initializer_list<int> codes;
    RecordId record;
};

// Searched before kNothingToJudgeCodes, so a code listed in both tables would be judged by its
// status. Within this table the first row listing a code decides its record.
const JudgementRow kStatusCounts[] = {
    {{1, 51, 101}, RecordId::VOLT},
    {{2, 18, 55, 102, 116}, RecordId::ISO},
    {{3, 56, 103}, RecordId::CONT},
    {{4, 52, 104}, RecordId::ZLINE},
    {{5, 53, 105}, RecordId::ZLOOP},
    {{6, 54, 106}, RecordId::RCD},
    {{8, 57, 73, 108}, RecordId::EARTH},
    {{9, 58, 109}, RecordId::CURRENT},
    {{13, 113}, RecordId::SENSOR},
    {{14, 69, 114}, RecordId::IMD},
    {{15, 68, 115}, RecordId::ISFL},
    {{16}, RecordId::VISUAL},
    {{17}, RecordId::ERTCONT},
    {{19, 26}, RecordId::POLAR},
    {{20}, RecordId::CorrCONN},
    {{21}, RecordId::FOLTLOOP},
    {{22}, RecordId::FULSCHED},
    {{23}, RecordId::DOMSCHED},
    {{24}, RecordId::FUNCTION},
    {{25, 61, 63, 125}, RecordId::RING},
    {{27, 62, 127}, RecordId::CONTAT},
    {{28, 41}, RecordId::VARISTOR},
    {{29}, RecordId::LOOP_Re},
    {{30}, RecordId::REBT_02},
    {{31}, RecordId::REBT_73},
    {{32}, RecordId::REBT_75},
    {{33}, RecordId::TCH_VOLT},
    {{35}, RecordId::INC_NEUTR},
    {{36}, RecordId::VISUAL_DCR},
    {{37}, RecordId::VISUAL_DPR},
    {{38}, RecordId::VISUAL_ICR},
    {{39}, RecordId::VISUAL_IPR},
    {{40}, RecordId::RPE},
    {{42}, RecordId::Zs},
    {{64}, RecordId::SOCKET},
    {{65}, RecordId::POWER},
    {{66}, RecordId::SOLAR},
    {{67}, RecordId::UIf},
    {{71}, RecordId::CONTVOLT},
    {{72}, RecordId::STEPVOLT},
    {{80}, RecordId::RES_MICRO},
    {{81}, RecordId::VOLT_MICRO},
};

// Lines with these codes set the verdict to nothing-to-judge instead of reading a status.
constexpr int kNothingToJudgeCodes[] = {201, 202, 204, 206, 207};

bool Contains(std::initializer_list<int> codes, int code) {
    for (int listed : codes) {
        if (listed == code) return true;
    }
    return false;
}

}  // namespace

// Example: 52 gives Status with ZLINE, 201 gives NothingToJudge, and a code listed in neither
// table leaves the verdict unchanged.
JudgedCode JudgementOf(int functionCode) {
    for (const JudgementRow& row : kStatusCounts) {
        if (Contains(row.codes, functionCode)) return {LineJudgement::Status, row.record};
    }
    for (int code : kNothingToJudgeCodes) {
        if (code == functionCode) return {LineJudgement::NothingToJudge, RecordId::None};
    }
    return {LineJudgement::LeavesUnchanged, RecordId::None};
}

void MeasurementJudge::Take(std::string_view line, DecodeOutcome outcome, TResultsData& data) {
    // Once settled, the verdict sticks: a failure or an undecodable line cannot be overwritten by
    // later lines.
    if (settled_) return;
    // A line whose function this program cannot read is judged undecodable, whatever came
    // before it, and ends the item.
    if (outcome == DecodeOutcome::NotAFunctionLine || outcome == DecodeOutcome::NoCode ||
        outcome == DecodeOutcome::UnknownCode) {
        verdict_ = kVerdictUndecodable;
        settled_ = true;
        return;
    }
    // Checked after the undecodable test, so an unreadable line still wins. Otherwise every line
    // sets the given code as the verdict and no status is read.
    if (aLineCode_ != kNoLineCode) {
        verdict_ = aLineCode_;
        return;
    }
    const JudgedCode judged = JudgementOf(FunctionCodeOf(line));
    switch (judged.judgement) {
        case LineJudgement::Status: {
            // A status the line did not give (missing, empty, a token outside its map) is no
            // pass: the byte still holds whatever an earlier line left there.
            if (!data.StatusRead) {
                // Only a pass is lowered. Any other earlier verdict stays as it is.
                if (verdict_ == kVerdictPassed) verdict_ = kVerdictOther;
                break;
            }
            const std::uint8_t* status = AccessOf(data, judged.record).Header(HeaderField::Status);
            // A record without a status header counts as 0. Status 0 leaves the verdict as it was,
            // 1 fails and settles it, and any other value makes it Other without settling.
            const std::uint8_t value = status ? *status : 0;
            if (value == 1) {
                verdict_ = kVerdictFailed;
                settled_ = true;
            } else if (value != 0) {
                verdict_ = kVerdictOther;
            }
            break;
        }
        case LineJudgement::NothingToJudge:
            // Overwrites whatever unsettled verdict the earlier lines left, including Other.
            verdict_ = kVerdictNothingToJudge;
            break;
        case LineJudgement::LeavesUnchanged:
            break;
    }
}

std::uint8_t MeasurementVerdict(const LineList& fpLines, int protocolVersion,
                                std::uint8_t aLineCode, DocumentResults& results,
                                TGraphData_Solar* graph) {
    MeasurementJudge judge(aLineCode);
    for (std::string_view line : fpLines) {
        // Tested before decoding, so lines after a settled verdict are never decoded.
        if (judge.Settled()) break;
        judge.Take(line, results.Decode(line, protocolVersion, graph), results.Data());
    }
    return judge.Verdict();
}

// Example: {NothingToJudge, Passed, Other} gives Other, and a Failed child returns at once. An
// empty list, or one holding only NothingToJudge, gives NothingToJudge. Any value other than
// Passed, including undecodable, counts as Other.
std::uint8_t StructureVerdict(const std::vector<std::uint8_t>& measurementVerdicts) {
    std::uint8_t verdict = kVerdictPassed;
    bool counted = false;
    for (std::uint8_t child : measurementVerdicts) {
        if (child == kVerdictNothingToJudge) continue;
        counted = true;
        if (child == kVerdictFailed) return kVerdictFailed;
        if (child != kVerdictPassed) verdict = kVerdictOther;
    }
    return counted ? verdict : kVerdictNothingToJudge;
}

// below is Failed if any child failed, else Other if any child is Other, else Passed; other child
// values do not change it. An own pass takes below. An own Other becomes Failed only when below
// failed. Any other own value is returned unchanged. Example: own Passed with children {Passed,
// Other} gives Other; own NothingToJudge with a failed child stays NothingToJudge.
std::uint8_t PropagatedVerdict(std::uint8_t own, const std::vector<std::uint8_t>& childVerdicts) {
    if (own == kVerdictFailed) return own;
    std::uint8_t below = kVerdictPassed;
    for (std::uint8_t child : childVerdicts) {
        if (child == kVerdictFailed) {
            below = kVerdictFailed;
            break;
        }
        if (child == kVerdictOther) below = kVerdictOther;
    }
    if (own == kVerdictPassed) return below;
    if (own == kVerdictOther && below == kVerdictFailed) return kVerdictFailed;
    return own;
}

}  // namespace tessaro::results
