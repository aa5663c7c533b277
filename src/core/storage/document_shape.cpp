/*
 * Decides whether bytes can be a document at all, and finds item blocks the reader skipped. Both
 * functions rewind the LineCursor they get, so the string overloads only wrap the bytes in a fresh
 * cursor. Section lines and the six-minus section end forget any key line seen so far. A line
 * starting with ten minus signs closes a block, which counts as read only if its line number is
 * among the end lines the reader reported.
 */
#include "core/storage/document_shape.h"

#include <array>
#include <cstring>

#include "core/storage/line_cursor.h"

namespace tessaro {
namespace {

constexpr std::array<std::string_view, 6> kSectionLines = {
    "$InstrumentData%", "$HeaderOperator%", "$HeaderInstrData%",
    "$EndTableData%",   "$ReportComments%", "$StructureItems%",
};

bool IsSectionLine(std::string_view line) {
    for (std::string_view section : kSectionLines) {
        if (line == section) return true;
    }
    return false;
}

// The keys every item block is written with.
bool IsItemKeyLine(std::string_view line) {
    constexpr std::array<std::string_view, 5> kKeys = {
        "ID: ", "PID: ", "BID: ", "Name: ", "Type: "};
    for (std::string_view key : kKeys) {
        if (line.starts_with(key)) return true;
    }
    return false;
}

}  // namespace

std::string_view WithoutByteOrderMark(std::string_view bytes) {
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    return bytes.starts_with(kUtf8Mark) ? bytes.substr(kUtf8Mark.size()) : bytes;
}

std::string NotADocumentReason(std::string_view bytes) {
    LineCursor lines(bytes);
    return NotADocumentReason(lines);
}

std::string NotADocumentReason(LineCursor& lines) {
    lines.Rewind();
    if (lines.AtEnd()) return "not a document: the file is empty";
    std::string_view line;
    while (lines.Next(line)) {
        if (IsSectionLine(line)) return {};
        // The section check runs first, so NUL bytes on lines after the first section line are
        // never looked at.
        if (std::memchr(line.data(), '\0', line.size()) != nullptr) {
            return "not a document: binary data (NUL bytes) at line " +
                   std::to_string(lines.LineNumber());
        }
    }
    return "not a document: none of its lines is a section line such as \"$StructureItems%\"";
}

size_t FirstUnreadItemBlock(std::string_view bytes, const std::vector<size_t>& itemEndLinesRead,
                            bool trailingBlockTaken, TakenBlocks taken) {
    LineCursor lines(bytes);
    return FirstUnreadItemBlock(lines, itemEndLinesRead, trailingBlockTaken, taken);
}

size_t FirstUnreadItemBlock(LineCursor& lines, const std::vector<size_t>& itemEndLinesRead,
                            bool trailingBlockTaken, TakenBlocks taken) {
    lines.Rewind();
    std::string_view line;
    size_t nextRead = 0;
    size_t blockKeyLine = 0;
    while (true) {
        // The skip happens only when the cursor stands exactly at taken.begin, which must be a
        // line start; every block in that range was taken, so no key line is carried past it.
        if (taken.end > taken.begin && lines.Position() == taken.begin) {
            lines.Seek(taken.end, taken.lineBeforeEnd);
            blockKeyLine = 0;
        }
        if (!lines.Next(line)) break;
        const size_t number = lines.LineNumber();
        if (line.starts_with("----------")) {
            // The end lines are in file order, so nextRead only moves forward; with ends {12, 30},
            // a closing line at 30 passes 12 and matches.
            while (nextRead < itemEndLinesRead.size() && itemEndLinesRead[nextRead] < number)
                ++nextRead;
            const bool read =
                nextRead < itemEndLinesRead.size() && itemEndLinesRead[nextRead] == number;
            if (!read && blockKeyLine != 0) return blockKeyLine;
            blockKeyLine = 0;
            continue;
        }
        if (line == "------" || IsSectionLine(line)) {
            blockKeyLine = 0;
            continue;
        }
        if (blockKeyLine == 0 && IsItemKeyLine(line)) blockKeyLine = number;
    }
    // Keys after the last closing line count as unread unless the reader read on to the end of the
    // file.
    return trailingBlockTaken ? 0 : blockKeyLine;
}

}  // namespace tessaro
