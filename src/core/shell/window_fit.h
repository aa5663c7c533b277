#pragma once

namespace tessaro {

// A window's place and size on the desktop, in pixels.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowRect&) const = default;
};

// The window moved, and where it does not fit shrunk, so that all of it lies inside the area
// (the screen less its task bars): a window that opens partly off the screen hides its buttons.
WindowRect FitInside(WindowRect window, const WindowRect& area);

}  // namespace tessaro
