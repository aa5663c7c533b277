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
    // Line lists need only 4 bytes of alignment: packing them tightly saves a megabyte on a
    // whole site.
    const auto at = reinterpret_cast<std::uintptr_t>(next_);
    const std::size_t padding = (alignment - at % alignment) % alignment;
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
    void* piece = next_;
    next_ += bytes;
    Hold();
    return piece;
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
    if (holds_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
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

RecordArenaScope::~RecordArenaScope() {
    currentArena = before_;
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
