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

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](std::size_t index) const {
        const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
        return std::string_view(text_).substr(begin, ends_[index] - begin);
    }
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    void push_back(std::string_view line);
    void emplace_back(std::string_view line) { push_back(line); }
    // Room for this many more lines of this many bytes in all, taken in one step.
    void ReserveMore(std::size_t lines, std::size_t bytes);
    // Keeps the first `count` lines (a larger count changes nothing).
    void Truncate(std::size_t count);
    void clear();
    // The bytes of all lines together.
    std::size_t TextSize() const { return text_.size(); }
    std::vector<std::string> ToStrings() const;

    bool operator==(const LineList& other) const = default;
    friend bool operator==(const LineList& list, const std::vector<std::string>& lines);

private:
    std::string text_;
    std::vector<std::uint32_t> ends_;  // where each line ends in text_
};

// Prints the lines as a list, for test failure messages.
std::ostream& operator<<(std::ostream& out, const LineList& lines);

}  // namespace tessaro
