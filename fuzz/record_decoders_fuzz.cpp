// Feeds arbitrary bytes to the record decoders of the download and to the link log reader:
// none of them may read past their input, whatever an instrument or a damaged log delivers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/common/clock.h"
#include "core/link/link_log.h"
#include "core/link/record_decoders.h"
#include "core/link/result_line_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const tessaro::TextLookup texts = [](std::string_view key) { return std::string(key); };
    tessaro::DecodeInsulationRecord(bytes, texts);
    for (const char* instrumentClass : {"20", "24", "30"})
        tessaro::DecodeInstallationRecord(bytes, instrumentClass, texts);
    tessaro::DecodeFamilyCRecord(bytes, texts);
    for (const char* instrumentClass : {"51", "55", "62", "73", "75", "80"})
        tessaro::NormaliseResultLine(bytes, instrumentClass);
    std::string error;
    if (const auto log = tessaro::ParseLinkLog(bytes, error)) {
        tessaro::ManualClock clock;
        tessaro::ReplayPort replay(*log, clock);
        replay.Write(bytes.substr(0, 64));
        clock.Advance(std::chrono::seconds(100));
        replay.Read(replay.BytesWaiting());
    }
    return 0;
}
