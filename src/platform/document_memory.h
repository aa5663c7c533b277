#pragma once

#include <cstddef>

#include "core/structure/record_arena.h"

namespace tessaro::platform {

// Chunks for the arenas that documents are read into, backed by the system's huge pages where
// it offers them on request: a whole site's records then fault in a few hundred pages instead
// of tens of thousands. Elsewhere the chunks are ordinary memory.
class HugePageChunks final : public ArenaChunkSource {
public:
    void* TakeChunk(std::size_t bytes) override;
    void GiveBackChunk(void* chunk, std::size_t bytes) noexcept override;
};

// Makes documents read from now on take their chunks from huge pages (once, at start).
void UseHugePagesForDocuments();

}  // namespace tessaro::platform
