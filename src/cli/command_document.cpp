#include "cli/command_document.h"

#include <vector>

namespace tessaro::cli {
namespace {

bool leaveToProcessEnd = false;

// Never destroyed: what it holds is the process's to free when it ends.
std::vector<std::unique_ptr<StructureDocument>>& LeftDocuments() {
    static auto* documents = new std::vector<std::unique_ptr<StructureDocument>>();
    return *documents;
}

}  // namespace

void LeaveDocumentsToProcessEnd(bool leave) {
    leaveToProcessEnd = leave;
}

CommandDocument::~CommandDocument() {
    if (leaveToProcessEnd) LeftDocuments().push_back(std::move(document_));
}

}  // namespace tessaro::cli
