/*
 * Paints icons with QPainter at run time instead of loading image files: lettered badges for
 * structure item types, glyphs for commands and the application's lightning-bolt icon. A type
 * number is looked up in the badge table and drawn on a transparent 32-pixel canvas, and the
 * attachment variant paints a clip over that badge's pixmap. Tree icons place such a badge in a
 * wider pixmap next to a verdict mark and a branch mark and are cached per combination of inputs.
 * The other icons are painted afresh on every call.
 */
#include "ui/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <map>
#include <tuple>

namespace tessaro::ui {
namespace {

// Edge of the square canvas for badges and command icons; tree icons keep this height.
constexpr int kSize = 32;
// Tree icons are 46 pixels wide: the 32-pixel badge plus a 14-pixel strip on the right for the
// verdict mark and branch mark, which sit between x 32.5 and 44.5.
constexpr int kTreeIconWidth = kSize + 14;

// Links an item type number to the letters printed on its badge and the badge fill colour, given
// as 0xRRGGBB.
struct TypeBadge {
    int type;
    const char* mark;
    QRgb colour;
};

// One colour per family keeps the tree readable at a glance: installation items in blues and
// reds, earthing and bonding in greens, rooms in warm browns, PV in amber.
constexpr TypeBadge kBadges[] = {
    {1, "OBJ", 0x1d4e89},  {2, "DB", 0x3a6ea5},   {3, "LR", 0xd08c00},   {4, "MPE", 0x2e7d32},
    {5, "F", 0xb03a2e},    {6, "RCD", 0x6a3d9a},  {7, "E", 0x5d4037},    {8, "CE", 0x6d8b3a},
    {9, "CB", 0x43a047},   {10, "PE", 0x1b5e20},  {11, "FL", 0x8d6e63},  {12, "RM", 0xa1887f},
    {13, "TB", 0x795548},  {14, "CN", 0x00838f},  {15, "INV", 0xef6c00}, {16, "PV", 0xf9a825},
    {17, "STR", 0xff8f00}, {22, "?", 0x757575},   {23, "M", 0x455a64},   {24, "G", 0x37474f},
    {30, "OBJ", 0x1d4e89}, {31, "DB", 0x3a6ea5},  {32, "SDB", 0x5c85b8}, {33, "C", 0xb03a2e},
    {34, "EC", 0x1b5e20},  {35, "MEB", 0x2e7d32}, {36, "W", 0x0277bd},   {37, "O", 0x4e342e},
    {38, "LP", 0xd08c00},  {39, "G", 0xf57f17},   {40, "S", 0x546e7a},   {41, "I", 0x757575},
    {42, "E", 0x5d4037},
};

// Badges and command icons start from this fully transparent 32 by 32 pixmap, so the area outside
// the drawn shapes shows whatever lies behind the icon.
QPixmap Canvas() {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Draws the badge as a rounded square inset 2.5 pixels with a darker outline, then centres the
// white letters over it.
QIcon Badge(const TypeBadge& badge) {
    QPixmap pixmap = Canvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour(badge.colour);
    painter.setPen(QPen(colour.darker(130), 1.5));
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(2.5, 2.5, kSize - 5, kSize - 5), 6, 6);
    QFont font;
    font.setBold(true);
    const int length = static_cast<int>(qstrlen(badge.mark));
    // Longer marks get smaller type so they fit the 27-pixel face: RCD, with three letters, is set
    // at 10 pixels, DB at 13 and F at 17.
    font.setPixelSize(length >= 3 ? 10 : (length == 2 ? 13 : 17));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, QString::fromLatin1(badge.mark));
    return QIcon(pixmap);
}

// Outline of a sheet with its top right corner cut off between (20,3) and (26,9), shared by the
// document-style command icons.
QPainterPath Page() {
    QPainterPath path;
    path.moveTo(7, 3);
    path.lineTo(20, 3);
    path.lineTo(26, 9);
    path.lineTo(26, 29);
    path.lineTo(7, 29);
    path.closeSubpath();
    return path;
}

void DrawPage(QPainter& painter, bool withLines) {
    painter.setPen(QPen(QColor(0x455a64), 1.5));
    painter.setBrush(Qt::white);
    painter.drawPath(Page());
    painter.drawLine(QPointF(20, 3), QPointF(20, 9));
    painter.drawLine(QPointF(20, 9), QPointF(26, 9));
    if (withLines) {
        painter.setPen(QPen(QColor(0x90a4ae), 1.5));
        // Four text lines, at y 13, 17, 21 and 25.
        for (int y = 13; y <= 25; y += 4)
            painter.drawLine(QPointF(10, y), QPointF(23, y));
    }
}

void DrawArrow(QPainter& painter, QPointF from, QPointF to, QColor colour) {
    painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(from, to);
    // Unit vector along the shaft; the lower bound of 1 keeps a zero-length arrow from dividing by
    // zero.
    const QPointF direction = (to - from) / std::max(1.0, QLineF(from, to).length());
    const QPointF normal(-direction.y(), direction.x());
    // The two head strokes run back 7 pixels along the shaft and 6 pixels to either side of it.
    painter.drawLine(to, to - direction * 7 + normal * 6);
    painter.drawLine(to, to - direction * 7 - normal * 6);
}

}  // namespace

// Linear search of the table: the first entry with the type wins, and a type not in the table
// gives a null icon.
QIcon ItemTypeIcon(int type) {
    for (const auto& badge : kBadges) {
        if (badge.type == type) return Badge(badge);
    }
    return {};
}

QIcon ItemTypeIconWithAttachment(int type) {
    QPixmap pixmap = ItemTypeIcon(type).pixmap(kSize, kSize);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The wide white stroke drawn first leaves a halo around the dark clip drawn over it, so the
    // clip stays visible on any badge colour.
    painter.setPen(QPen(Qt::white, 4.5, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(20, 13, 8, 16), 4, 4);
    painter.setPen(QPen(QColor(0x263238), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawRoundedRect(QRectF(20, 13, 8, 16), 4, 4);
    painter.drawLine(QPointF(24, 17), QPointF(24, 29));
    return QIcon(pixmap);
}

QIcon ItemTreeIcon(int type, bool withAttachment, std::uint8_t verdict, std::uint8_t branchMark) {
    // Icons are built once per distinct combination of type, attachment flag, verdict and branch
    // mark and kept for the life of the program; nothing removes entries.
    static std::map<std::tuple<int, bool, std::uint8_t, std::uint8_t>, QIcon> cache;
    const auto key = std::make_tuple(type, withAttachment, verdict, branchMark);
    if (const auto found = cache.find(key); found != cache.end()) return found->second;
    QPixmap pixmap(kTreeIconWidth, kSize);
    // The canvas is wider than the badge; the strip right of it stays transparent where no mark is
    // drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QIcon typeIcon = withAttachment ? ItemTypeIconWithAttachment(type) : ItemTypeIcon(type);
    painter.drawPixmap(0, 0, typeIcon.pixmap(kSize, kSize));
    // The mark sits in its own room right of the badge, low like a subscript.
    const QRectF disc(kSize + 0.5, kSize - 14.5, 12, 12);
    const QColor green(0x2e7d32), red(0xc62828), amber(0xef6c00), grey(0x757575);
    // Verdict 0 draws a green tick, 1 a red cross, 7 an amber disc with "!" and 3 a grey disc with
    // "?"; any other value leaves the lower strip empty.
    switch (verdict) {
        case 0:
            painter.setPen(QPen(green, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(
                QPolygonF({disc.topLeft() + QPointF(1.5, 6.5), disc.topLeft() + QPointF(4.5, 10),
                           disc.topLeft() + QPointF(10.5, 1.5)}));
            break;
        case 1:
            painter.setPen(QPen(red, 2.6, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(disc.topLeft() + QPointF(2, 2), disc.bottomRight() - QPointF(2, 2));
            painter.drawLine(disc.topRight() + QPointF(-2, 2), disc.bottomLeft() + QPointF(2, -2));
            break;
        case 7:
        case 3: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(verdict == 7 ? amber : grey);
            painter.drawEllipse(disc);
            QFont font;
            font.setBold(true);
            font.setPixelSize(10);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(disc, Qt::AlignCenter, verdict == 7 ? "!" : "?");
            break;
        }
        default:
            break;  // nothing to judge: no mark
    }
    // Only branch marks 1 (red) and 7 (amber) draw a dot, spanning y 2.5 to 13.5 above the verdict
    // mark; other values draw none.
    if (branchMark == 1 || branchMark == 7) {
        // High like a superscript, so that it never reads as the item's own verdict.
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(branchMark == 1 ? red : amber);
        painter.drawEllipse(QRectF(kSize + 1.5, 2.5, 11, 11));
    }
    // Painting is finished before the pixmap is turned into the icon that is cached and returned.
    painter.end();
    // emplace returns the stored entry, so this caller gets the same icon that later calls with
    // this key receive.
    return cache.emplace(key, QIcon(pixmap)).first->second;
}

// Each command gets a glyph drawn on a fresh 32-pixel canvas; nothing is cached, and a value that
// matches no case yields a transparent icon.
QIcon CommandIconOf(CommandIcon icon) {
    QPixmap pixmap = Canvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0x1d4e89), green(0x2e7d32), red(0xc62828), amber(0xef6c00);
    switch (icon) {
        case CommandIcon::New:
            DrawPage(painter, false);
            painter.setPen(QPen(green, 3));
            painter.drawLine(QPointF(16.5, 13), QPointF(16.5, 25));
            painter.drawLine(QPointF(10.5, 19), QPointF(22.5, 19));
            break;
        case CommandIcon::Open: {
            painter.setPen(QPen(QColor(0x8d6e00), 1.5));
            painter.setBrush(QColor(0xffca28));
            QPainterPath folder;
            folder.moveTo(3, 8);
            folder.lineTo(12, 8);
            folder.lineTo(15, 11);
            folder.lineTo(28, 11);
            folder.lineTo(28, 26);
            folder.lineTo(3, 26);
            folder.closeSubpath();
            painter.drawPath(folder);
            painter.setBrush(QColor(0xffe082));
            painter.drawRect(QRectF(3, 15, 25, 11));
            break;
        }
        case CommandIcon::Save:
            painter.setPen(QPen(blue.darker(120), 1.5));
            painter.setBrush(blue);
            painter.drawRoundedRect(QRectF(4, 4, 24, 24), 3, 3);
            painter.setBrush(Qt::white);
            painter.drawRect(QRectF(9, 4, 14, 9));
            painter.setBrush(QColor(0xcfd8dc));
            painter.drawRect(QRectF(8, 17, 16, 11));
            break;
        case CommandIcon::Exit:
            painter.setPen(QPen(QColor(0x455a64), 2));
            painter.setBrush(QColor(0xeceff1));
            painter.drawRect(QRectF(5, 4, 14, 24));
            DrawArrow(painter, QPointF(13, 16), QPointF(28, 16), red);
            break;
        case CommandIcon::Download:
        case CommandIcon::Send: {
            painter.setPen(QPen(QColor(0x455a64), 2));
            painter.setBrush(QColor(0xcfd8dc));
            painter.drawRoundedRect(QRectF(4, 20, 24, 8), 2, 2);
            // Download and Send share the tray: the green Download arrow points down from y 3 to
            // 19 into it, and the blue Send arrow points up from y 21 to 4 out of it.
            const bool down = icon == CommandIcon::Download;
            DrawArrow(painter, QPointF(16, down ? 3 : 21), QPointF(16, down ? 19 : 4),
                      down ? green : blue);
            break;
        }
        case CommandIcon::MoveUp:
        case CommandIcon::MoveDown: {
            // Both commands show a blue and a green arrow pointing opposite ways; the direction
            // swaps their ends, and the background is light blue for up and light green for down.
            const bool up = icon == CommandIcon::MoveUp;
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(up ? 0x1565c0 : 0x2e7d32).lighter(170));
            painter.drawRoundedRect(QRectF(3, 3, 26, 26), 5, 5);
            DrawArrow(painter, QPointF(11, up ? 26 : 6), QPointF(11, up ? 6 : 26),
                      QColor(0x1565c0));
            DrawArrow(painter, QPointF(21, up ? 6 : 26), QPointF(21, up ? 26 : 6),
                      QColor(0x2e7d32));
            break;
        }
        case CommandIcon::Undo:
        case CommandIcon::Redo: {
            // A curved arrow turning back (left for undo, right for redo).
            const bool back = icon == CommandIcon::Undo;
            // Mirrors x about the canvas width for Redo: the curve's start at x 24 for Undo
            // becomes x 8 for Redo, so both icons come from the same coordinates.
            const auto x = [back](qreal left) { return back ? left : 32 - left; };
            QPainterPath curve;
            curve.moveTo(x(24), 26);
            curve.cubicTo(x(30), 14, x(20), 8, x(9), 12);
            painter.setPen(QPen(blue, 3, Qt::SolidLine, Qt::RoundCap));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(curve);
            painter.setPen(Qt::NoPen);
            painter.setBrush(blue);
            // The filled triangle at the curve's end forms the arrow head.
            painter.drawPolygon(
                QPolygonF{QPointF(x(3), 13), QPointF(x(12), 5), QPointF(x(13), 19)});
            break;
        }
        case CommandIcon::Delete:
            painter.setPen(QPen(red, 4, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(8, 8), QPointF(24, 24));
            painter.drawLine(QPointF(24, 8), QPointF(8, 24));
            break;
        case CommandIcon::CreateReport:
            DrawPage(painter, true);
            painter.setPen(QPen(amber, 3, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(14, 27), QPointF(28, 13));
            break;
        case CommandIcon::PreviewReport:
        // LightReport is the plain lined page; only PreviewReport adds the magnifier.
        case CommandIcon::LightReport:
            DrawPage(painter, true);
            if (icon == CommandIcon::PreviewReport) {
                painter.setPen(QPen(blue, 2.5));
                painter.setBrush(QColor(255, 255, 255, 200));
                painter.drawEllipse(QPointF(18, 19), 6, 6);
                painter.drawLine(QPointF(22.5, 23.5), QPointF(28, 29));
            }
            break;
        // A small tree: a vertical stem with two branches, with dots at its top and at the branch
        // ends.
        case CommandIcon::StructurePrint:
            DrawPage(painter, false);
            painter.setPen(QPen(blue, 2));
            painter.drawLine(QPointF(11, 11), QPointF(11, 25));
            painter.drawLine(QPointF(11, 17), QPointF(18, 17));
            painter.drawLine(QPointF(11, 25), QPointF(18, 25));
            painter.setBrush(blue);
            for (const QPointF p : {QPointF(11, 11), QPointF(19, 17), QPointF(19, 25)}) {
                painter.drawEllipse(p, 2.5, 2.5);
            }
            break;
        case CommandIcon::Graph:
            painter.setPen(QPen(QColor(0x455a64), 2));
            painter.drawLine(QPointF(6, 4), QPointF(6, 27));
            painter.drawLine(QPointF(5, 27), QPointF(28, 27));
            painter.setPen(QPen(blue, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(QPolygonF({QPointF(8, 24), QPointF(12, 15), QPointF(17, 10),
                                            QPointF(22, 8), QPointF(27, 7)}));
            break;
        case CommandIcon::PvAnalyse:
            DrawPage(painter, false);
            painter.setPen(Qt::NoPen);
            painter.setBrush(amber);
            painter.drawEllipse(QPointF(22, 10), 4, 4);
            painter.setBrush(blue);
            // Each bar is 4 pixels taller than the last: 5, 9 and 13 pixels high at x 9, 14 and
            // 19, all standing on y 26.
            for (int bar = 0; bar < 3; ++bar) {
                const double height = 5 + 4 * bar;
                painter.drawRect(QRectF(9 + 5 * bar, 26 - height, 3.5, height));
            }
            break;
        case CommandIcon::ExportSheet:
            // A grid with a green title row.
            painter.setPen(QPen(QColor(0x455a64), 1.5));
            painter.setBrush(Qt::white);
            painter.drawRect(QRectF(4, 6, 24, 20));
            painter.setPen(Qt::NoPen);
            painter.setBrush(green);
            // The green title row is inset 0.75 pixels so it stays inside the 1.5-pixel frame
            // stroke.
            painter.drawRect(QRectF(4.75, 6.75, 22.5, 5));
            painter.setPen(QPen(QColor(0x90a4ae), 1));
            for (const double x : {12.0, 20.0})
                painter.drawLine(QPointF(x, 12), QPointF(x, 25));
            for (const double y : {16.5, 21.0})
                painter.drawLine(QPointF(5, y), QPointF(27, y));
            break;
        case CommandIcon::Attachment:
            painter.setPen(QPen(QColor(0x546e7a), 2.5, Qt::SolidLine, Qt::RoundCap));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(11, 4, 10, 22), 5, 5);
            painter.drawLine(QPointF(16, 10), QPointF(16, 28));
            break;
        case CommandIcon::NoAttachment:
            painter.setPen(QPen(QColor(0xb0bec5), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QPointF(16, 16), 5, 5);
            break;
    }
    return QIcon(pixmap);
}

// Painted at 64 pixels, independent of kSize, and rebuilt on each call: a blue rounded square with
// a yellow lightning bolt.
QIcon ApplicationIcon() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1d4e89));
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    QPainterPath bolt;
    bolt.moveTo(36, 8);
    bolt.lineTo(18, 36);
    bolt.lineTo(30, 36);
    bolt.lineTo(26, 56);
    bolt.lineTo(46, 26);
    bolt.lineTo(34, 26);
    bolt.closeSubpath();
    painter.setBrush(QColor(0xffca28));
    painter.drawPath(bolt);
    return QIcon(pixmap);
}

}  // namespace tessaro::ui
