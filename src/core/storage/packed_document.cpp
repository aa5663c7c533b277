/*
 * Unpacks a ZIP archive holding a document and its attachment folder into the archive's own
 * folder, in three passes, each finished before the next starts. ListEntries reads the table of
 * contents and refuses unsafe names, symbolic links, duplicates and oversized or over-compressed
 * content. Extract writes every entry into a StagingFolder beside the target and checks each
 * length. Replacement then renames staged files into place and moves whatever they displace into a
 * second staging folder. On any failure the destructors undo the work: Replacement renames
 * everything back, then each StagingFolder removes itself with its contents.
 */
#include "core/storage/packed_document.h"

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "core/common/file_io.h"
#include "core/storage/attachments.h"
#include "core/text/language_texts.h"

namespace tessaro {
namespace fs = std::filesystem;
namespace {

// Calls zip_discard, which drops the archive without trying to write changes back; the archive is
// only ever opened read-only.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The entry's path below the archive's folder, or nothing when it would land elsewhere.
std::optional<fs::path> SafeEntryPath(std::string_view name) {
    // Refuses an empty name, a leading slash or backslash and a drive letter before any splitting.
    // For example "docs/./a.txt" becomes docs/a.txt, "a/../b" is refused, and "./" leaves no part
    // and is refused at the end.
    if (name.empty()) return std::nullopt;
    if (name.front() == '/' || name.front() == '\\') return std::nullopt;
    if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // a drive letter
    fs::path relative;
    size_t start = 0;
    // The loop runs while start <= size so the part after the last separator is taken too. For
    // "a/b" the parts are "a" and then "b", after which start passes the end.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (part.find('\0') != std::string_view::npos) return std::nullopt;
        if (!part.empty() && part != ".") relative /= std::string(part);
        start = end + 1;
    }
    if (relative.empty()) return std::nullopt;
    return relative;
}

UnpackResult Failed(std::string error) {
    UnpackResult result;
    result.outcome = UnpackResult::Outcome::kFailed;
    result.error = std::move(error);
    return result;
}

// Uses symlink_status, so a link counts as present even when it points nowhere. Any other failure
// to read the status counts as absent.
bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

// Changes only the ASCII letters A to Z; every other byte is left as it is.
std::string Lowercase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// One entry that passed ListEntries: its index in the archive, its checked relative path, whether
// its name ends in a separator, and the uncompressed size its header states.
struct Entry {
    zip_uint64_t index;
    fs::path relative;
    bool isFolder;
    zip_uint64_t size;
};

// Rounds up to whole megabytes. One byte gives "1 MB", and 3 MB plus one byte gives "4 MB".
std::string Megabytes(uint64_t bytes) {
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

// Reads the table of contents and refuses what must never be unpacked, before anything is
// written.
std::string ListEntries(zip_t* archive, const fs::path& archivePath, const fs::path& folder,
                        const StorageLimits& limits, std::vector<Entry>& entries) {
    // Lowercased so that an entry carrying the archive's own name is caught whatever the ASCII
    // case of either name.
    const std::string archiveName = Lowercase(archivePath.filename().string());
    std::unordered_set<std::string> files;
    uint64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* rawName = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
        if (rawName == nullptr) return "unreadable entry name in " + archivePath.string();
        const std::string_view name(rawName);
        const auto relative = SafeEntryPath(name);
        if (!relative) {
            return "refused entry '" + std::string(name) + "': it would be written outside " +
                   folder.string();
        }
        if (Lowercase(relative->generic_string()) == archiveName)
            return "refused entry '" + std::string(name) + "': it would replace the archive itself";
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // For a Unix entry, the high 16 bits of the external attributes hold its mode. 0170000
        // masks the file type, and 0120000 is the symbolic-link type. Entries from other systems,
        // and entries whose attributes cannot be read, pass this check.
        if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX && ((attributes >> 16) & 0170000) == 0120000) {
            return "refused entry '" + std::string(name) + "': a symbolic link";
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return "unreadable entry '" + std::string(name) + "'";
        total += stat.size;
        // Each entry and the running sum are held to maxUnpackedBytes using the sizes the headers
        // state; Extract later checks that the real bytes agree with them.
        if (stat.size > limits.maxUnpackedBytes || total > limits.maxUnpackedBytes) {
            return "refused: the archive expands to more than " +
                   Megabytes(limits.maxUnpackedBytes) + ", more than any document holds";
        }
        // name.back() is safe here because SafeEntryPath already refused empty names.
        const bool isFolder = name.back() == '/' || name.back() == '\\';
        // A second entry of one name would overwrite the first while unpacking, and the
        // document would seem missing from the archive.
        if (!isFolder && !files.insert(relative->lexically_normal().generic_string()).second)
            return "refused entry '" + std::string(name) + "': it is in the archive twice";
        entries.push_back({index, *relative, isFolder, stat.size});
    }
    std::error_code error;
    const uintmax_t packed = fs::file_size(archivePath, error);
    // The ratio counts only beyond 16 MB unpacked, and only when the archive's own size can be
    // read. The division is integral: 300 MB from a 1 MB archive gives 300, which is above the
    // default 200, so it is refused.
    constexpr uint64_t kSmallEnoughToIgnoreTheRatio = uint64_t{16} << 20;
    if (!error && total > kSmallEnoughToIgnoreTheRatio &&
        total / std::max<uintmax_t>(packed, 1) > limits.maxCompressionRatio) {
        return "refused: the archive expands " +
               std::to_string(total / std::max<uintmax_t>(packed, 1)) + " times its size (" +
               Megabytes(total) + "), as no document does";
    }
    return {};
}

// A hidden folder of our own beside the target, removed with everything in it at the end.
class StagingFolder {
public:
    // The name joins a process-wide counter with the low 24 bits of this object's address. If such
    // a folder already exists, create_directory returns false, Created() is false, and nothing is
    // removed later.
    explicit StagingFolder(const fs::path& folder) {
        static std::atomic<unsigned> counter{0};
        path_ = folder / (".tessaro-unpack-" + std::to_string(counter++) + "-" +
                          std::to_string(reinterpret_cast<uintptr_t>(this) & 0xffffff));
        std::error_code error;
        created_ = fs::create_directory(path_, error) && !error;
    }
    // Removes the folder only when this object made it, so a folder that was already there under
    // that name is left alone.
    ~StagingFolder() {
        std::error_code error;
        if (created_) fs::remove_all(path_, error);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    bool Created() const { return created_; }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
    bool created_ = false;
};

// Writes every entry below the staging folder, checking sizes and checksums.
std::string Extract(zip_t* archive, const std::vector<Entry>& entries, const fs::path& staging,
                    const StorageLimits& limits) {
    // Counts the bytes actually read across all entries, so the limit holds even when headers
    // understate sizes.
    uint64_t total = 0;
    std::error_code error;
    for (const Entry& entry : entries) {
        const fs::path target = staging / entry.relative;
        if (entry.isFolder) {
            fs::create_directories(target, error);
            if (error) return "cannot unpack " + entry.relative.string() + ": " + error.message();
            continue;
        }
        fs::create_directories(target.parent_path(), error);
        if (error) return "cannot unpack " + entry.relative.string() + ": " + error.message();
        // The entry is read decompressed through libzip; the unique_ptr closes it on every return
        // path.
        std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, entry.index, 0));
        if (!file) return "cannot read entry " + entry.relative.string();
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot write " + entry.relative.string();
        uint64_t written = 0;
        std::vector<char> buffer(1 << 16);
        while (true) {
            // A failed checksum shows as a read error at the end of the entry.
            const zip_int64_t read = zip_fread(file.get(), buffer.data(), buffer.size());
            if (read < 0) return "damaged entry " + entry.relative.string();
            if (read == 0) break;
            written += static_cast<uint64_t>(read);
            total += static_cast<uint64_t>(read);
            // Stops as soon as an entry grows past its stated size, before the extra block is
            // written.
            if (written > entry.size || total > limits.maxUnpackedBytes)
                return "damaged entry " + entry.relative.string() + ": longer than it says";
            out.write(buffer.data(), read);
        }
        // A read of zero before the stated size is reached means the entry ended early.
        if (written != entry.size)
            return "damaged entry " + entry.relative.string() + ": shorter than it says";
        // Flushes before the stream closes so that a failed write is reported here instead of
        // being lost.
        if (!out.flush()) return "cannot write " + entry.relative.string();
    }
    return {};
}

// Moves the staged files into place. Every file or folder that makes way is kept aside until
// the end, and comes back when anything fails; nothing is ever written through a symbolic
// link.
class Replacement {
public:
    // aside_ is a second staging folder in the target folder, where displaced files wait. Members
    // are destroyed after the destructor body, so RollBack still finds them there. On success,
    // aside_'s destructor deletes the old files for good.
    Replacement(const fs::path& folder, const fs::path& staging)
        : folder_(folder), staging_(staging), aside_(folder) {}
    ~Replacement() {
        if (!succeeded_) RollBack();
    }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // replacedFolder: a folder (relative) that is replaced as a whole, not merged.
    std::string Run(const std::vector<Entry>& entries, const fs::path& replacedFolder) {
        // A unit is one path renamed in a single step: either the whole replaced folder, or one
        // file.
        struct Unit {
            fs::path relative;
            bool whole;
        };
        std::vector<Unit> units;
        // The replaced folder is one unit, and every entry whose first path part equals it is
        // skipped. The staged folder therefore replaces the old one in a single rename instead of
        // merging into it.
        if (!replacedFolder.empty()) units.push_back({replacedFolder, true});
        for (const Entry& entry : entries) {
            if (entry.isFolder) continue;
            if (!replacedFolder.empty() && *entry.relative.begin() == replacedFolder) continue;
            units.push_back({entry.relative, false});
        }
        // Every way is checked before the first change, so a refusal here leaves the target folder
        // untouched.
        for (const Unit& unit : units) {
            if (std::string problem = CheckWay(unit.relative, unit.whole); !problem.empty())
                return problem;
        }
        if (!aside_.Created()) return "cannot create a folder in " + folder_.string();
        // Folder entries are made in the target first so that empty folders from the archive
        // appear too; each folder made is recorded for rollback.
        for (const Entry& entry : entries) {
            if (!entry.isFolder) continue;
            if (!replacedFolder.empty() && *entry.relative.begin() == replacedFolder) continue;
            if (std::string problem = MakeFolders(folder_ / entry.relative); !problem.empty())
                return problem;
        }
        for (const Unit& unit : units) {
            if (std::string problem = Place(unit.relative); !problem.empty()) return problem;
        }
        SyncFolder(folder_);
        // succeeded_ is set only after every placement, so any earlier return lets the destructor
        // roll back.
        succeeded_ = true;
        return {};
    }

private:
    // Every folder between the target folder and the file must be a real folder.
    std::string CheckWay(const fs::path& relative, bool whole) const {
        // Walks the path's folders from the top, so for docs/img/a.png it looks at folder/docs and
        // then folder/docs/img. The first missing folder ends the check, since nothing beneath it
        // exists to be a link.
        fs::path current = folder_;
        const fs::path parent = relative.parent_path();
        for (const fs::path& part : parent) {
            current /= part;
            std::error_code error;
            const fs::file_status status = fs::symlink_status(current, error);
            if (status.type() == fs::file_type::not_found) return {};
            if (status.type() == fs::file_type::symlink)
                return "refused: " + current.string() + " is a symbolic link";
            if (status.type() != fs::file_type::directory)
                return "cannot unpack into " + current.string() + ": not a folder";
        }
        std::error_code error;
        // A file may take the place of a file or a link, but not of a folder. A whole unit may
        // replace a folder, because the folder is moved aside first.
        if (!whole &&
            fs::symlink_status(folder_ / relative, error).type() == fs::file_type::directory)
            return "cannot unpack " + relative.string() + ": a folder of that name is there";
        return {};
    }

    // Climbs from target until it reaches folder_ or an existing path, then creates the missing
    // folders top-down. Each folder made goes into created_ so RollBack can remove it. Nothing is
    // made when target already exists.
    std::string MakeFolders(const fs::path& target) {
        std::vector<fs::path> missing;
        for (fs::path current = target; current != folder_ && !Exists(current);
             current = current.parent_path()) {
            missing.push_back(current);
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            std::error_code error;
            if (!fs::create_directory(*it, error) || error) return "cannot create " + it->string();
            created_.push_back(*it);
        }
        return {};
    }

    std::string Place(const fs::path& relative) {
        const fs::path target = folder_ / relative;
        const fs::path staged = staging_ / relative;
        if (std::string problem = MakeFolders(target.parent_path()); !problem.empty())
            return problem;
        std::error_code error;
        // Anything at the target, a dangling link included, moves aside under a numbered name: the
        // first becomes 0 inside aside_, the next 1.
        if (Exists(target)) {
            const fs::path keep = aside_.Path() / std::to_string(keptAside_.size());
            fs::rename(target, keep, error);  // a link itself moves, never what it points to
            if (error) return "cannot replace " + target.string() + ": " + error.message();
            keptAside_.push_back({target, keep});
        }
        // When nothing is staged for a unit, for example an attachment folder absent from the
        // archive, the old one is only moved aside and is deleted with aside_ on success.
        if (!Exists(staged)) return {};
        fs::rename(staged, target, error);
        if (error) return "cannot unpack " + target.string() + ": " + error.message();
        placed_.push_back({target, staged});
        return {};
    }

    // Undoes in reverse order: placed files go back into staging, displaced ones return to their
    // places, then the folders that were made are removed, deepest first. Errors are ignored so
    // every step is still tried.
    void RollBack() {
        std::error_code error;
        for (auto it = placed_.rbegin(); it != placed_.rend(); ++it)
            fs::rename(it->first, it->second, error);
        for (auto it = keptAside_.rbegin(); it != keptAside_.rend(); ++it)
            fs::rename(it->second, it->first, error);
        for (auto it = created_.rbegin(); it != created_.rend(); ++it)
            fs::remove(*it, error);  // only when empty
    }

    fs::path folder_;
    fs::path staging_;
    StagingFolder aside_;
    std::vector<std::pair<fs::path, fs::path>> placed_;     // target, staged
    std::vector<std::pair<fs::path, fs::path>> keptAside_;  // target, where it waits
    std::vector<fs::path> created_;
    bool succeeded_ = false;
};

}  // namespace

bool IsPackedDocumentPath(const fs::path& path) {
    const std::string extension = path.extension().string();
    // Only these two spellings match; ".Tsrx", for one, does not.
    return extension == ".TSRX" || extension == ".tsrx";
}

// Drops the last character, so "report.tsrx" gives "report.tsr". An empty path stays empty.
fs::path PackedDocumentTarget(const fs::path& archive) {
    std::string text = archive.string();
    if (!text.empty()) text.pop_back();
    return fs::path(text);
}

std::string OverwriteQuestion(const fs::path& document, const TextLookup& texts) {
    // The file name, a run of spaces, then the looked-up question text.
    return document.filename().string() + "        " + texts(LanguageKey("msgOverWriteFile_50"));
}

UnpackResult UnpackDocument(const fs::path& archivePath,
                            const std::function<bool(const fs::path& existing)>& confirmOverwrite,
                            const StorageLimits& limits) {
    const fs::path document = PackedDocumentTarget(archivePath);
    // Everything unpacks beside the archive; a bare file name means the current folder.
    const fs::path folder =
        archivePath.parent_path().empty() ? fs::path(".") : archivePath.parent_path();

    int openError = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(archivePath.string().c_str(), ZIP_RDONLY, &openError));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        UnpackResult result =
            Failed("cannot open " + archivePath.string() + ": " + zip_error_strerror(&error));
        zip_error_fini(&error);
        return result;
    }

    std::vector<Entry> entries;
    // The table of contents is checked before the user is asked or anything is written.
    if (std::string refusal = ListEntries(archive.get(), archivePath, folder, limits, entries);
        !refusal.empty()) {
        return Failed(std::move(refusal));
    }

    std::error_code error;
    const bool replacing = Exists(document);
    // With no callback, an existing document is never replaced and the result is kDeclined.
    if (replacing && (!confirmOverwrite || !confirmOverwrite(document))) {
        UnpackResult result;
        result.outcome = UnpackResult::Outcome::kDeclined;
        return result;
    }

    // Declared before the Replacement, so it is destroyed after it. A rollback can therefore move
    // placed files back into staging before staging is removed.
    StagingFolder staging(folder);
    if (!staging.Created()) return Failed("cannot create a folder in " + folder.string());
    if (std::string problem = Extract(archive.get(), entries, staging.Path(), limits);
        !problem.empty()) {
        return Failed(std::move(problem));
    }
    // Closes the archive before the renames begin; nothing more is read from it.
    archive.reset();

    // The old files make way only now; whatever fails puts them back.
    const fs::path attachments = AttachmentFolderOf(document);
    Replacement replacement(folder, staging.Path());
    if (std::string problem =
            replacement.Run(entries, replacing ? attachments.filename() : fs::path());
        !problem.empty()) {
        return Failed(std::move(problem));
    }

    UnpackResult result;
    result.document = document;
    // An archive may unpack cleanly yet lack the document its name points to. That counts as a
    // failure with a message to show, and the unpacked files stay in place.
    if (!fs::exists(document, error)) {
        result.outcome = UnpackResult::Outcome::kFailed;
        result.messageKey = LanguageKey("msgFileNotExist_35");
        result.error = document.string() + " is not in the archive";
    }
    return result;
}

}  // namespace tessaro
