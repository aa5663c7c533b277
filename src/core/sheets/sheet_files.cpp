/*
 * Writes a MeasurementSheet as a CSV or XLSX file, chosen by the path's extension in any letter
 * case. CSV starts with a byte order mark and the title row, then takes each row from ForEachRow
 * and passes it line by line to a write callback, here an AtomicFileWriter whose Commit gives the
 * result. XLSX comes from SheetXmlPieces, which moves through Head, Rows and Done and yields the
 * worksheet XML in pieces of about kPartChunkBytes; WorkbookBytes gathers them into one string,
 * while WriteSheetFile hands them to the package writer as they are made.
 */
#include "core/sheets/sheet_files.h"

#include <algorithm>

#include "core/common/file_io.h"
#include "core/common/number_text.h"
#include "core/workbook/xlsx_workbook.h"

namespace tessaro::sheets {

namespace {

using Kind = SheetCell::Kind;

std::string NumberText(double value) {
    return GeneralNumberText(value, 15);
}

// A field as RFC 4180 has it: quoted when it holds the separator, a quote or a line end.
void AppendCsvField(std::string& out, std::string_view text, char separator) {
    // Example with ',': a"b,c becomes "a""b,c"; with ';' the text "1,5" needs no quotes.
    if (text.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// Only numbers are formatted here, with the dialect's decimal mark; dates and times go out as
// their texts, and an empty cell as an empty field.
std::string CsvCell(const SheetCell& cell, const CsvDialect& dialect) {
    if (cell.kind != Kind::Number) return cell.text;
    std::string text = NumberText(cell.number);
    if (dialect.decimal != '.') std::replace(text.begin(), text.end(), '.', dialect.decimal);
    return text;
}

// Styles by index: 0 plain, 1 the bold title, 2 a date, 3 a time.
constexpr std::string_view kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"hh:mm\"/></numFmts>"
    "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
    "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
    "</cellStyleXfs>"
    "<cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
    "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
    "applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
    "applyNumberFormat=\"1\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

// Empty cells write no element, so rows stay sparse; the reference is column name plus row number.
// Numbers, dates and times all write their number, and only the style differs: 2 for dates, 3 for
// times.
void AppendXmlCell(std::string& xml, const std::string& column, std::string_view row,
                   const SheetCell& cell, bool title) {
    if (cell.kind == Kind::Empty) return;
    xml += "<c r=\"";
    xml += column;
    xml += row;
    switch (cell.kind) {
        case Kind::Empty:
            return;
        case Kind::Number:
            xml += "\"><v>";
            break;
        case Kind::Date:
            xml += "\" s=\"2\"><v>";
            break;
        case Kind::Time:
            xml += "\" s=\"3\"><v>";
            break;
        case Kind::Text:
            // Text goes inline, escaped by XmlText and with spaces kept; a title also gets the
            // bold style 1.
            xml += title ? "\" s=\"1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                         : "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">";
            xml += workbook::XmlText(cell.text);
            xml += "</t></is></c>";
            return;
    }
    xml += NumberText(cell.number);
    xml += "</v></c>";
}

}  // namespace

// German uses a comma for decimals, so the separator becomes ';' and numbers stay unquoted; every
// other language key gets ',' and '.'.
CsvDialect CsvDialectFor(std::string_view languageKey) {
    if (languageKey == "DEUTSCH") return {';', ','};
    return {',', '.'};
}

bool WriteCsv(MeasurementSheet& sheet, const CsvDialect& dialect,
              const std::function<bool(std::string_view)>& write) {
    // The byte order mark tells spreadsheet programs the text is UTF-8.
    std::string line = "\xEF\xBB\xBF";
    // Shared by the title row (strings) and data rows (cells), with `textOf` giving each field's
    // text.
    const auto appendRow = [&](const auto& cells, const auto& textOf) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c > 0) line += dialect.separator;
            AppendCsvField(line, textOf(cells[c]), dialect.separator);
        }
        line += "\r\n";
    };
    appendRow(sheet.Titles(), [](const std::string& title) { return title; });
    // Each row is one write call; a false from `write` stops the rows and makes the result false.
    if (!write(line)) return false;
    return sheet.ForEachRow([&](const std::vector<SheetCell>& row) {
        line.clear();
        appendRow(row, [&](const SheetCell& cell) { return CsvCell(cell, dialect); });
        return write(line);
    });
}

namespace {

// The worksheet XML, handed out in pieces of about workbook::kPartChunkBytes so that the archive
// can take it while the rows are made: a whole site's sheet is many times the document.
class SheetXmlPieces {
public:
    explicit SheetXmlPieces(MeasurementSheet& sheet) : sheet_(sheet) {
        // Column names are made once, from a 1-based index for each title.
        for (std::size_t c = 0; c < sheet.Titles().size(); ++c)
            columns_.push_back(workbook::SheetColumnName(static_cast<int>(c + 1)));
    }

    // Each call appends one piece to `xml` and returns true; after the closing tags it returns
    // false.
    bool Next(std::string& xml) {
        switch (stage_) {
            case Stage::Head:
                Head(xml);
                // Rewinding here makes the rows start from the first line, wherever NextRow was
                // left.
                sheet_.Rewind();
                stage_ = Stage::Rows;
                return true;
            case Stage::Rows: {
                // `xml` may already hold earlier pieces when the whole text is wanted.
                const std::size_t start = xml.size();
                // Rows are added until this piece reaches the chunk size, so a piece can overshoot
                // by one row.
                while (xml.size() - start < workbook::kPartChunkBytes) {
                    if (!sheet_.NextRow(row_)) {
                        xml += "</sheetData></worksheet>";
                        stage_ = Stage::Done;
                        return true;
                    }
                    // rowNumber_ starts at 1, the title row, so data rows are numbered from 2.
                    const std::string number = std::to_string(++rowNumber_);
                    xml += "<row r=\"";
                    xml += number;
                    xml += "\">";
                    for (std::size_t c = 0; c < row_.size(); ++c)
                        AppendXmlCell(xml, columns_[c], number, row_[c], false);
                    xml += "</row>";
                }
                return true;
            }
            case Stage::Done:
                break;
        }
        return false;
    }

private:
    void Head(std::string& xml) const {
        const std::vector<std::string>& titles = sheet_.Titles();
        xml +=
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
            "activePane=\"bottomLeft\" state=\"frozen\"/></sheetView></sheetViews><cols>";
        for (std::size_t c = 0; c < titles.size(); ++c) {
            // The column's character count plus 2, capped at 60; the frozen pane above keeps the
            // title row in view.
            const std::size_t width = std::min<std::size_t>(sheet_.Widths()[c] + 2, 60);
            xml += "<col min=\"" + std::to_string(c + 1) + "\" max=\"" + std::to_string(c + 1) +
                   "\" width=\"" + std::to_string(width) + "\" customWidth=\"1\"/>";
        }
        xml += "</cols><sheetData><row r=\"1\">";
        for (std::size_t c = 0; c < titles.size(); ++c)
            AppendXmlCell(xml, columns_[c], "1", SheetCell{Kind::Text, titles[c], 0}, true);
        xml += "</row>";
    }

    enum class Stage { Head, Rows, Done };
    MeasurementSheet& sheet_;
    std::vector<std::string> columns_;
    std::vector<SheetCell> row_;
    std::size_t rowNumber_ = 1;
    Stage stage_ = Stage::Head;
};

}  // namespace

std::string WorkbookBytes(MeasurementSheet& sheet) {
    SheetXmlPieces pieces(sheet);
    std::string xml;
    // `xml` is never cleared between calls, so the whole worksheet is built before packaging.
    while (pieces.Next(xml)) {
    }
    return workbook::WorkbookPackage(xml, "Measurements", kStyles);
}

std::string WriteSheetFile(MeasurementSheet& sheet, const std::filesystem::path& path,
                           const CsvDialect& dialect) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".xlsx") {
        // The pieces go to WriteWorkbookPackage through a callback instead of as one string.
        SheetXmlPieces pieces(sheet);
        return workbook::WriteWorkbookPackage(
            path, [&pieces](std::string& xml) { return pieces.Next(xml); }, "Measurements",
            kStyles);
    }
    // Any other extension writes nothing and returns this message.
    if (extension != ".csv") return "the file name must end in .xlsx or .csv";
    AtomicFileWriter file(path);
    WriteCsv(sheet, dialect, [&file](std::string_view piece) { return file.Write(piece); });
    // The text returned comes from Commit.
    return file.Commit();
}

}  // namespace tessaro::sheets
