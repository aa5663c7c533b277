#include "core/structure/record_arena.h"

#include <cstdint>
#include <new>

namespace tessaro {
namespace {

// Chunks from the heap when the platform gave no source.
class HeapChunks final : public ArenaChunkSource {
public:
    void* TakeChunk(std::size_t bytes) override {
        return ::operator new (bytes, std::align_val_t{bytes}, std::nothrow);
    }
    void GiveBackChunk(void* chunk, std::size_t bytes) noexcept override {
        ::operator delete (chunk, std::align_val_t{bytes});
    }
};

HeapChunks heapChunks;
std::atomic<ArenaChunkSource*> chunkSource{&heapChunks};
thread_local RecordArena* currentArena = nullptr;

// While an arena is shared, each thread's own part of it: a slab to hand pieces out of and
// holds taken for pieces to come.
struct ThreadSlab {
    RecordArena* arena = nullptr;
    char* next = nullptr;
    char* end = nullptr;
    std::size_t spareHolds = 0;
};
thread_local ThreadSlab threadSlab;

constexpr std::size_t kSlabBytes = std::size_t{64} << 10;
// Larger pieces are cut from the chunk itself: they would leave much of a slab unused.
constexpr std::size_t kLargestSlabPiece = kSlabBytes / 16;
constexpr std::size_t kHoldsAtOnce = 1024;

std::size_t PaddingFor(const char* at, std::size_t alignment) {
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    return (alignment - address % alignment) % alignment;
}

}  // namespace

void SetArenaChunkSource(ArenaChunkSource* source) {
    chunkSource.store(source ? source : &heapChunks);
}

// Every chunk starts with this, so that a piece finds its arena from its own address.
struct RecordArena::Chunk {
    RecordArena* arena;
    Chunk* older;
};

void* RecordArena::Allocate(std::size_t bytes, std::size_t alignment) {
    if (bytes > kLargestPiece) return nullptr;
    return shared_ ? AllocateShared(bytes, alignment) : AllocateUnshared(bytes, alignment);
}

void* RecordArena::AllocateUnshared(std::size_t bytes, std::size_t alignment) {
    char* piece = Carve(bytes, alignment);
    if (piece != nullptr) Hold();
    return piece;
}

char* RecordArena::Carve(std::size_t bytes, std::size_t alignment) {
    // Line lists need only 4 bytes of alignment: packing them tightly saves a megabyte on a
    // whole site.
    const std::size_t padding = PaddingFor(next_, alignment);
    if (next_ == nullptr || static_cast<std::size_t>(end_ - next_) < padding + bytes) {
        if (source_ == nullptr) source_ = chunkSource.load();
        void* memory = source_->TakeChunk(kChunkBytes);
        if (memory == nullptr) return nullptr;
        newest_ = new (memory) Chunk{this, newest_};
        next_ = static_cast<char*>(memory) + ((sizeof(Chunk) + kAlignment - 1) & ~(kAlignment - 1));
        end_ = static_cast<char*>(memory) + kChunkBytes;
    } else {
        next_ += padding;
    }
    char* piece = next_;
    next_ += bytes;
    return piece;
}

void* RecordArena::AllocateShared(std::size_t bytes, std::size_t alignment) {
    if (bytes > kLargestSlabPiece) {
        std::lock_guard lock(sharing_);
        return AllocateUnshared(bytes, alignment);
    }
    ThreadSlab& slab = threadSlab;
    if (slab.arena != this) {
        RetireThreadSlab();
        slab.arena = this;
    }
    std::size_t padding = PaddingFor(slab.next, alignment);
    if (slab.next == nullptr || static_cast<std::size_t>(slab.end - slab.next) < padding + bytes) {
        char* fresh = nullptr;
        std::size_t size = kSlabBytes;
        {
            std::lock_guard lock(sharing_);
            // The end of a chunk makes a smaller slab rather than a gap.
            const std::size_t left = next_ == nullptr ? 0 : static_cast<std::size_t>(end_ - next_);
            if (left >= kLargestSlabPiece + kAlignment && left < kSlabBytes)
                size = left & ~(kAlignment - 1);
            fresh = Carve(size, kAlignment);
        }
        if (fresh == nullptr) return nullptr;
        slab.next = fresh;
        slab.end = fresh + size;
        padding = 0;
    }
    if (slab.spareHolds == 0) {
        holds_.fetch_add(kHoldsAtOnce, std::memory_order_relaxed);
        slab.spareHolds = kHoldsAtOnce;
    }
    --slab.spareHolds;
    char* piece = slab.next + padding;
    slab.next = piece + bytes;
    return piece;
}

void RecordArena::RetireThreadSlab() noexcept {
    ThreadSlab& slab = threadSlab;
    RecordArena* arena = slab.arena;
    const std::size_t spare = slab.spareHolds;
    slab = ThreadSlab{};
    if (arena != nullptr && spare > 0) arena->Drop(spare);
}

void RecordArena::EndSharing() {
    shared_ = false;
    // What is left of this thread's slab stays unused: pieces go on from the chunk.
    if (threadSlab.arena == this) RetireThreadSlab();
}

void RecordArena::Free(void* piece) noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(piece);
    auto* chunk = reinterpret_cast<Chunk*>(address & ~(std::uintptr_t{kChunkBytes} - 1));
    chunk->arena->Drop();
}

RecordArena* RecordArena::Current() {
    return currentArena;
}

void RecordArena::Drop() noexcept {
    Drop(1);
}

void RecordArena::Drop(std::size_t holds) noexcept {
    if (holds_.fetch_sub(holds, std::memory_order_acq_rel) == holds) delete this;
}

RecordArena::~RecordArena() {
    while (newest_ != nullptr) {
        Chunk* older = newest_->older;
        source_->GiveBackChunk(newest_, kChunkBytes);
        newest_ = older;
    }
}

RecordArenaScope::RecordArenaScope() : arena_(new RecordArena), before_(currentArena) {
    currentArena = arena_;
}

RecordArenaScope::RecordArenaScope(RecordArena& shared) : arena_(&shared), before_(currentArena) {
    arena_->Hold();
    currentArena = arena_;
}

RecordArenaScope::~RecordArenaScope() {
    currentArena = before_;
    if (threadSlab.arena == arena_) RecordArena::RetireThreadSlab();
    arena_->Drop();
}

void* AllocateRecordPiece(std::size_t bytes, std::size_t alignment, RecordArena* arena,
                          bool& inArena) {
    if (arena != nullptr) {
        if (void* piece = arena->Allocate(bytes, alignment)) {
            inArena = true;
            return piece;
        }
    }
    inArena = false;
    return ::operator new(bytes);
}

void FreeRecordPiece(void* piece, bool inArena) noexcept {
    if (piece == nullptr) return;
    if (inArena)
        RecordArena::Free(piece);
    else
        ::operator delete(piece);
}

}  // namespace tessaro
