#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

class LineCursor;

// The bytes without a leading UTF-8 byte-order mark, which some editors put before
// "Version:" when they save a document.
std::string_view WithoutByteOrderMark(std::string_view bytes);

// Why the bytes are no document at all (nothing in them, NUL bytes before the first section
// line, no section line anywhere), in English; empty when they may be one. A picture, an
// archive or random bytes must never open as an empty document that Save then writes over.
std::string NotADocumentReason(std::string_view bytes);
std::string NotADocumentReason(LineCursor& lines);

// The line of the first key of an item block that the reader did not take, or 0 when every
// block was read. itemEndLinesRead are the lines of the ten minus signs that ended the blocks
// the reader took, in file order. Catches blocks behind a missing or misspelled section line
// and blocks after one that stopped the reading. trailingBlockTaken: the reader read on to the
// end of the file, so a last block without its end line was taken.
// `taken`: bytes the reader went through block by block (it took every block there), so the
// search need not read them again; by default none.
struct TakenBlocks {
    size_t begin = 0, end = 0;  // byte positions, each at the start of a line
    size_t lineBeforeEnd = 0;   // the number of the line that ends before `end`
};
size_t FirstUnreadItemBlock(std::string_view bytes, const std::vector<size_t>& itemEndLinesRead,
                            bool trailingBlockTaken, TakenBlocks taken = {});
// The same over the lines of a cursor, from the start.
size_t FirstUnreadItemBlock(LineCursor& lines, const std::vector<size_t>& itemEndLinesRead,
                            bool trailingBlockTaken, TakenBlocks taken = {});

}  // namespace tessaro
