#pragma once

#include <string>
#include <vector>

namespace tessaro {

// Identification of an instrument: fourteen text fields in this order.
struct TInstrumentData {
    std::string RawReply;
    std::string InstrClass;
    std::string InstrName;
    std::string ModelText;
    std::string FwVersion;
    std::string HwVersion;
    std::string SerialNo;
    std::string FirmData;  // may hold carriage returns
    std::string UserData;  // may hold carriage returns
    std::string Info06;
    std::string RegionCode;
    std::string DocVersion;
    std::string CalDate;
    std::string StructLevels;
};

// The document's print header values.
struct PrintHeader {
    std::string OperatorLine1;
    std::string OperatorLine2;
    std::string OperatorLine3;
    std::string SiteLine1;
    std::string SiteLine2;
    std::string SiteLine3;
    std::string Footer;
    // Instrument lines of the print header.
    std::string InstrName;
    std::string ModelText;
    std::string SerialNo;
    std::string FirmData;
};

// The header's instrument lines are the instrument's identification: a line the header does
// not hold is taken from the instrument data (a downloaded document, or a file written before
// the header kept them).
PrintHeader WithInstrumentLines(PrintHeader header, const TInstrumentData& instrument);

}  // namespace tessaro
