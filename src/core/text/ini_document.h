#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/ascii.h"

namespace tessaro {

// An INI file as the program's data files use it: sections and keys are case-insensitive,
// sections and keys keep their file order, values are raw 8-bit bytes. The first occurrence of
// a section or key wins, as with the system's profile functions. A line without "=" inside a
// section is a key with an empty value (the names file lists names that way). Lines starting
// with ";" are comments and are not kept. A UTF-8 byte-order mark at the start (editors on
// Windows put one there) is passed over.
class IniDocument {
public:
    using Entry = std::pair<std::string, std::string>;

    static IniDocument Parse(std::string_view bytes);
    // Nothing when the file cannot be read.
    static std::optional<IniDocument> Load(const std::filesystem::path& path);

    // Why the bytes are no INI file this class can take apart without losing anything, or an
    // empty string when they are one: a NUL byte (a UTF-16 file, binary data) or text before
    // the first section would be dropped by Parse and by the next save.
    static std::string Fault(std::string_view bytes);

    // The file's bytes, lines ended by CR LF.
    std::string Serialize() const;
    // Writes atomically; returns an empty string on success, otherwise what went wrong.
    std::string Save(const std::filesystem::path& path) const;

    std::vector<std::string> SectionNames() const;
    bool HasSection(std::string_view section) const;
    // Key names of the section in file order (empty when the section is missing).
    std::vector<std::string> KeyNames(std::string_view section) const;
    const std::vector<Entry>* Entries(std::string_view section) const;

    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;

    // Sets a value, adding the section at the end and the key at the end of its section.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void DeleteKey(std::string_view section, std::string_view key);
    void EraseSection(std::string_view section);
    // Rewrites one section with the given entries, keeping its place and every other section.
    void ReplaceSection(std::string_view section, const std::vector<Entry>& entries);

private:
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        std::map<std::string, size_t, CaseInsensitiveLess> index;
        void Add(std::string key, std::string value);
        void Reindex();
    };

    Section* Find(std::string_view section);
    const Section* Find(std::string_view section) const;
    Section& FindOrAdd(std::string_view section);
    void ReindexSections();

    std::vector<Section> sections_;
    std::map<std::string, size_t, CaseInsensitiveLess> sectionIndex_;
};

// A file the program keeps its own data in, read with care: `document` is empty when the file
// exists but cannot be read or is not understood, and `problem` then says why; such a file must
// not be written over, or what it holds is lost. A missing file is an empty document.
struct CheckedIniFile {
    std::optional<IniDocument> document;
    std::string problem;
};
CheckedIniFile LoadCheckedIniFile(const std::filesystem::path& path);

}  // namespace tessaro
