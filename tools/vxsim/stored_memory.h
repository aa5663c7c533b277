#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/text/ini_document.h"

namespace vxsim {

// What the simulated instrument has stored, read from its scenario file:
//
//   [records]       ; family A, asked for one by one: the lines of each stored result
//   1=P;001;002;003;01;03;05 | X#PD13.12.2026  10:15 | F;3;0;0.21;...
//   [names]         ; family A models that keep names: the name list, one line each
//   1=S;001;000;000;01;;House
//   [items]         ; structure of the grouped models: number | parent | previous | name | type
//   1=0001 | FFFF | FFFF | House | 01
//   [groups]        ; grouped results: the item number (hex), then the result's lines
//   1=0003 | X#PNLoop | F;5;0;...
//   [byte_records]  ; families B and C: bytes as two hex digits or "text", blank-separated
//   1=00 01 00 02 00 03 1C "R" 00 00 "Pass" 00 "R" 14 05 "0.45" 00
//   1.graph=4;261213110500;... / x / 12100000;5000;30;   ; insulation testers: graph lines,
//                               ; " / " between lines (header, skipped part, points)
//   [modules]       ; PV testers: the stored module lines ("M;" and the twelve fields)
//   1=M;Sun 250;250;12;42.0;30.5;8.2;8.9;37.1;0.004500;-0.13;-0.440;0.50;
//
// Check suffixes are added by the instrument where its dialect sends them; the scenario
// holds the bare lines.
struct StoredMemory {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> names;
    std::vector<std::array<std::string, 5>> items;
    struct Group {
        std::string item;
        std::vector<std::string> lines;
    };
    std::vector<Group> groups;
    struct ByteRecord {
        std::string bytes;
        std::string graph;  // empty: no graph
    };
    std::vector<ByteRecord> byteRecords;
    std::vector<std::string> modules;

    static StoredMemory FromIni(const tessaro::IniDocument& ini);
};

// "00 1C \"R\"" -> the bytes.
std::string ParseByteText(const std::string& text);

}  // namespace vxsim
