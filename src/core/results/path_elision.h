#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tessaro::results {

// The width of an 8-bit text in the units of the caller.
using PathMeasure = std::function<int(std::string_view)>;

// An item path ("Object / Board / F1 / Socket") that fits `width`: names are left out after
// the first and replaced by "…" (byte 0x85), so that the item's own name and its nearest
// parents stay whole. Empty when not even "… / " and the last name fit; the caller then cuts
// the text as it cuts any other.
std::string ElidedPath(std::string_view path, int width, const PathMeasure& measure);

}  // namespace tessaro::results
