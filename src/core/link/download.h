#pragma once

// Download: everything the instrument stored becomes a new document. Each flow writes the
// temporary "#DownLoad" + n + "#" document into the results folder; that file is then read by
// the ordinary document reader, so a downloaded document is the same as one opened from disk.

#include <filesystem>
#include <string>
#include <vector>

#include "core/link/identification.h"
#include "core/link/link_session.h"
#include "core/storage/document_reader.h"
#include "core/structure/structure_document.h"

namespace tessaro {

struct DownloadOptions {
    std::filesystem::path resultsFolder;
    int number = 1;  // the running number of downloads since start-up
    // Language texts for default names, and the reader's sink and texts for loading.
    ReadOptions read;
};

struct DownloadOutcome {
    std::string key;  // the model downloaded from; empty when none was chosen
    // True when the document was filled from the temporary file.
    bool loaded = false;
    std::filesystem::path temporaryFile;
    std::string temporaryBytes;  // the temporary document exactly as written
    int corruptedRecords = 0;    // records given up or reported corrupted by a decoder
    // Language keys of the messages shown that the document holds less than the instrument
    // stored (the link failed, the transfer was cut short); the document is still loaded.
    std::vector<std::string> lossMessages;
    std::string readError;  // when the reader refused the temporary file

    // The loaded document lacks something the instrument holds.
    bool Incomplete() const { return corruptedRecords > 0 || !lossMessages.empty(); }
};

// The whole Download command over the session: chooses the flow by the model, runs it, loads
// the temporary document into `document` and says goodbye to the instrument. A download that
// ends without a document removes its temporary file and leaves `document` as it was.
DownloadOutcome DownloadResults(LinkSession& session, LinkState& state, StructureDocument& document,
                                const DownloadOptions& options);

// "#DownLoad" + n + "#".
std::string DownloadFileName(int number);

}  // namespace tessaro
