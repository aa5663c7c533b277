/*
 * Fills each blank instrument line of a print header from the instrument's identification; a line
 * the header already holds, even one of spaces, is kept.
 */
#include "core/structure/document_header.h"

namespace tessaro {

PrintHeader WithInstrumentLines(PrintHeader header, const TInstrumentData& instrument) {
    const auto fill = [](std::string& line, const std::string& identified) {
        if (line.empty()) line = identified;
    };
    fill(header.InstrName, instrument.InstrName);
    fill(header.ModelText, instrument.ModelText);
    fill(header.SerialNo, instrument.SerialNo);
    fill(header.FirmData, instrument.FirmData);
    return header;
}

}  // namespace tessaro
