#pragma once

// The first sheet of an Office Open XML workbook (.xlsx), read and written without a
// spreadsheet program: only cell values matter, as text or number.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaro::workbook {

struct CellValue {
    enum class Kind { Empty, Text, Number };
    Kind kind = Kind::Empty;
    std::string text;   // Windows-1252 bytes (Text)
    double number = 0;  // (Number)

    static CellValue Text(std::string value) { return {Kind::Text, std::move(value), 0}; }
    static CellValue Number(double value) { return {Kind::Number, {}, value}; }
    bool operator==(const CellValue&) const = default;
};

class Sheet {
public:
    // Rows and columns count from 1.
    const CellValue& Cell(int row, int column) const;
    void Set(int row, int column, CellValue value);
    int RowCount() const { return rows_; }        // the last row holding a cell
    int ColumnCount() const { return columns_; }  // the last column holding a cell
    std::size_t CellCount() const { return cells_.size(); }

private:
    std::map<std::pair<int, int>, CellValue> cells_;
    int rows_ = 0;
    int columns_ = 0;
};

struct WorkbookRead {
    std::optional<Sheet> sheet;
    std::string error;  // what went wrong when there is no sheet
};

// Reads the workbook's first sheet from the bytes of the file. Bad input gives an error, never
// a crash; sizes are bounded so that a small file cannot expand without end.
WorkbookRead ReadWorkbookBytes(std::string_view bytes);
WorkbookRead ReadWorkbook(const std::filesystem::path& path);

// A zip package of these parts (name, bytes) in this order; empty when it could not be built.
std::string ZipPackage(std::span<const std::pair<const char*, std::string_view>> parts);
// UTF-8 text escaped for an XML element or attribute (characters XML forbids left out).
std::string XmlText(std::string_view utf8);
// "A", "B", ... "Z", "AA": the letters of a column counted from 1.
std::string SheetColumnName(int column);

// A workbook of one sheet: its worksheet XML, the sheet's name and, when not empty, a
// stylesheet the cells refer to. Empty when it could not be built.
std::string WorkbookPackage(std::string_view sheetXml, std::string_view sheetName,
                            std::string_view stylesXml);
// Hands out the text of a part piece by piece while the archive is written, so that a long
// sheet is never whole in memory: appends the next piece to `out` and returns false, appending
// nothing, once the text has ended.
using PartText = std::function<bool(std::string& out)>;
// About how much text a part's pieces should add up to before the archive takes them.
inline constexpr std::size_t kPartChunkBytes = std::size_t{64} << 10;

// The workbook WorkbookPackage builds, written into `path` as its worksheet XML comes from
// `sheetXml`; replaced as a whole or not at all. An empty string on success, otherwise what
// went wrong.
std::string WriteWorkbookPackage(const std::filesystem::path& path, const PartText& sheetXml,
                                 std::string_view sheetName, std::string_view stylesXml);

// A workbook of one sheet holding these cells; empty when it could not be built.
std::string WorkbookBytes(const Sheet& sheet);
// Written as a whole or not at all; an empty string on success, otherwise what went wrong.
std::string WriteWorkbook(const std::filesystem::path& path, const Sheet& sheet);

}  // namespace tessaro::workbook
