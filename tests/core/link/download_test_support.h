#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "core/link/download.h"
#include "core/structure/structure_document.h"

namespace tessaro::testing {

// A few texts in a recognisable form; other keys come back as themselves.
inline TextLookup DownloadTexts() {
    static const std::map<std::string, std::string, std::less<>> kTexts = {
        {"labObject_15", "Object "},
        {"labBlock_15", "Block "},
        {"labFuse_15", "Fuse "},
        {"labDistBoard_15", "Board "},
        {"labMachine_15", "Machine "},
        {"labConnection_15", "Conn "},
        {"labEarthCond_15", "Earth conductor"},
        {"Result_10", "Result"},
    };
    return [](std::string_view key) {
        const auto found = kTexts.find(key);
        return found == kTexts.end() ? std::string(key) : found->second;
    };
}

// The loaded tree, one line per item: indentation by depth, name, type, and for results their
// function lines.
inline std::string TreeText(const StructureDocument& document) {
    std::string text;
    if (!document.Root()) return text;
    ForEachInSubtree(*document.Root(), [&](const StructureNode& node) {
        if (node.IsRoot()) return;
        text += std::string(static_cast<size_t>(node.Level() - 1) * 2, ' ');
        text += node.data.Name + " #" + std::to_string(node.data.Type);
        for (std::string_view line : node.data.FpLines)
            text.append(" ").append(line);
        text += "\n";
    });
    return text;
}

}  // namespace tessaro::testing
