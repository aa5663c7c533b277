#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "core/common/file_io.h"
#include "core/storage/attachments.h"
#include "core/storage/document_reader.h"
#include "core/storage/document_writer.h"
#include "core/structure/item_types.h"
#include "core/structure/tree_editing.h"

namespace tessaro::test {

// Reading options with the few language texts the reader itself uses; any other key reads as
// a missing text does.
inline ReadOptions StorageReadOptions() {
    ReadOptions options;
    options.texts = [](std::string_view key) {
        static const std::map<std::string, std::string, std::less<>> texts = {
            {"AllItems_15", "All items"}, {"UnKnown_15", "Unknown"}, {"Result_10", "Result"}};
        const auto found = texts.find(key);
        return found == texts.end() ? std::string("**") : found->second;
    };
    return options;
}

// One Object holding `blocks` Blocks, written to `path`, each Block with one attachment file
// named for it in the document's attachment folder.
inline void MakeSiteWithAttachments(StructureDocument& document, const std::filesystem::path& path,
                                    int blocks) {
    document.SetRootText("All items");
    document.Template().Name = "Object";
    CreateNewDocumentTree(document);
    StructureNode& object = document.Root()->Child(0);
    for (int i = 0; i < blocks; ++i) {
        document.Template().Name = "Block" + std::to_string(1000 + i);
        AddItem(document, item_type::kBlock, &object);
    }
    ASSERT_TRUE(WriteDocument(document, path));
    const std::filesystem::path data = AttachmentFolderOf(path);
    std::filesystem::create_directories(data);
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        const StructureNode& block = object.Child(i);
        ASSERT_EQ(WriteFileAtomically(
                      data / AttachmentNewName("x_0_file.txt", block.Text(), block.data.ID),
                      block.Text()),
                  "");
    }
    document.hasAttachmentFolder = true;
}

// Moves the last Block to the front: every Block's ID shifts by one at the next save.
inline void RotateBlocks(StructureDocument& document) {
    StructureNode& object = document.Root()->Child(0);
    ASSERT_TRUE(DragDrop({document, object.Child(object.ChildCount() - 1), document,
                          &object.Child(0), true})
                    .Succeeded());
}

}  // namespace tessaro::test
