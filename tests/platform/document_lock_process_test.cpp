/*
 * Exercises the document lock across real processes. Each test gets its own temporary folder
 * holding a small document. StartHolder forks a child that takes the lock, reports over a pipe
 * whether it succeeded, and then sleeps until the test or TearDown kills it. The first test checks
 * that another program learns the holder's pid, host and user, and takes the lock over once the
 * holder has been reaped. The second runs the attempt as an unprivileged user in a folder it
 * cannot write.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/storage/document_lock.h"
#include "platform/lock_environment.h"
#include "support/unprivileged.h"

namespace tessaro::platform {
namespace {

namespace fs = std::filesystem;

class LockProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("tessaro-lockproc-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The folder name depends only on the test name, so removing it first clears what an
        // earlier run that never reached TearDown left behind.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        document_ = folder_ / "Plant.TSR";
        // The document is 30 bytes: "Version: 7" (10) plus CRLF (2) plus "$StructureItems%" (16)
        // plus CRLF (2); the refusal test checks the size against that count.
        std::ofstream(document_, std::ios::binary) << "Version: 7\r\n$StructureItems%\r\n";
    }
    void TearDown() override {
        // holder_ stays -1 unless StartHolder forked, and a test that killed and reaped the holder
        // itself sets it back to -1, so no pid is killed or waited for twice.
        if (holder_ > 0) {
            kill(holder_, SIGKILL);
            waitpid(holder_, nullptr, 0);
        }
        fs::remove_all(folder_);
    }

    // Starts a second program that locks the document and then waits until it is killed.
    void StartHolder() {
        // The pipe makes the parent wait until the child has tried the lock; without it the test's
        // own attempt could run first and find the document free.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        holder_ = fork();
        ASSERT_GE(holder_, 0);
        if (holder_ == 0) {
            close(ready[0]);
            SystemLockEnvironment environment;
            LockAttempt attempt = TryLockDocument(document_, environment);
            const char answer = attempt.Locked() ? 'y' : 'n';
            if (write(ready[1], &answer, 1) != 1) _exit(2);
            // The child never returns into the test program; pause repeats until SIGKILL arrives,
            // so the lock stays with a living process.
            for (;;)
                pause();
        }
        close(ready[1]);
        char answer = 0;
        ASSERT_EQ(read(ready[0], &answer, 1), 1);
        close(ready[0]);
        ASSERT_EQ(answer, 'y');
    }

    fs::path folder_;
    fs::path document_;
    pid_t holder_ = -1;
    SystemLockEnvironment environment_;
};

TEST_F(LockProcessTest, ASecondProgramLearnsWhoHoldsTheDocumentAndTakesOverOnceTheHolderIsKilled) {
    StartHolder();
    LockAttempt second = TryLockDocument(document_, environment_);
    EXPECT_EQ(second.outcome, LockOutcome::Held);
    EXPECT_EQ(second.probe.state, LockState::HeldHere);
    EXPECT_EQ(second.probe.holder.pid, holder_);
    EXPECT_EQ(second.probe.holder.host, environment_.HostName());
    EXPECT_EQ(second.probe.holder.user, environment_.UserName());

    kill(holder_, SIGKILL);
    // Reaping the holder before the next attempt ensures its process has ended, so the third
    // attempt meets a lock whose holder is gone and must report TookOver.
    ASSERT_EQ(waitpid(holder_, nullptr, 0), holder_);
    holder_ = -1;
    LockAttempt third = TryLockDocument(document_, environment_);
    EXPECT_EQ(third.outcome, LockOutcome::TookOver);
    ASSERT_TRUE(third.Locked());
    EXPECT_EQ(ProbeLock(document_, environment_).state, LockState::Ours);
}

TEST_F(LockProcessTest, AFolderThatRefusesTheLockFileSaysSoAndLeavesTheDocumentAlone) {
    // The document is readable for everybody, its folder writable for its owner only.
    chmod(folder_.c_str(), 0755);
    chmod(document_.c_str(), 0644);
    // The attempt runs in a forked child, as an unprivileged user when the tests run as root,
    // because root would be allowed to create the lock file; the job's string comes back as the
    // report.
    const auto outcome = test_support::RunUnprivileged([this] {
        SystemLockEnvironment environment;
        LockAttempt attempt = TryLockDocument(document_, environment);
        if (attempt.outcome != LockOutcome::CannotWrite) return std::string("not refused");
        if (attempt.error.empty()) return std::string("no reason given");
        return std::string("refused");
    });
    ASSERT_TRUE(outcome.exited) << outcome.report;
    EXPECT_EQ(outcome.report, "refused");
    // The refusal must leave no lock file behind and must not touch the document, which keeps the
    // 30 bytes SetUp wrote.
    EXPECT_FALSE(fs::exists(LockFileOf(document_)));
    EXPECT_EQ(fs::file_size(document_), 30u);
}

}  // namespace
}  // namespace tessaro::platform
