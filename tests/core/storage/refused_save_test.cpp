#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/common/file_io.h"
#include "core/storage/attachment_renumbering.h"
#include "core/storage/attachments.h"
#include "core/storage/document_reader.h"
#include "core/storage/document_writer.h"
#include "core/structure/item_types.h"
#include "core/structure/tree_editing.h"
#include "storage_test_support.h"
#include "support/unprivileged.h"

namespace tessaro {
namespace {

using namespace item_type;
namespace fs = std::filesystem;

using test::StorageReadOptions;
using test_support::GiveToUnprivileged;
using test_support::RunUnprivileged;

// Saves that the file system refuses. Everything runs in a child process as an unprivileged
// user, on a site folder that user owns; each block owns one attachment file holding the
// block's name, so that a file on the wrong item shows at once.
class RefusedSave : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("tessaro_refused_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        Unlock();
        fs::remove_all(root_);
        fs::create_directories(root_ / "site");
        path_ = root_ / "site" / "Site.TSR";
        data_ = AttachmentFolderOf(path_);
    }
    void TearDown() override {
        Unlock();
        fs::remove_all(root_);
    }
    void Unlock() {
        std::error_code error;
        if (!fs::exists(root_, error)) return;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, error);
        for (fs::recursive_directory_iterator it(root_, error), end; !error && it != end;
             it.increment(error))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }

    void MakeDocument(StructureDocument& document, int blocks) {
        test::MakeSiteWithAttachments(document, path_, blocks);
        GiveToUnprivileged(root_ / "site");
    }

    // Every file of a folder with its bytes.
    static std::map<std::string, std::string> Contents(const fs::path& folder) {
        std::map<std::string, std::string> files;
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            files[fs::relative(it->path(), folder).string()] =
                it->is_directory() ? "<folder>"
                                   : ReadFileBytes(it->path()).value_or("<unreadable>");
        }
        return files;
    }

    // Opens the file as a user would and checks that every attachment sits on its own block.
    void ExpectFilesOnTheirItems(size_t expectedFiles) {
        StructureDocument reopened;
        const ReadResult read = ReadDocument(reopened, path_, StorageReadOptions());
        ASSERT_TRUE(read) << read.error;
        EXPECT_TRUE(read.attachmentIssues.empty()) << read.attachmentIssues[0];
        const std::vector<std::string> files = ListAttachments(data_);
        EXPECT_EQ(files.size(), expectedFiles);
        for (const std::string& file : files) {
            const StructureNode* item = reopened.FindById(AttachmentIdOf(file));
            ASSERT_NE(item, nullptr) << file;
            EXPECT_EQ(ReadFileBytes(data_ / file), item->Text()) << file;
        }
        EXPECT_FALSE(fs::exists(AttachmentJournalOf(path_)));
    }

    fs::path root_;
    fs::path path_;
    fs::path data_;
};

TEST_F(RefusedSave, AFolderThatCannotBeEnteredGivesAnErrorInsteadOfACrash) {
    StructureDocument document;
    MakeDocument(document, 3);
    test::RotateBlocks(document);
    fs::permissions(root_ / "site", fs::perms::none);
    const fs::path elsewhere = root_ / "elsewhere";
    fs::create_directories(elsewhere);
    GiveToUnprivileged(elsewhere);
    for (const fs::path& target : {path_, elsewhere / "Copy.TSR"}) {
        const auto outcome = RunUnprivileged([&] {
            const WriteResult saved = WriteDocument(document, target);
            return saved ? std::string("saved") : saved.error;
        });
        ASSERT_TRUE(outcome.exited)
            << target << ": crashed (signal " << outcome.signal << ") " << outcome.report;
        EXPECT_NE(outcome.report, "saved") << target;
        EXPECT_NE(outcome.report.find(test_support::RefusalText()), std::string::npos)
            << target << ": " << outcome.report;
    }
    EXPECT_FALSE(fs::exists(elsewhere / "Copy.TSR"));
}

// An attachment folder that cannot be listed marks no item; the user is told why instead of
// seeing a document that seems to have no attached files.
TEST_F(RefusedSave, OpeningADocumentWhoseAttachmentFolderCannotBeListedSaysSo) {
    StructureDocument document;
    MakeDocument(document, 2);
    fs::permissions(data_, fs::perms::none);
    const auto outcome = RunUnprivileged([&] {
        StructureDocument reopened;
        const ReadResult read = ReadDocument(reopened, path_, StorageReadOptions());
        return read ? read.attachmentListError : "unreadable: " + read.error;
    });
    ASSERT_TRUE(outcome.exited) << outcome.report;
    EXPECT_NE(outcome.report.find(data_.string()), std::string::npos) << outcome.report;
    EXPECT_NE(outcome.report.find(test_support::RefusalText(EACCES)), std::string::npos)
        << outcome.report;
}

// How a folder can refuse the renames of a save in place: all of them, some of them, or the
// hidden sub-folder they go through.
struct RefusingFolder {
    const char* name;
    // What the message of the save names: worded by the system in the process locale.
    std::string (*cause)();
    bool needsRoot;  // the folder is set up for another user than the one who saves
    void (*refuse)(const fs::path& data);
};
const RefusingFolder kRefusingFolders[] = {
    {"read-only folder", [] { return test_support::RefusalText(EACCES); }, false,
     [](const fs::path& data) {
         fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
     }},
    {"files of another user in a shared folder", [] { return test_support::RefusalText(EPERM); },
     true,
     [](const fs::path& data) {
         // In a sticky folder only a file's owner may rename it: every other file is root's.
         ASSERT_EQ(lchown(data.c_str(), 0, 0), 0);
         fs::permissions(data, fs::perms::all | fs::perms::sticky_bit);
         size_t i = 0;
         for (const std::string& file : ListAttachments(data)) {
             if (i++ % 2 == 1) {
                 ASSERT_EQ(lchown((data / file).c_str(), 0, 0), 0);
             }
         }
     }},
    {"renaming stage taken by a file", [] { return std::string(".tessaro-renumbering"); }, false,
     [](const fs::path& data) {
         ASSERT_EQ(WriteFileAtomically(data / ".tessaro-renumbering", "a file of no item"), "");
         GiveToUnprivileged(data / ".tessaro-renumbering");
     }},
};

TEST_F(RefusedSave, RenamesThatTheFolderRefusesLeaveTheOldFileAndFolderAsTheyWere) {
    for (const RefusingFolder& folder : kRefusingFolders) {
        SCOPED_TRACE(folder.name);
        if (folder.needsRoot && geteuid() != 0) continue;
        StructureDocument document;
        MakeDocument(document, 40);
        folder.refuse(data_);
        const auto oldFile = ReadFileBytes(path_);
        const auto oldFiles = Contents(data_);
        test::RotateBlocks(document);
        const auto outcome = RunUnprivileged([&] {
            const WriteResult saved = WriteDocument(document, path_);
            return saved ? std::string("saved") : saved.error;
        });
        ASSERT_TRUE(outcome.exited)
            << "crashed (signal " << outcome.signal << ") " << outcome.report;
        EXPECT_NE(outcome.report.find(folder.cause()), std::string::npos) << outcome.report;
        // One message for the folder, not one per file.
        EXPECT_LT(outcome.report.size(), 400u) << outcome.report;
        EXPECT_EQ(ReadFileBytes(path_), oldFile);
        EXPECT_EQ(Contents(data_), oldFiles);
        EXPECT_FALSE(fs::exists(AttachmentJournalOf(path_)));
        TearDown();
        SetUp();
    }
}

TEST_F(RefusedSave, ACopyThatCannotBeMadeLeavesNoNewDocument) {
    const struct {
        const char* name;
        void (*refuse)(const fs::path& data);
    } cases[] = {
        {"unreadable file",
         [](const fs::path& data) {
             fs::permissions(data / ListAttachments(data).front(), fs::perms::none);
         }},
        {"folder that cannot be listed",
         [](const fs::path& data) { fs::permissions(data, fs::perms::owner_exec); }},
    };
    for (const auto& refusing : cases) {
        SCOPED_TRACE(refusing.name);
        StructureDocument document;
        MakeDocument(document, 5);
        refusing.refuse(data_);
        const fs::path copy = root_ / "site" / "Copy.TSR";
        const auto outcome = RunUnprivileged([&] {
            const WriteResult saved = WriteDocument(document, copy);
            return saved ? std::string("saved") : saved.error;
        });
        ASSERT_TRUE(outcome.exited)
            << "crashed (signal " << outcome.signal << ") " << outcome.report;
        EXPECT_NE(outcome.report.find(test_support::RefusalText()), std::string::npos)
            << outcome.report;
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_FALSE(fs::exists(AttachmentFolderOf(copy)));
        EXPECT_FALSE(fs::exists(AttachmentJournalOf(copy)));
        TearDown();
        SetUp();
    }
}

TEST_F(RefusedSave, FilesThatCannotTakeTheirNewNamesAfterTheCommitAreFinishedByTheNextOpen) {
    constexpr int kBlocks = 6;
    StructureDocument document;
    MakeDocument(document, kBlocks);
    test::RotateBlocks(document);
    const auto outcome = RunUnprivileged([&] {
        // The folder turns read-only between the plan and the commit.
        AttachmentRenumbering renumbering(document, path_);
        const std::string bytes =
            SerializeDocument(document, [&](StructureNode& item, int32_t oldId) {
                renumbering.Item(oldId, item.data.ID, item.data.Name);
            });
        DocumentFingerprint fingerprint;
        fingerprint.Add(bytes);
        if (std::string error = renumbering.Prepare(fingerprint.Value()); !error.empty())
            return "prepare: " + error;
        fs::permissions(data_, fs::perms::owner_read | fs::perms::owner_exec);
        if (std::string error = WriteFileAtomically(path_, bytes); !error.empty())
            return "commit: " + error;
        std::string report;
        for (const std::string& problem : renumbering.Apply())
            report += problem + "\n";
        return report;
    });
    ASSERT_TRUE(outcome.exited) << "crashed (signal " << outcome.signal << ") " << outcome.report;
    EXPECT_NE(outcome.report.find(test_support::RefusalText()), std::string::npos)
        << outcome.report;
    EXPECT_EQ(outcome.report.find(test_support::RefusalText(ENOENT)), std::string::npos)
        << outcome.report;
    EXPECT_TRUE(fs::exists(AttachmentJournalOf(path_)));
    fs::permissions(data_, fs::perms::owner_all);
    ExpectFilesOnTheirItems(kBlocks);
}

TEST_F(RefusedSave, FilesWhoseNewNamesStayTakenKeepTheirOwn) {
    // Block1000 owns a second file that would take its first file's new name; the last block,
    // renamed "Other", would take that second file's name in turn.
    StructureDocument document;
    MakeDocument(document, 3);
    StructureNode& object = document.Root()->Child(0);
    StructureNode& last = object.Child(2);
    const fs::path lastFile = data_ / AttachmentNewName("x_0_file.txt", last.Text(), last.data.ID);
    last.data.Name = "Other";
    const fs::path renamed = data_ / AttachmentNewName("x_0_file.txt", "Other", last.data.ID);
    fs::rename(lastFile, renamed);
    const int32_t firstId = object.Child(0).data.ID;
    ASSERT_EQ(WriteFileAtomically(data_ / ("Other_" + std::to_string(firstId) + "_file.txt"),
                                  "second file"),
              "");
    auto before = Contents(data_);
    test::RotateBlocks(document);
    const WriteResult saved = WriteDocument(document, path_);
    ASSERT_TRUE(saved) << saved.error;
    EXPECT_EQ(saved.attachmentIssues.size(), 2u);
    // Every file is still there with its bytes; the two refused ones under their old names.
    auto after = Contents(data_);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after["Other_" + std::to_string(firstId) + "_file.txt"], "second file");
    EXPECT_EQ(after[renamed.filename().string()], before[renamed.filename().string()]);
    EXPECT_FALSE(fs::exists(AttachmentJournalOf(path_)));
}

}  // namespace
}  // namespace tessaro
