#include "core/storage/attachment_renumbering.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <system_error>
#include <unordered_set>

#include "core/common/file_io.h"
#include "core/storage/attachments.h"

namespace tessaro {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kJournalHead = "TessaroAttachmentJournal 1";
constexpr std::string_view kRenameStage = ".tessaro-renumbering";
constexpr std::string_view kMovedOutMark = "moved-out";

enum class Mode { kRename, kCopy };

struct Journal {
    uint64_t fingerprint = 0;
    Mode mode = Mode::kRename;
    fs::path oldFolder;
    std::vector<std::pair<std::string, std::string>> moves;
};

// File names may hold any byte but "/" and NUL; the journal keeps one move per line.
std::string Escape(std::string_view name) {
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::string Unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string Serialize(const Journal& journal) {
    std::string out(kJournalHead);
    char fingerprint[32];
    std::snprintf(fingerprint, sizeof fingerprint, "%016llx",
                  static_cast<unsigned long long>(journal.fingerprint));
    out += "\nfingerprint ";
    out += fingerprint;
    out += journal.mode == Mode::kRename ? "\nmode rename\n" : "\nmode copy\n";
    out += "old " + Escape(journal.oldFolder.string()) + "\n";
    for (const auto& [from, to] : journal.moves)
        out += "move " + Escape(from) + "\t" + Escape(to) + "\n";
    out += "end\n";
    return out;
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
            journal.fingerprint = std::stoull(std::string(line.substr(12)), nullptr, 16);
        } else if (line == "mode rename") {
            journal.mode = Mode::kRename;
        } else if (line == "mode copy") {
            journal.mode = Mode::kCopy;
        } else if (line.starts_with("old ")) {
            journal.oldFolder = Unescape(line.substr(4));
        } else if (line.starts_with("move ")) {
            const size_t tab = line.find('\t');
            if (tab == std::string_view::npos) {
                fine = false;
                return;
            }
            journal.moves.emplace_back(Unescape(line.substr(5, tab - 5)),
                                       Unescape(line.substr(tab + 1)));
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

bool TouchFile(const fs::path& path) {
    return WriteFileAtomically(path, "").empty();
}

// Moves every file of a rename plan out into the stage and marks that it is done; files that
// cannot move stay where they are.
void MoveOut(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& moves,
             std::vector<std::string>& problems) {
    std::error_code error;
    fs::create_directories(folder / kRenameStage, error);
    for (size_t i = 0; i < moves.size(); ++i) {
        const fs::path stage = StageOfMove(folder, i);
        if (Exists(stage) || !Exists(folder / moves[i].first)) continue;
        std::string why;
        if (!RenameNoReplace(folder / moves[i].first, stage, &why))
            problems.push_back(moves[i].first + ": " + why);
    }
    SyncFolder(folder);
    TouchFile(folder / kRenameStage / kMovedOutMark);
}

// Moves the staged files to their new names; one whose new name is taken goes back.
void MoveIn(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& moves,
            std::vector<std::string>& problems) {
    for (size_t i = 0; i < moves.size(); ++i) {
        const fs::path stage = StageOfMove(folder, i);
        if (!Exists(stage)) continue;
        std::string why;
        if (RenameNoReplace(stage, folder / moves[i].second, &why)) continue;
        problems.push_back(moves[i].first + ": " + why);
        RenameNoReplace(stage, folder / moves[i].first);
    }
}

// Puts every file of a rename plan back under its old name.
void MoveBack(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& moves,
              std::vector<std::string>& problems) {
    const bool movedOut = Exists(folder / kRenameStage / kMovedOutMark);
    if (movedOut) {
        // Files that already had their new names go back into the stage first.
        for (size_t i = 0; i < moves.size(); ++i) {
            const fs::path stage = StageOfMove(folder, i);
            if (Exists(stage) || Exists(folder / moves[i].first)) continue;
            if (Exists(folder / moves[i].second)) RenameNoReplace(folder / moves[i].second, stage);
        }
    }
    for (size_t i = 0; i < moves.size(); ++i) {
        const fs::path stage = StageOfMove(folder, i);
        if (!Exists(stage)) continue;
        std::string why;
        if (!RenameNoReplace(stage, folder / moves[i].first, &why))
            problems.push_back(moves[i].first + ": " + why);
    }
}

void RemoveStage(const fs::path& folder) {
    std::error_code error;
    const fs::path stage = folder / kRenameStage;
    // Whatever is still staged is kept where a person can find it rather than deleted.
    bool empty = true;
    for (fs::directory_iterator it(stage, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename() != kMovedOutMark) empty = false;
    }
    if (empty) fs::remove_all(stage, error);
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
    if (problems.empty() || !documentIsNew) {
        std::error_code error;
        fs::remove(AttachmentJournalOf(document), error);
    }
    return problems;
}

}  // namespace

void DocumentFingerprint::Add(std::string_view bytes) {
    for (const char c : bytes) {
        value_ ^= static_cast<unsigned char>(c);
        value_ *= 1099511628211ull;
    }
}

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
                                             const fs::path& newPath) {
    if (!document.hasAttachmentFolder || document.path.empty()) return;
    active_ = true;
    oldFolder_ = AttachmentFolderOf(document.path);
    newFolder_ = AttachmentFolderOf(newPath);
    std::error_code error;
    samePlace_ = fs::equivalent(oldFolder_, newFolder_, error) || oldFolder_ == newFolder_;
    // One listing of the folder for the whole save.
    for (std::string& file : ListAttachments(oldFolder_))
        filesById_[AttachmentIdOf(file)].push_back(std::move(file));
}

void AttachmentRenumbering::Item(int32_t oldId, int32_t newId, const std::string& itemName) {
    if (!active_) return;
    // Each file follows only the first item with its old ID, as the files do in place.
    const auto files = filesById_.find(oldId);
    if (files == filesById_.end()) return;
    for (const std::string& file : files->second) {
        std::string newName = AttachmentNewName(file, itemName, newId);
        if (samePlace_ && newName == file) {
            staying_.insert(file);
        } else {
            moves_.push_back({file, std::move(newName)});
        }
    }
    filesById_.erase(files);
}

std::string AttachmentRenumbering::Prepare(uint64_t documentFingerprint) {
    if (!active_) return {};
    // Names that stay (files of no item, and files that keep their name) are never taken.
    std::set<std::string> taken;
    if (samePlace_) {
        taken = staying_;
        for (const auto& [id, files] : filesById_)
            taken.insert(files.begin(), files.end());
    }
    std::vector<Move> planned;
    std::set<std::string> arriving;
    for (const Move& move : moves_) {
        if (taken.contains(move.to) || arriving.contains(move.to)) {
            problems_.push_back(move.from + ": " + move.to + " exists");
            if (samePlace_) taken.insert(move.from);
            continue;
        }
        arriving.insert(move.to);
        planned.push_back(move);
    }
    // A file whose move was refused keeps its name, which another move may have counted on.
    for (bool changed = true; changed && samePlace_;) {
        changed = false;
        for (auto it = planned.begin(); it != planned.end(); ++it) {
            if (!taken.contains(it->to)) continue;
            problems_.push_back(it->from + ": " + it->to + " exists");
            taken.insert(it->from);
            planned.erase(it);
            changed = true;
            break;
        }
    }
    moves_ = std::move(planned);
    if (samePlace_ && moves_.empty()) {
        active_ = false;
        return {};
    }

    Journal journal;
    journal.fingerprint = documentFingerprint;
    journal.mode = samePlace_ ? Mode::kRename : Mode::kCopy;
    journal.oldFolder = oldFolder_;
    if (!samePlace_) {
        const fs::path staging = StagingFolderOfCopy(newFolder_);
        DeleteFolderTree(staging);
        std::error_code error;
        if (!moves_.empty()) fs::create_directories(staging, error);
        for (const Move& move : moves_) {
            fs::copy_file(oldFolder_ / move.from, staging / move.to,
                          fs::copy_options::overwrite_existing, error);
            if (error) problems_.push_back(move.from + ": " + error.message());
        }
    }
    for (const Move& move : moves_)
        journal.moves.emplace_back(move.from, move.to);
    const fs::path journalPath =
        newFolder_.parent_path() / (newFolder_.filename().string() + ".journal");
    if (std::string error = WriteFileAtomically(journalPath, Serialize(journal)); !error.empty()) {
        if (!samePlace_) DeleteFolderTree(StagingFolderOfCopy(newFolder_));
        return error;
    }
    prepared_ = true;
    return {};
}

std::vector<std::string> AttachmentRenumbering::Apply() {
    if (!active_) return problems_;
    const fs::path journalPath =
        newFolder_.parent_path() / (newFolder_.filename().string() + ".journal");
    if (!samePlace_) {
        const fs::path staging = StagingFolderOfCopy(newFolder_);
        if (Exists(staging)) {
            ReplaceFolder(staging, newFolder_, problems_);
        } else {
            DeleteFolderTree(newFolder_);  // nothing stale in the target folder
        }
    } else {
        std::vector<std::pair<std::string, std::string>> moves;
        for (const Move& move : moves_)
            moves.emplace_back(move.from, move.to);
        MoveOut(oldFolder_, moves, problems_);
        MoveIn(oldFolder_, moves, problems_);
        RemoveStage(oldFolder_);
        SyncFolder(oldFolder_);
    }
    std::error_code error;
    fs::remove(journalPath, error);
    active_ = false;
    return problems_;
}

void AttachmentRenumbering::Abandon() {
    if (!prepared_) return;
    if (!samePlace_) DeleteFolderTree(StagingFolderOfCopy(newFolder_));
    std::error_code error;
    fs::remove(newFolder_.parent_path() / (newFolder_.filename().string() + ".journal"), error);
    active_ = false;
}

}  // namespace tessaro
