/*
 * Turns the result table's row lines into plain text for Copy and Export. TableTextForm collects
 * text rows of two cells. AddGridRow writes the number column and the results column of one grid
 * row side by side, both starting at the same text row, so one grid row can become several text
 * rows. CopyText fills one form for the whole selection and joins it at the end. WriteExport
 * empties the form after every grid row and hands each joined piece to a sink, which
 * WriteExportFile and ExportBytes supply. The form keeps its rows, parsed line and joined text
 * between calls so their storage is reused.
 */
#include "core/results/table_text.h"

#include <algorithm>

#include "core/common/file_io.h"
#include "core/text/language_texts.h"

namespace tessaro::results {

// Grows count_ until it covers index. A row past count_ that still exists from before a Clear is
// emptied and reused rather than reallocated. An index already below count_ returns its row
// untouched.
std::array<std::string, 2>& TableTextForm::At(std::size_t index) {
    while (count_ <= index) {
        if (count_ == rows_.size()) {
            rows_.emplace_back();
        } else {
            rows_[count_][0].clear();
            rows_[count_][1].clear();
        }
        ++count_;
    }
    return rows_[index];
}

// Always appends after the last counted row, since At(count_) extends the count by exactly one.
void TableTextForm::AddTextRow(std::string_view number, std::string_view results) {
    auto& row = At(count_);
    row[0].assign(number);
    row[1].assign(results);
}

// Both columns start at the same row, so the number lands beside the first result text. Example:
// one S line and three shown R lines from start 5 give the number in row 5 and results in rows 5
// to 7, so the total is 8. When no column produces anything, the total stays at start and nothing
// is added.
void TableTextForm::AddGridRow(const LineList& rowLines, bool numberColumn, bool resultColumn,
                               DetailLevel detail, const ResultTexts& texts) {
    const std::size_t start = count_;
    std::size_t total = start;
    if (numberColumn) total = std::max(total, ProduceNumber(rowLines, start));
    if (resultColumn) total = std::max(total, ProduceResults(rowLines, start, detail, texts));
    // Makes count_ cover the larger of the two column ends.
    if (total > 0) At(total - 1);
}

// Produces at most one row. It is taken from the first line that is not a C line, and its number
// cell is filled only when that line is an S line. With no such line it returns start unchanged.
std::size_t TableTextForm::ProduceNumber(const LineList& rowLines, std::size_t start) {
    std::size_t current = start;
    for (std::string_view line : rowLines) {
        const LineHead head = ReadLineHead(line);
        if (head.type == 'C') continue;
        if (head.type == 'S') {
            // An S line shorter than four characters would make substr throw std::out_of_range.
            At(current)[0].assign(line.substr(4));  // after "X#PS"
        } else {
            At(current);
        }
        ++current;
        break;
    }
    return current;
}

std::size_t TableTextForm::ProduceResults(const LineList& rowLines, std::size_t start,
                                          DetailLevel detail, const ResultTexts& texts) {
    std::size_t current = start;
    // Each V, D, R and L line shown makes one row, in line order. parsed_ and joined_ are reused
    // for every line.
    for (std::string_view line : rowLines) {
        const LineHead head = ReadLineHead(line);
        if (!head.isDisplayLine) continue;
        switch (head.type) {
            case 'V':
            case 'D': {
                ParseDisplayLine(line, texts, true, parsed_);
                auto& row = At(current);
                JoinedLineText(parsed_, row[1]);
                // Runs after ProduceNumber, so for a D line it removes any number already written
                // into this row. A V line keeps it.
                if (head.type == 'D') row[0].clear();
                ++current;
                break;
            }
            case 'R':
            case 'L': {
                // A line whose level is hidden at this detail level makes no row and does not
                // advance current.
                if (!LevelShown(head.level, detail)) break;
                ParseDisplayLine(line, texts, true, parsed_);
                JoinedLineText(parsed_, joined_);
                const bool unindented =
                    !parsed_.runs.empty() && parsed_.runs.front().style.Text == kUnindentedRun;
                // A line whose first run is styled kUnindentedRun starts at column 0. Every other
                // line is padded with IndentOf spaces for its level at this detail.
                const int indent = unindented ? 0 : IndentOf(parsed_.prop.Level, detail);
                auto& row = At(current);
                row[1].assign(static_cast<std::size_t>(indent), ' ');
                row[1] += joined_;
                row[0].clear();
                ++current;
                break;
            }
            default:
                break;  // N, S, C and the charts give no text
        }
    }
    return current;
}

// Parses afresh on each call, without the form's reused buffers, and adds no indentation.
std::string LineText(std::string_view line, const ResultTexts& texts) {
    return JoinedLineText(ParseDisplayLine(line, texts, true));
}

std::string CopyText(const ResultTable& table, std::int32_t firstRow, std::int32_t lastRow,
                     bool numberColumn, bool resultColumn, const ResultTexts& texts) {
    TableTextForm form;
    // Row 0 is never copied. If the range is empty after clamping (first above last), the loop
    // runs zero times and the result is an empty string.
    firstRow = std::max(firstRow, 1);
    lastRow = std::min(lastRow, table.RowCount() - 1);
    LineList rowLines;
    for (std::int32_t row = firstRow; row <= lastRow; ++row) {
        table.RowLines(row, rowLines);
        form.AddGridRow(rowLines, numberColumn, resultColumn, table.Options().detail, texts);
    }
    std::string text;
    for (std::size_t i = 0; i < form.Total(); ++i) {
        const auto& cells = form.Row(i);
        if (numberColumn) text += cells[0];
        // The tab appears only when both columns are copied. Example: rows ("1", "U") and ("", "
        // R") give "1\tU\r\n\t  R".
        if (numberColumn && resultColumn) text += '\t';
        if (resultColumn) text += cells[1];
        if (i + 1 < form.Total()) text += "\r\n";
    }
    return text;
}

std::string_view DelimiterText(ExportDelimiter delimiter) {
    // Any value other than Semicolon yields a tab.
    return delimiter == ExportDelimiter::Semicolon ? ";" : "\t";
}

std::string_view LineEndText(ExportLineEnd lineEnd) {
    switch (lineEnd) {
        case ExportLineEnd::Cr:
            return "\r";
        case ExportLineEnd::Lf:
            return "\n";
        case ExportLineEnd::CrLf:
            break;
    }
    // CrLf and any value outside the enumerators fall through to CR LF.
    return "\r\n";
}

void WriteExport(const ResultTable& table, const ExportFormat& format, const ResultTexts& texts,
                 const std::function<void(std::string_view)>& sink) {
    if (table.ShownItemCount() == 0) return;
    const std::string_view delimiter = DelimiterText(format.delimiter);
    const std::string_view lineEnd = LineEndText(format.lineEnd);
    std::string piece;
    bool first = true;
    // Every grid row makes text rows of its own, so the form is emptied after each.
    TableTextForm form;
    // first lives outside the lambda, so a line end goes before every row except the very first of
    // the whole export. Each piece therefore starts with a line end, and none follows the last
    // row.
    auto flush = [&] {
        piece.clear();
        for (std::size_t i = 0; i < form.Total(); ++i) {
            if (!first) piece += lineEnd;  // no line end after the last row
            first = false;
            const auto& cells = form.Row(i);
            piece += cells[0];
            piece += delimiter;
            piece += cells[1];
        }
        form.Clear();
        // A grid row that produced no text rows calls no sink.
        if (!piece.empty()) sink(piece);
    };
    form.AddTextRow(texts.Text(LanguageKey("No_3")), texts.Text(LanguageKey("Results_10")));
    flush();
    LineList rowLines;
    // Starts at row 1, as CopyText does, and always writes both columns.
    for (std::int32_t row = 1; row < table.RowCount(); ++row) {
        table.RowLines(row, rowLines);
        form.AddGridRow(rowLines, true, true, table.Options().detail, texts);
        flush();
    }
}

std::string WriteExportFile(const ResultTable& table, const ExportFormat& format,
                            const ResultTexts& texts, const std::filesystem::path& path) {
    AtomicFileWriter file(path);
    WriteExport(table, format, texts, [&file](std::string_view piece) { file.Write(piece); });
    // Returns whatever Commit reports for the writes made through the sink.
    return file.Commit();
}

std::string ExportBytes(const ResultTable& table, const ExportFormat& format,
                        const ResultTexts& texts) {
    std::string bytes;
    WriteExport(table, format, texts, [&bytes](std::string_view piece) { bytes += piece; });
    return bytes;
}

}  // namespace tessaro::results
