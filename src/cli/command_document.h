#pragma once

#include <memory>
#include <utility>

#include "core/structure/structure_document.h"

namespace tessaro::cli {

// Whether the documents commands read are left to the operating system when a command ends:
// only for a process that ends right after its one command, as tessaro-cli's main does. Freeing
// a whole site's hundred thousand items one by one took as long as a tenth of its export.
void LeaveDocumentsToProcessEnd(bool leave);

// The document a command reads. It is freed with the command unless documents are left to the
// process end; then it stays reachable until the process ends, so leak checkers see no loss.
class CommandDocument {
public:
    template <typename... Args>
    explicit CommandDocument(Args&&... args)
        : document_(std::make_unique<StructureDocument>(std::forward<Args>(args)...)) {}
    ~CommandDocument();
    CommandDocument(const CommandDocument&) = delete;
    CommandDocument& operator=(const CommandDocument&) = delete;

    StructureDocument& operator*() const { return *document_; }

private:
    std::unique_ptr<StructureDocument> document_;
};

}  // namespace tessaro::cli
