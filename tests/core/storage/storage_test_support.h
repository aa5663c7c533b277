#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/storage/document_reader.h"

namespace tessaro::test {

// Reading options with the few language texts the reader itself uses; any other key reads as
// a missing text does.
inline ReadOptions StorageReadOptions() {
    ReadOptions options;
    options.texts = [](std::string_view key) {
        static const std::map<std::string, std::string, std::less<>> texts = {
            {"AllItems_15", "All items"}, {"UnKnown_15", "Unknown"}, {"Result_10", "Result"}};
        const auto found = texts.find(key);
        return found == texts.end() ? std::string("**") : found->second;
    };
    return options;
}

}  // namespace tessaro::test
