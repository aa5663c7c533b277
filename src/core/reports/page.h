#pragma once

// A report as data: pages of positioned boxes. Reports are laid out here, without any drawing
// library, so that page breaks, headers and footers can be tested; a painter of the UI only
// draws what a page holds, on screen, printer or PDF alike.
//
// Coordinates are dots of 1/96 inch from the top-left corner of the paper, so that the pixel
// sizes of the printed forms carry over unchanged.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tessaro::reports {

inline constexpr double kDotsPerMm = 96.0 / 25.4;
int MmToDots(double mm);

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
};

enum class FontFamily : std::uint8_t { Sans, Mono };

struct TextFont {
    FontFamily family = FontFamily::Sans;
    int pixelSize = 13;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// 0xRRGGBB
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kGrey = 0x808080;
inline constexpr std::uint32_t kLightGrey = 0xE0E0E0;

enum class Align : std::uint8_t { Left, Centre, Right };

// Text in 8-bit bytes, as the document keeps it; word-wrapped inside the box when `wrap`.
struct TextBox {
    Rect box;
    std::string text;
    TextFont font;
    Align align = Align::Left;
    std::uint32_t colour = kBlack;
    bool wrap = false;
    // 90: the text runs upwards from the bottom-left corner of the box.
    int angle = 0;
    // A printed label of the program: its symbol escapes are drawn as their letters
    // (label_symbols.h); a box with the user's text never is.
    bool label = false;
};

enum class LineStyle : std::uint8_t { Solid, Dashed, Dotted };

struct LineBox {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int width = 1;
    LineStyle style = LineStyle::Solid;
    std::uint32_t colour = kBlack;
};

struct FillBox {
    Rect box;
    std::uint32_t colour = kLightGrey;
    bool frame = false;  // a black frame around the box, not filled
};

// A picture the painter knows by name: a tree icon ("tree:N") or a file ("file:PATH").
struct PictureBox {
    Rect box;
    std::string name;
    bool grey = false;
    bool keepAspect = false;  // scaled to fit the box and centred in it
};

// One row of a document's result table, drawn by the table's own cell painter.
struct TableRowBox {
    Rect box;
    std::int32_t row = 0;
    int numberWidth = 0;  // width of the number column
};

using Box = std::variant<TextBox, LineBox, FillBox, PictureBox, TableRowBox>;

enum class Orientation : std::uint8_t { Portrait, Landscape };

struct Page {
    int width = MmToDots(210);
    int height = MmToDots(297);
    Orientation orientation = Orientation::Portrait;
    std::vector<Box> boxes;
};

// A report of any length: pages are built when asked for, so a preview can show page 1 of a
// long report before the rest is laid out.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual int PageCount() const = 0;
    // index from 0 to PageCount() - 1
    virtual Page BuildPage(int index) const = 0;
};

// A4 portrait in dots.
Page A4Portrait();
Page A4Landscape();

}  // namespace tessaro::reports
