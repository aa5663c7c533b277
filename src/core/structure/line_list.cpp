#include "core/structure/line_list.h"

#include <algorithm>
#include <ostream>

namespace tessaro {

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

void LineList::push_back(std::string_view line) {
    text_.append(line);
    ends_.push_back(static_cast<std::uint32_t>(text_.size()));
}

void LineList::ReserveMore(std::size_t lines, std::size_t bytes) {
    text_.reserve(text_.size() + bytes);
    ends_.reserve(ends_.size() + lines);
}

void LineList::Truncate(std::size_t count) {
    if (count >= size()) return;
    text_.resize(count == 0 ? 0 : ends_[count - 1]);
    ends_.resize(count);
}

void LineList::clear() {
    text_.clear();
    ends_.clear();
}

std::vector<std::string> LineList::ToStrings() const {
    return std::vector<std::string>(begin(), end());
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
