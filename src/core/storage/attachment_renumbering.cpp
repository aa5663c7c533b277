#include "core/storage/attachment_renumbering.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/common/file_io.h"
#include "core/storage/attachments.h"

namespace tessaro {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kJournalHead = "TessaroAttachmentJournal 1";
constexpr std::string_view kRenameStage = ".tessaro-renumbering";
constexpr std::string_view kMovedOutMark = "moved-out";
// In the ID index: the file went with the first item of its ID.
constexpr uint32_t kClaimed = UINT32_MAX;

enum class Mode { kRename, kCopy };

struct Journal {
    uint64_t fingerprint = 0;
    Mode mode = Mode::kRename;
    fs::path oldFolder;
    MovePlan moves;
};

constexpr char kHexDigits[] = "0123456789ABCDEF";

// File names may hold any byte but "/" and NUL; the journal keeps one move per line.
void AppendEscaped(std::string& out, std::string_view name) {
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || c == '%') {
            out += '%';
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0xF];
        } else {
            out += c;
        }
    }
}

std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            unsigned byte = 0;
            const auto [end, error] =
                std::from_chars(text.data() + i + 1, text.data() + i + 3, byte, 16);
            if (error != std::errc() || end != text.data() + i + 3) return std::nullopt;
            out += static_cast<char>(byte);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Writes the journal atomically; a plan of many files goes out in pieces rather than as one
// string beside the plan itself.
std::string WriteJournal(const fs::path& path, uint64_t fingerprint, Mode mode,
                         const fs::path& oldFolder, const MovePlan& moves) {
    AtomicFileWriter file(path);
    std::string out(kJournalHead);
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, fingerprint, 16);
    out += "\nfingerprint ";
    out.append(16 - static_cast<size_t>(written.ptr - digits), '0');
    out.append(digits, written.ptr);
    out += mode == Mode::kRename ? "\nmode rename\n" : "\nmode copy\n";
    out += "old ";
    AppendEscaped(out, oldFolder.string());
    out += '\n';
    constexpr size_t kPiece = size_t{1} << 16;
    for (size_t i = 0; i < moves.size(); ++i) {
        out += "move ";
        AppendEscaped(out, moves.From(i));
        out += '\t';
        AppendEscaped(out, moves.To(i));
        out += '\n';
        if (out.size() >= kPiece) {
            file.Write(out);
            out.clear();
        }
    }
    out += "end\n";
    file.Write(out);
    return file.Commit();
}

std::optional<Journal> Parse(std::string_view bytes) {
    Journal journal;
    bool ended = false;
    size_t lineNumber = 0;
    bool fine = true;
    ForEachLine(bytes, [&](std::string_view line) {
        ++lineNumber;
        if (!fine || ended) return;
        if (lineNumber == 1) {
            fine = line == kJournalHead;
        } else if (line.starts_with("fingerprint ")) {
            const std::string_view digits = line.substr(12);
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(),
                                                      journal.fingerprint, 16);
            fine = error == std::errc() && end == digits.data() + digits.size();
        } else if (line == "mode rename") {
            journal.mode = Mode::kRename;
        } else if (line == "mode copy") {
            journal.mode = Mode::kCopy;
        } else if (line.starts_with("old ")) {
            auto folder = Unescape(line.substr(4));
            fine = folder.has_value();
            if (fine) journal.oldFolder = std::move(*folder);
        } else if (line.starts_with("move ")) {
            const size_t tab = line.find('\t');
            auto from =
                tab == std::string_view::npos ? std::nullopt : Unescape(line.substr(5, tab - 5));
            auto to = tab == std::string_view::npos ? std::nullopt : Unescape(line.substr(tab + 1));
            fine = from && to;
            if (fine) {
                journal.moves.moves.push_back(
                    {journal.moves.names.Add(*from), journal.moves.newNames.Add(*to)});
            }
        } else if (line == "end") {
            ended = true;
        } else {
            fine = false;
        }
    });
    if (!fine || !ended) return std::nullopt;
    return journal;
}

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

// Renames without ever replacing a file that is there.
bool RenameNoReplace(const fs::path& from, const fs::path& to, std::string* why = nullptr) {
    if (Exists(to)) {
        if (why) *why = to.filename().string() + " exists";
        return false;
    }
    std::error_code error;
    fs::rename(from, to, error);
    if (error && why) *why = error.message();
    return !error;
}

fs::path StagingFolderOfCopy(const fs::path& newFolder) {
    return newFolder.parent_path() / (newFolder.filename().string() + ".staging");
}

fs::path StageOfMove(const fs::path& folder, size_t index) {
    return folder / kRenameStage / std::to_string(index);
}

fs::path JournalOfFolder(const fs::path& folder) {
    return folder.parent_path() / (folder.filename().string() + ".journal");
}

void RemoveJournal(const fs::path& folder) {
    std::error_code error;
    fs::remove(JournalOfFolder(folder), error);
}

// Moves every file of a rename plan out into the stage and marks that it is done; files that
// cannot move stay where they are. Without a stage nothing moves: the reason is the stage's.
void MoveOut(const fs::path& folder, const MovePlan& moves, std::vector<std::string>& problems) {
    std::error_code error;
    const fs::path stage = folder / kRenameStage;
    fs::create_directories(stage, error);
    if (error) {
        problems.push_back(stage.string() + ": " + error.message());
        return;
    }
    for (size_t i = 0; i < moves.size(); ++i) {
        const fs::path staged = StageOfMove(folder, i);
        if (Exists(staged) || !Exists(folder / moves.From(i))) continue;
        std::string why;
        if (!RenameNoReplace(folder / moves.From(i), staged, &why))
            problems.push_back(std::string(moves.From(i)) + ": " + why);
    }
    SyncFolder(folder);
    if (std::string why = WriteFileAtomically(stage / kMovedOutMark, ""); !why.empty())
        problems.push_back(std::move(why));
}

// Moves the staged files to their new names; one whose new name is taken goes back.
void MoveIn(const fs::path& folder, const MovePlan& moves, std::vector<std::string>& problems) {
    for (size_t i = 0; i < moves.size(); ++i) {
        const fs::path stage = StageOfMove(folder, i);
        if (!Exists(stage)) continue;
        std::string why;
        if (RenameNoReplace(stage, folder / moves.To(i), &why)) continue;
        problems.push_back(std::string(moves.From(i)) + ": " + why);
        RenameNoReplace(stage, folder / moves.From(i));
    }
}

// Puts every file of a rename plan back under its old name.
void MoveBack(const fs::path& folder, const MovePlan& moves, std::vector<std::string>& problems) {
    const bool movedOut = Exists(folder / kRenameStage / kMovedOutMark);
    if (movedOut) {
        // Files that already had their new names go back into the stage first.
        for (size_t i = 0; i < moves.size(); ++i) {
            const fs::path stage = StageOfMove(folder, i);
            if (Exists(stage) || Exists(folder / moves.From(i))) continue;
            if (Exists(folder / moves.To(i))) RenameNoReplace(folder / moves.To(i), stage);
        }
    }
    for (size_t i = 0; i < moves.size(); ++i) {
        const fs::path stage = StageOfMove(folder, i);
        if (!Exists(stage)) continue;
        std::string why;
        if (!RenameNoReplace(stage, folder / moves.From(i), &why))
            problems.push_back(std::string(moves.From(i)) + ": " + why);
    }
}

// Whether the stage holds anything but its own mark: files of a save that could not put them
// back, or whatever a person put there. What a dead save left of writing the mark is swept
// first: a save killed at that moment would otherwise stop every later one.
bool StageHoldsFiles(const fs::path& stage, std::error_code& error) {
    RemoveStaleTemporaryFiles(stage / kMovedOutMark);
    for (fs::directory_iterator it(stage, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename() != kMovedOutMark) return true;
    }
    return false;
}

void RemoveStage(const fs::path& folder) {
    std::error_code error;
    const fs::path stage = folder / kRenameStage;
    if (!fs::is_directory(stage, error))
        return;  // no stage of ours, or whatever took its name: not ours to remove
    // Whatever is still staged is kept where a person can find it rather than deleted.
    if (!StageHoldsFiles(stage, error) && !error) fs::remove_all(stage, error);
}

void ReplaceFolder(const fs::path& staging, const fs::path& target,
                   std::vector<std::string>& problems) {
    if (!Exists(staging)) return;
    DeleteFolderTree(target);
    std::error_code error;
    fs::rename(staging, target, error);
    if (error) problems.push_back(target.string() + ": " + error.message());
    SyncFolder(target.parent_path());
}

// "what: first problem" with how many more there were: a folder of many files that refuses
// them all says so once.
std::string Summary(std::string_view what, const std::vector<std::string>& problems) {
    std::string text(what);
    text += " (" + problems.front();
    if (problems.size() > 1) text += "; " + std::to_string(problems.size() - 1) + " more";
    return text + ")";
}

std::vector<std::string> Recover(const fs::path& document, const Journal& journal,
                                 bool documentIsNew) {
    std::vector<std::string> problems;
    const fs::path newFolder = AttachmentFolderOf(document);
    if (journal.mode == Mode::kCopy) {
        const fs::path staging = StagingFolderOfCopy(newFolder);
        if (documentIsNew) {
            ReplaceFolder(staging, newFolder, problems);
        } else {
            DeleteFolderTree(staging);
        }
    } else if (documentIsNew) {
        if (!Exists(newFolder / kRenameStage / kMovedOutMark))
            MoveOut(newFolder, journal.moves, problems);
        MoveIn(newFolder, journal.moves, problems);
        RemoveStage(newFolder);
    } else {
        MoveBack(newFolder, journal.moves, problems);
        RemoveStage(newFolder);
    }
    // A journal stays as long as some file is not where it belongs.
    if (problems.empty()) RemoveJournal(newFolder);
    return problems;
}

}  // namespace

fs::path AttachmentJournalOf(const fs::path& document) {
    const fs::path folder = AttachmentFolderOf(document);
    return folder.parent_path() / (folder.filename().string() + ".journal");
}

std::vector<std::string> RecoverAttachmentRenumbering(const fs::path& document,
                                                      uint64_t documentFingerprint) {
    const fs::path journalPath = AttachmentJournalOf(document);
    RemoveStaleTemporaryFiles(journalPath);  // a journal whose writing died never counted
    if (!Exists(journalPath)) return {};
    const auto bytes = ReadFileBytes(journalPath);
    const auto journal = bytes ? Parse(*bytes) : std::nullopt;
    if (!journal) return {journalPath.string() + ": unreadable attachment journal, left as it is"};
    return Recover(document, *journal, journal->fingerprint == documentFingerprint);
}

std::vector<std::string> RecoverAttachmentRenumberingOf(const fs::path& document,
                                                        std::string_view documentBytes) {
    // Opening only looks for a journal; what a dead journal write left is swept by the next save.
    if (!Exists(AttachmentJournalOf(document))) return {};
    DocumentFingerprint fingerprint;
    fingerprint.Add(documentBytes);
    return RecoverAttachmentRenumbering(document, fingerprint.Value());
}

std::vector<std::string> RecoverAttachmentRenumbering(const fs::path& document) {
    if (!Exists(AttachmentJournalOf(document))) {
        RemoveStaleTemporaryFiles(AttachmentJournalOf(document));
        return {};
    }
    DocumentFingerprint fingerprint;
    if (const auto bytes = ReadFileBytes(document)) fingerprint.Add(*bytes);
    return RecoverAttachmentRenumbering(document, fingerprint.Value());
}

AttachmentRenumbering::AttachmentRenumbering(const StructureDocument& document,
                                             const fs::path& newPath, AttachmentIdReader ids)
    : reader_(std::move(ids)) {
    if (document.path.empty()) return;
    oldFolder_ = AttachmentFolderOf(document.path);
    newFolder_ = AttachmentFolderOf(newPath);
    std::error_code error;
    if (!document.hasAttachmentFolder) {
        // A folder that could not be looked into when the document was opened may still hold
        // its files: they would be lost to it.
        const fs::directory_iterator probe(oldFolder_, error);
        if (!error || error == std::errc::no_such_file_or_directory) return;
        active_ = true;
        listError_ = oldFolder_.string() + ": " + error.message();
        return;
    }
    active_ = true;
    samePlace_ = fs::equivalent(oldFolder_, newFolder_, error) || oldFolder_ == newFolder_;
    // One listing of the folder for the whole save.
    ForEachAttachment(
        oldFolder_,
        [this](std::string_view name) {
            byId_.emplace_back(reader_.IdOf(name), plan_.names.Add(name));
        },
        error);
    if (error) {
        listError_ = oldFolder_.string() + ": " + error.message();
        return;
    }
    // Files of one item in name order, as the folder listing gives them to the user.
    std::sort(byId_.begin(), byId_.end(), [this](const auto& a, const auto& b) {
        return a.first < b.first ||
               (a.first == b.first && plan_.names[a.second] < plan_.names[b.second]);
    });
    // Most files change their names, to names about as long.
    plan_.moves.reserve(plan_.names.size());
    plan_.newNames.Reserve(plan_.names.size(), plan_.names.Bytes() + plan_.names.Bytes() / 8);
}

void AttachmentRenumbering::Item(int32_t oldId, int32_t newId, const std::string& itemName) {
    if (!active_ || !listError_.empty()) return;
    auto entry = std::lower_bound(byId_.begin(), byId_.end(), oldId,
                                  [](const auto& e, int32_t id) { return e.first < id; });
    // Each file follows only the first item with its old ID, as the files do in place.
    if (entry == byId_.end() || entry->first != oldId || entry->second == kClaimed) return;
    for (; entry != byId_.end() && entry->first == oldId; ++entry) {
        const std::string_view file = plan_.names[entry->second];
        const std::string newName = reader_.NewName(file, itemName, newId);
        if (!samePlace_ || newName != file)
            plan_.moves.push_back({entry->second, plan_.newNames.Add(newName)});
        entry->second = kClaimed;
    }
}

// Refuses the moves whose new name another file keeps or takes first. Names that stay (files
// of no item, files that keep their name, files whose move was refused) are never taken.
void AttachmentRenumbering::Plan() {
    constexpr uint32_t kStays = UINT32_MAX;
    const NameList& names = plan_.names;
    std::vector<MovePlan::Move>& moves = plan_.moves;
    // Every file by its name, with the move that takes it away (if any); every move by its new
    // name.
    std::vector<uint32_t> files(names.size());
    std::vector<uint32_t> moveOfFile(names.size(), kStays);
    std::vector<uint32_t> byTo(moves.size());
    if (samePlace_) {
        for (uint32_t f = 0; f < files.size(); ++f)
            files[f] = f;
        std::sort(files.begin(), files.end(),
                  [&](uint32_t a, uint32_t b) { return names[a] < names[b]; });
        for (uint32_t m = 0; m < moves.size(); ++m)
            moveOfFile[moves[m].from] = m;
    } else {
        files.clear();
    }
    for (uint32_t m = 0; m < moves.size(); ++m)
        byTo[m] = m;
    std::stable_sort(byTo.begin(), byTo.end(),
                     [&](uint32_t a, uint32_t b) { return plan_.To(a) < plan_.To(b); });

    enum class State : uint8_t { kPending, kAccepted, kRefused };
    std::vector<State> state(moves.size(), State::kPending);
    std::vector<uint32_t> freed;  // refused moves whose old name now stays taken
    const auto refuse = [&](uint32_t m) {
        state[m] = State::kRefused;
        problems_.push_back(std::string(plan_.From(m)) + ": " + std::string(plan_.To(m)) +
                            " exists");
        if (samePlace_) freed.push_back(m);
    };
    const auto acceptedInto = [&](std::string_view name, auto&& visit) {
        for (auto it = std::lower_bound(
                 byTo.begin(), byTo.end(), name,
                 [&](uint32_t m, std::string_view wanted) { return plan_.To(m) < wanted; });
             it != byTo.end() && plan_.To(*it) == name; ++it) {
            if (state[*it] == State::kAccepted) visit(*it);
        }
    };
    // Whether a file keeps this name: it stays, or its move was refused.
    const auto kept = [&](std::string_view name) {
        const auto it = std::lower_bound(
            files.begin(), files.end(), name,
            [&](uint32_t f, std::string_view wanted) { return names[f] < wanted; });
        if (it == files.end() || names[*it] != name) return false;
        return moveOfFile[*it] == kStays || state[moveOfFile[*it]] == State::kRefused;
    };
    for (uint32_t m = 0; m < moves.size(); ++m) {
        if (state[m] != State::kPending) continue;
        bool clash = samePlace_ && kept(plan_.To(m));
        acceptedInto(plan_.To(m), [&](uint32_t) { clash = true; });
        if (clash) {
            refuse(m);
        } else {
            state[m] = State::kAccepted;
        }
        // A refused file keeps its name, which a move accepted before may have counted on.
        while (!freed.empty()) {
            const uint32_t keeper = freed.back();
            freed.pop_back();
            acceptedInto(plan_.From(keeper), refuse);
        }
    }
    size_t accepted = 0;
    for (size_t m = 0; m < moves.size(); ++m) {
        if (state[m] == State::kAccepted) moves[accepted++] = moves[m];
    }
    moves.resize(accepted);
}

std::string AttachmentRenumbering::CopyIntoStaging() {
    const fs::path staging = StagingFolderOfCopy(newFolder_);
    DeleteFolderTree(staging);
    if (plan_.empty()) return {};
    std::error_code error;
    fs::create_directories(staging, error);
    if (error) return staging.string() + ": " + error.message();
    std::vector<std::string> failures;
    for (size_t i = 0; i < plan_.size(); ++i) {
        fs::copy_file(oldFolder_ / plan_.From(i), staging / plan_.To(i),
                      fs::copy_options::overwrite_existing, error);
        if (error) failures.push_back(std::string(plan_.From(i)) + ": " + error.message());
    }
    if (failures.empty()) return {};
    DeleteFolderTree(staging);
    return Summary("the attachment files cannot be copied to " + newFolder_.string(), failures);
}

std::string AttachmentRenumbering::MoveOutBeforeCommit() {
    // Whatever a stage still holds belongs to an earlier save a person has to look at; new
    // files must not mix with it.
    std::error_code error;
    const fs::path stage = oldFolder_ / kRenameStage;
    if (fs::is_directory(stage, error) && StageHoldsFiles(stage, error)) {
        // Nothing has moved yet: the journal written for this save goes with it.
        RemoveJournal(oldFolder_);
        return stage.string() + " holds files left by an earlier save; move them away first";
    }
    std::vector<std::string> failures;
    MoveOut(oldFolder_, plan_, failures);
    if (failures.empty()) return {};
    std::vector<std::string> stuck;
    MoveBack(oldFolder_, plan_, stuck);
    RemoveStage(oldFolder_);
    // With files left in the stage the journal stays: the next open puts them back.
    if (stuck.empty()) RemoveJournal(oldFolder_);
    return Summary("the attachment files in " + oldFolder_.string() +
                       " cannot be renamed to follow their items",
                   failures);
}

std::string AttachmentRenumbering::Prepare(uint64_t documentFingerprint) {
    if (!active_) return {};
    if (!listError_.empty()) return "the attachment files cannot be looked at (" + listError_ + ")";
    if (Exists(JournalOfFolder(newFolder_)))
        return "an earlier save of " + newFolder_.string() +
               " left attachment files that are not in place yet";
    Plan();
    if (samePlace_ && plan_.empty()) {
        active_ = false;
        return {};
    }
    if (!samePlace_) {
        if (std::string error = CopyIntoStaging(); !error.empty()) return error;
    }
    const Mode mode = samePlace_ ? Mode::kRename : Mode::kCopy;
    const fs::path journal = JournalOfFolder(newFolder_);
    if (std::string error = WriteJournal(journal, documentFingerprint, mode, oldFolder_, plan_);
        !error.empty()) {
        if (!samePlace_) DeleteFolderTree(StagingFolderOfCopy(newFolder_));
        return error;
    }
    if (samePlace_) {
        if (std::string error = MoveOutBeforeCommit(); !error.empty()) return error;
    }
    prepared_ = true;
    return {};
}

std::vector<std::string> AttachmentRenumbering::Apply() {
    if (!active_) return problems_;
    std::vector<std::string> failures;
    if (!samePlace_) {
        const fs::path staging = StagingFolderOfCopy(newFolder_);
        if (Exists(staging)) {
            ReplaceFolder(staging, newFolder_, failures);
        } else {
            DeleteFolderTree(newFolder_);  // nothing stale in the target folder
        }
    } else {
        MoveIn(oldFolder_, plan_, failures);
        RemoveStage(oldFolder_);
        SyncFolder(oldFolder_);
    }
    // Files not in place yet keep the journal: the next open or save finishes the plan.
    if (failures.empty()) RemoveJournal(newFolder_);
    problems_.insert(problems_.end(), std::make_move_iterator(failures.begin()),
                     std::make_move_iterator(failures.end()));
    active_ = false;
    return problems_;
}

void AttachmentRenumbering::Abandon() {
    if (!prepared_) return;
    if (!samePlace_) {
        DeleteFolderTree(StagingFolderOfCopy(newFolder_));
        RemoveJournal(newFolder_);
    } else {
        std::vector<std::string> stuck;
        MoveBack(oldFolder_, plan_, stuck);
        RemoveStage(oldFolder_);
        if (stuck.empty()) RemoveJournal(oldFolder_);
    }
    active_ = false;
}

}  // namespace tessaro
