// tessaro-cli and the desktop's save path, as two programs on one shared folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/common/file_io.h"
#include "core/storage/document_lock.h"
#include "core/storage/document_reader.h"
#include "core/storage/save_guard.h"
#include "platform/lock_environment.h"

namespace tessaro::cli::test {
namespace {

namespace fs = std::filesystem;

class DocumentLockCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("tessaro-lockcli-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        document_ = folder_ / "Plant.TSR";
        other_ = folder_ / "Other.TSR";
        const fs::path source = fs::path(TESSARO_TEST_DATA_DIR) / "storage" / "site_v7.tsr";
        fs::copy_file(source, document_);
        fs::copy_file(fs::path(TESSARO_TEST_DATA_DIR) / "storage" / "old_v1.tsr", other_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Runs the real tessaro-cli as a process of its own; its exit code.
    int RunCli(const std::string& arguments) {
        const std::string command = "TESSARO_HOME='" + (folder_ / "home").string() + "' '" +
                                    TESSARO_CLI_PROGRAM + "' " + arguments + " >/dev/null 2>'" +
                                    (folder_ / "err.txt").string() + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Errors() { return ReadFileBytes(folder_ / "err.txt").value_or(""); }
    std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

    fs::path folder_;
    fs::path document_;
    fs::path other_;
    platform::SystemLockEnvironment environment_;
};

TEST_F(DocumentLockCliTest, NeitherProgramWritesOverTheOthersDocumentUnasked) {
    // The desktop has the document open for editing.
    StructureDocument open("All items");
    ASSERT_TRUE(ReadDocument(open, document_, ReadOptions()));
    LockAttempt desktop = TryLockDocument(document_, environment_);
    ASSERT_TRUE(desktop.Locked());
    const std::string opened = ReadFileBytes(document_).value();

    // The command line refuses to write over it, from itself or from another document.
    for (const fs::path& in : {document_, other_}) {
        EXPECT_EQ(RunCli("save-as " + Quoted(in) + " " + Quoted(document_)), 1) << in;
        EXPECT_NE(Errors().find("open in another program"), std::string::npos) << Errors();
        EXPECT_NE(Errors().find("--ignore-lock"), std::string::npos) << Errors();
        EXPECT_EQ(ReadFileBytes(document_), opened) << in;
    }

    // Told to, it writes; the desktop's lock stays, and the desktop's next save asks.
    EXPECT_EQ(RunCli("save-as " + Quoted(other_) + " " + Quoted(document_) + " --ignore-lock"), 0)
        << Errors();
    EXPECT_NE(ReadFileBytes(document_), opened);
    EXPECT_EQ(ProbeLock(document_, environment_).state, LockState::Ours);
    EXPECT_TRUE(CheckBeforeSave(open, document_, environment_).changedOnDisk);

    // Once the desktop let go, the command line writes and leaves no lock behind.
    desktop.lock.Release();
    EXPECT_EQ(RunCli("save-as " + Quoted(document_) + " " + Quoted(document_)), 0) << Errors();
    EXPECT_FALSE(fs::exists(LockFileOf(document_)));
}

TEST_F(DocumentLockCliTest, AGarbledLockFileIsNamedAndTheDocumentKept) {
    const std::string before = ReadFileBytes(document_).value();
    {
        std::FILE* lock = std::fopen(LockFileOf(document_).c_str(), "wb");
        ASSERT_NE(lock, nullptr);
        std::fputs("\x01\x02garbage", lock);
        std::fclose(lock);
    }
    EXPECT_EQ(RunCli("save-as " + Quoted(other_) + " " + Quoted(document_)), 1);
    EXPECT_NE(Errors().find(LockFileOf(document_).string()), std::string::npos) << Errors();
    EXPECT_NE(Errors().find("cannot be read"), std::string::npos) << Errors();
    EXPECT_EQ(ReadFileBytes(document_), before);
}

}  // namespace
}  // namespace tessaro::cli::test
