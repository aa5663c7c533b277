/*
 * Takes the reader's item callbacks and judges and lays out each measurement, either at once on
 * the reader's thread or in batches that a worker takes in order from a mutex-guarded queue.
 * ItemsRead is the sync point: it hands over the pending batch and joins the worker.
 * InstrumentDataRead and Finish call it first, so the region changes, or the structure verdicts
 * are evaluated, only after every earlier measurement is done. A failure on the worker is kept and
 * rethrown from StopWorker.
 */
#include "core/results/results_while_reading.h"

#include <optional>
#include <utility>

#include "core/structure/item_types.h"
#include "core/structure/record_arena.h"

namespace tessaro::results {

ResultsWhileReading::ResultsWhileReading(DocumentResults& results, const DisplayContext& context,
                                         KeepDisplayLines keep, SecondThread secondThread)
    : results_(results), context_(context), keep_(keep), secondThread_(secondThread) {
    // A file without instrument data reads as a document without a region.
    results_.SetRegion(region_);
    context_.region = region_;
    if (secondThread_ == SecondThread::Yes) filling_.reserve(kBatch);
}

ResultsWhileReading::~ResultsWhileReading() {
    try {
        StopWorker();
    } catch (...) {
        // Reading stopped on its own failure; the worker's is no news any more.
    }
}

void ResultsWhileReading::ItemLoaded(TStructItemData& item) {
    if (!IsMeasurementType(item.Type)) return;
    ++measurements_;
    if (secondThread_ == SecondThread::No) {
        JudgeAndLayOut(item, results_, context_, keep_);
        return;
    }
    filling_.push_back(&item);
    if (filling_.size() >= kBatch) HandOver();
}

void ResultsWhileReading::ItemsRead() {
    if (worker_.joinable()) {
        // Joining here means that a later batch starts a new worker.
        HandOver();
        StopWorker();
        return;
    }
    // Not worth a thread.
    Prepare(filling_);
    filling_.clear();
}

void ResultsWhileReading::InstrumentDataRead(TInstrumentData& data) {
    // The measurements read so far were read under the region before.
    ItemsRead();
    // The worker reads context_, so the region changes only after ItemsRead has joined the worker.
    region_ = data.RegionCode;
    results_.SetRegion(region_);
    context_.region = region_;
}

std::size_t ResultsWhileReading::Finish(StructureDocument& document) {
    ItemsRead();
    EvaluateStructureVerdicts(document, results_);
    return measurements_;
}

void ResultsWhileReading::Prepare(const Batch& batch) {
    for (TStructItemData* item : batch)
        JudgeAndLayOut(*item, results_, context_, keep_);
}

void ResultsWhileReading::HandOver() {
    if (filling_.empty()) return;
    if (!worker_.joinable()) {
        // A stopped worker left closing_ set, so a new worker must start with it cleared.
        closing_ = false;
        sharedArena_ = RecordArena::Current();
        // Sharing begins before the thread starts, since the worker enters the arena as soon as it
        // runs.
        if (sharedArena_ != nullptr) sharedArena_->BeginSharing();
        worker_ = std::thread([this] { Work(); });
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(filling_));
    }
    wake_.notify_one();
    // A moved-from vector is valid but unspecified, so filling_ is replaced with a new one.
    filling_ = Batch();
    filling_.reserve(kBatch);
}

void ResultsWhileReading::Work() {
    // What the worker lays out lives with the items, in the reading's arena.
    std::optional<RecordArenaScope> arena;
    if (sharedArena_ != nullptr) arena.emplace(*sharedArena_);
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return !queue_.empty() || closing_; });
        // The wake finds the queue empty only when closing, so every queued batch is done before
        // the worker returns.
        if (queue_.empty()) return;
        Batch batch = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        // After a failure, later batches are still taken off the queue but skipped, so only the
        // first failure is kept.
        if (!failure_) {
            try {
                Prepare(batch);
            } catch (...) {
                failure_ = std::current_exception();
            }
        }
        lock.lock();
    }
}

void ResultsWhileReading::StopWorker() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    worker_.join();
    if (sharedArena_ != nullptr) sharedArena_->EndSharing();
    sharedArena_ = nullptr;
    // The failure is cleared as it is rethrown, so a second StopWorker does not throw it again.
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

}  // namespace tessaro::results
