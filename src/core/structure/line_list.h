#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

class RecordArena;

// The text lines of one item, kept back to back in one buffer. A whole-site document holds a
// hundred thousand measurements of a handful of short lines each; a string per line cost more
// memory and time in the allocator than the lines themselves.
class LineList {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using reference = std::string_view;
        using pointer = void;

        const_iterator() = default;
        const_iterator(const LineList* list, std::size_t index) : list_(list), index_(index) {}

        std::string_view operator*() const { return (*list_)[index_]; }
        std::string_view operator[](difference_type n) const {
            return (*list_)[static_cast<std::size_t>(static_cast<difference_type>(index_) + n)];
        }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        const_iterator& operator--() {
            --index_;
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator before = *this;
            --index_;
            return before;
        }
        const_iterator& operator+=(difference_type n) {
            index_ = static_cast<std::size_t>(static_cast<difference_type>(index_) + n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.index_ == b.index_;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
            return a.index_ <=> b.index_;
        }

    private:
        const LineList* list_ = nullptr;
        std::size_t index_ = 0;
    };
    using value_type = std::string_view;
    using iterator = const_iterator;
    using size_type = std::size_t;

    LineList() = default;
    LineList(std::initializer_list<std::string_view> lines);
    // Implicit, so that lists of strings (tests, generated lines) pass where lines are asked for.
    LineList(const std::vector<std::string>& lines);
    LineList(const LineList& other);
    LineList(LineList&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    LineList& operator=(const LineList& other);
    LineList& operator=(LineList&& other) noexcept;
    ~LineList();

    std::size_t size() const { return block_ ? block_->count : 0; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t index) const {
        const std::uint32_t* ends = Ends();
        const std::uint32_t begin = index == 0 ? 0 : ends[index - 1];
        return {Text() + begin, ends[index] - begin};
    }
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    void push_back(std::string_view line);
    void emplace_back(std::string_view line) { push_back(line); }
    // Room for this many more lines of this many bytes in all, taken in one step; from the
    // arena when one is given (the room that growing later takes comes from the heap).
    void ReserveMore(std::size_t lines, std::size_t bytes, RecordArena* arena = nullptr);
    // Keeps the first `count` lines (a larger count changes nothing).
    void Truncate(std::size_t count);
    void clear() { Truncate(0); }
    // The bytes of all lines together.
    std::size_t TextSize() const { return block_ ? block_->textSize : 0; }
    std::vector<std::string> ToStrings() const;

    friend bool operator==(const LineList& a, const LineList& b);
    friend bool operator==(const LineList& list, const std::vector<std::string>& lines);

private:
    // One allocation holds the counts, where each line ends and the bytes of the lines, so an
    // item pays for one pointer and one allocation per list.
    struct Block {
        std::uint32_t count;
        std::uint32_t lineCapacity : 31;
        std::uint32_t inArena : 1;
        std::uint32_t textSize;
        std::uint32_t textCapacity;
    };
    static Block* Allocate(std::size_t lineCapacity, std::size_t textCapacity, RecordArena* arena);
    // Moves the lines into a block with at least this much room.
    void Grow(std::size_t lineCapacity, std::size_t textCapacity, RecordArena* arena = nullptr);
    static void Free(Block* block) noexcept;
    std::uint32_t* Ends() const { return reinterpret_cast<std::uint32_t*>(block_ + 1); }
    char* Text() const { return reinterpret_cast<char*>(Ends() + block_->lineCapacity); }

    Block* block_ = nullptr;
};

// Prints the lines as a list, for test failure messages.
std::ostream& operator<<(std::ostream& out, const LineList& lines);

}  // namespace tessaro
