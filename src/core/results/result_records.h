#pragma once

// The decoded form of one measurement. Every value stays the text the instrument sent; numbers
// are made from it only where a comparison or scaling needs one (units.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaro::results {

// One measured or set value. A plain-string slot uses `Value` only and keeps `Unit` empty.
struct TResultValue {
    std::string Value;  // as sent, prefix split off; "-" = not measured; empty = not in the line
    std::string Unit;   // may hold a prefix letter and symbol codes ("k#S258")

    bool operator==(const TResultValue&) const = default;
};

template <std::size_t N>
using TSlots = std::array<TResultValue, N>;

// Header bytes keep their instrument meaning (record_catalogue.h names every value range).
struct TFunct_VOLT {
    std::uint8_t Status = 0, System = 0, Mode = 0;
    TSlots<7> Slot;
};
struct TFunct_ISO {
    std::uint8_t Status = 0, System = 0, Mode = 0, SubMode = 0;
    TSlots<19> Slot;
};
struct TFunct_CONT {
    std::uint8_t Mode = 0, Status = 0, System = 0;
    TSlots<13> Slot;
};
struct TFunct_ZLINE {
    std::uint8_t Status = 0, System = 0, Mode = 0;
    TSlots<22> Slot;
};
struct TFunct_ZLOOP {
    std::uint8_t Status = 0, System = 0, Mode = 0;
    TSlots<20> Slot;
};
struct TFunct_RCD {
    std::uint8_t Status = 0, System = 0, Mode = 0;
    TSlots<24> Slot;
};
struct TFunct_EARTH {
    std::uint8_t Status = 0, System = 0, Mode = 0;
    TSlots<7> Slot;
};
struct TFunct_CURRENT {
    std::uint8_t Status = 0, System = 0, Mode = 0;
    TSlots<4> Slot;
};
struct TFunct_SENSOR {
    std::uint8_t Status = 0, System = 0;
    TSlots<2> Slot;
};
struct TFunct_IMD {
    std::uint8_t Status = 0, System = 0;
    std::uint8_t LimitKind = 0;  // 0 none, 1 current limit in slot 4, 2 resistance limit in slot 5
    TSlots<6> Slot;
};
struct TFunct_ISFL {
    std::uint8_t Status = 0, System = 0;
    TSlots<3> Slot;
};
struct TFunct_VISUAL {
    std::uint8_t Kind = 0, Status = 0;
    TSlots<6> Slot;
};
struct TFunct_ERTCONT {
    std::uint8_t Mode = 0, Status = 0, System = 0;
    TSlots<9> Slot;
};
struct TFunct_POLAR {
    std::uint8_t Mode = 0, System = 0, Status = 0;
    TSlots<2> Slot;
    std::uint8_t Pair = 0;  // 1 "ln", 2 "lpe", 3 "npe", 0 none
};
struct TFunct_CorrCONN {
    std::uint8_t Mode = 0, System = 0, Status = 0;
    TSlots<7> Slot;
    std::uint8_t Pair = 0;
};
struct TFunct_FOLTLOOP {
    std::uint8_t Status = 0, System = 0, Mode = 0;
    TSlots<12> Slot;
};
// The text records: a status and the two text fields the instrument sent.
struct TFunct_Text {
    std::uint8_t Status = 0;
    TSlots<2> Slot;
};
struct TFunct_FULSCHED : TFunct_Text {};
struct TFunct_DOMSCHED : TFunct_Text {};
struct TFunct_FUNCTION : TFunct_Text {};
struct TFunct_REBT_02 : TFunct_Text {};
struct TFunct_REBT_73 : TFunct_Text {};
struct TFunct_REBT_75 : TFunct_Text {};
struct TFunct_VISUAL_DCR : TFunct_Text {};
struct TFunct_VISUAL_DPR : TFunct_Text {};
struct TFunct_VISUAL_ICR : TFunct_Text {};
struct TFunct_VISUAL_IPR : TFunct_Text {};
struct TFunct_RING {
    std::uint8_t Mode = 0, System = 0, Status = 0;
    TSlots<12> Slot;
};
struct TFunct_CONTAT {
    std::uint8_t Mode = 0, System = 0, Status = 0;
    TSlots<8> Slot;
};
struct TFunct_VARISTOR {
    std::uint8_t Status = 0, System = 0;
    TSlots<5> Slot;
};
struct TFunct_LOOP_Re {
    std::uint8_t Status = 0, System = 0;
    TSlots<1> Slot;
};
struct TFunct_TCH_VOLT {
    std::uint8_t Status = 0, System = 0;
    TSlots<3> Slot;
};
struct TFunct_INC_NEUTR {
    std::uint8_t Status = 0, System = 0;
    TSlots<5> Slot;
};
struct TFunct_RPE {
    std::uint8_t Kind = 0, System = 0, Status = 0;
    TSlots<2> Slot;
};
struct TFunct_Zs {
    std::uint8_t System = 0, Status = 0;
    TSlots<5> Slot;
};
struct TFunct_SOCKET {
    std::uint8_t Switch = 0, Status = 0;
    TSlots<5> Slot;
};

struct THarmonic_Piont {
    TResultValue U, I;
    bool operator==(const THarmonic_Piont&) const = default;
};
struct TScope_Piont {
    TResultValue U, I;
    bool operator==(const TScope_Piont&) const = default;
};

// Slots 11 and 13 stand for the two arrays and hold nothing themselves.
struct TFunct_POWER {
    std::uint8_t Mode = 0, Status = 0;
    TSlots<15> Slot;
    std::vector<THarmonic_Piont> Harmonics;
    std::vector<TScope_Piont> Scope;
};
struct TFunct_SOLAR {
    std::uint8_t Mode = 0, Status = 0, InverterPart = 0;
    std::uint8_t TempKind = 0;   // 0 ambient, 1 cell
    std::uint8_t EnvSource = 0;  // 0 manual, 1 measured, 2 synchronised
    TSlots<66> Slot;
};
struct TFunct_UIf {
    std::uint8_t Mode = 0, Status = 0;
    TSlots<56> Slot;
};
struct TFunct_VOLT_TO {
    std::uint8_t Status = 0;
    TSlots<4> Slot;
};
struct TFunct_ISO_TO {
    std::uint8_t Status = 0;
    TSlots<10> Slot;
};
struct TFunct_DIAGN_TO {
    std::uint8_t Status = 0;
    TSlots<17> Slot;
};
struct TFunct_STEPV_TO {
    std::uint8_t Status = 0;
    TSlots<23> Slot;
};
struct TFunct_WITHST_TO {
    std::uint8_t Status = 0;
    TSlots<10> Slot;
};
struct TFunct_HV_MT {
    TSlots<5> Slot;
};
struct TFunct_dU_MT {
    TSlots<6> Slot;
};
struct TFunct_R10A_MT {
    TSlots<5> Slot;
};
struct TFunct_MOhm_MT {
    TSlots<4> Slot;
};
struct TFunct_dt_MT {
    TSlots<3> Slot;
};
struct TFunct_CONTVOLT {
    std::uint8_t Status = 0;
    TSlots<7> Slot;
};
struct TFunct_STEPVOLT {
    std::uint8_t Status = 0;
    TSlots<7> Slot;
};
struct TFunct_RES_MICRO {
    std::uint8_t Mode = 0, Status = 0;
    TSlots<11> Slot;
};
struct TFunct_VOLT_MICRO {
    std::uint8_t Status = 0;
    TSlots<2> Slot;
};

// The families in the order the work area holds them.
enum class RecordId : std::uint8_t {
    VOLT,
    ISO,
    CONT,
    ZLINE,
    ZLOOP,
    RCD,
    EARTH,
    CURRENT,
    SENSOR,
    IMD,
    ISFL,
    VISUAL,
    ERTCONT,
    POLAR,
    CorrCONN,
    FOLTLOOP,
    FULSCHED,
    DOMSCHED,
    FUNCTION,
    RING,
    CONTAT,
    VARISTOR,
    LOOP_Re,
    REBT_02,
    REBT_73,
    REBT_75,
    TCH_VOLT,
    INC_NEUTR,
    VISUAL_DCR,
    VISUAL_DPR,
    VISUAL_ICR,
    VISUAL_IPR,
    RPE,
    Zs,
    SOCKET,
    POWER,
    SOLAR,
    UIf,
    VOLT_TO,
    ISO_TO,
    DIAGN_TO,
    STEPV_TO,
    WITHST_TO,
    HV_MT,
    dU_MT,
    R10A_MT,
    MOhm_MT,
    dt_MT,
    CONTVOLT,
    STEPVOLT,
    RES_MICRO,
    VOLT_MICRO,
    None  // no record filled yet
};
inline constexpr std::size_t kRecordCount = static_cast<std::size_t>(RecordId::None);

// The work area of one document: every decode refills it. Only the record of the last decoded
// line holds anything; the others are empty.
struct TResultsData {
    std::string Code;  // function code of the last decoded line; empty when none was read
    // Whether the last decoded line's own status field was read. A Status byte keeps what an
    // earlier line left when the field is missing, empty or a token outside its map, so a
    // judgement that trusted the byte alone could show a pass the instrument never gave.
    bool StatusRead = false;

    TFunct_VOLT VOLT;
    TFunct_ISO ISO;
    TFunct_CONT CONT;
    TFunct_ZLINE ZLINE;
    TFunct_ZLOOP ZLOOP;
    TFunct_RCD RCD;
    TFunct_EARTH EARTH;
    TFunct_CURRENT CURRENT;
    TFunct_SENSOR SENSOR;
    TFunct_IMD IMD;
    TFunct_ISFL ISFL;
    TFunct_VISUAL VISUAL;
    TFunct_ERTCONT ERTCONT;
    TFunct_POLAR POLAR;
    TFunct_CorrCONN CorrCONN;
    TFunct_FOLTLOOP FOLTLOOP;
    TFunct_FULSCHED FULSCHED;
    TFunct_DOMSCHED DOMSCHED;
    TFunct_FUNCTION FUNCTION;
    TFunct_RING RING;
    TFunct_CONTAT CONTAT;
    TFunct_VARISTOR VARISTOR;
    TFunct_LOOP_Re LOOP_Re;
    TFunct_REBT_02 REBT_02;
    TFunct_REBT_73 REBT_73;
    TFunct_REBT_75 REBT_75;
    TFunct_TCH_VOLT TCH_VOLT;
    TFunct_INC_NEUTR INC_NEUTR;
    TFunct_VISUAL_DCR VISUAL_DCR;
    TFunct_VISUAL_DPR VISUAL_DPR;
    TFunct_VISUAL_ICR VISUAL_ICR;
    TFunct_VISUAL_IPR VISUAL_IPR;
    TFunct_RPE RPE;
    TFunct_Zs Zs;
    TFunct_SOCKET SOCKET;
    TFunct_POWER POWER;
    TFunct_SOLAR SOLAR;
    TFunct_UIf UIf;
    TFunct_VOLT_TO VOLT_TO;
    TFunct_ISO_TO ISO_TO;
    TFunct_DIAGN_TO DIAGN_TO;
    TFunct_STEPV_TO STEPV_TO;
    TFunct_WITHST_TO WITHST_TO;
    TFunct_HV_MT HV_MT;
    TFunct_dU_MT dU_MT;
    TFunct_R10A_MT R10A_MT;
    TFunct_MOhm_MT MOhm_MT;
    TFunct_dt_MT dt_MT;
    TFunct_CONTVOLT CONTVOLT;
    TFunct_STEPVOLT STEPVOLT;
    TFunct_RES_MICRO RES_MICRO;
    TFunct_VOLT_MICRO VOLT_MICRO;

    // The record the last decode filled: the next decode empties just that one, which keeps a
    // decode cheap and its result independent of the lines decoded before.
    RecordId Filled = RecordId::None;
};

// One point of a PV I-U curve.
struct TGraph_Piont {
    TResultValue U, I, Ustc, Istc, P, Pstc;
    bool operator==(const TGraph_Piont&) const = default;
};

// PV curve of a Graph measurement item; lives on the structure item, not in the work area.
struct TGraphData_Solar {
    std::vector<TGraph_Piont> Points;
    double MaxI = 0, MaxU = 0, MaxP = 0, MaxIstc = 0, MaxUstc = 0, MaxPstc = 0;  // axis maxima
    double PeakI = 0, PeakU = 0, PeakP = 0, PeakIstc = 0, PeakUstc = 0, PeakPstc = 0;  // largest
    std::int32_t PointCount = 0;  // the count sent in the line

    bool operator==(const TGraphData_Solar&) const = default;
};

// One record of the instrument memory as the download reads it.
struct TRezultRec {
    std::array<std::string, 25> Fields;
};

// Drawing records of the result table.
enum class TFontStyle : std::uint8_t { Bold = 1, Italic = 2, Underline = 4 };

struct TResultText {
    std::string Text;
    const void* Image = nullptr;  // symbol picture, owned by the view
    std::uint32_t Color = 0;      // 0x00BBGGRR, black by default
    std::uint8_t Charset = 1;     // 1 default, 161 Greek (ohm, rho, phi, eta)
    std::string FontName = "Courier New";
    std::uint8_t FontStyle = 0;  // set of TFontStyle bits
    std::int32_t FontSize = 10;
    std::uint8_t Align = 0;  // 0 left, 1 right, 2 centre
    std::vector<std::string> Unused;
};

struct TResCommProp {
    std::int32_t Level = 1;  // detail level 1 to 3
    std::string LineType;    // the letter after "#P"
};

struct TDrawPoint {
    std::string Text;  // numbers separated by commas
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

}  // namespace tessaro::results
