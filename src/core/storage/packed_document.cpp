#include "core/storage/packed_document.h"

#include <zip.h>

#include <fstream>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "core/storage/attachments.h"
#include "core/text/language_texts.h"

namespace tessaro {
namespace fs = std::filesystem;
namespace {

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The entry's path below the archive's folder, or nothing when it would land elsewhere.
std::optional<fs::path> SafeEntryPath(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (name.front() == '/' || name.front() == '\\') return std::nullopt;
    if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // a drive letter
    fs::path relative;
    size_t start = 0;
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

}  // namespace

bool IsPackedDocumentPath(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".TSRX" || extension == ".tsrx";
}

fs::path PackedDocumentTarget(const fs::path& archive) {
    std::string text = archive.string();
    if (!text.empty()) text.pop_back();
    return fs::path(text);
}

std::string OverwriteQuestion(const fs::path& document, const TextLookup& texts) {
    return document.filename().string() + "        " + texts(LanguageKey("msgOverWriteFile_50"));
}

UnpackResult UnpackDocument(const fs::path& archivePath,
                            const std::function<bool(const fs::path& existing)>& confirmOverwrite) {
    const fs::path document = PackedDocumentTarget(archivePath);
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

    struct Entry {
        zip_uint64_t index;
        fs::path relative;
        bool isFolder;
    };
    std::vector<Entry> entries;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName =
            zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (rawName == nullptr) return Failed("unreadable entry name in " + archivePath.string());
        const std::string_view name(rawName);
        const auto relative = SafeEntryPath(name);
        if (!relative) {
            return Failed("refused entry '" + std::string(name) +
                          "': it would be written outside " + folder.string());
        }
        const bool isFolder = name.back() == '/' || name.back() == '\\';
        entries.push_back({static_cast<zip_uint64_t>(i), *relative, isFolder});
    }

    std::error_code error;
    if (fs::exists(document, error)) {
        if (!confirmOverwrite || !confirmOverwrite(document)) {
            UnpackResult result;
            result.outcome = UnpackResult::Outcome::kDeclined;
            return result;
        }
        DeleteFolderTree(AttachmentFolderOf(document));
    }

    for (const Entry& entry : entries) {
        const fs::path target = folder / entry.relative;
        if (entry.isFolder) {
            fs::create_directories(target, error);
            continue;
        }
        fs::create_directories(target.parent_path(), error);
        // A symbolic link at the target would redirect the write; it is replaced by the file.
        if (fs::is_symlink(target, error)) fs::remove(target, error);
        std::unique_ptr<zip_file_t, ZipFileCloser> file(
            zip_fopen_index(archive.get(), entry.index, 0));
        if (!file) return Failed("cannot read entry " + entry.relative.string());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out) return Failed("cannot write " + target.string());
        char buffer[1 << 15];
        while (true) {
            const zip_int64_t read = zip_fread(file.get(), buffer, sizeof buffer);
            if (read < 0) return Failed("damaged entry " + entry.relative.string());
            if (read == 0) break;
            out.write(buffer, static_cast<std::streamsize>(read));
        }
        if (!out.flush()) return Failed("cannot write " + target.string());
    }

    UnpackResult result;
    result.document = document;
    if (!fs::exists(document, error)) {
        result.outcome = UnpackResult::Outcome::kFailed;
        result.messageKey = LanguageKey("msgFileNotExist_35");
        result.error = document.string() + " is not in the archive";
    }
    return result;
}

}  // namespace tessaro
