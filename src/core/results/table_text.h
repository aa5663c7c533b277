#pragma once

// The text form of the result table: what Copy puts on the clipboard and Export writes to a
// file. It reads the same row lines the screen draws, so the text shows what the screen shows
// at the table's detail level.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/results/display_markup.h"
#include "core/results/result_table.h"

namespace tessaro::results {

// A table of text rows with two cells: 0 the number column, 1 the results column. Emptied, it
// keeps its rows' room, so that the export, which empties it after every grid row, allocates
// next to nothing per row.
class TableTextForm {
public:
    // Adds the text form of one grid row for the painted columns, from left to right.
    void AddGridRow(const LineList& rowLines, bool numberColumn, bool resultColumn,
                    DetailLevel detail, const ResultTexts& texts);
    // A text row of its own (the export's header).
    void AddTextRow(std::string_view number, std::string_view results);

    std::size_t Total() const { return count_; }
    void Clear() { count_ = 0; }
    const std::array<std::string, 2>& Row(std::size_t index) const { return rows_[index]; }

private:
    std::size_t ProduceNumber(const LineList& rowLines, std::size_t start);
    std::size_t ProduceResults(const LineList& rowLines, std::size_t start, DetailLevel detail,
                               const ResultTexts& texts);
    // Row `index`, adding empty rows up to it.
    std::array<std::string, 2>& At(std::size_t index);

    std::vector<std::array<std::string, 2>> rows_;
    std::size_t count_ = 0;
    ParsedLine parsed_;   // the line being read; its room is kept
    std::string joined_;  // its text
};

// The text of one R, L, V or D line as the text form writes it (without indentation).
std::string LineText(std::string_view line, const ResultTexts& texts);

// Copy: the selected grid rows (first to last, 1-based) and columns, cells joined by a tab,
// text rows by CR LF, no line end after the last.
std::string CopyText(const ResultTable& table, std::int32_t firstRow, std::int32_t lastRow,
                     bool numberColumn, bool resultColumn, const ResultTexts& texts);

enum class ExportDelimiter : std::uint8_t { Tab, Semicolon };
enum class ExportLineEnd : std::uint8_t { CrLf, Cr, Lf };

struct ExportFormat {
    ExportDelimiter delimiter = ExportDelimiter::Tab;
    ExportLineEnd lineEnd = ExportLineEnd::CrLf;
};

std::string_view DelimiterText(ExportDelimiter delimiter);
std::string_view LineEndText(ExportLineEnd lineEnd);

// The bytes of an export file: empty when the table shows no measurement item; otherwise the
// header row ("No_3", "Results_10") and every grid row, cells joined by the delimiter, rows by
// the line end, none after the last.
// The export text piece by piece, row after row, each piece handed to `sink`: the same bytes
// as ExportBytes without ever holding the whole text, so a whole site's export needs no more
// memory than one row.
void WriteExport(const ResultTable& table, const ExportFormat& format, const ResultTexts& texts,
                 const std::function<void(std::string_view)>& sink);

// Writes the export file row by row through the atomic writer: an empty string on success,
// otherwise what went wrong (the old file then stays as it was).
std::string WriteExportFile(const ResultTable& table, const ExportFormat& format,
                            const ResultTexts& texts, const std::filesystem::path& path);

std::string ExportBytes(const ResultTable& table, const ExportFormat& format,
                        const ResultTexts& texts);

}  // namespace tessaro::results
