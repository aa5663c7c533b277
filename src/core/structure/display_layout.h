#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/structure/line_list.h"
#include "core/structure/record_arena.h"

namespace tessaro {

// What a result table needs of a measurement's display lines without holding them: how many
// the generator makes, and the room each of the item's rows takes at each level of detail.
// The lines themselves are made for the rows that are shown: a whole site's display lines are
// as large as its file. Kept in one small block, so that an item pays a pointer for it (and one
// more for lines kept on request).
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
    // `arena`: where the words go (null: the heap).
    DisplayLayout(std::uint32_t displayLines, bool headerText, std::uint16_t wrapWidth, Space low,
                  const std::vector<Title>& titles, RecordArena* arena = nullptr) {
        const std::size_t count = kHead + 4 * titles.size();
        words_ = NewWords(count, arena);
        std::uint16_t* w = words_.get();
        w[0] = static_cast<std::uint16_t>(std::min<std::size_t>(titles.size(), UINT16_MAX));
        w[1] = static_cast<std::uint16_t>(displayLines & 0xFFFF);
        w[2] = static_cast<std::uint16_t>(displayLines >> 16);
        w[3] = headerText ? 1 : 0;
        w[4] = low.textLines;
        w[5] = low.charts;
        w[6] = wrapWidth;
        for (std::size_t k = 0; k < TitleCount(); ++k) {
            w[kHead + 4 * k] = titles[k].full.textLines;
            w[kHead + 4 * k + 1] = titles[k].full.charts;
            w[kHead + 4 * k + 2] = titles[k].medium.textLines;
            w[kHead + 4 * k + 3] = titles[k].medium.charts;
        }
    }
    DisplayLayout(const DisplayLayout& other) { *this = other; }
    DisplayLayout(DisplayLayout&&) noexcept = default;
    DisplayLayout& operator=(const DisplayLayout& other) {
        if (this == &other) return *this;
        kept_ = other.kept_;
        if (!other.words_) {
            words_.reset();
            return *this;
        }
        const std::size_t count = other.WordCount();
        words_ = NewWords(count, nullptr);
        std::memcpy(words_.get(), other.words_.get(), count * sizeof(std::uint16_t));
        return *this;
    }
    DisplayLayout& operator=(DisplayLayout&&) noexcept = default;

    // Not made yet (or the item is no measurement).
    bool Empty() const { return !words_; }
    std::uint32_t DisplayLines() const {
        return words_ ? std::uint32_t{words_[1]} | (std::uint32_t{words_[2]} << 16) : 0;
    }
    // Whether a header line ("D") is among the lines: the group row then takes two lines.
    bool HeaderText() const { return words_ && words_[3] != 0; }
    Space Low() const { return words_ ? Space{words_[4], words_[5]} : Space{}; }
    std::uint16_t WrapWidth() const { return words_ ? words_[6] : 0; }
    std::size_t TitleCount() const { return words_ ? words_[0] : 0; }
    Title TitleAt(std::size_t k) const {
        const std::uint16_t* w = words_.get() + kHead + 4 * k;
        return {{w[0], w[1]}, {w[2], w[3]}};
    }

    // The display lines themselves, for a job that reads every row once soon after they were
    // made (an export, a printed report): making them again would cost it as much as reading
    // the file. Null when the layout keeps none.
    const LineList* KeptLines() const { return kept_.empty() ? nullptr : &kept_; }
    void KeepLines(const LineList& lines, RecordArena* arena = nullptr) {
        kept_.clear();
        kept_.ReserveMore(lines.size(), lines.TextSize(), arena);
        for (std::string_view line : lines)
            kept_.push_back(line);
    }

    // Whether the rows take the same room (the width the texts were fitted to aside).
    bool SameRoom(const DisplayLayout& other) const {
        if (TitleCount() != other.TitleCount() || DisplayLines() != other.DisplayLines() ||
            HeaderText() != other.HeaderText() || !(Low() == other.Low()))
            return false;
        for (std::size_t k = 0; k < TitleCount(); ++k) {
            if (!(TitleAt(k) == other.TitleAt(k))) return false;
        }
        return true;
    }

    friend bool operator==(const DisplayLayout& a, const DisplayLayout& b) {
        if (a.Empty() || b.Empty()) return a.Empty() == b.Empty();
        return a.WordCount() == b.WordCount() &&
               std::equal(a.words_.get(), a.words_.get() + a.WordCount(), b.words_.get());
    }

private:
    static constexpr std::size_t kHead = 7;
    std::size_t WordCount() const { return kHead + 4 * std::size_t{words_[0]}; }

    // The words follow one word that tells where they were taken from.
    struct FreeWords {
        void operator()(std::uint16_t* words) const { FreeRecordPiece(words - 1, words[-1] != 0); }
    };
    using Words = std::unique_ptr<std::uint16_t[], FreeWords>;
    static Words NewWords(std::size_t count, RecordArena* arena) {
        bool inArena = false;
        auto* block = static_cast<std::uint16_t*>(AllocateRecordPiece(
            (count + 1) * sizeof(std::uint16_t), alignof(std::uint16_t), arena, inArena));
        block[0] = inArena ? 1 : 0;
        return Words(block + 1);
    }

    Words words_;
    LineList kept_;
};

}  // namespace tessaro
