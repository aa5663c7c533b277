/*
 * Runs the report commands that change the document as EditRecorder undo steps. Each one tells the
 * recorder what it watches, makes the change, marks the document modified and commits.
 */
#include "core/reports/report_edits.h"

#include "core/structure/edit_recorder.h"
#include "core/structure/undoable_edits.h"

namespace tessaro::reports {

int BuildCertificate(StructureDocument& document, StructureNode* selected, BuildMode mode,
                     TFileProtData_DE& table, const StructureSheetStarts& structureStarts,
                     const CertificateSources& sources) {
    // Other modes, or no selection, only lay out pages and leave the document as it is, so no undo
    // step is recorded.
    if (mode != BuildMode::Create || selected == nullptr)
        return BuildPages(document, selected, mode, table, structureStarts);
    // Create numbers the items afresh and fills every Object, Block and circuit inside.
    EditRecorder recorder(document, undo_step::kCreateReport);
    recorder.WatchShowIndexes();
    recorder.WatchItemsBelow(*selected);
    const int pages = BuildPages(document, selected, mode, table, structureStarts);
    // When no pages result, nothing is filled, the document is not marked modified and nothing is
    // committed.
    if (pages > 0) {
        CreateReportData(document, *selected, sources);
        document.modified = true;
        recorder.Commit();
    }
    return pages;
}

bool ApplyHeaderAndComments(StructureDocument& document, const HeaderTexts& texts,
                            std::vector<std::string> comments) {
    // Unchanged texts and comments record no undo step and leave the modified flag alone.
    if (HeaderTextsOf(document.printHeader) == texts && document.reportComments == comments)
        return false;
    EditRecorder recorder(document, undo_step::kHeader);
    // The recorder is told what it watches before any of it is assigned below.
    recorder.WatchHeaderAndComments();
    ApplyHeaderTexts(texts, document.printHeader);
    document.reportComments = std::move(comments);
    document.modified = true;
    recorder.Commit();
    return true;
}

}  // namespace tessaro::reports
