/*
 * Packs a display layout into one allocated block of 16-bit words. A head holds the title count,
 * the display line count split over two words, flags, the low space and the wrap width, and four
 * words follow for each title. When lines are kept, a 4-byte byte count follows, then each line as
 * a length prefix and its bytes. A hidden word in front of the block records whether the memory
 * came from the arena, so the deleter frees it the right way. Copies always go to the general
 * heap.
 */
#include "core/structure/display_layout.h"

#include <algorithm>
#include <cstring>

namespace tessaro {
namespace {

constexpr std::size_t kWord = sizeof(std::uint16_t);
constexpr std::size_t kSizeBytes = sizeof(std::uint32_t);

// Counts the bytes PutLength will write, so the block can be sized before anything is written into
// it.
std::size_t LengthBytes(std::size_t length) {
    std::size_t bytes = 1;
    for (; length >= 0x80; length >>= 7)
        ++bytes;
    return bytes;
}

// Stores 7 bits per byte, low bits first, with the top bit set on every byte but the last: 300
// becomes 0xAC then 0x02.
unsigned char* PutLength(unsigned char* at, std::size_t length) {
    for (; length >= 0x80; length >>= 7)
        *at++ = static_cast<unsigned char>(length | 0x80);
    *at++ = static_cast<unsigned char>(length);
    return at;
}

// Reads back what PutLength wrote. 0xAC gives 44, then 0x02 shifted by 7 adds 256, which makes
// 300. The bytes are trusted to end a length inside the block.
const unsigned char* TakeLength(const unsigned char* at, std::size_t& length) {
    length = 0;
    for (unsigned shift = 0;; shift += 7) {
        const unsigned char byte = *at++;
        length |= std::size_t{byte & 0x7Fu} << shift;
        if ((byte & 0x80) == 0) return at;
    }
}

}  // namespace

DisplayLayout::DisplayLayout(std::uint32_t displayLines, bool headerText, std::uint16_t wrapWidth,
                             Space low, const std::vector<Title>& titles, const LineList* keptLines,
                             RecordArena* arena) {
    // The count must fit one word, so titles beyond 65535 are dropped.
    const std::size_t titleCount = std::min<std::size_t>(titles.size(), UINT16_MAX);
    const std::size_t layoutBytes = (kHead + 4 * titleCount) * kWord;
    std::size_t keptBytes = 0;
    if (keptLines != nullptr) {
        for (std::string_view line : *keptLines)
            keptBytes += LengthBytes(line.size()) + line.size();
    }
    // A layout that keeps lines other than the ones it counts could not be shown from them.
    const bool keep =
        keptLines != nullptr && keptLines->size() == displayLines && keptBytes <= UINT32_MAX;
    // The block holds the layout words, plus the 4-byte count and the encoded lines when lines are
    // kept; keptBytes counts the prefixes and the text together.
    words_ = NewBlock(layoutBytes + (keep ? kSizeBytes + keptBytes : 0), arena);
    std::uint16_t* w = words_.get();
    w[0] = static_cast<std::uint16_t>(titleCount);
    // The 32-bit line count is split across two words: 70000 lines give 4464 in w[1] and 1 in
    // w[2].
    w[1] = static_cast<std::uint16_t>(displayLines & 0xFFFF);
    w[2] = static_cast<std::uint16_t>(displayLines >> 16);
    w[3] = static_cast<std::uint16_t>((headerText ? kHeaderTextFlag : 0) |
                                      (keep ? kKeptLinesFlag : 0));
    w[4] = low.textLines;
    w[5] = low.charts;
    w[6] = wrapWidth;
    for (std::size_t k = 0; k < titleCount; ++k) {
        w[kHead + 4 * k] = titles[k].full.textLines;
        w[kHead + 4 * k + 1] = titles[k].full.charts;
        w[kHead + 4 * k + 2] = titles[k].medium.textLines;
        w[kHead + 4 * k + 3] = titles[k].medium.charts;
    }
    if (!keep) return;
    // The kept part starts right after the words. Its position need not be 4-byte aligned, so the
    // count is copied byte by byte.
    auto* at = reinterpret_cast<unsigned char*>(w) + layoutBytes;
    const auto size = static_cast<std::uint32_t>(keptBytes);
    std::memcpy(at, &size, kSizeBytes);
    at += kSizeBytes;
    for (std::string_view line : *keptLines) {
        at = PutLength(at, line.size());
        std::memcpy(at, line.data(), line.size());
        at += line.size();
    }
}

DisplayLayout& DisplayLayout::operator=(const DisplayLayout& other) {
    if (this == &other) return *this;
    if (!other.words_) {
        words_.reset();
        return *this;
    }
    const std::size_t bytes = other.BlockBytes();
    // A copy always goes to the general heap, never the arena, and takes the source's exact byte
    // count, kept lines included.
    words_ = NewBlock(bytes, nullptr);
    std::memcpy(words_.get(), other.words_.get(), bytes);
    return *this;
}

std::uint32_t DisplayLayout::KeptByteCount() const {
    std::uint32_t size = 0;
    std::memcpy(&size, reinterpret_cast<const unsigned char*>(words_.get() + LayoutWordCount()),
                kSizeBytes);
    return size;
}

const unsigned char* DisplayLayout::KeptBytes() const {
    return reinterpret_cast<const unsigned char*>(words_.get() + LayoutWordCount()) + kSizeBytes;
}

std::size_t DisplayLayout::BlockBytes() const {
    const std::size_t layoutBytes = LayoutWordCount() * kWord;
    return KeepsLines() ? layoutBytes + kSizeBytes + KeptByteCount() : layoutBytes;
}

void DisplayLayout::AppendKeptLines(LineList& out) const {
    if (!KeepsLines()) return;
    const std::uint32_t bytes = KeptByteCount();
    // The length bytes count towards the room taken: a little more than the text needs.
    out.ReserveMore(DisplayLines(), bytes);
    const unsigned char* at = KeptBytes();
    const unsigned char* const end = at + bytes;
    while (at < end) {
        std::size_t length = 0;
        at = TakeLength(at, length);
        out.push_back({reinterpret_cast<const char*>(at), length});
        at += length;
    }
}

// Compares everything except the wrap width and the kept lines.
bool DisplayLayout::SameRoom(const DisplayLayout& other) const {
    if (TitleCount() != other.TitleCount() || DisplayLines() != other.DisplayLines() ||
        HeaderText() != other.HeaderText() || !(Low() == other.Low()))
        return false;
    for (std::size_t k = 0; k < TitleCount(); ++k) {
        if (!(TitleAt(k) == other.TitleAt(k))) return false;
    }
    return true;
}

bool operator==(const DisplayLayout& a, const DisplayLayout& b) {
    // An empty layout equals only another empty one; kept lines never take part in the comparison.
    if (a.Empty() || b.Empty()) return a.Empty() == b.Empty();
    return a.SameRoom(b) && a.WrapWidth() == b.WrapWidth();
}

void DisplayLayout::FreeWords::operator()(std::uint16_t* words) const {
    // Steps back to the hidden word NewBlock put in front of the block, which says whether the
    // piece came from the arena.
    FreeRecordPiece(words - 1, words[-1] != 0);
}

// Allocates one extra word in front, set to 1 when the piece came from the arena and 0 otherwise.
// Callers only see the words after it.
DisplayLayout::Words DisplayLayout::NewBlock(std::size_t bytes, RecordArena* arena) {
    bool inArena = false;
    auto* block = static_cast<std::uint16_t*>(
        AllocateRecordPiece(kWord + bytes, alignof(std::uint16_t), arena, inArena));
    block[0] = inArena ? 1 : 0;
    return Words(block + 1);
}

}  // namespace tessaro
