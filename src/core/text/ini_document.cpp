/*
 * Keeps an INI file in memory as a list of sections, each a list of key-value entries. Beside each
 * list sits a case-insensitive map from a name to its position in that list. Parse fills the
 * document leniently, and Fault judges whether Parse would drop anything. LoadCheckedIniFile runs
 * status, read, Fault and Parse in that order. Any erase shifts later positions, so it is followed
 * by a rebuild of the map concerned.
 */
#include "core/text/ini_document.h"

#include <system_error>

#include "core/common/file_io.h"

namespace tessaro {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

std::string_view WithoutByteOrderMark(std::string_view bytes) {
    if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
    return bytes;
}

}  // namespace

// The key is copied into the map before it is moved into the entry, and the map holds the entry's
// position, so entries and index must change together.
void IniDocument::Section::Add(std::string key, std::string value) {
    if (index.contains(key)) return;  // the first occurrence wins
    index.emplace(key, entries.size());
    entries.emplace_back(std::move(key), std::move(value));
}

// Called after an entry is erased, since every later entry moves down one place: with three
// entries and the second erased, the third's position drops from 2 to 1.
void IniDocument::Section::Reindex() {
    index.clear();
    for (size_t i = 0; i < entries.size(); ++i) index.emplace(entries[i].first, i);
}

// Each line is trimmed, and blank lines and comments are skipped. A repeated section header
// reopens the existing section, so its keys join the first one's and duplicates are still dropped.
IniDocument IniDocument::Parse(std::string_view bytes) {
    IniDocument document;
    Section* current = nullptr;
    ForEachLine(WithoutByteOrderMark(bytes), [&](std::string_view rawLine) {
        const std::string_view line = TrimSpaces(rawLine);
        if (line.empty() || line.front() == ';') return;
        if (line.front() == '[') {
            // The name runs up to the first ']' or, without one, to the line's end: "[ Main ]x"
            // and "[Main" both give "Main".
            const size_t close = line.find(']');
            const std::string_view name =
                TrimSpaces(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
            // FindOrAdd may grow sections_ and move every section, so the pointer is taken anew at
            // each header.
            current = &document.FindOrAdd(name);
            return;
        }
        if (current == nullptr) return;  // text before the first section belongs to nothing
        // Only the first '=' splits, so "a = b = c" gives key "a" and value "b = c".
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            current->Add(std::string(line), {});
            return;
        }
        const std::string_view key = TrimSpaces(line.substr(0, equals));
        if (key.empty()) return;
        current->Add(std::string(key), std::string(TrimSpaces(line.substr(equals + 1))));
    });
    return document;
}

std::optional<IniDocument> IniDocument::Load(const std::filesystem::path& path) {
    const auto bytes = ReadFileBytes(path);
    if (!bytes) return std::nullopt;
    return Parse(*bytes);
}

std::string IniDocument::Fault(std::string_view bytes) {
    bytes = WithoutByteOrderMark(bytes);
    if (bytes.find('\0') != std::string_view::npos)
        return "it holds NUL bytes (not 8-bit text, perhaps UTF-16)";
    std::string fault;
    bool inSection = false;
    ForEachLine(bytes, [&](std::string_view rawLine) {
        // Only lines before the first section header are judged; once a header or a fault is seen,
        // every later line is passed over.
        if (inSection || !fault.empty()) return;
        const std::string_view line = TrimSpaces(rawLine);
        if (line.empty() || line.front() == ';') return;
        if (line.front() == '[') {
            inSection = true;
            return;
        }
        // Example: "key=1" followed by "[Main]" yields this fault; a file of only comments and
        // blank lines yields none.
        fault = "it holds text before its first section";
    });
    return fault;
}

CheckedIniFile LoadCheckedIniFile(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // A missing file is checked for first, so it counts as an empty document, not as a problem.
    if (status.type() == std::filesystem::file_type::not_found) return {IniDocument(), {}};
    if (error) return {std::nullopt, "it cannot be reached (" + error.message() + ")"};
    if (!std::filesystem::is_regular_file(status)) return {std::nullopt, "it is not a file"};
    const auto bytes = ReadFileBytes(path);
    if (!bytes) return {std::nullopt, "it cannot be read"};
    if (std::string fault = IniDocument::Fault(*bytes); !fault.empty())
        return {std::nullopt, std::move(fault)};
    return {IniDocument::Parse(*bytes), {}};
}

std::string IniDocument::Serialize() const {
    std::string out;
    for (const Section& section : sections_) {
        // Sections after the first are set off by an empty line: [A] holding x=1, then an empty
        // [B], gives "[A]", "x=1", a blank line and "[B]", each ended by CR LF.
        if (!out.empty()) out += "\r\n";
        out += "[" + section.name + "]\r\n";
        // A key read from a line without '=' comes back as "key="; comments are not written, since
        // Parse never kept them.
        for (const auto& [key, value] : section.entries) out += key + "=" + value + "\r\n";
    }
    return out;
}

std::string IniDocument::Save(const std::filesystem::path& path) const {
    return WriteFileAtomically(path, Serialize());
}

std::vector<std::string> IniDocument::SectionNames() const {
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const Section& section : sections_) names.push_back(section.name);
    return names;
}

bool IniDocument::HasSection(std::string_view section) const { return Find(section) != nullptr; }

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    if (const Section* found = Find(section)) {
        names.reserve(found->entries.size());
        for (const auto& entry : found->entries) names.push_back(entry.first);
    }
    return names;
}

// The pointer is into the document; treat it as valid only until the document is next changed.
const std::vector<IniDocument::Entry>* IniDocument::Entries(std::string_view section) const {
    const Section* found = Find(section);
    return found ? &found->entries : nullptr;
}

std::optional<std::string> IniDocument::Value(std::string_view section, std::string_view key) const {
    const Section* found = Find(section);
    if (!found) return std::nullopt;
    const auto it = found->index.find(key);
    if (it == found->index.end()) return std::nullopt;
    return found->entries[it->second].second;
}

std::string IniDocument::ReadString(std::string_view section, std::string_view key,
                                    std::string_view fallback) const {
    auto value = Value(section, key);
    return value ? std::move(*value) : std::string(fallback);
}

void IniDocument::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
    Section& target = FindOrAdd(section);
    // An existing key keeps its place and its first spelling: writing "KEY" over a stored "key"
    // changes only the value.
    const auto it = target.index.find(key);
    if (it != target.index.end()) {
        target.entries[it->second].second = std::string(value);
        return;
    }
    target.Add(std::string(key), std::string(value));
}

void IniDocument::DeleteKey(std::string_view section, std::string_view key) {
    Section* found = Find(section);
    if (!found) return;
    const auto it = found->index.find(key);
    if (it == found->index.end()) return;
    found->entries.erase(found->entries.begin() + static_cast<std::ptrdiff_t>(it->second));
    found->Reindex();
}

void IniDocument::EraseSection(std::string_view section) {
    const auto it = sectionIndex_.find(section);
    if (it == sectionIndex_.end()) return;
    // Erasing shifts every later section down one place; ReindexSections makes the name map agree
    // again.
    sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(it->second));
    ReindexSections();
}

void IniDocument::ReplaceSection(std::string_view section, const std::vector<Entry>& entries) {
    Section& target = FindOrAdd(section);
    // The section keeps its position and stored name; both its lists are cleared together before
    // the new entries go in.
    target.entries.clear();
    target.index.clear();
    for (const auto& [key, value] : entries) target.Add(key, value);
}

IniDocument::Section* IniDocument::Find(std::string_view section) {
    const auto it = sectionIndex_.find(section);
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

const IniDocument::Section* IniDocument::Find(std::string_view section) const {
    const auto it = sectionIndex_.find(section);
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

IniDocument::Section& IniDocument::FindOrAdd(std::string_view section) {
    if (Section* found = Find(section)) return *found;
    // The map entry points at the position push_back is about to fill; the name is kept as given.
    sectionIndex_.emplace(std::string(section), sections_.size());
    sections_.push_back(Section{std::string(section), {}, {}});
    return sections_.back();
}

void IniDocument::ReindexSections() {
    sectionIndex_.clear();
    for (size_t i = 0; i < sections_.size(); ++i) sectionIndex_.emplace(sections_[i].name, i);
}

}  // namespace tessaro
