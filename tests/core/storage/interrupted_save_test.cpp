#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <map>

#include "core/common/file_io.h"
#include "core/storage/attachment_renumbering.h"
#include "core/storage/attachments.h"
#include "core/storage/document_reader.h"
#include "core/storage/document_writer.h"
#include "core/structure/item_types.h"
#include "core/structure/tree_editing.h"
#include "storage_test_support.h"

namespace tessaro {
namespace {

using namespace item_type;
namespace fs = std::filesystem;

using test::StorageReadOptions;

// A document whose blocks each own one attachment file holding the block's name, so that a
// file on the wrong item shows at once.
class InterruptedSave : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("tessaro_interrupted_" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        path_ = folder_ / "Site.TSR";
    }
    void TearDown() override {
        for (auto& entry : fs::recursive_directory_iterator(folder_))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder_);
    }

    void MakeDocument(StructureDocument& document, int blocks) {
        test::MakeSiteWithAttachments(document, path_, blocks);
    }

    // Opens the file as a user would and checks that every attachment sits on its own block.
    void ExpectFilesOnTheirItems(size_t expectedFiles, const std::string& when) {
        StructureDocument reopened;
        const ReadResult read = ReadDocument(reopened, path_, StorageReadOptions());
        ASSERT_TRUE(read) << when << ": " << read.error;
        ASSERT_FALSE(read.Incomplete()) << when << ": " << read.warning;
        EXPECT_TRUE(read.attachmentIssues.empty()) << when << ": " << read.attachmentIssues[0];
        const fs::path data = AttachmentFolderOf(path_);
        const std::vector<std::string> files = ListAttachments(data);
        EXPECT_EQ(files.size(), expectedFiles) << when;
        for (const std::string& file : files) {
            const StructureNode* item = reopened.FindById(AttachmentIdOf(file));
            ASSERT_NE(item, nullptr) << when << ": " << file;
            EXPECT_EQ(ReadFileBytes(data / file), item->Text()) << when << ": " << file;
        }
        EXPECT_FALSE(fs::exists(AttachmentJournalOf(path_))) << when;
    }

    fs::path folder_;
    fs::path path_;
};

TEST_F(InterruptedSave, AKilledSaveNeverLeavesAFileOnTheWrongItem) {
    constexpr int kBlocks = 400;
    StructureDocument document;
    MakeDocument(document, kBlocks);
    const int delaysMicroseconds[] = {0, 300, 1000, 2000, 4000, 7000, 11000, 16000, 25000, 40000};
    for (const int delay : delaysMicroseconds) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves over and over, each time with shifted IDs, until it is killed.
            for (;;) {
                test::RotateBlocks(document);
                if (!WriteDocument(document, path_)) _exit(2);
            }
        }
        usleep(static_cast<useconds_t>(delay));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself";
        ExpectFilesOnTheirItems(kBlocks, "killed after " + std::to_string(delay) + " us");
        // The parent's own copy must follow what is on disk now.
        ASSERT_TRUE(ReadDocument(document, path_, StorageReadOptions()));
    }
    // The next save cleans up what the killed ones left beside the file.
    ASSERT_TRUE(WriteDocument(document, path_));
    for (const auto& entry : fs::directory_iterator(folder_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
        EXPECT_EQ(name.find(".staging"), std::string::npos) << name;
    }
}

TEST_F(InterruptedSave, AJournalIsFinishedWhenTheNewFileIsThereAndRolledBackWhenNot) {
    for (const bool committed : {true, false}) {
        StructureDocument document;
        MakeDocument(document, 5);
        test::RotateBlocks(document);
        // What a save does up to its crash: the plan is on disk, the document maybe.
        AttachmentRenumbering renumbering(document, path_);
        const std::string bytes =
            SerializeDocument(document, [&](StructureNode& item, int32_t oldId) {
                renumbering.Item(oldId, item.data.ID, item.data.Name);
            });
        DocumentFingerprint fingerprint;
        fingerprint.Add(bytes);
        ASSERT_EQ(renumbering.Prepare(fingerprint.Value()), "");
        ASSERT_TRUE(fs::exists(AttachmentJournalOf(path_)));
        if (committed) {
            ASSERT_EQ(WriteFileAtomically(path_, bytes), "");
        }
        ExpectFilesOnTheirItems(5, committed ? "committed" : "not committed");
        TearDown();
        SetUp();
    }
}

// A process id that no process has any more.
pid_t DeadProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// What a save finds in the renaming stage of the attachment folder. A save killed while it
// wrote the stage's mark leaves the mark's temporary file: that must not stop the next save.
// A file someone put there stops the save before anything moves, and leaves no journal behind.
TEST_F(InterruptedSave, TheNextSaveSweepsADeadSavesStageAndStopsAtFilesLeftThere) {
    const struct {
        const char* name;
        std::string (*leftFile)();
        bool saves;
    } cases[] = {
        {"mark of a killed save",
         [] { return "moved-out.tmp-" + std::to_string(DeadProcess()) + "-7"; }, true},
        {"file left by someone", [] { return std::string("0"); }, false},
    };
    for (const auto& left : cases) {
        SCOPED_TRACE(left.name);
        StructureDocument document;
        MakeDocument(document, 5);
        const fs::path stage = AttachmentFolderOf(path_) / ".tessaro-renumbering";
        fs::create_directories(stage);
        const fs::path leftFile = stage / left.leftFile();
        ASSERT_EQ(WriteFileAtomically(leftFile, ""), "");
        const auto before = ReadFileBytes(path_);
        test::RotateBlocks(document);
        const WriteResult saved = WriteDocument(document, path_);
        EXPECT_EQ(static_cast<bool>(saved), left.saves) << saved.error;
        EXPECT_EQ(fs::exists(stage), !left.saves);
        if (!left.saves) {
            EXPECT_NE(saved.error.find("holds files left by an earlier save"), std::string::npos)
                << saved.error;
            EXPECT_TRUE(fs::exists(leftFile));
            EXPECT_EQ(ReadFileBytes(path_), before);
            EXPECT_FALSE(fs::exists(AttachmentJournalOf(path_)));
            fs::remove(leftFile);
        }
        ExpectFilesOnTheirItems(5, left.name);
        TearDown();
        SetUp();
    }
}

TEST_F(InterruptedSave, ReadOnlyFilesFollowTheirItemsAndFilesThatCannotAreReported) {
    StructureDocument document;
    MakeDocument(document, 3);
    const fs::path data = AttachmentFolderOf(path_);
    for (const std::string& file : ListAttachments(data))
        fs::permissions(data / file, fs::perms::owner_write, fs::perm_options::remove);
    // A second file of the first block that would take the same new name as its first one.
    const StructureNode& first = document.Root()->Child(0).Child(0);
    ASSERT_EQ(WriteFileAtomically(data / ("Other_" + std::to_string(first.data.ID) + "_file.txt"),
                                  first.Text()),
              "");
    test::RotateBlocks(document);
    const WriteResult saved = WriteDocument(document, path_);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved.attachmentIssues.size(), 1u);
    EXPECT_NE(saved.attachmentIssues[0].find("exists"), std::string::npos)
        << saved.attachmentIssues[0];
    for (const std::string& file : ListAttachments(data)) {
        if (file.starts_with("Other_")) continue;
        EXPECT_EQ(fs::status(data / file).permissions() & fs::perms::owner_write, fs::perms::none)
            << file << " lost its read-only mark";
        EXPECT_EQ(ReadFileBytes(data / file), document.FindById(AttachmentIdOf(file))->Text())
            << file;
    }
}

}  // namespace
}  // namespace tessaro
