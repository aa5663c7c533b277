#pragma once

#include <filesystem>

#include "core/storage/document_lock.h"
#include "core/structure/structure_document.h"

namespace tessaro {

// What stands against writing a document to a path without asking.
struct SaveConcerns {
    // The file there is no longer the one this document read or last wrote: another program
    // saved it meanwhile, and writing would lose that (and renumber the attachment files under
    // it).
    bool changedOnDisk = false;
    // Another program has the file open (probe says who).
    bool heldByAnother = false;
    LockProbe lock;

    bool Any() const { return changedOnDisk || heldByAnother; }
};

// Looks before a save of the document to target (Save, Save As, the in-place renaming of the
// attachment files that comes with them).
SaveConcerns CheckBeforeSave(const StructureDocument& document,
                             const std::filesystem::path& target, LockEnvironment& environment);

// Whether the two paths name the same document file (the same file, or the same name when
// neither exists yet).
bool SameDocumentFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace tessaro
