/*
 * Tests the document lock and the checks made before a save. Lock lines are formatted and parsed,
 * lock files beside a document are judged, opening a document takes or refuses its lock, and saves
 * are questioned when the file changed or another program holds the target. A fake LockEnvironment
 * fixes the user, host, process number, clock and set of running processes, so every outcome is
 * deterministic. The fixture gives each test its own temporary folder holding a small document,
 * and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/common/file_io.h"
#include "core/storage/document_lock.h"
#include "core/storage/save_guard.h"
#include "storage_test_support.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

// This program as user "ann" on "desk-1", process 100, at a fixed time; processes 100 and 200
// run, every other number is gone.
class FakeLockEnvironment : public LockEnvironment {
public:
    std::string UserName() override { return user; }
    std::string HostName() override { return host; }
    int64_t ProcessId() override { return pid; }
    std::chrono::system_clock::time_point Now() override { return now; }
    // A process counts as alive only if it is in running, so 100 and 200 are live and 300 is dead;
    // this is how the tests tell a held lock from a stale one.
    bool ProcessRuns(int64_t process) override { return running.count(process) > 0; }

    std::string user = "ann";
    std::string host = "desk-1";
    int64_t pid = 100;
    // Now is fixed so that a freshly written lock line has a predictable since field, which the
    // opening test compares byte for byte.
    std::chrono::system_clock::time_point now =
        std::chrono::sys_days(std::chrono::year(2024) / 5 / 1) + std::chrono::hours(10);
    std::set<int64_t> running = {100, 200};
};

class DocumentLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the running test, so tests with different names never share
        // files; the folder is cleared first to drop leftovers from an earlier run.
        folder_ = fs::temp_directory_path() /
                  ("tessaro-lock-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        document_ = folder_ / "Plant.TSR";
        // Each test starts from this same document, which ReadDocument must accept; one test later
        // overwrites it with bytes of the same length.
        Write(document_, "Version: 7\r\n$StructureItems%\r\n");
    }
    void TearDown() override { fs::remove_all(folder_); }
    static void Write(const fs::path& path, const std::string& bytes) {
        // Binary mode writes CR LF unchanged, so file lengths and byte comparisons stay exact.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    fs::path folder_;
    fs::path document_;
    FakeLockEnvironment environment_;
};

TEST(LockLine, KeepsWhoWhereSinceAndProcessAndRefusesAnythingElse) {
    const LockHolder holder{"ann", "desk-1", "2024-05-01T10:00:00Z", 4242};
    EXPECT_EQ(FormatLockLine(holder), "ann,desk-1,2024-05-01T10:00:00Z,4242;");
    // A trailing CR LF after the semicolon must still parse, so a lock read whole from disk
    // round-trips.
    const auto back = ParseLockLine(FormatLockLine(holder) + "\r\n");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->user, "ann");
    EXPECT_EQ(back->host, "desk-1");
    EXPECT_EQ(back->since, "2024-05-01T10:00:00Z");
    EXPECT_EQ(back->pid, 4242);
    // Separators inside a name cannot shift the fields.
    EXPECT_EQ(FormatLockLine({"a,b;c", "h\nx", "t", 1}), "a_b_c,h_x,t,1;");
    // Parsing must reject each of these. They include lines missing the closing semicolon, lines
    // missing a field, an empty host, a process field that is not a plain non-negative number, and
    // a line with five fields.
    for (const char* garbled :
         {"", ";", "ann,desk-1,2024-05-01T10:00:00Z,4242", "ann,desk-1,2024-05-01T10:00:00Z;",
          "ann,,since,12;", "ann,desk-1,since,12x;", "ann,desk-1,since,-3;", "a,b,c,d,5;",
          "\x00\x00\x00"}) {
        EXPECT_FALSE(ParseLockLine(garbled)) << garbled;
    }
}

TEST(LockLine, TimesAreUtcTextAndAgesComeFromThem) {
    const auto now = std::chrono::sys_days(std::chrono::year(2024) / 5 / 1) +
                     std::chrono::hours(10) + std::chrono::minutes(7) + std::chrono::seconds(3);
    EXPECT_EQ(LockTimeText(now), "2024-05-01T10:07:03Z");
    // The age is computed from the text alone: a time one hour before now gives 3600 seconds. Text
    // in another format, or with month 13, yields no value rather than zero.
    EXPECT_EQ(LockAgeSeconds("2024-05-01T09:07:03Z", now), 3600);
    EXPECT_FALSE(LockAgeSeconds("01.05.2024 09:07", now));
    EXPECT_FALSE(LockAgeSeconds("2024-13-01T09:07:03Z", now));
}

TEST_F(DocumentLockTest, ALockFileIsJudgedByItsHostAndProcess) {
    struct Case {
        const char* name;
        std::string content;  // empty: no lock file
        LockState state;
    };
    // Traced against the fake environment: process 100 on this host is Ours, 200 runs so HeldHere,
    // and 300 does not so Stale. On another host the expected state is HeldElsewhere even for
    // number 100.
    const Case cases[] = {
        {"no lock", "", LockState::Free},
        {"this process", "ann,desk-1,2024-05-01T09:00:00Z,100;", LockState::Ours},
        {"live program here", "bob,desk-1,2024-05-01T09:00:00Z,200;", LockState::HeldHere},
        {"dead program here", "bob,desk-1,2024-05-01T09:00:00Z,300;", LockState::Stale},
        {"other computer", "bob,desk-2,2024-05-01T09:00:00Z,300;", LockState::HeldElsewhere},
        {"other computer, our number", "bob,desk-2,2024-05-01T09:00:00Z,100;",
         LockState::HeldElsewhere},
        {"garbled", "this is no lock", LockState::Unreadable},
        {"empty file", std::string("\0", 0), LockState::Unreadable},
    };
    for (const Case& c : cases) {
        // The lock file is removed before every case so that one case's file cannot leak into the
        // next.
        fs::remove(LockFileOf(document_));
        if (!c.content.empty() || std::string(c.name) == "empty file")
            Write(LockFileOf(document_), c.content);
        EXPECT_EQ(ProbeLock(document_, environment_).state, c.state) << c.name;
    }
}

// A live program on this computer can be seen to run: its lock is never offered for breaking;
// one of another computer, or one that cannot be read, may be broken deliberately.
TEST(HeldDocumentQuestion, OnlyALockThatCannotBeSeenLivingMayBeBroken) {
    struct Case {
        LockState state;
        std::string_view messageKey;
        bool mayBreak;
    };
    const Case cases[] = {
        {LockState::HeldHere, "msgDocumentInUse_35", false},
        {LockState::HeldElsewhere, "msgDocumentInUseElsewhere_35", true},
        {LockState::Unreadable, "msgLockUnreadable_35", true},
    };
    // Free, Ours and Stale are absent here; these three states are the ones listed with a message
    // key and a break flag.
    for (const Case& c : cases) {
        const HeldDocumentQuestion question = QuestionForHeldDocument(c.state);
        EXPECT_EQ(question.messageKey, c.messageKey) << static_cast<int>(c.state);
        EXPECT_EQ(question.mayBreak, c.mayBreak) << static_cast<int>(c.state);
    }
}

TEST_F(DocumentLockTest, OpeningTakesAFreeOrDeadLockAndLeavesAnotherOnlyWhenToldToBreakIt) {
    struct Case {
        const char* name;
        std::string content;
        bool breakExisting;
        LockOutcome outcome;
    };
    // A stale lock on this host is taken over without asking. A lock from another computer, or one
    // that cannot be read, stays Held until breakExisting is set, and then becomes Broken.
    const Case cases[] = {
        {"free", "", false, LockOutcome::Acquired},
        {"dead holder here", "bob,desk-1,2024-05-01T09:00:00Z,300;", false, LockOutcome::TookOver},
        {"live holder here", "bob,desk-1,2024-05-01T09:00:00Z,200;", false, LockOutcome::Held},
        {"other computer", "bob,desk-2,2024-04-30T09:00:00Z,300;", false, LockOutcome::Held},
        {"garbled", "rubbish", false, LockOutcome::Held},
        {"other computer, broken", "bob,desk-2,2024-04-30T09:00:00Z,300;", true,
         LockOutcome::Broken},
        {"garbled, broken", "rubbish", true, LockOutcome::Broken},
    };
    const fs::path lockFile = LockFileOf(document_);
    // The lock file lives in the document's folder, named after the document with a prefix and a
    // trailing hash.
    EXPECT_EQ(lockFile.filename().string(), ".~lock.Plant.TSR#");
    for (const Case& c : cases) {
        fs::remove(lockFile);
        if (!c.content.empty()) Write(lockFile, c.content);
        LockAttempt attempt = TryLockDocument(document_, environment_, c.breakExisting);
        EXPECT_EQ(attempt.outcome, c.outcome) << c.name;
        // When no lock file exists, "(none)" stands in so a failing comparison prints something
        // readable.
        const std::string now = ReadFileBytes(lockFile).value_or("(none)");
        if (c.outcome == LockOutcome::Held) {
            EXPECT_FALSE(attempt.Locked()) << c.name;
            EXPECT_EQ(now, c.content) << c.name << ": another's lock must stay as it was";
        } else {
            EXPECT_TRUE(attempt.Locked()) << c.name;
            // Every successful outcome writes our line: the fake user and host, the fixed time as
            // UTC text, and process 100.
            EXPECT_EQ(now, "ann,desk-1,2024-05-01T10:00:00Z,100;") << c.name;
            attempt.lock.Release();
            // Release must delete the file here because it still holds our line.
            EXPECT_FALSE(fs::exists(lockFile)) << c.name;
        }
    }
    // No scratch file is left beside the document.
    for (const auto& entry : fs::directory_iterator(folder_))
        EXPECT_EQ(entry.path().filename(), "Plant.TSR");
}

// Another program replaces our lock line; Release must then leave the file alone instead of
// deleting it.
TEST_F(DocumentLockTest, ReleasingLeavesALockThatSomeoneElsePutInPlaceOfOurs) {
    LockAttempt attempt = TryLockDocument(document_, environment_);
    ASSERT_TRUE(attempt.Locked());
    const std::string theirs = "bob,desk-2,2024-05-01T10:30:00Z,77;";
    Write(LockFileOf(document_), theirs);
    attempt.lock.Release();
    EXPECT_EQ(ReadFileBytes(LockFileOf(document_)), theirs);
}

TEST_F(DocumentLockTest, ASaveIsQuestionedWhenTheFileChangedEvenWithItsSizeAndTimeKept) {
    StructureDocument document("All items");
    ASSERT_TRUE(ReadDocument(document, document_, test::StorageReadOptions()));
    // Reading records a stamp of the file, which CheckBeforeSave later compares with the disk.
    ASSERT_TRUE(document.fileStamp);
    EXPECT_FALSE(CheckBeforeSave(document, document_, environment_).Any());

    // Another program writes bytes of the same length and puts the old time back.
    const auto time = fs::last_write_time(document_);
    // One character differs and the old write time is restored, so the change is caught only if
    // the stamp covers more than size and time.
    Write(document_, "Version: 7\r\n$StructureItemz\r\n");
    fs::last_write_time(document_, time);
    const SaveConcerns concerns = CheckBeforeSave(document, document_, environment_);
    EXPECT_TRUE(concerns.changedOnDisk);
    EXPECT_FALSE(concerns.heldByAnother);

    // Our own save makes the file ours again.
    ASSERT_TRUE(WriteDocument(document, document_));
    EXPECT_FALSE(CheckBeforeSave(document, document_, environment_).Any());
}

TEST_F(DocumentLockTest, ASaveIsQuestionedWhileAnotherProgramHoldsTheTarget) {
    StructureDocument document("All items");
    ASSERT_TRUE(ReadDocument(document, document_, test::StorageReadOptions()));
    const fs::path other = folder_ / "Other.TSR";
    Write(other, "Version: 7\r\n$StructureItems%\r\n");
    // Process 200 runs on this host, so the target reads as held here and is reported as
    // heldByAnother, with its holder carried in concerns.lock.
    Write(LockFileOf(other), "bob,desk-1,2024-05-01T09:00:00Z,200;");
    const SaveConcerns concerns = CheckBeforeSave(document, other, environment_);
    EXPECT_TRUE(concerns.heldByAnother);
    EXPECT_EQ(concerns.lock.holder.user, "bob");
    EXPECT_FALSE(concerns.changedOnDisk);
    // Our own lock is no reason to ask.
    LockAttempt ours = TryLockDocument(document_, environment_);
    ASSERT_TRUE(ours.Locked());
    EXPECT_FALSE(CheckBeforeSave(document, document_, environment_).Any());
}

}  // namespace
}  // namespace tessaro
