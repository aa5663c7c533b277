#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

namespace tessaro {

// Where record arenas take their chunks from. The platform may hand out memory that the
// kernel backs with huge pages; without a source the chunks come from the heap.
class ArenaChunkSource {
public:
    virtual ~ArenaChunkSource() = default;
    // A chunk of `bytes`, aligned to `bytes`; null when there is none to give.
    virtual void* TakeChunk(std::size_t bytes) = 0;
    virtual void GiveBackChunk(void* chunk, std::size_t bytes) noexcept = 0;
};

// Sets the process's chunk source (null: the heap), best once at start. An arena gives its
// chunks back to the source it took them from, so a source must outlive every arena.
void SetArenaChunkSource(ArenaChunkSource* source);

// The memory of the records one reading of a document made: its items, their stored lines and
// what the result pass kept of them. A whole site is a hundred thousand small records that live
// and go together; taken one by one from the heap, the allocator's bookkeeping and the page
// faults of its fresh memory cost as much as reading the file. An arena hands them out from a
// few large chunks instead.
//
// Pieces are never reused; the arena lives while its creator holds it or any piece is in use,
// so a record that moved to another document (a drag, an undo step) keeps its memory when the
// document it was read into is closed.
class RecordArena {
public:
    static constexpr std::size_t kChunkBytes = std::size_t{2} << 20;
    // A larger piece would leave much of a chunk unused: such records take the heap.
    static constexpr std::size_t kLargestPiece = kChunkBytes / 32;
    static constexpr std::size_t kAlignment = 8;  // the most a piece asks for

    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    // A piece of `bytes` aligned to `alignment` (a power of two up to kAlignment); null when it
    // is larger than kLargestPiece or no chunk could be had (the caller then takes the heap).
    void* Allocate(std::size_t bytes, std::size_t alignment = kAlignment);
    // Gives back a piece that any arena handed out.
    static void Free(void* piece) noexcept;

    // The arena a reading made current on this thread, or null.
    static RecordArena* Current();

    // While shared, a second thread may fill the arena too (see RecordArenaScope). Each thread
    // then takes slabs of a chunk under a lock and hands out pieces of its slab on its own, and
    // takes holds for many pieces at a time: two threads that took a lock or counted a hold for
    // every piece would spend more time waiting for each other than they save. Called by the
    // thread that made the arena, before the other thread starts and after it ended, so that
    // both see the same state without a lock.
    void BeginSharing() { shared_ = true; }
    void EndSharing();

private:
    friend class RecordArenaScope;
    struct Chunk;
    RecordArena() = default;
    ~RecordArena();
    void Hold() noexcept { holds_.fetch_add(1, std::memory_order_relaxed); }
    void Drop() noexcept;
    void Drop(std::size_t holds) noexcept;
    void* AllocateUnshared(std::size_t bytes, std::size_t alignment);
    void* AllocateShared(std::size_t bytes, std::size_t alignment);
    // Bytes from the newest chunk (a new one when they do not fit), without a hold.
    char* Carve(std::size_t bytes, std::size_t alignment);
    // Lets go of this thread's slab and gives back the holds it took and did not use.
    static void RetireThreadSlab() noexcept;

    std::atomic<std::size_t> holds_{1};  // the creator's and one per piece in use
    Chunk* newest_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    ArenaChunkSource* source_ = nullptr;
    bool shared_ = false;
    std::mutex sharing_;  // over the chunks while shared
};

// A fresh arena, current on this thread while the scope lives (the one before is current
// again afterwards). Records allocated in it stay valid after the scope ends.
class RecordArenaScope {
public:
    RecordArenaScope();
    // Makes an arena that another thread is filling current on this thread as well (it must be
    // shared: RecordArena::BeginSharing); what this thread allocates goes there too, rather than
    // into an arena of its own whose last chunk would be left mostly empty.
    explicit RecordArenaScope(RecordArena& shared);
    ~RecordArenaScope();
    RecordArenaScope(const RecordArenaScope&) = delete;
    RecordArenaScope& operator=(const RecordArenaScope&) = delete;
    RecordArena& Arena() { return *arena_; }

private:
    RecordArena* arena_;
    RecordArena* before_;
};

// Memory for a record's piece: from the arena when one is given and the piece fits, else from
// the heap. `inArena` tells the caller which, for FreeRecordPiece.
void* AllocateRecordPiece(std::size_t bytes, std::size_t alignment, RecordArena* arena,
                          bool& inArena);
void FreeRecordPiece(void* piece, bool inArena) noexcept;

}  // namespace tessaro
