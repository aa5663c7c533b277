// Any bytes as a function line: the decoder must give an outcome without reading past the line,
// and decoding the same line again must give the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/results/function_line_decoder.h"
#include "core/results/record_catalogue.h"
#include "core/results/report_values.h"

using namespace tessaro::results;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the protocol version and the regional variant.
    const std::uint8_t options = data[0];
    // A heap copy without a terminator lets the sanitizer see any read past the line.
    const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);

    DecodeContext context;
    context.protocolVersion = (options & 1) ? 2 : 1;
    context.region = (options & 2) ? "Tarvo" : "EU";
    TGraphData_Solar graph;
    context.graph = &graph;

    static TResultsData shared;  // carries whatever the previous input left
    TResultsData fresh;
    bool flagShared = false, flagFresh = false;
    const DecodeOutcome first = DecodeFunctionLine(line, context, shared, flagShared);
    const DecodeOutcome second = DecodeFunctionLine(line, context, fresh, flagFresh);
    if (first != second || flagShared != flagFresh) std::abort();
    // The value comparison reads instrument texts as well.
    const std::string_view text(line);
    CompareValues(text.substr(0, text.size() / 2), text.substr(text.size() / 2),
                  (options & 4) ? "Max" : "Min");
    if (first == DecodeOutcome::NotAFunctionLine) return 0;
    if (shared.Filled != fresh.Filled || shared.Code != fresh.Code) std::abort();
    if (fresh.Filled != RecordId::None) {
        const RecordAccess a = AccessOf(shared, shared.Filled);
        const RecordAccess b = AccessOf(fresh, fresh.Filled);
        for (std::size_t i = 0; i < a.slots.size(); ++i) {
            if (!(a.slots[i] == b.slots[i])) std::abort();
        }
    }
    return 0;
}
