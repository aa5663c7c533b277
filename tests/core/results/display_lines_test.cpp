/*
 * Checks that one decoded function line yields exactly these display lines, in order, for each
 * measurement family. KeyTexts makes every text lookup echo its key and every coded text come out
 * as T plus its number, so the expected strings show which text each line requests. LinesOf
 * decodes a single line into a fresh DocumentResults and renders it with GenerateDisplayLines into
 * strings. ExpectWhole compares the whole list, and ExpectBlocks only requires a run of lines to
 * appear together somewhere in it. The last test feeds marked-up lines to LineText and checks the
 * plain text that copying and export produce.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/results/display_lines.h"
#include "core/results/display_markup.h"
#include "core/results/document_results.h"
#include "core/results/table_text.h"

// The display lines of each function family, line for line: label, level, order and unit of
// every decoded value. Language keys and text codes stand for themselves here, so each line
// shows which text it asks for.

namespace tessaro::results {
namespace {

// Echoing keys means an expected line such as Funct_R-ISO is the language key itself, not a
// translation.
ResultTexts KeyTexts() {
    ResultTexts texts;
    texts.textOf = [](std::string_view key) { return std::string(key); };
    // Coded texts become T and the number, with no zero padding: 23 gives "T23".
    texts.codedText = [](int row) { return "T" + std::to_string(row); };
    return texts;
}

std::vector<std::string> LinesOf(std::string_view functionLine) {
    // A new DocumentResults per call, so no case sees values decoded for another.
    DocumentResults results;
    results.Decode(functionLine, 2);
    const ResultTexts texts = KeyTexts();
    DisplayContext context;
    // The context keeps a pointer to texts, which stays alive until GenerateDisplayLines has
    // returned.
    context.texts = &texts;
    LineList lines;
    GenerateDisplayLines(results.Data(), context, lines);
    return lines.ToStrings();
}

using Lines = std::vector<std::string>;

// A measurement and every line it must show, in order.
struct WholeCase {
    std::string title;
    std::string line;
    Lines expected;
};

// EXPECT rather than ASSERT, so every case in a list is reported, not only the first failure.
void ExpectWhole(const std::vector<WholeCase>& cases) {
    for (const WholeCase& c : cases)
        EXPECT_EQ(LinesOf(c.line), c.expected) << c.title << "\n" << c.line;
}

// A measurement and a run of lines that must stand together among its lines.
struct BlockCase {
    std::string title;
    std::string line;
    Lines block;
};

void ExpectBlocks(const std::vector<BlockCase>& cases) {
    for (const BlockCase& c : cases) {
        const Lines lines = LinesOf(c.line);
        // std::search finds the first place where the block's lines appear consecutively and in
        // order, so a line missing inside the run fails the case even when the rest are present.
        const auto found = std::search(lines.begin(), lines.end(), c.block.begin(), c.block.end());
        EXPECT_NE(found, lines.end()) << c.title << "\n"
                                      << testing::PrintToString(lines) << "\nwants\n"
                                      << testing::PrintToString(c.block);
    }
}

// ---- insulation resistance: every pair a test measured, with its test voltage ----

TEST(FamilyLines, InsulationShowsEveryPairOfATest) {
    // In the three-pair case the resistances 250M, 300M and >999M come out as Rln, Rlpe and Rnpe,
    // each beside 512V, 511V and 510V in the same order. The last case shows a single resistance
    // labelled plain R.
    ExpectWhole({
        {"three pairs L-N, L-PE, N-PE",
         "F;2;3;1;500;1.00M;250M;300M;>999M;512;511;510;1;",
         {"X#PR#L1Funct_R-ISO#CR#AR#K020", "X#PR#L2Rln: 250M#S258  Um: 512V",
          "X#PR#L2Rlpe: 300M#S258  Um: 511V", "X#PR#L2Rnpe: >999M#S258  Um: 510V",
          "X#PL#L3Uiso: 500V", "X#PL#L3text559: 1.00M#S258", "X#PR#L3System_7 Unit_SYS-TN/TT"}},
        {"two pairs L-PE, N-PE",
         "F;102;4;0;500;1.00M;300M;400M;511;510;1;",
         {"X#PR#L1Funct_R-ISO#Cb#AR#K023", "X#PR#L2Rlpe: 300M#S258  Um: 511V",
          "X#PR#L2Rnpe: 400M#S258  Um: 510V", "X#PL#L3Uiso: 500V", "X#PL#L3text559: 1.00M#S258",
          "X#PR#L3System_7 Unit_SYS-TN/TT"}},
        {"two pairs L-N, L-PE",
         "F;2;5;0;250;0.50M;20M;30M;260;255;1;",
         {"X#PR#L1Funct_R-ISO#Cb#AR#K023", "X#PR#L2Rln: 20M#S258  Um: 260V",
          "X#PR#L2Rlpe: 30M#S258  Um: 255V", "X#PL#L3Uiso: 250V", "X#PL#L3text559: 0.50M#S258",
          "X#PR#L3System_7 Unit_SYS-TN/TT"}},
        {"three line pairs in IT",
         "F;2;9;0;1000;2.00M;100M;200M;300M;1010;1020;1030;2;",
         {"X#PR#L1Funct_R-ISO#Cb#AR#K023", "X#PR#L2R12: 100M#S258  Um: 1010V",
          "X#PR#L2R13: 200M#S258  Um: 1020V", "X#PR#L2R23: 300M#S258  Um: 1030V",
          "X#PL#L3Uiso: 1000V", "X#PL#L3text559: 2.00M#S258", "X#PR#L3System_7 Unit_SYS-IT"}},
        {"code 18 names its pairs, each with its test voltage",
         "F;18;0;0;3;500;1.00M;10M;20M;30M;505;506;507;1;",
         {"X#PR#L1#K318#Cb#AR#K023", "X#PR#L2Rln: 10M#S258  Um: 505V",
          "X#PR#L2Rlpe: 20M#S258  Um: 506V", "X#PR#L2Rnpe: 30M#S258  Um: 507V", "X#PL#L3Uiso: 500V",
          "X#PL#L3text559: 1.00M#S258", "X#PR#L3System_7 Unit_SYS-TN/TT"}},
        {"a test of one pair stays \"R\"",
         "F;2;1;0;500;1.00M;250M;512;1;",
         {"X#PR#L1Funct_R-ISO#Cb#AR#K023", "X#PR#L2R: 250M#S258  Um: 512V", "X#PL#L3Uiso: 500V",
          "X#PL#L3text559: 1.00M#S258", "X#PR#L3System_7 Unit_SYS-TN/TT"}},
    });
}

// ---- phase analysis: a table per layout, the angles, the distortion and the totals ----

TEST(FamilyLines, PhaseAnalysisTables) {
    // Values are padded into fixed-width columns under the phase header. In the last case the
    // empty second voltage leaves blank space in the L23 column, and a line that ends after the
    // voltages shows no further rows.
    ExpectWhole({
        {"two phases: one column per phase, inductive and capacitive marks after the value",
         "F;67;1;0;230.1;229.8;1.25;0.98;12.5;-8.0;50.0;120.0;118.0;0.28k;0.22k;61;#S370;40;"
         "#S371;0.29k;0.23k;0.97;#S370;0.98;#S371;0.99;0.995;0.0;-12.5;180.0;172.0;2.1;2.3;4.8;"
         "5.3;15.2;14.0;0.19;0.14;",
         {"X#PR#L1Funct_UIf Phase_15  2 ", "X#PR#L2       L1          L2",
          "X#PR#L2U:     230.1V      229.8V", "X#PR#L2I:     1.25A       0.98A",
          "X#PR#L2P:     0.28kW      0.22kW", "X#PR#L2Q:     61VAR#S370      40VAR#S371",
          "X#PR#L2S:     0.29kVA     0.23kVA", "X#PR#L2PF:    0.97#S370       0.98#S371",
          "X#PR#L2DPF:   0.99        0.995", "X#PR#L2#S275u:    0.0\xB0        180.0\xB0",
          "X#PR#L2#S275i:    -12.5\xB0      172.0\xB0", "X#PR#L2#S275u-i:  12.5\xB0       -8.0\xB0",
          "X#PR#L2#S275u-u:  120.0\xB0", "X#PR#L2#S275i-i:  118.0\xB0",
          "X#PR#L2thdU:  2.1%        2.3%", "X#PR#L2thdU:  4.8V        5.3V",
          "X#PR#L2thdI:  15.2%       14.0%", "X#PR#L2thdI:  0.19A       0.14A",
          "X#PR#L2f:     50.0Hz"}},
        {"three line pairs, then the totals",
         "F;67;2;0;400.1;399.5;401.2;5.01;4.98;5.10;0.0;120.1;239.8;-20.0;100.2;219.7;50.01;"
         "3.01k;1.2k;#S370;3.3k;0.91;#S371;3.3;1.1;1.2;0.17;4.4;4.8;3.1;3.2;1.3;0.15;0.16;5.2;",
         {"X#PR#L1Funct_UIf Phase_15  3 ", "X#PR#L2       L12       L23       L31",
          "X#PR#L2U:     400.1V    399.5V    401.2V", "X#PR#L2I:     5.01A     4.98A     5.10A",
          "X#PR#L2#S275u:    0.0\xB0      120.1\xB0    239.8\xB0",
          "X#PR#L2#S275i:    -20.0\xB0    100.2\xB0    219.7\xB0",
          "X#PR#L2thdU:  1.1%      1.2%      1.3%", "X#PR#L2thdU:  4.4V      4.8V      5.2V",
          "X#PR#L2thdI:  3.1%      3.2%      3.3%", "X#PR#L2thdI:  0.15A     0.16A     0.17A",
          "X#PR#L2f:     50.01Hz", "X#PR#L2       Total_4", "X#PR#L2P:     3.01kW",
          "X#PR#L2Q:     1.2kVAR#S370", "X#PR#L2S:     3.3kVA", "X#PR#L2PF:    0.91#S371"}},
        {"a phase without a value leaves its column blank",
         "F;67;2;0;400.1;;401.2;",
         {"X#PR#L1Funct_UIf Phase_15  3 ", "X#PR#L2       L12       L23       L31",
          "X#PR#L2U:     400.1V              401.2V"}},
    });
}

// ---- PV: the inverter phase by phase, the measurement settings ----

TEST(FamilyLines, PvInverterPhasesAndMeasurementSettings) {
    // The inverter case gives the whole list, with a per-phase table and a Total column that fills
    // in only for P, Q and S.
    ExpectWhole({
        {"inverter with both sides and the three phases",
         "F;66;3;0;2;455.3;230.1;8.71;16.2;3.96k;3.80k;96.0;1.27k;1.26k;1.27k;3.80k;0.10k;0.11k;"
         "0.10k;0.31k;1.28k;1.27k;1.28k;3.83k;230.1;229.8;231.0;5.5;5.4;5.5;95.9;",
         {"X#PR#L1Funct_INVERT", "X#PR#L2     DC        AC", "X#PR#L2U: 455.3V   230.1V",
          "X#PR#L2I: 8.71A   16.2A", "X#PR#L2P: 3.96kW   3.80kW", "X#PR#L2#S276: 96.0",
          "X#PR#L2    PHASE 1    PHASE 2    PHASE 3    Total",
          "X#PR#L2U:  230.1V     229.8V     231.0V", "X#PR#L2I:  5.5A       5.4A       5.5A",
          "X#PR#L2P:  1.27kW     1.26kW     1.27kW     3.80kW",
          "X#PR#L2Q:  0.10kVar   0.11kVar   0.10kVar   0.31kVar",
          "X#PR#L2S:  1.28kVA    1.27kVA    1.28kVA    3.83kVA", "X#PR#L2#S276: 95.9"}},
    });
    // The panel cases check only runs of lines. In the last one the empty settings fields drop the
    // Irr. min. line, since the block requires Irr. sens. and T. sensor to be adjacent.
    ExpectBlocks({
        {"panel: the efficiency at standard conditions beside the measured one, not the "
         "theoretical power",
         "F;66;1;0;38.2;8.45;0.2310k;36.9;7.92;292.3;245;94.2;250.5;92.3;2;1;845.5;41.2;",
         {"X#PR#L2#S276: 94.2   92.3"}},
        {"panel: the settings the instrument measured with, by name",
         "F;66;1;0;38.2;8.45;0.2310k;36.9;7.92;292.3;245;94.2;250.5;92.3;2;1;845.5;41.2;"
         "VX-Mod 250;250;12;45.0;30.5;8.20;8.75;37.8;0.0044;-0.128;-0.440;0.50;1;2;1;100;12;1;",
         {"X#PR#L3Measurement settings:", "X#PR#L3 Test std: CEI_82_25", "X#PR#L3 Irr. sens.: Poly",
          "X#PR#L3 Irr. min.: 100", "X#PR#L3 T. sensor: Tcell_15", "X#PR#L3 Mod.Ser.: 12",
          "X#PR#L3 Mod.Par.: 1"}},
        {"panel: the other names of the coded settings",
         "F;66;1;0;38.2;8.45;0.2310k;36.9;7.92;292.3;245;94.2;250.5;92.3;2;1;845.5;41.2;"
         "VX-Mod 250;250;12;45.0;30.5;8.20;8.75;37.8;0.0044;-0.128;-0.440;0.50;0;0;0;;;;",
         {"X#PR#L3Measurement settings:", "X#PR#L3 Test std: IEC_60891",
          "X#PR#L3 Irr. sens.: Pyran.", "X#PR#L3 T. sensor: Tamb_15"}},
    });
}

// ---- machine testers: every value under the label of what its field holds ----

TEST(FamilyLines, MachineTestsLabelWhatEachFieldHolds) {
    // Fields: value 1, value 2, value 3, parameter text, option text, suffix text.
    ExpectWhole({
        {"high voltage: the current measured, the test voltage and the current limit",
         "F;301;12.34mA;2.50mA;1.48kV;200mA;1500V; (R);",
         {"X#PR#L1HV_16", "X#PR#L2I: 12.34mA", "X#PR#L2U: 1.48kV", "X#PR#L3Un: 1500V",
          "X#PL#L3Imax: 200mA"}},
        {"voltage drop: the drop, then the limit with its cross-section",
         "F;302;2.1V;10.0A;;5.0V,0.50mm2;;;",
         {"X#PR#L1dU_16", "X#PR#L2dU: 2.1V", "X#PR#L2I: 10.0A", "X#PL#L3dUmax: 5.0V,0.50mm2"}},
        {"10 A resistance: the resistance and its limit",
         "F;303;01.23Ohm;;;1500mOhm;;;",
         {"X#PR#L1R-10A_16", "X#PR#L2R: 01.23Ohm", "X#PL#L3Rmax: 1500mOhm"}},
        {"insulation: the resistance, the test voltage and the least resistance",
         "F;304;>05.0MOhm;;;2MOhm;1000V;;",
         {"X#PR#L1MOhm_16", "X#PR#L2R: >05.0MOhm", "X#PR#L3Un: 1000V", "X#PL#L3Rmin: 2MOhm"}},
        {"discharge time: the time and the measuring system",
         "F;305;008.0s;;;;FourPoint_14;;",
         {"X#PR#L1dT_16", "X#PR#L2t: 008.0s", "X#PR#L3Syst: FourPoint_14"}},
    });
}

// ---- insulation testers: resistances over time and voltage steps ----

TEST(FamilyLines, InsulationTesterTimesAndSteps) {
    // In the diagnostic case the three times 30s, 60s and 10min become the labels of the three
    // resistances. In the step case the n-th resistance is paired with the n-th step voltage and
    // the n-th measured voltage, so 12G stands with 500V and 510V.
    ExpectWhole({
        {"diagnostic test: the resistance at each of its three times",
         "F;204;0;1;5.2G;5000;0.96n;0.20u;1.1G;2.3G;4.5G;1.54;3.81;0.4;5000;600;30s;60s;10min;"
         "x;y;",
         {"X#PD  ", "X#PR#L1Funct_DIAGN-TEST", "X#PR#L2R: 5.2G#S258", "X#PR#L2U: 5000V",
          "X#PR#L2I: 0.96nA", "X#PR#L2C: 0.20uF", "X#PR#L2R(30s): 1.1G#S258",
          "X#PR#L2R(60s): 2.3G#S258", "X#PR#L2R(10min): 4.5G#S258", "X#PR#L3DAR: 1.54",
          "X#PR#L3PI: 3.81", "X#PR#L3DD: 0.4", "X#PR#L3Un: 5000V", "X#PR#L3tm: 600"}},
        {"step voltage test: resistance, step voltage and measured voltage of each step",
         "F;206;0;1;10G;2500;0.25n;0.1u;12G;11G;10G;9.8G;9.5G;500;1000;1500;2000;2500;2500;300;"
         "510;1012;1506;2011;2508;a;b;",
         {"X#PD  ", "X#PR#L1Funct_STEP-VOLT", "X#PR#L2R: 10G#S258", "X#PR#L2U: 2500V",
          "X#PR#L2I: 0.25nA", "X#PR#L2C: 0.1uF", "X#PR#L2R: 12G#S258  U: 500V  Um: 510V",
          "X#PR#L2R: 11G#S258  U: 1000V  Um: 1012V", "X#PR#L2R: 10G#S258  U: 1500V  Um: 1506V",
          "X#PR#L2R: 9.8G#S258  U: 2000V  Um: 2011V", "X#PR#L2R: 9.5G#S258  U: 2500V  Um: 2508V",
          "X#PR#L3Un: 2500V", "X#PR#L3tm: 300"}},
    });
}

// ---- loops: the RCD-safe loop test, loop impedance with RCD, the fault loop ----

TEST(FamilyLines, LoopTestsShowTheirDevices) {
    // Throughout these cases the limit values (Z_lim, Rlim, Re_lim, Zphe_lim, Rphe_lim) come out
    // as X#PL lines, while measured values and device details are X#PR lines.
    ExpectWhole({
        {"RCD-safe loop test: the test current of the RCD",
         "F;5;9;0;1;15;1667;25.0;1.50;0.45;510;0.44;0.05;",
         {"X#PR#L1Funct_Z-LOOP#Cb#AR#K023", "X#PR#L2Z: 0.45#S258", "X#PR#L3Quant_Isc: 510A",
          "X#PR#L3R: 0.44#S258", "X#PR#L3Xl: 0.05#S258", "X#PL#L3Z_lim: 1.50#S258",
          "X#PR#L3RCD: 15mA", "X#PL#L3Rlim: 1667#S258", "X#PR#L3Uc: 25.0V",
          "X#PR#L3System_7 Unit_SYS-TN/TT"}},
        {"loop impedance with RCD: the RCD type",
         "F;42;0;0;0.03;#S318;50;1.05;12.5;",
         {"X#PR#L1Zs:#Cb#AR#K023", "X#PR#L2Zs: 1.05#S258", "X#PR#L2Uc: 12.5V", "X#PR#L3Idn: 0.03A",
          "X#PR#L3Quant_type: #S318", "X#PL#L3text559: 50V"}},
        {"earth continuity with a protective device: its type, current and cross-section",
         "F;17;1;0;2;1.5;16;0.80;0.35;0.36;0.34;1;",
         {"X#PR#L1Visual_G3#Cb#AR#K023", "X#PR#L2R: 0.35#S258", "X#PR#L3R+: 0.36#S258",
          "X#PR#L3R-: 0.34#S258", "X#PR#L3text561: C", "X#PR#L3text562: 16A",
          "X#PR#L3text564: 1.5mm2", "X#PL#L3Re_lim: 0.80#S258", "X#PR#L3System_7 Unit_SYS-TN/TT"}},
        {"fault loop, high current: an RCD, its type, current and time",
         "F;21;1;0;1;1;1;16;0.4;2.87;1.52;",
         {"X#PR#L1#K521 text581#Cb#AR#K023", "X#PR#L2Z: 1.52#S258", "X#PR#L3RCD: YES",
          "X#PR#L3text561: B", "X#PR#L3text562: 16A", "X#PR#L3text584: 0.4s",
          "X#PL#L3Zphe_lim: 2.87#S258", "X#PR#L3System_7 Unit_SYS-TN/TT"}},
        {"fault loop, high current: a fuse",
         "F;21;1;0;1;0;4;20;5;1.10;0.98;",
         {"X#PR#L1#K521 text581#Cb#AR#K023", "X#PR#L2Z: 0.98#S258", "X#PR#L3RCD: NO",
          "X#PR#L3text561: Fuse", "X#PR#L3text562: 20A", "X#PR#L3text584: 5s",
          "X#PL#L3Zphe_lim: 1.10#S258", "X#PR#L3System_7 Unit_SYS-TN/TT"}},
        {"fault loop, standard: fuse type, current and both cross-sections",
         "F;21;0;0;1;2;2.5;1.5;20;1.44;0.95;",
         {"X#PR#L1#K521 text580#Cb#AR#K023", "X#PR#L2R: 0.95#S258", "X#PR#L3text561: C",
          "X#PR#L3text562: 20A", "X#PR#L3text564: 2.5mm2", "X#PR#L3text585: 1.5mm2",
          "X#PL#L3Rphe_lim: 1.44#S258", "X#PR#L3System_7 Unit_SYS-TN/TT"}},
    });
}

// ---- copied and exported text keeps the Greek letters' values ----

TEST(FamilyLines, GreekLettersReachTheCopiedText) {
    // Lines are given already marked up here, so this checks LineText alone and does not decode
    // anything.
    const ResultTexts texts = KeyTexts();
    struct Case {
        std::string line, text;
    };
    // In the first case the trailing T23 matches what codedText gives for 23, showing LineText
    // resolves coded texts through the same lookup.
    const Case cases[] = {
        {"X#PR#L1T308 #S274#Cb#AR#K023", "T308 rho      T23"},
        {"X#PR#L2#S274: 12.0Ohmm", "rho: 12.0Ohmm"},
        {"X#PR#L2#S276: 95.9", "eta: 95.9"},
        // Each angle keeps its subscript, "i" as well as "u".
        {"X#PR#L2#S275u:    0.0\xB0      120.1\xB0", "phi_u:    0.0\xB0      120.1\xB0"},
        {"X#PR#L2#S275i:    -20.0\xB0", "phi_i:    -20.0\xB0"},
        {"X#PR#L2#S275i-i:  118.0\xB0", "phi_i-i:  118.0\xB0"},
        {"X#PR#L2#S275u-i:  12.5\xB0", "phi_u-i:  12.5\xB0"},
    };
    // Each line is printed on a mismatch, since several differ only in an angle's subscript.
    for (const Case& c : cases)
        EXPECT_EQ(LineText(c.line, texts), c.text) << c.line;
}

}  // namespace
}  // namespace tessaro::results
