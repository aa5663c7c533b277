/*
 * Reads the first sheet of an xlsx workbook into a Sheet and writes a one-sheet workbook back out.
 * Reading opens the zip from memory and finds the first sheet through workbook.xml and its
 * relationships, falling back to xl/worksheets/sheet1.xml. It then loads the shared strings and
 * parses the sheet with expat, through small XmlParser subclasses that each keep only what they
 * need. Writing builds the fixed parts as text, then either zips everything in memory or streams
 * the sheet's XML piece by piece through libzip callbacks into a file. That file replaces the
 * target only once the archive is complete. Text is converted between the sheet's 8-bit text and
 * the file's UTF-8 on both paths.
 */
#include "core/workbook/xlsx_workbook.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/common/code_page.h"
#include "core/common/file_io.h"
#include "core/results/units.h"

namespace tessaro::workbook {
namespace {

// Caps one unpacked part; it also keeps a part's length within the int that XML_Parse takes.
constexpr std::size_t kMaxEntryBytes = 64u << 20;  // one XML part, unpacked
// Up to 1,048,576 cells per read sheet; beyond that SheetPart stops storing and reports a failure.
constexpr std::size_t kMaxCells = 1u << 20;
constexpr int kMaxRow = 1048576;  // the format's own limits
constexpr int kMaxColumn = 16384;

// Sheet::Cell returns a reference to this for any absent cell, so the reference stays valid.
const CellValue kEmpty{};

// ---- text ----

std::string XmlEscaped(std::string_view utf8) {
    std::string out;
    // Works byte by byte on UTF-8: bytes of 0x80 and above pass through, since the cast to
    // unsigned char keeps them out of the control range. Apostrophes are left as they are; every
    // attribute written here is in double quotes.
    for (const char c : utf8) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // Control characters are not allowed in XML 1.0; tab and line ends are.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                    continue;
                out += c;
        }
    }
    return out;
}

// Drops a namespace prefix, so "r:id" is matched as "id" and "x:row" as "row".
std::string_view LocalName(const XML_Char* name) {
    std::string_view view(name);
    const std::size_t colon = view.rfind(':');
    return colon == std::string_view::npos ? view : view.substr(colon + 1);
}

const XML_Char* Attribute(const XML_Char** attributes, std::string_view wanted) {
    // Expat hands attributes as a null-ended array of name and value pairs, hence the step of two;
    // matching is on local names and is case-sensitive.
    for (int i = 0; attributes[i] != nullptr; i += 2) {
        if (LocalName(attributes[i]) == wanted) return attributes[i + 1];
    }
    return nullptr;
}

// "BC12" -> column 55, row 12; nothing for anything else.
std::optional<std::pair<int, int>> CellReference(std::string_view reference) {
    int column = 0;
    std::size_t i = 0;
    // Only capital letters count as column letters. The check inside the loop stops the sum before
    // it can overflow on a long run of letters; "XFD" is 24*676+6*26+4 = 16384, the last column.
    while (i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z') {
        column = column * 26 + (reference[i] - 'A' + 1);
        if (column > kMaxColumn) return std::nullopt;
        ++i;
    }
    int row = 0;
    // The digits must fill the rest exactly: "A0", "A12x", "12" and "a1" are all rejected.
    const auto [end, error] =
        std::from_chars(reference.data() + i, reference.data() + reference.size(), row);
    if (column == 0 || error != std::errc() || end != reference.data() + reference.size() ||
        row < 1 || row > kMaxRow)
        return std::nullopt;
    return std::pair{row, column};
}

// ---- XML parts ----

class XmlParser {
public:
    virtual ~XmlParser() = default;
    // An empty string when the text is well-formed.
    std::string Parse(std::string_view xml, std::string_view part) {
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
            XML_ParserCreate("UTF-8"), XML_ParserFree);
        if (!parser) return "out of memory";
        // Expat passes this object back to the static handlers, which forward to the virtual On*
        // methods.
        XML_SetUserData(parser.get(), this);
        XML_SetElementHandler(parser.get(), &Start, &End);
        XML_SetCharacterDataHandler(parser.get(), &Characters);
        const bool ok =
            XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
        if (!ok)
            return std::string(part) + ": " + XML_ErrorString(XML_GetErrorCode(parser.get())) +
                   " (line " + std::to_string(XML_GetCurrentLineNumber(parser.get())) + ")";
        return failure_.empty() ? std::string() : std::string(part) + ": " + failure_;
    }

protected:
    virtual void OnStart(std::string_view, const XML_Char**) {}
    virtual void OnEnd(std::string_view) {}
    virtual void OnText(std::string_view) {}
    std::string failure_;

private:
    static void Start(void* self, const XML_Char* name, const XML_Char** attributes) {
        static_cast<XmlParser*>(self)->OnStart(LocalName(name), attributes);
    }
    static void End(void* self, const XML_Char* name) {
        static_cast<XmlParser*>(self)->OnEnd(LocalName(name));
    }
    static void Characters(void* self, const XML_Char* text, int length) {
        static_cast<XmlParser*>(self)->OnText(
            std::string_view(text, static_cast<std::size_t>(length)));
    }
};

// The first sheet's relationship id in workbook.xml.
class WorkbookPart : public XmlParser {
public:
    std::string firstSheetId;

protected:
    void OnStart(std::string_view name, const XML_Char** attributes) override {
        // Only the first sheet element is taken; later ones are passed over once this is set.
        if (name != "sheet" || !firstSheetId.empty()) return;
        if (const XML_Char* id = Attribute(attributes, "id")) firstSheetId = id;
    }
};

class RelationshipsPart : public XmlParser {
public:
    explicit RelationshipsPart(std::string id) : id_(std::move(id)) {}
    std::string target;

protected:
    void OnStart(std::string_view name, const XML_Char** attributes) override {
        if (name != "Relationship") return;
        const XML_Char* id = Attribute(attributes, "Id");
        const XML_Char* found = Attribute(attributes, "Target");
        // Ids are compared exactly; a relationship lacking either attribute is skipped.
        if (id != nullptr && found != nullptr && id_ == id) target = found;
    }

private:
    std::string id_;
};

class SharedStringsPart : public XmlParser {
public:
    std::vector<std::string> strings;

protected:
    // Text is gathered only inside si and a t element and outside any phonetic run (rPh, counted
    // for nesting), so the t pieces of rich-text runs join into one string.
    void OnStart(std::string_view name, const XML_Char**) override {
        if (name == "si") {
            current_.clear();
            inItem_ = true;
        } else if (name == "rPh") {
            ++phonetic_;
        } else if (name == "t") {
            inText_ = true;
        }
    }
    void OnEnd(std::string_view name) override {
        if (name == "si") {
            // One entry per si, empty ones included, so positions line up with the indexes that
            // sheet cells use.
            strings.push_back(Utf8ToWindows1252(current_));
            inItem_ = false;
        } else if (name == "rPh") {
            --phonetic_;
        } else if (name == "t") {
            inText_ = false;
        }
    }
    void OnText(std::string_view text) override {
        if (inItem_ && inText_ && phonetic_ == 0) current_ += text;
    }

private:
    std::string current_;
    bool inItem_ = false;
    bool inText_ = false;
    int phonetic_ = 0;
};

class SheetPart : public XmlParser {
public:
    explicit SheetPart(const std::vector<std::string>& shared) : shared_(shared) {}
    Sheet sheet;

protected:
    void OnStart(std::string_view name, const XML_Char** attributes) override {
        // A row without r, or whose r is not a number, takes the number after the previous row; an
        // out-of-range number records a failure and keeps the previous row.
        if (name == "row") {
            const XML_Char* number = Attribute(attributes, "r");
            int row = row_ + 1;
            if (number != nullptr) {
                const std::string_view text(number);
                std::from_chars(text.data(), text.data() + text.size(), row);
            }
            if (row < 1 || row > kMaxRow) {
                failure_ = "a row number out of range";
                row = row_;
            }
            row_ = row;
            column_ = 0;
        } else if (name == "c") {
            inCell_ = true;
            value_.clear();
            type_ = Attribute(attributes, "t") ? Attribute(attributes, "t") : "n";
            // A cell without r is taken as the next column of its row: after a row start resets
            // the column to 0, three such cells land in columns 1, 2 and 3.
            ++column_;
            if (const XML_Char* reference = Attribute(attributes, "r")) {
                if (const auto place = CellReference(reference)) {
                    row_ = place->first;
                    column_ = place->second;
                } else {
                    // Parsing goes on; Parse reports the failure at the end and the sheet is then
                    // not used.
                    failure_ = std::string("a bad cell reference '") + reference + "'";
                }
            }
        } else if (inCell_ && (name == "v" || name == "t")) {
            inValue_ = true;
        }
    }
    void OnEnd(std::string_view name) override {
        if (name == "v" || name == "t") {
            inValue_ = false;
        } else if (name == "c" && inCell_) {
            inCell_ = false;
            Store();
        }
    }
    void OnText(std::string_view text) override {
        // Text arriving past the cap is dropped; the last piece added may carry the value a little
        // past it.
        if (inValue_ && value_.size() < kMaxEntryBytes) value_ += text;
    }

private:
    void Store() {
        // Once the cap is hit, every further cell records the same failure, so the whole read
        // fails.
        if (sheet.CellCount() >= kMaxCells) {
            failure_ = "too many cells";
            return;
        }
        // A row that never got a valid number (row_ still 0) leaves the cell unstored.
        if (row_ < 1 || column_ < 1 || column_ > kMaxColumn) return;
        CellValue cell;
        if (type_ == "s") {
            std::size_t index = 0;
            const auto [end, error] =
                std::from_chars(value_.data(), value_.data() + value_.size(), index);
            // A shared-string index must be all digits and inside the table; otherwise the cell
            // stays empty and is not stored.
            if (error == std::errc() && end == value_.data() + value_.size() &&
                index < shared_.size())
                cell = CellValue::Text(shared_[index]);
        } else if (type_ == "inlineStr" || type_ == "str" || type_ == "e") {
            cell = CellValue::Text(Utf8ToWindows1252(value_));
        } else if (type_ == "b") {
            // Booleans become 1 for "1" and 0 for anything else.
            cell = CellValue::Number(value_ == "1" ? 1 : 0);
        } else if (!value_.empty()) {
            double number = 0;
            const auto [end, error] =
                std::from_chars(value_.data(), value_.data() + value_.size(), number);
            // A value of the default number type that does not parse fully as a finite double is
            // kept as text: "12.5" is a number, while "12.5kg" and "inf" are text.
            if (error == std::errc() && end == value_.data() + value_.size() &&
                std::isfinite(number))
                cell = CellValue::Number(number);
            else
                cell = CellValue::Text(Utf8ToWindows1252(value_));
        }
        // Empty cells and empty texts are never stored, so they do not widen the sheet.
        if (cell.kind != CellValue::Kind::Empty &&
            !(cell.kind == CellValue::Kind::Text && cell.text.empty()))
            sheet.Set(row_, column_, std::move(cell));
    }

    const std::vector<std::string>& shared_;
    int row_ = 0;
    int column_ = 0;
    bool inCell_ = false;
    bool inValue_ = false;
    std::string type_;
    std::string value_;
};

// ---- the zip container ----

struct ZipCloser {
    // zip_discard closes the archive without writing anything back.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::optional<std::string> Entry(zip_t* archive, const std::string& name, std::string& error) {
    // Entry names are matched without regard to case. A missing entry returns nothing and leaves
    // error untouched; a present but oversized or unreadable one sets error, which lets callers
    // tell the two apart.
    const zip_int64_t index = zip_name_locate(archive, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE) || stat.size > kMaxEntryBytes) {
        error = name + ": too large or unreadable";
        return std::nullopt;
    }
    std::unique_ptr<zip_file_t, ZipFileCloser> file(
        zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    if (!file) {
        error = name + ": " + zip_strerror(archive);
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    std::size_t done = 0;
    // zip_fread may return less than asked, so reading goes on until the buffer is full or the
    // entry ends early.
    while (done < bytes.size()) {
        const zip_int64_t read = zip_fread(file.get(), bytes.data() + done, bytes.size() - done);
        if (read <= 0) break;
        done += static_cast<std::size_t>(read);
    }
    if (done != bytes.size()) {
        error = name + ": damaged";
        return std::nullopt;
    }
    return bytes;
}

// "worksheets/sheet1.xml" relative to "xl/", or an absolute "/xl/worksheets/sheet1.xml".
std::string PartPath(const std::string& target) {
    if (!target.empty() && target.front() == '/') return target.substr(1);
    return "xl/" + target;
}

}  // namespace

const CellValue& Sheet::Cell(int row, int column) const {
    const auto it = cells_.find({row, column});
    return it == cells_.end() ? kEmpty : it->second;
}

void Sheet::Set(int row, int column, CellValue value) {
    // Rows and columns start at 1; anything else is ignored.
    if (row < 1 || column < 1) return;
    // Storing an empty value erases the cell; rows_ and columns_ are not lowered by an erase.
    if (value.kind == CellValue::Kind::Empty) {
        cells_.erase({row, column});
        return;
    }
    cells_[{row, column}] = std::move(value);
    rows_ = std::max(rows_, row);
    columns_ = std::max(columns_, column);
}

WorkbookRead ReadWorkbookBytes(std::string_view bytes) {
    WorkbookRead result;
    zip_error_t zipError;
    zip_error_init(&zipError);
    // The source reads straight from the caller's bytes without copying or freeing them (freep 0),
    // so they must outlive the archive, which ends with this function.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zipError);
    if (source == nullptr) {
        result.error = zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        return result;
    }
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &zipError));
    if (!archive) {
        zip_source_free(source);
        result.error = std::string("not a workbook (") + zip_error_strerror(&zipError) + ")";
        zip_error_fini(&zipError);
        return result;
    }
    zip_error_fini(&zipError);

    std::string error;
    // Used when workbook.xml is missing or its relationships do not name a target.
    std::string sheetPath = "xl/worksheets/sheet1.xml";
    // A missing workbook.xml falls back to the default path; one that exists but cannot be read
    // ends the read.
    if (const auto workbook = Entry(archive.get(), "xl/workbook.xml", error)) {
        WorkbookPart part;
        if (std::string problem = part.Parse(*workbook, "xl/workbook.xml"); !problem.empty()) {
            result.error = problem;
            return result;
        }
        if (const auto relations = Entry(archive.get(), "xl/_rels/workbook.xml.rels", error)) {
            RelationshipsPart rels(part.firstSheetId);
            // A bad relationships part is not an error: the default sheet path stays.
            if (rels.Parse(*relations, "xl/_rels/workbook.xml.rels").empty() &&
                !rels.target.empty())
                sheetPath = PartPath(rels.target);
        }
    } else if (!error.empty()) {
        result.error = error;
        return result;
    }
    SharedStringsPart shared;
    // Without a shared-strings part the table stays empty and every s cell is left unstored.
    if (const auto strings = Entry(archive.get(), "xl/sharedStrings.xml", error)) {
        if (std::string problem = shared.Parse(*strings, "xl/sharedStrings.xml");
            !problem.empty()) {
            result.error = problem;
            return result;
        }
    }
    const auto sheetXml = Entry(archive.get(), sheetPath, error);
    if (!sheetXml) {
        // The message is the last error any Entry call set, or a plain one when the sheet part is
        // simply absent.
        result.error = error.empty() ? "no sheet in the workbook" : error;
        return result;
    }
    // SheetPart keeps a reference to the shared strings, which must outlive its parse.
    SheetPart sheet(shared.strings);
    if (std::string problem = sheet.Parse(*sheetXml, sheetPath); !problem.empty()) {
        result.error = problem;
        return result;
    }
    result.sheet = std::move(sheet.sheet);
    return result;
}

WorkbookRead ReadWorkbook(const std::filesystem::path& path) {
    const auto bytes = ReadFileBytes(path);
    if (!bytes) return {std::nullopt, "cannot read " + path.string()};
    return ReadWorkbookBytes(*bytes);
}

namespace {

std::string ColumnName(int column) {
    std::string name;
    // Bijective base 26: 55 gives (54 % 26) = 2, so 'C', then column 2 gives 'B', so "BC"; 26
    // gives "Z" and 27 gives "AA".
    for (; column > 0; column = (column - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (column - 1) % 26));
    return name;
}

std::string SheetXml(const Sheet& sheet) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    // Every row and column up to the sheet's counts is visited; rows whose cells are all empty are
    // left out, and each cell carries its own reference.
    for (int row = 1; row <= sheet.RowCount(); ++row) {
        std::string cells;
        for (int column = 1; column <= sheet.ColumnCount(); ++column) {
            const CellValue& cell = sheet.Cell(row, column);
            const std::string reference = ColumnName(column) + std::to_string(row);
            if (cell.kind == CellValue::Kind::Number) {
                cells += "<c r=\"" + reference + "\"><v>" + results::FormatNumber(cell.number) +
                         "</v></c>";
            } else if (cell.kind == CellValue::Kind::Text) {
                // Text goes back to UTF-8 as an inline string; xml:space keeps leading and
                // trailing spaces.
                cells += "<c r=\"" + reference +
                         "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" +
                         XmlEscaped(Windows1252ToUtf8(cell.text)) + "</t></is></c>";
            }
        }
        if (!cells.empty()) xml += "<row r=\"" + std::to_string(row) + "\">" + cells + "</row>";
    }
    return xml + "</sheetData></worksheet>";
}

// Left open: WorkbookPartsFor adds the styles override when styles are written, then closes it.
constexpr std::string_view kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
constexpr std::string_view kStylesType =
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
constexpr std::string_view kRootRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";
// Ends inside the sheet name's attribute; the escaped name and kWorkbookEnd complete it.
constexpr std::string_view kWorkbook =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"";
constexpr std::string_view kWorkbookEnd = "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
// Also left open, for the optional styles relationship.
constexpr std::string_view kWorkbookRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>";
constexpr std::string_view kStylesRel =
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>";

}  // namespace

namespace {

// A part as the archive takes it: its whole text, or pieces pulled while the archive is written.
struct PackagePart {
    const char* name;
    std::string_view text;
    // Set for a streamed part, whose text is then unused.
    const PartText* pieces = nullptr;
};

// What the archive pulls a streamed part's bytes from: the pieces PartText hands out, each
// copied out and dropped before the next is asked for.
class PieceSource {
public:
    explicit PieceSource(const PartText& pieces) : pieces_(pieces) { zip_error_init(&error_); }
    ~PieceSource() { zip_error_fini(&error_); }
    PieceSource(const PieceSource&) = delete;
    PieceSource& operator=(const PieceSource&) = delete;

    static zip_int64_t Callback(void* self, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) {
        return static_cast<PieceSource*>(self)->Handle(data, length, command);
    }

private:
    zip_int64_t Handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
            case ZIP_SOURCE_OPEN:
                // The text is produced once: the archive reads it in a single pass.
                if (opened_) {
                    zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
                    return -1;
                }
                opened_ = true;
                return 0;
            case ZIP_SOURCE_READ:
                return Read(static_cast<char*>(data), length);
            case ZIP_SOURCE_CLOSE:
                return 0;
            case ZIP_SOURCE_STAT: {
                // Nothing is known before the text is written, its size least of all.
                zip_stat_t* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
                if (stat == nullptr) return -1;
                zip_stat_init(stat);
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&error_, data, length);
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                      ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                      ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

    // Fills as much of the buffer as it can, asking for the next piece whenever the current one is
    // used up. PartText returning false ends the stream, but the piece it filled on that call is
    // still copied. A count short of length is returned only at the end, down to 0.
    zip_int64_t Read(char* data, zip_uint64_t length) {
        zip_uint64_t done = 0;
        while (done < length) {
            if (offset_ == piece_.size()) {
                if (ended_) break;
                // The piece is cleared before the call, so PartText always fills an empty string.
                piece_.clear();
                offset_ = 0;
                try {
                    ended_ = !pieces_(piece_);
                } catch (const std::bad_alloc&) {
                    zip_error_set(&error_, ZIP_ER_MEMORY, 0);
                    return -1;
                } catch (...) {
                    // Nothing may unwind through the archive's C code: the write fails instead.
                    zip_error_set(&error_, ZIP_ER_INTERNAL, 0);
                    return -1;
                }
                // An empty piece just leads to another call, unless it was the last.
                continue;
            }
            const std::size_t take = static_cast<std::size_t>(
                std::min<zip_uint64_t>(length - done, piece_.size() - offset_));
            std::memcpy(data + done, piece_.data() + offset_, take);
            offset_ += take;
            done += take;
        }
        return static_cast<zip_int64_t>(done);
    }

    const PartText& pieces_;
    zip_error_t error_;
    std::string piece_;
    std::size_t offset_ = 0;
    bool ended_ = false;
    bool opened_ = false;
};

// Where the archive is written: a file that replaces the target as a whole once the archive
// is complete. The archive writes each entry's header before its data and comes back to fill
// in sizes, so the file is written with seeks; nothing is ever read back.
class FileDestination {
public:
    explicit FileDestination(AtomicFileWriter& file) : file_(file) { zip_error_init(&error_); }
    ~FileDestination() { zip_error_fini(&error_); }
    FileDestination(const FileDestination&) = delete;
    FileDestination& operator=(const FileDestination&) = delete;

    std::string commitError;  // what the rename said, when it failed

    static zip_int64_t Callback(void* self, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) {
        return static_cast<FileDestination*>(self)->Handle(data, length, command);
    }

private:
    zip_int64_t Handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
            case ZIP_SOURCE_STAT:
                // No archive is there to be read: a new one is written in any case.
                zip_error_set(&error_, ZIP_ER_READ, ENOENT);
                return -1;
            case ZIP_SOURCE_BEGIN_WRITE:
                return 0;
            case ZIP_SOURCE_WRITE:
                if (!file_.Write(std::string_view(static_cast<const char*>(data),
                                                  static_cast<std::size_t>(length)))) {
                    zip_error_set(&error_, ZIP_ER_WRITE, EIO);
                    return -1;
                }
                return static_cast<zip_int64_t>(length);
            case ZIP_SOURCE_SEEK_WRITE: {
                auto* seek = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &error_);
                if (seek == nullptr) return -1;
                zip_int64_t base = 0;
                // SEEK_CUR is taken from the writer's position: at 100, an offset of -20 goes to
                // 80. SEEK_END is refused.
                if (seek->whence == SEEK_CUR)
                    base = static_cast<zip_int64_t>(file_.Position());
                else if (seek->whence != SEEK_SET) {
                    zip_error_set(&error_, ZIP_ER_INVAL, 0);
                    return -1;
                }
                const zip_int64_t target = base + seek->offset;
                if (target < 0 || !file_.Seek(static_cast<std::uint64_t>(target))) {
                    zip_error_set(&error_, ZIP_ER_SEEK, EIO);
                    return -1;
                }
                return 0;
            }
            case ZIP_SOURCE_TELL_WRITE:
                return static_cast<zip_int64_t>(file_.Position());
            case ZIP_SOURCE_COMMIT_WRITE:
                // Commit is what replaces the target; its message is kept so the caller can report
                // it rather than a general one.
                commitError = file_.Commit();
                if (!commitError.empty()) {
                    zip_error_set(&error_, ZIP_ER_WRITE, EIO);
                    return -1;
                }
                return 0;
            // Rollback does nothing here; the uncommitted file is left to AtomicFileWriter.
            case ZIP_SOURCE_ROLLBACK_WRITE:
            case ZIP_SOURCE_REMOVE:
            case ZIP_SOURCE_FREE:
            case ZIP_SOURCE_CLOSE:
                return 0;
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&error_, data, length);
            case ZIP_SOURCE_SUPPORTS:
                // Declares the writing commands, so the archive writes through this source.
                return ZIP_SOURCE_SUPPORTS_WRITABLE;
            default:
                zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

    AtomicFileWriter& file_;
    zip_error_t error_;
};

// Adds the parts to a new archive and writes it; false when anything failed (the archive is
// discarded then).
bool WriteParts(zip_t* archive, std::span<const PackagePart> parts) {
    // Owns each PieceSource, since the archive holds only a raw pointer to it and pulls from it
    // during zip_close.
    std::vector<std::unique_ptr<PieceSource>> streams;
    bool ok = true;
    for (const PackagePart& part : parts) {
        zip_source_t* source = nullptr;
        if (part.pieces != nullptr) {
            streams.push_back(std::make_unique<PieceSource>(*part.pieces));
            source = zip_source_function(archive, &PieceSource::Callback, streams.back().get());
        } else {
            // The buffer is neither copied nor freed (freep 0): the text must live until
            // zip_close.
            source = zip_source_buffer(archive, part.text.data(), part.text.size(), 0);
        }
        const zip_int64_t index =
            source == nullptr ? -1 : zip_file_add(archive, part.name, source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // A source the archive did not take is freed here; after a failure the loop still goes
            // on, but the archive is then discarded.
            if (source != nullptr) zip_source_free(source);
            ok = false;
            continue;
        }
        // The fastest deflate: a whole site's sheet is tens of megabytes of repetitive XML.
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    // A failed close leaves the archive open; it is discarded then. The streams outlive it.
    if (!ok || zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return true;
}

struct WorkbookParts {
    std::string types;
    std::string workbook;
    std::string rels;
};

WorkbookParts WorkbookPartsFor(std::string_view sheetName, bool styled) {
    // Builds the three fixed parts whose text depends on the sheet name and on whether styles are
    // written.
    return {
        std::string(kContentTypes) + (styled ? std::string(kStylesType) : "") + "</Types>",
        std::string(kWorkbook) + XmlEscaped(sheetName) + std::string(kWorkbookEnd),
        std::string(kWorkbookRels) + (styled ? std::string(kStylesRel) : "") + "</Relationships>"};
}

std::vector<PackagePart> WorkbookPartList(const WorkbookParts& fixed, PackagePart sheet,
                                          std::string_view stylesXml) {
    // The sheet is the fifth part and styles, when given, the last; content types come first.
    std::vector<PackagePart> parts = {{"[Content_Types].xml", fixed.types},
                                      {"_rels/.rels", kRootRels},
                                      {"xl/workbook.xml", fixed.workbook},
                                      {"xl/_rels/workbook.xml.rels", fixed.rels},
                                      sheet};
    if (!stylesXml.empty()) parts.push_back({"xl/styles.xml", stylesXml});
    return parts;
}

}  // namespace

// Zips named texts into an archive held in memory and returns its bytes, or an empty string on any
// failure.
std::string ZipPackage(std::span<const std::pair<const char*, std::string_view>> parts) {
    zip_error_t zipError;
    zip_error_init(&zipError);
    // An empty buffer source that grows as the archive is written into it.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zipError);
    zip_error_fini(&zipError);
    if (buffer == nullptr) return {};
    // zip_source_keep adds a reference so the buffer survives zip_close and its bytes can be read
    // back; each reference is dropped by one zip_source_free.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
    if (archive == nullptr) {
        zip_source_free(buffer);
        zip_source_free(buffer);
        return {};
    }
    std::vector<PackagePart> list;
    for (const auto& [name, text] : parts)
        list.push_back({name, text});
    if (!WriteParts(archive, list)) {
        zip_source_free(buffer);
        return {};
    }
    std::string bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // After a successful close the buffer holds the whole archive; a failed stat, open or short
    // read gives an empty string, which callers take as failure.
    if (zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0) {
        bytes.resize(static_cast<std::size_t>(stat.size));
        const zip_int64_t read = zip_source_read(buffer, bytes.data(), bytes.size());
        if (read < 0 || static_cast<std::size_t>(read) != bytes.size()) bytes.clear();
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return bytes;
}

std::string WriteWorkbookPackage(const std::filesystem::path& path, const PartText& sheetXml,
                                 std::string_view sheetName, std::string_view stylesXml) {
    // The writer and destination live until the function returns, after zip_close has finished
    // with them.
    AtomicFileWriter file(path);
    FileDestination destination(file);
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* target =
        zip_source_function_create(&FileDestination::Callback, &destination, &zipError);
    if (target == nullptr) {
        zip_error_fini(&zipError);
        return "cannot build the workbook";
    }
    zip_t* archive = zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &zipError);
    if (archive == nullptr) {
        zip_source_free(target);
        const std::string problem =
            std::string("cannot build the workbook (") + zip_error_strerror(&zipError) + ")";
        zip_error_fini(&zipError);
        return problem;
    }
    zip_error_fini(&zipError);
    const WorkbookParts fixed = WorkbookPartsFor(sheetName, !stylesXml.empty());
    // The sheet is the streamed part: its text is never held whole, only one piece at a time.
    const std::vector<PackagePart> parts =
        WorkbookPartList(fixed, {"xl/worksheets/sheet1.xml", {}, &sheetXml}, stylesXml);
    // Unless it was committed, the half-written file goes with `file`; the old one stays.
    if (!WriteParts(archive, parts))
        return destination.commitError.empty() ? "cannot write " + path.string()
                                               : destination.commitError;
    // An empty string means the workbook was committed.
    return {};
}

std::string XmlText(std::string_view utf8) {
    return XmlEscaped(utf8);
}

std::string SheetColumnName(int column) {
    return ColumnName(column);
}

// Builds the whole workbook in memory; an empty result means zipping failed.
std::string WorkbookPackage(std::string_view sheetXml, std::string_view sheetName,
                            std::string_view stylesXml) {
    const WorkbookParts fixed = WorkbookPartsFor(sheetName, !stylesXml.empty());
    const std::vector<PackagePart> parts =
        WorkbookPartList(fixed, {"xl/worksheets/sheet1.xml", sheetXml}, stylesXml);
    std::vector<std::pair<const char*, std::string_view>> named;
    for (const PackagePart& part : parts)
        named.emplace_back(part.name, part.text);
    return ZipPackage(named);
}

std::string WorkbookBytes(const Sheet& sheet) {
    // A plain sheet named Sheet1 with no styles part.
    return WorkbookPackage(SheetXml(sheet), "Sheet1", {});
}

std::string WriteWorkbook(const std::filesystem::path& path, const Sheet& sheet) {
    // Built wholly in memory first, so nothing touches the target unless the bytes exist; the
    // write itself is atomic.
    const std::string bytes = WorkbookBytes(sheet);
    if (bytes.empty()) return "cannot build the workbook";
    return WriteFileAtomically(path, bytes);
}

}  // namespace tessaro::workbook
