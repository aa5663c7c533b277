#pragma once

// Results made while a document is read: each measurement is judged and laid out as soon as its
// block is read, with one decode of each line, and only the structure verdicts wait for the
// whole tree.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/results/display_lines.h"
#include "core/results/document_pass.h"
#include "core/results/document_results.h"
#include "core/storage/document_reader.h"
#include "core/structure/record_arena.h"
#include "core/structure/structure_document.h"

namespace tessaro::results {

// Whether measurements are judged and laid out on a second thread while the reader reads on.
// Judging and laying out a measurement costs about as much as reading its block, so a second
// thread nearly halves the wait for a large document; it costs some more processor time in
// all (the threads hand the items over and wait for each other), which a job that is measured
// by its processor time, or runs beside others, does better without.
enum class SecondThread : bool { No, Yes };

// With a second thread, the measurements of a large document are handed over in batches, and
// the thread works through them in the order they were read; a small document is done on the
// reader's thread, where a thread would cost more than it saves.
class ResultsWhileReading : public FunctionLineSink {
public:
    // `context` gives texts, measure and column width; its region (and that of `results`)
    // comes from the file. With `keep`, the layouts keep their display lines. With a second
    // thread, the context's measure is used from it while the document is read.
    ResultsWhileReading(DocumentResults& results, const DisplayContext& context,
                        KeepDisplayLines keep = KeepDisplayLines::No,
                        SecondThread secondThread = SecondThread::No);
    ~ResultsWhileReading() override;
    ResultsWhileReading(const ResultsWhileReading&) = delete;
    ResultsWhileReading& operator=(const ResultsWhileReading&) = delete;

    void FunctionLine(TStructItemData&, std::string_view, int32_t) override {}
    void ItemLoaded(TStructItemData& item) override;
    // Waits until every measurement handed over is judged and laid out.
    void ItemsRead() override;
    void InstrumentDataRead(TInstrumentData& data) override;

    // After the document was read: the verdicts of the structure items (the measurements have
    // theirs). Returns the number of measurement items judged.
    std::size_t Finish(StructureDocument& document);

    // Measurements per batch; the first full batch starts the second thread.
    static constexpr std::size_t kBatch = 256;

private:
    using Batch = std::vector<TStructItemData*>;
    void Prepare(const Batch& batch);
    void HandOver();
    void Work();
    // Waits for the second thread to finish what it was given and ends it; rethrows what went
    // wrong there.
    void StopWorker();

    DocumentResults& results_;
    DisplayContext context_;
    std::string region_;
    std::size_t measurements_ = 0;
    KeepDisplayLines keep_;
    SecondThread secondThread_;

    Batch filling_;  // the reader's, not handed over yet
    std::thread worker_;
    RecordArena* sharedArena_ = nullptr;  // the reading's, filled by both threads
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Batch> queue_;  // under mutex_
    bool closing_ = false;     // under mutex_
    std::exception_ptr failure_;
};

}  // namespace tessaro::results
