// Feeds arbitrary bytes as the lock file another program (or another computer) left beside a
// document: a line that parses writes back as a line that parses to the same holder once its
// separators and line breaks are written safely, and its time gives an age or none.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/storage/document_lock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto holder = tessaro::ParseLockLine(bytes);
    if (!holder) return 0;
    const std::string written = tessaro::FormatLockLine(*holder);
    const auto again = tessaro::ParseLockLine(written);
    if (!again || again->pid != holder->pid || tessaro::FormatLockLine(*again) != written)
        std::abort();
    tessaro::LockAgeSeconds(holder->since, std::chrono::system_clock::now());
    return 0;
}
