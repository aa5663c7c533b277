#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// Many file names in one block of bytes, each reached by its number: a folder may hold
// hundreds of thousands of files, and a string apiece would take several times their bytes.
class NameList {
public:
    void Reserve(size_t names, size_t bytes) {
        starts_.reserve(names);
        bytes_.reserve(bytes);
    }
    uint32_t Add(std::string_view name) {
        starts_.push_back(bytes_.size());
        bytes_ += name;
        return static_cast<uint32_t>(starts_.size() - 1);
    }
    size_t size() const { return starts_.size(); }
    size_t Bytes() const { return bytes_.size(); }
    std::string_view operator[](size_t i) const {
        const size_t end = i + 1 < starts_.size() ? starts_[i + 1] : bytes_.size();
        return std::string_view(bytes_).substr(starts_[i], end - starts_[i]);
    }

private:
    std::string bytes_;
    std::vector<size_t> starts_;
};

// A renaming plan: move i takes the file From(i) to the name To(i).
struct MovePlan {
    struct Move {
        uint32_t from;  // into names
        uint32_t to;    // into newNames
    };
    NameList names;  // old names; a save keeps the folder's whole listing here
    NameList newNames;
    std::vector<Move> moves;

    size_t size() const { return moves.size(); }
    bool empty() const { return moves.empty(); }
    std::string_view From(size_t i) const { return names[moves[i].from]; }
    std::string_view To(size_t i) const { return newNames[moves[i].to]; }
};

}  // namespace tessaro
