/*
 * Checks that the records of a read document are held in arena chunks counted by
 * test::CountedChunks, and that a chunk is given back only once the last node using it is gone. A
 * branch detached from the document keeps its chunk and its FP lines after the document is
 * destroyed; dropping the branch gives the chunk back, and a second read and close leaves as many
 * chunks given back as taken.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/common/file_io.h"
#include "core/storage/document_reader.h"
#include "core/structure/item_types.h"
#include "core/structure/record_arena_test_support.h"
#include "storage_test_support.h"

namespace tessaro {
namespace {

const std::filesystem::path kSite =
    std::filesystem::path(TESSARO_TEST_DATA_DIR) / "storage" / "site_v7.tsr";

// Takes the first measurement with FP lines in subtree order, so the detached branch has lines to
// compare.
StructureNode* FirstMeasurement(StructureDocument& document) {
    StructureNode* found = nullptr;
    ForEachInSubtree(*document.Root(), [&](StructureNode& node) {
        if (found == nullptr && IsMeasurementType(node.data.Type) && !node.data.FpLines.empty())
            found = &node;
    });
    return found;
}

TEST(RecordMemory, AReadDocumentsRecordsGoWithTheLastOfThem) {
    test::CountedChunks chunks;
    std::unique_ptr<StructureNode> kept;
    std::vector<std::string> keptLines;
    {
        StructureDocument document;
        ASSERT_TRUE(
            ReadDocumentBytes(document, ReadFileBytes(kSite).value(), test::StorageReadOptions()));
        // One read takes exactly one chunk for all its records.
        EXPECT_EQ(chunks.taken, 1);
        StructureNode* measurement = FirstMeasurement(document);
        ASSERT_NE(measurement, nullptr);
        keptLines = measurement->data.FpLines.ToStrings();
        // As an undo step keeps a deleted branch, or a drop takes it to another document.
        kept = document.Detach(*measurement);
    }
    // The document is gone, but the detached branch still uses the chunk.
    EXPECT_EQ(chunks.givenBack, 0);
    EXPECT_EQ(kept->data.FpLines, keptLines);
    kept.reset();
    EXPECT_EQ(chunks.givenBack, 1);

    // Read again and closed: nothing stays behind.
    {
        StructureDocument document;
        ASSERT_TRUE(
            ReadDocumentBytes(document, ReadFileBytes(kSite).value(), test::StorageReadOptions()));
    }
    // Compared with taken rather than a count, because the counts run on across both reads.
    EXPECT_EQ(chunks.givenBack, chunks.taken);
}

}  // namespace
}  // namespace tessaro
