/*
 * Checks that HugePageChunks hands out chunks aligned to their own size whose every byte can be
 * written. It also checks that, once UseHugePagesForDocuments is called, an arena scope can
 * allocate and free a record. The second test sets the chunk source back with nullptr, so later
 * tests use the default source.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/document_memory.h"

namespace tessaro::platform {
namespace {

TEST(HugePageChunks, ChunksAreAlignedToTheirSizeAndWholeUsable) {
    HugePageChunks chunks;
    constexpr std::size_t kBytes = RecordArena::kChunkBytes;
    void* first = chunks.TakeChunk(kBytes);
    void* second = chunks.TakeChunk(kBytes);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (void* chunk : {first, second}) {
        // An address that is a multiple of kBytes is aligned to the chunk size; writing and
        // reading the last byte shows the whole length is usable.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(chunk) % kBytes, 0u);
        std::memset(chunk, 0x5A, kBytes);
        EXPECT_EQ(static_cast<unsigned char*>(chunk)[kBytes - 1], 0x5A);
    }
    chunks.GiveBackChunk(first, kBytes);
    chunks.GiveBackChunk(second, kBytes);
}

TEST(HugePageChunks, ADocumentsRecordsCanBeReadIntoThem) {
    UseHugePagesForDocuments();
    {
        RecordArenaScope scope;
        void* piece = scope.Arena().Allocate(100);
        ASSERT_NE(piece, nullptr);
        std::memset(piece, 1, 100);
        RecordArena::Free(piece);
    }
    SetArenaChunkSource(nullptr);
}

}  // namespace
}  // namespace tessaro::platform
