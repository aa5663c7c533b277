/*
 * Checks how RecordArena hands out aligned pieces from chunks and when it returns them; a
 * CountedChunks set up first in each test counts every chunk taken and given back. A
 * RecordArenaScope makes its arena the thread's current one, with nested scopes stacking. A chunk
 * outlives the scope that took it for as long as any piece in it is still allocated. The tests
 * also cover records and line lists placed in an arena on request, and an arena shared by two
 * threads between BeginSharing and EndSharing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "core/structure/line_list.h"
#include "core/structure/record_arena.h"
#include "core/structure/structure_document.h"
#include "record_arena_test_support.h"

namespace tessaro {
namespace {

using test::CountedChunks;

TEST(RecordArena, PiecesShareChunksAndLeaveOnlyWhenTheLastPieceIsFreed) {
    CountedChunks chunks;
    std::vector<void*> pieces;
    {
        RecordArenaScope scope;
        for (int i = 0; i < 5; ++i) {
            void* piece = scope.Arena().Allocate(13);
            ASSERT_NE(piece, nullptr);
            // A 13-byte request still gets a start aligned to kAlignment, so pieces are rounded up
            // rather than packed byte by byte.
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(piece) % RecordArena::kAlignment, 0u);
            pieces.push_back(piece);
        }
        EXPECT_EQ(chunks.taken, 1);
        // One byte past kLargestPiece is refused with nullptr instead of being served from a
        // chunk.
        EXPECT_EQ(scope.Arena().Allocate(RecordArena::kLargestPiece + 1), nullptr);
    }
    // The reading is over, but its records are still in use.
    EXPECT_EQ(chunks.givenBack, 0);
    // The loop stops one short, so the last piece alone keeps the chunk alive.
    for (size_t i = 0; i + 1 < pieces.size(); ++i)
        RecordArena::Free(pieces[i]);
    EXPECT_EQ(chunks.givenBack, 0);
    RecordArena::Free(pieces.back());
    EXPECT_EQ(chunks.givenBack, 1);
}

TEST(RecordArena, AnArenaWithoutPiecesGoesWithItsScope) {
    CountedChunks chunks;
    { RecordArenaScope scope; }
    {
        RecordArenaScope scope;
        // Freeing the only piece while the scope is still open gives nothing back; the chunk goes
        // when the scope ends, and the empty scope before took none at all.
        RecordArena::Free(scope.Arena().Allocate(8));
        EXPECT_EQ(chunks.givenBack, 0);
    }
    EXPECT_EQ(chunks.taken, 1);
    EXPECT_EQ(chunks.givenBack, 1);
}

TEST(RecordArena, ManyPiecesTakeMoreChunksAndGiveThemAllBack) {
    CountedChunks chunks;
    std::vector<void*> pieces;
    {
        RecordArenaScope scope;
        // A chunk of kChunkBytes holds at most perChunk pieces of kLargestPiece bytes, so 3 *
        // perChunk of them need at least three chunks; if kChunkBytes were four times
        // kLargestPiece, 12 pieces would take three chunks or more.
        const size_t perChunk = RecordArena::kChunkBytes / RecordArena::kLargestPiece;
        for (size_t i = 0; i < 3 * perChunk; ++i)
            pieces.push_back(scope.Arena().Allocate(RecordArena::kLargestPiece));
    }
    EXPECT_GE(chunks.taken, 3);
    for (void* piece : pieces)
        RecordArena::Free(piece);
    EXPECT_EQ(chunks.givenBack, chunks.taken);
}

TEST(RecordArena, TheInnerScopeIsCurrentUntilItEnds) {
    // No scope is open at the start, so there is no current arena.
    EXPECT_EQ(RecordArena::Current(), nullptr);
    RecordArenaScope outer;
    EXPECT_EQ(RecordArena::Current(), &outer.Arena());
    {
        RecordArenaScope inner;
        EXPECT_EQ(RecordArena::Current(), &inner.Arena());
    }
    EXPECT_EQ(RecordArena::Current(), &outer.Arena());
}

TEST(RecordArena, RecordsTakeTheArenaOnlyWhereAskedAndKeepWorkingWhenTheyGrow) {
    CountedChunks chunks;
    std::unique_ptr<StructureNode> node;
    {
        RecordArenaScope scope;
        TStructItemData record;
        // The line list goes into the arena only because the arena is passed here, as it is for
        // the node made below.
        record.FpLines.ReserveMore(2, 10, &scope.Arena());
        record.FpLines.push_back("F;51;0;");
        record.FpLines.push_back("F;");
        node = StructureNode::Make(std::move(record), &scope.Arena());
        // A list made without the arena stays on the heap.
        LineList scratch{"a", "b"};
    }
    // Node and list fit in one chunk, and the scratch list took none.
    ASSERT_EQ(chunks.taken, 1);
    // An edit outgrows the reserved room: the list moves to the heap and frees its piece.
    node->data.FpLines.push_back("F;52;10;0;B;16A;0.4s;80;0.45;1.2k;0.9k;0.5k;0.3k;");
    EXPECT_EQ(node->data.FpLines,
              LineList({"F;51;0;", "F;", "F;52;10;0;B;16A;0.4s;80;0.45;1.2k;0.9k;0.5k;0.3k;"}));
    // The copy is made before the node goes, to show that its lines do not live in the arena's
    // chunk.
    const LineList copy = node->data.FpLines;
    node.reset();
    // Resetting the node frees the last piece, so the chunk goes back only now.
    EXPECT_EQ(chunks.givenBack, 1);
    EXPECT_EQ(copy.size(), 3u);
}

// A reading's arena filled by the reader and a second thread at once: every piece is its own,
// and the chunks go back only with the last piece, whichever thread made it.
TEST(RecordArena, TwoThreadsFillASharedArenaAndItsChunksGoWithTheLastPiece) {
    CountedChunks chunks;
    constexpr int kPieces = 20000;
    std::vector<void*> readerPieces, workerPieces;
    {
        RecordArenaScope scope;
        RecordArena& arena = scope.Arena();
        // Sharing is turned on before the worker starts and off only after it has joined.
        arena.BeginSharing();
        // Sizes as records take them, now and then one too large for a slab.
        const auto fill = [&arena](std::vector<void*>& pieces, unsigned char mark) {
            for (int i = 0; i < kPieces; ++i) {
                // Every 997th piece, starting with i = 0, asks for 6000 bytes; the rest range from
                // 8 to 307 bytes, aligned to 8 for even i and 2 for odd.
                const std::size_t bytes =
                    i % 997 == 0 ? 6000 : 8 + static_cast<std::size_t>(i % 300);
                // Current() is used rather than arena, so the worker's pieces show that its joined
                // scope made the shared arena current on that thread.
                void* piece = RecordArena::Current()->Allocate(bytes, i % 2 == 0 ? 8 : 2);
                ASSERT_NE(piece, nullptr);
                // Each piece is filled with its thread's mark, so two overlapping pieces would
                // overwrite each other's bytes.
                std::memset(piece, mark, bytes);
                pieces.push_back(piece);
            }
        };
        std::thread worker([&] {
            // A scope built from an existing arena joins it on this thread instead of making a new
            // one.
            RecordArenaScope joined(arena);
            fill(workerPieces, 0xBB);
        });
        fill(readerPieces, 0xAA);
        worker.join();
        arena.EndSharing();
        // Pieces after the sharing come from the chunk again.
        readerPieces.push_back(arena.Allocate(40, 8));
    }
    ASSERT_GT(chunks.taken, 1);
    // A worker piece whose first byte is not 0xBB was overwritten by a reader piece.
    for (void* piece : workerPieces)
        EXPECT_EQ(*static_cast<unsigned char*>(piece), 0xBB);
    std::vector<void*> all = readerPieces;
    all.insert(all.end(), workerPieces.begin(), workerPieces.end());
    std::sort(all.begin(), all.end());
    // After sorting, two equal neighbours would mean one address was handed out twice.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    // The last worker piece is held back to show that the chunks wait for it even after every
    // other piece is freed, including the reader's piece made after sharing.
    void* last = workerPieces.back();
    workerPieces.pop_back();
    for (void* piece : readerPieces)
        RecordArena::Free(piece);
    for (void* piece : workerPieces)
        RecordArena::Free(piece);
    EXPECT_EQ(chunks.givenBack, 0);
    RecordArena::Free(last);
    EXPECT_EQ(chunks.givenBack, chunks.taken);
}

}  // namespace
}  // namespace tessaro
