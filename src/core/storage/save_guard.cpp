/*
 * Checks before a save whether the file on disk changed since the document last read or wrote it,
 * and whether another program holds it. Paths are compared through the file system first and by
 * their resolved names second.
 */
#include "core/storage/save_guard.h"

#include <system_error>

#include "core/common/file_stamp.h"

namespace tessaro {

bool SameDocumentFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    // Empty paths never match. equivalent settles the case where both files exist, even under
    // different names. Otherwise both paths are resolved as far as they exist and then compared,
    // falling back to the lexical form when resolving fails.
    if (a.empty() || b.empty()) return false;
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error)) return true;
    const auto resolved = [](const std::filesystem::path& path) {
        std::error_code resolveError;
        std::filesystem::path canonical = std::filesystem::weakly_canonical(path, resolveError);
        return resolveError ? path.lexically_normal() : canonical;
    };
    return resolved(a) == resolved(b);
}

SaveConcerns CheckBeforeSave(const StructureDocument& document,
                             const std::filesystem::path& target, LockEnvironment& environment) {
    SaveConcerns concerns;
    std::error_code error;
    const bool exists = std::filesystem::exists(target, error);
    // The disk is compared only for a document already saved to this same existing file; Save As
    // to another path skips the comparison.
    if (exists && document.savedOnce && SameDocumentFile(document.path, target)) {
        // Without a stamp the document never saw this file's bytes: nothing to compare with.
        if (document.fileStamp) concerns.changedOnDisk = StampFile(target) != document.fileStamp;
    }
    // The lock is probed whatever happened above, even for a target that does not exist.
    concerns.lock = ProbeLock(target, environment);
    concerns.heldByAnother = HeldByAnother(concerns.lock.state);
    return concerns;
}

}  // namespace tessaro
