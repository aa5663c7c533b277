/*
 * Used by the arena tests: one built before any RecordArenaScope routes every chunk through
 * itself, and its two counters are then compared with what the test expects.
 */
#pragma once

#include <cstddef>
#include <new>

#include "core/structure/record_arena.h"

namespace tessaro::test {

// The heap's chunks, counted; the process's chunk source while it lives.
class CountedChunks final : public ArenaChunkSource {
public:
    CountedChunks() { SetArenaChunkSource(this); }
    ~CountedChunks() override { SetArenaChunkSource(nullptr); }
    void* TakeChunk(std::size_t bytes) override {
        ++taken;
        // Each chunk is aligned to its own size, which must be a power of two; GiveBackChunk
        // deletes with the same alignment.
        return ::operator new (bytes, std::align_val_t{bytes});
    }
    void GiveBackChunk(void* chunk, std::size_t bytes) noexcept override {
        ++givenBack;
        ::operator delete (chunk, std::align_val_t{bytes});
    }
    int taken = 0;
    int givenBack = 0;
};

}  // namespace tessaro::test
