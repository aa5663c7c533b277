#pragma once

// Byte records of the family-B and family-C instruments turned into the program's result lines
// ("F;..." lines) and display names. Pure functions: bytes in, line and name out.

#include <string>
#include <string_view>
#include <vector>

#include "core/structure/text_lookup.h"

namespace tessaro {

struct DecodedRecord {
    std::string line;  // every field followed by ";"
    std::string name;
    // False when the installation decoder met something outside its tables (the record is
    // then counted as corrupted; the line holds what was decoded up to there).
    bool ok = true;
    // Plain texts the insulation decoder shows ("Function Fail", "Unit Fail", ...).
    std::vector<std::string> messages;
};

// Insulation testers ("MRG" models): 4 header bytes, a function code, quantity groups.
DecodedRecord DecodeInsulationRecord(std::string_view record, const TextLookup& texts);

// Installation testers ("MRE" models): 6 header bytes (the three 16-bit structure numbers), a
// function code, quantity groups. The instrument class selects the meaning of codes 2 and 15.
DecodedRecord DecodeInstallationRecord(std::string_view record, std::string_view instrumentClass,
                                       const TextLookup& texts);

// One 21-byte record of the machine tester.
struct FamilyCRecord {
    bool more = false;  // false for the end record
    std::string line;
    std::string name;
    int structureNumber = 0;
    std::string date;  // "dd.mm.yy" as the BCD bytes give it
    std::string time;  // "hh:mm"
};
FamilyCRecord DecodeFamilyCRecord(std::string_view record, const TextLookup& texts);

// The value text of three family-C value bytes (exposed for tests).
std::string FamilyCValueText(unsigned char v0, unsigned char v1, unsigned char v2);

}  // namespace tessaro
