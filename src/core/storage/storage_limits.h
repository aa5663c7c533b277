#pragma once

#include <cstdint>

#include "core/common/settings_store.h"

namespace tessaro {

// How much a document file or a packed document may hold before it is refused: far above any
// real document, low enough that a wrong or hostile file cannot fill the disk or the memory.
struct StorageLimits {
    uint64_t maxDocumentBytes = uint64_t{400} << 20;
    // The most a packed document may expand to, and how many times its packed size.
    uint64_t maxUnpackedBytes = uint64_t{400} << 20;
    uint64_t maxCompressionRatio = 200;
};

// The settings value that moves both size limits, in MB.
inline constexpr const char* kMaxDocumentSizeSetting = "MaxDocumentMB";

StorageLimits StorageLimitsFrom(const SettingsStore& settings);

}  // namespace tessaro
