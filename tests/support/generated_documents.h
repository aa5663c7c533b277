#pragma once

#include <string>

namespace tessaro::test_support {

// A document whose items form one chain `depth` levels deep (each the parent of the next): an
// Object, Floors, and a measurement at the bottom. No walk over it may recurse.
inline std::string DeepChainDocument(int depth) {
    std::string file =
        "Version: 7\r\n$InstrumentData%\r\n------\r\n$HeaderOperator%\r\n------\r\n"
        "$HeaderInstrData%\r\n------\r\n$EndTableData%\r\n------\r\n\r\n$ReportComments%\r\n"
        "------\r\n$StructureItems%\r\n";
    for (int i = 1; i <= depth; ++i) {
        const int type = i == 1 ? 1 : i == depth ? 23 : 11;
        file += "ID: " + std::to_string(i) + "\r\nPID: " + std::to_string(i == 1 ? -1 : i - 1) +
                "\r\nBID: -1\r\nName: L" + std::to_string(i) + "\r\nType: " + std::to_string(type) +
                "\r\n";
        if (type == 23) file += "FP_String: F;12;1;0;230.1;V;0.45;Ohm;\r\n";
        file += "----------" + std::to_string(i) + "\r\n";
    }
    return file;
}

}  // namespace tessaro::test_support
