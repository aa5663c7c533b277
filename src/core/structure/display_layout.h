#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/structure/line_list.h"
#include "core/structure/record_arena.h"

namespace tessaro {

// What a result table needs of a measurement's display lines without holding them: how many
// the generator makes, and the room each of the item's rows takes at each level of detail.
// The lines themselves are made for the rows that are shown: a whole site's display lines are
// as large as its file. Kept in one small block, so that an item pays a pointer for it.
class DisplayLayout {
public:
    struct Space {
        std::uint16_t textLines = 0;
        std::uint16_t charts = 0;
        bool operator==(const Space&) const = default;
    };
    // One title line and the lines up to the next: a measurement row.
    struct Title {
        Space full, medium;
        bool operator==(const Title&) const = default;
    };

    DisplayLayout() = default;
    // `wrapWidth`: the column width its wrapped texts were fitted to; 0 when it has none.
    // `keptLines`: the display lines themselves, kept in the same block (see KeepsLines), or
    // null. `arena`: where the block goes (null: the heap).
    DisplayLayout(std::uint32_t displayLines, bool headerText, std::uint16_t wrapWidth, Space low,
                  const std::vector<Title>& titles, const LineList* keptLines = nullptr,
                  RecordArena* arena = nullptr);
    DisplayLayout(const DisplayLayout& other) { *this = other; }
    DisplayLayout(DisplayLayout&&) noexcept = default;
    DisplayLayout& operator=(const DisplayLayout& other);
    DisplayLayout& operator=(DisplayLayout&&) noexcept = default;

    // Not made yet (or the item is no measurement).
    bool Empty() const { return !words_; }
    std::uint32_t DisplayLines() const {
        return words_ ? std::uint32_t{words_[1]} | (std::uint32_t{words_[2]} << 16) : 0;
    }
    // Whether a header line ("D") is among the lines: the group row then takes two lines.
    bool HeaderText() const { return words_ && (words_[3] & kHeaderTextFlag) != 0; }
    Space Low() const { return words_ ? Space{words_[4], words_[5]} : Space{}; }
    std::uint16_t WrapWidth() const { return words_ ? words_[6] : 0; }
    std::size_t TitleCount() const { return words_ ? words_[0] : 0; }
    Title TitleAt(std::size_t k) const {
        const std::uint16_t* w = words_.get() + kHead + 4 * k;
        return {{w[0], w[1]}, {w[2], w[3]}};
    }

    // Whether the display lines themselves are kept, for a job that reads every row once soon
    // after they were made (an export, a printed report): making them again would cost it as
    // much as reading the file.
    bool KeepsLines() const { return words_ && (words_[3] & kKeptLinesFlag) != 0; }
    // Appends the kept display lines to `out` (nothing when none are kept).
    void AppendKeptLines(LineList& out) const;

    // Whether the rows take the same room (the width the texts were fitted to aside).
    bool SameRoom(const DisplayLayout& other) const;
    // The same room and width; whether lines are kept does not count.
    friend bool operator==(const DisplayLayout& a, const DisplayLayout& b);

private:
    static constexpr std::size_t kHead = 7;
    static constexpr std::uint16_t kHeaderTextFlag = 1;
    static constexpr std::uint16_t kKeptLinesFlag = 2;
    std::size_t LayoutWordCount() const { return kHead + 4 * std::size_t{words_[0]}; }
    // The kept lines' bytes follow the layout words: their size, then each line as its length
    // (seven bits a byte, low first) and its bytes. Most display lines are shorter than 128
    // bytes, so a line costs one byte more than its text.
    std::uint32_t KeptByteCount() const;
    const unsigned char* KeptBytes() const;
    std::size_t BlockBytes() const;

    // The block starts with one word that tells where it was taken from.
    struct FreeWords {
        void operator()(std::uint16_t* words) const;
    };
    using Words = std::unique_ptr<std::uint16_t[], FreeWords>;
    static Words NewBlock(std::size_t bytes, RecordArena* arena);

    Words words_;
};

}  // namespace tessaro
