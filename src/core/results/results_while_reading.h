#pragma once

// Results made while a document is read: each measurement is judged and laid out as soon as its
// block is read, with one decode of each line, and only the structure verdicts wait for the
// whole tree.

#include <string>

#include "core/results/display_lines.h"
#include "core/results/document_pass.h"
#include "core/results/document_results.h"
#include "core/storage/document_reader.h"
#include "core/structure/structure_document.h"

namespace tessaro::results {

class ResultsWhileReading : public FunctionLineSink {
public:
    // `context` gives texts, measure and column width; its region (and that of `results`)
    // comes from the file. With `keep`, the layouts keep their display lines.
    ResultsWhileReading(DocumentResults& results, const DisplayContext& context,
                        KeepDisplayLines keep = KeepDisplayLines::No);
    ResultsWhileReading(const ResultsWhileReading&) = delete;
    ResultsWhileReading& operator=(const ResultsWhileReading&) = delete;

    void FunctionLine(TStructItemData&, std::string_view, int32_t) override {}
    void ItemLoaded(TStructItemData& item) override;
    void InstrumentDataRead(TInstrumentData& data) override;

    // After the document was read: the verdicts of the structure items (the measurements have
    // theirs). Returns the number of measurement items judged.
    std::size_t Finish(StructureDocument& document);

private:
    DocumentResults& results_;
    DisplayContext context_;
    std::string region_;
    std::size_t measurements_ = 0;
    KeepDisplayLines keep_;
};

}  // namespace tessaro::results
