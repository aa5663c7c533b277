/*
 * Reads the size limit setting in MB, and only a positive value replaces the defaults: 100 gives
 * 104857600 bytes for both size limits, and the compression ratio stays as it is.
 */
#include "core/storage/storage_limits.h"

namespace tessaro {

StorageLimits StorageLimitsFrom(const SettingsStore& settings) {
    StorageLimits limits;
    if (const auto megabytes = settings.ReadInteger(kMaxDocumentSizeSetting);
        megabytes && *megabytes > 0) {
        limits.maxDocumentBytes = static_cast<uint64_t>(*megabytes) << 20;
        limits.maxUnpackedBytes = limits.maxDocumentBytes;
    }
    return limits;
}

}  // namespace tessaro
