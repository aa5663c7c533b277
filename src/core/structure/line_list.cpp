/*
 * Keeps an item's lines in one block that holds a header, then one cumulative end offset per line,
 * then all line bytes back to back, so line i runs from the end of line i-1 to its own end.
 * push_back grows the block by doubling through Grow, which copies offsets and bytes into a new
 * block and frees the old one. ReserveMore takes room in one step and can take it from a
 * RecordArena. Each block records whether it came from an arena, so Free gives it back the same
 * way.
 */
#include "core/structure/line_list.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <ostream>
#include <stdexcept>

#include "core/structure/record_arena.h"

namespace tessaro {

// Sums the bytes first so that all lines go into one block. An empty list allocates nothing,
// because ReserveMore returns early when both sizes are zero.
LineList::LineList(std::initializer_list<std::string_view> lines) {
    std::size_t bytes = 0;
    for (std::string_view line : lines)
        bytes += line.size();
    ReserveMore(lines.size(), bytes);
    for (std::string_view line : lines)
        push_back(line);
}

LineList::LineList(const std::vector<std::string>& lines) {
    std::size_t bytes = 0;
    for (const std::string& line : lines)
        bytes += line.size();
    ReserveMore(lines.size(), bytes);
    for (const std::string& line : lines)
        push_back(line);
}

// The copy gets exactly the room in use, always from the heap, even when the source block lives in
// an arena.
LineList::LineList(const LineList& other) {
    if (other.empty()) return;
    block_ = Allocate(other.size(), other.TextSize(), nullptr);
    block_->count = other.block_->count;
    block_->textSize = other.block_->textSize;
    std::memcpy(Ends(), other.Ends(), other.size() * sizeof(std::uint32_t));
    std::memcpy(Text(), other.Text(), other.TextSize());
}

LineList& LineList::operator=(const LineList& other) {
    // The temporary receives this list's old block through the move assignment's swap and frees it
    // when it is destroyed.
    if (this != &other) *this = LineList(other);
    return *this;
}

LineList& LineList::operator=(LineList&& other) noexcept {
    std::swap(block_, other.block_);
    return *this;
}

LineList::~LineList() {
    Free(block_);
}

LineList::Block* LineList::Allocate(std::size_t lineCapacity, std::size_t textCapacity,
                                    RecordArena* arena) {
    // lineCapacity is a 31-bit field and offsets are 32-bit, which sets these bounds.
    if (lineCapacity > INT32_MAX || textCapacity > UINT32_MAX)
        throw std::length_error("the lines of one item exceed 4 GB");
    bool inArena = false;
    void* memory =
        AllocateRecordPiece(sizeof(Block) + lineCapacity * sizeof(std::uint32_t) + textCapacity,
                            alignof(Block), arena, inArena);
    return new (memory) Block{0, static_cast<std::uint32_t>(lineCapacity), inArena ? 1u : 0u, 0,
                              static_cast<std::uint32_t>(textCapacity)};
}

void LineList::Free(Block* block) noexcept {
    if (block != nullptr) FreeRecordPiece(block, block->inArena != 0);
}

void LineList::Grow(std::size_t lineCapacity, std::size_t textCapacity, RecordArena* arena) {
    Block* grown = Allocate(lineCapacity, textCapacity, arena);
    if (block_ != nullptr) {
        grown->count = block_->count;
        grown->textSize = block_->textSize;
        // The text follows the offsets, so its place in the new block depends on the new
        // lineCapacity, not the old one.
        std::memcpy(reinterpret_cast<std::uint32_t*>(grown + 1), Ends(),
                    block_->count * sizeof(std::uint32_t));
        std::memcpy(
            reinterpret_cast<char*>(reinterpret_cast<std::uint32_t*>(grown + 1) + lineCapacity),
            Text(), block_->textSize);
        Free(block_);
    }
    block_ = grown;
}

void LineList::push_back(std::string_view line) {
    const std::size_t count = size(), textSize = TextSize();
    if (block_ == nullptr || count == block_->lineCapacity ||
        textSize + line.size() > block_->textCapacity) {
        const std::size_t lineCapacity = block_ ? block_->lineCapacity : 0;
        const std::size_t textCapacity = block_ ? block_->textCapacity : 0;
        // Example: 3 lines in room for 3, and 10 of 16 bytes used; pushing "abcd" grows to max(4,
        // 6) = 6 lines and max(14, 32) = 32 bytes.
        Grow(std::max(count + 1, lineCapacity * 2),
             std::max(textSize + line.size(), textCapacity * 2));
    }
    if (!line.empty()) std::memcpy(Text() + textSize, line.data(), line.size());
    block_->textSize = static_cast<std::uint32_t>(textSize + line.size());
    Ends()[count] = block_->textSize;
    ++block_->count;
}

void LineList::ReserveMore(std::size_t lines, std::size_t bytes, RecordArena* arena) {
    const std::size_t lineCapacity = size() + lines, textCapacity = TextSize() + bytes;
    if (block_ != nullptr && lineCapacity <= block_->lineCapacity &&
        textCapacity <= block_->textCapacity) {
        return;
    }
    if (lineCapacity == 0 && textCapacity == 0) return;
    // Keeps the larger of the asked and current room on each side, so reserving never shrinks
    // either capacity.
    Grow(std::max<std::size_t>(lineCapacity, block_ ? block_->lineCapacity : 0),
         std::max<std::size_t>(textCapacity, block_ ? block_->textCapacity : 0), arena);
}

void LineList::Truncate(std::size_t count) {
    if (count >= size()) return;
    // Capacity stays; the text size drops to the end offset of the last kept line.
    block_->textSize = count == 0 ? 0 : Ends()[count - 1];
    block_->count = static_cast<std::uint32_t>(count);
}

std::vector<std::string> LineList::ToStrings() const {
    return std::vector<std::string>(begin(), end());
}

bool operator==(const LineList& a, const LineList& b) {
    if (a.size() != b.size() || a.TextSize() != b.TextSize()) return false;
    if (a.empty()) return true;
    // Offsets start at 0 in every list, so equal lines give byte-equal offset arrays whatever the
    // capacities.
    return std::memcmp(a.Ends(), b.Ends(), a.size() * sizeof(std::uint32_t)) == 0 &&
           std::memcmp(a.Text(), b.Text(), a.TextSize()) == 0;
}

bool operator==(const LineList& list, const std::vector<std::string>& lines) {
    return list.size() == lines.size() && std::equal(list.begin(), list.end(), lines.begin());
}

std::ostream& operator<<(std::ostream& out, const LineList& lines) {
    out << '{';
    for (std::size_t i = 0; i < lines.size(); ++i)
        out << (i == 0 ? "\"" : ", \"") << lines[i] << '"';
    return out << '}';
}

}  // namespace tessaro
