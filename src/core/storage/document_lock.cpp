/*
 * Puts, reads and judges the one-line lock file beside a document so that two programs can tell
 * which one is editing it. ProbeLock reads that file and sorts its holder by host and process into
 * a LockState. TryLockDocument starts from such a probe, removes only the lock it judged, and
 * writes its own through CreateLockFile. It then hands the path and the written line to a
 * DocumentLock. Release compares the file's bytes with that line, so a lock another program put in
 * its place stays. Names and times reach the file through Field and LockTimeText, and the host is
 * compared in that written form.
 */
#include "core/storage/document_lock.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <system_error>
#include <utility>

#include "core/common/file_io.h"

namespace tessaro {
namespace fs = std::filesystem;
namespace {

// Longer than any lock line of ours; a bigger file is no lock of ours.
constexpr uintmax_t kLargestLockFile = 4096;

// Each separator of the lock line becomes "_" and the length stays, so a name can neither split
// nor end the line: "a,b;" gives "a_b_".
std::string Field(std::string_view text) {
    std::string field(text);
    for (char& c : field) {
        if (c == ',' || c == ';' || c == '\r' || c == '\n') c = '_';
    }
    return field;
}

// Pads the magnitude with zeros to the width and puts the sign in front, so the width counts
// digits only: 7 with width 2 gives "07", -5 with width 4 gives "-0005".
void AppendDigits(std::string& text, int64_t value, size_t width) {
    const std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0) text += '-';
    if (digits.size() < width) text.append(width - digits.size(), '0');
    text += digits;
}

// The whole text must be one number: "12x", an empty text, a leading "+" or a space all fail;
// from_chars does take a leading "-".
bool ParseNumber(std::string_view text, int64_t& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Only the exact 20-character shape that LockTimeText writes is accepted; separators are checked
// by position before any field is parsed.
std::optional<std::chrono::sys_seconds> ParseLockTime(std::string_view text) {
    // 2024-05-01T10:22:03Z
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ParseNumber(text.substr(0, 4), year) || !ParseNumber(text.substr(5, 2), month) ||
        !ParseNumber(text.substr(8, 2), day) || !ParseNumber(text.substr(11, 2), hour) ||
        !ParseNumber(text.substr(14, 2), minute) || !ParseNumber(text.substr(17, 2), second))
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(year)),
                                           std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    // date.ok() turns away days such as February 30; a second of 60 is let through for a leap
    // second.
    if (!date.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    return std::chrono::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
           std::chrono::seconds(second);
}

// The size is checked before reading, so a large file under the lock's name is never read in; on
// failure `error` gets the reason and nothing is returned.
std::optional<std::string> ReadLockBytes(const fs::path& lockFile, std::string& error) {
    std::error_code sizeError;
    const uintmax_t size = fs::file_size(lockFile, sizeError);
    if (sizeError) {
        error = sizeError.message();
        return std::nullopt;
    }
    if (size > kLargestLockFile) {
        error = "the lock file is " + std::to_string(size) + " bytes long";
        return std::nullopt;
    }
    auto bytes = ReadFileBytes(lockFile);
    if (!bytes) error = "the lock file cannot be read";
    return bytes;
}

// Writes the line to a file of its own and links it in under the lock's name: the lock then
// appears with its whole content, and the link fails when another lock got there first. Where
// the file system has no links, an exclusive create does the same with a moment in which the
// lock is empty.
std::error_code CreateLockFile(const fs::path& lockFile, const std::string& line, int64_t pid) {
    // The pid in the scratch name keeps apart the scratch files of two programs of this computer
    // that try at once.
    const fs::path scratch = lockFile.string() + ".new-" + std::to_string(pid);
    std::error_code error;
    {
        std::FILE* file = std::fopen(scratch.string().c_str(), "wb");
        if (!file) return std::error_code(errno, std::generic_category());
        const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
        if (std::fclose(file) != 0 || !written) {
            error = std::error_code(errno ? errno : EIO, std::generic_category());
            fs::remove(scratch, error);
            return error ? error : std::make_error_code(std::errc::io_error);
        }
    }
    // The link fails with file_exists when a lock already has the name, so of two programs only
    // one wins. The scratch goes either way, since a made link keeps the content.
    fs::create_hard_link(scratch, lockFile, error);
    std::error_code ignored;
    fs::remove(scratch, ignored);
    // Success and file_exists go back as they are; any other link failure, such as a file system
    // without hard links, falls through to the exclusive create.
    if (!error || error == std::errc::file_exists) return error;
    // Mode "x" makes the open fail when the file already exists.
    std::FILE* file = std::fopen(lockFile.string().c_str(), "wbx");
    if (!file) {
        // A lock that appeared meanwhile is reported as file_exists, so the caller looks at it
        // again in its next round.
        return fs::exists(lockFile, ignored) ? std::make_error_code(std::errc::file_exists)
                                             : std::error_code(errno, std::generic_category());
    }
    const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    if (std::fclose(file) != 0 || !written) {
        fs::remove(lockFile, ignored);
        return std::make_error_code(std::errc::io_error);
    }
    return {};
}

}  // namespace

// For folder/Plant.TSR this gives folder/.~lock.Plant.TSR#.
fs::path LockFileOf(const fs::path& document) {
    return document.parent_path() / (".~lock." + document.filename().string() + "#");
}

// The pid needs no Field: its digits cannot hold a separator.
std::string FormatLockLine(const LockHolder& holder) {
    return Field(holder.user) + "," + Field(holder.host) + "," + Field(holder.since) + "," +
           std::to_string(holder.pid) + ";";
}

// Trailing line ends are dropped first, since the whole file's bytes come in.
std::optional<LockHolder> ParseLockLine(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (text.empty() || text.back() != ';') return std::nullopt;
    text.remove_suffix(1);
    std::string_view fields[4];
    for (size_t i = 0; i < 4; ++i) {
        const size_t comma = text.find(',');
        // Exactly four fields: the first three must end at a comma, the last must hold none.
        // "u,h,s;" with three fields fails, and so does a fifth field.
        if ((comma == std::string_view::npos) != (i == 3)) return std::nullopt;
        fields[i] = text.substr(0, comma);
        if (comma != std::string_view::npos) text.remove_prefix(comma + 1);
    }
    LockHolder holder;
    // Only the host must be filled and the pid positive; the user and the time may be empty, and
    // the time is not checked here.
    if (fields[1].empty() || !ParseNumber(fields[3], holder.pid) || holder.pid <= 0)
        return std::nullopt;
    holder.user = fields[0];
    holder.host = fields[1];
    holder.since = fields[2];
    return holder;
}

std::string LockTimeText(std::chrono::system_clock::time_point time) {
    // Whole seconds and the day are taken by flooring, the clock from what is left: 10:22:03.9
    // gives "T10:22:03Z".
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
    const auto day = std::chrono::floor<std::chrono::days>(seconds);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss clock(seconds - day);
    std::string text;
    AppendDigits(text, static_cast<int>(date.year()), 4);
    text += '-';
    AppendDigits(text, static_cast<unsigned>(date.month()), 2);
    text += '-';
    AppendDigits(text, static_cast<unsigned>(date.day()), 2);
    text += 'T';
    AppendDigits(text, clock.hours().count(), 2);
    text += ':';
    AppendDigits(text, clock.minutes().count(), 2);
    text += ':';
    AppendDigits(text, clock.seconds().count(), 2);
    text += 'Z';
    return text;
}

std::optional<int64_t> LockAgeSeconds(std::string_view since,
                                      std::chrono::system_clock::time_point now) {
    const auto time = ParseLockTime(since);
    if (!time) return std::nullopt;
    // Negative when `since` lies after `now`, as with clocks of two computers that differ.
    return std::chrono::duration_cast<std::chrono::seconds>(now - *time).count();
}

// Free, Ours and Stale are not held by another, so TryLockDocument replaces those without
// breakExisting.
bool HeldByAnother(LockState state) {
    return state == LockState::HeldHere || state == LockState::HeldElsewhere ||
           state == LockState::Unreadable;
}

HeldDocumentQuestion QuestionForHeldDocument(LockState state) {
    // The default branch answers Unreadable and any other state given.
    switch (state) {
        case LockState::HeldHere:
            return {LanguageKey("msgDocumentInUse_35"), false};
        case LockState::HeldElsewhere:
            return {LanguageKey("msgDocumentInUseElsewhere_35"), true};
        default:
            return {LanguageKey("msgLockUnreadable_35"), true};
    }
}

LockProbe ProbeLock(const fs::path& document, LockEnvironment& environment) {
    LockProbe probe;
    const fs::path lockFile = LockFileOf(document);
    std::error_code error;
    // symlink_status counts a dangling link under the lock's name as a lock; when the status
    // cannot be read, the lock counts as Free.
    if (!fs::exists(fs::symlink_status(lockFile, error))) {
        probe.state = LockState::Free;
        return probe;
    }
    const auto bytes = ReadLockBytes(lockFile, probe.error);
    const auto holder = bytes ? ParseLockLine(*bytes) : std::nullopt;
    if (!holder) {
        // When the read itself failed, ReadLockBytes has set the error already.
        if (bytes) probe.error = "the lock file holds no lock line";
        probe.state = LockState::Unreadable;
        return probe;
    }
    probe.holder = *holder;
    // The other host is tested first: a pid says nothing across computers. The host is compared in
    // the form it was written in.
    if (holder->host != Field(environment.HostName()))
        probe.state = LockState::HeldElsewhere;
    else if (holder->pid == environment.ProcessId())
        probe.state = LockState::Ours;
    else if (environment.ProcessRuns(holder->pid))
        probe.state = LockState::HeldHere;
    else
        probe.state = LockState::Stale;
    return probe;
}

// The moved-from lock is left with an empty path, so its destructor removes nothing.
DocumentLock::DocumentLock(DocumentLock&& other) noexcept
    : lockFile_(std::exchange(other.lockFile_, {})), line_(std::exchange(other.line_, {})) {}

DocumentLock& DocumentLock::operator=(DocumentLock&& other) noexcept {
    if (this != &other) {
        // This object's own lock goes before it takes over the other's.
        Release();
        lockFile_ = std::exchange(other.lockFile_, {});
        line_ = std::exchange(other.line_, {});
    }
    return *this;
}

void DocumentLock::Release() {
    if (lockFile_.empty()) return;
    // Someone who broke our lock holds the file now: theirs stays.
    if (ReadFileBytes(lockFile_) == line_) {
        std::error_code ignored;
        fs::remove(lockFile_, ignored);
    }
    lockFile_.clear();
    line_.clear();
}

LockAttempt TryLockDocument(const fs::path& document, LockEnvironment& environment,
                            bool breakExisting) {
    LockAttempt attempt;
    const fs::path lockFile = LockFileOf(document);
    LockHolder self{environment.UserName(), environment.HostName(), LockTimeText(environment.Now()),
                    environment.ProcessId()};
    const std::string line = FormatLockLine(self);
    // Two rounds: a lock that appears between the look and the create is looked at again.
    for (int round = 0; round < 2; ++round) {
        attempt.probe = ProbeLock(document, environment);
        const LockState state = attempt.probe.state;
        // Set for a free lock; the branch below overwrites it when a lock was found.
        attempt.outcome = LockOutcome::Acquired;
        if (state != LockState::Free) {
            if (HeldByAnother(state) && !breakExisting) {
                attempt.outcome = LockOutcome::Held;
                return attempt;
            }
            // Ours counts as TookOver: the line it replaces carries this program's own pid.
            attempt.outcome = state == LockState::Stale || state == LockState::Ours
                                  ? LockOutcome::TookOver
                                  : LockOutcome::Broken;
            // Only the lock that was judged goes: one that replaced it meanwhile is looked at
            // in the next round.
            std::string ignoredError;
            // The file is read again just before removal. Whole formatted lines are compared, so a
            // lock rewritten in between by another holder stays. An unreadable lock must still be
            // unreadable.
            const auto seen = ReadLockBytes(lockFile, ignoredError);
            const auto judged = ParseLockLine(seen.value_or(""));
            const bool same =
                state == LockState::Unreadable
                    ? !judged
                    : judged && FormatLockLine(*judged) == FormatLockLine(attempt.probe.holder);
            // The next round probes the new lock afresh.
            if (!same) continue;
            std::error_code removeError;
            fs::remove(lockFile, removeError);
            if (removeError) {
                attempt.outcome = LockOutcome::CannotWrite;
                attempt.error = removeError.message();
                return attempt;
            }
        }
        const std::error_code error = CreateLockFile(lockFile, line, self.pid);
        // Another program created its lock between this round's look and this create; the next
        // round looks at it.
        if (error == std::errc::file_exists) continue;
        if (error) {
            attempt.outcome = LockOutcome::CannotWrite;
            attempt.error = error.message();
            return attempt;
        }
        attempt.lock.lockFile_ = lockFile;
        attempt.lock.line_ = line;
        return attempt;
    }
    // Both rounds lost a race: nothing of ours was written, and the probe says who holds the lock
    // now.
    attempt.probe = ProbeLock(document, environment);
    attempt.outcome = LockOutcome::Held;
    return attempt;
}

}  // namespace tessaro
