#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessaro {

// Document window placement and the Window menu.

// New document windows cascade: left = top = open document count x 17 x 1.35 pixels.
int CascadeOffset(int openDocumentCount);

// The caption of a document window: the file name of the path, or for a download or an
// import the prefix, five spaces and the file name in brackets.
std::string DocumentCaption(const std::string& path, const std::string& prefix);

// The file name part of a path (after the last "\" or "/").
std::string FileNamePart(const std::string& path);

struct WindowEntry {
    std::string caption;
    int32_t serial = 0;
    bool checked = false;
};
struct OpenWindow {
    std::string path;
    int32_t serial = 0;
};
// The Window menu lists the open documents in window order (the active one first), at most 12.
std::vector<WindowEntry> WindowMenuEntries(const std::vector<OpenWindow>& windowsActiveFirst);

}  // namespace tessaro
