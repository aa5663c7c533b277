#pragma once

#include <QIcon>
#include <QSize>
#include <cstdint>

namespace tessaro::ui {

// The program's own icon set, drawn at run time so that it scales cleanly and needs no files.
// Item types get a coloured badge with a short mark; commands get simple pictograms.
enum class CommandIcon {
    New,
    Open,
    Save,
    Exit,
    Download,
    Send,
    MoveUp,
    MoveDown,
    Delete,
    CreateReport,
    PreviewReport,
    LightReport,
    StructurePrint,
    Attachment,
    NoAttachment,
    Graph,
    PvAnalyse,
    ExportSheet,
    Undo,
    Redo,
};

QIcon ItemTypeIcon(int type);
// The type icon with the paper clip of an item that has attached files.
QIcon ItemTypeIconWithAttachment(int type);
// A tree item's picture: its type icon and, right of it, a small mark of its verdict (a check
// for passed, a cross for failed, "!" for another judgement, "?" for undecodable results;
// nothing when there is nothing to judge). Wider than high: see kTreeIconSize. `branchMark`
// (1 or 7; 5 for none) puts a small red or amber dot above the verdict's place: something below
// the item was judged worse than the item itself.
QIcon ItemTreeIcon(int type, bool withAttachment, std::uint8_t verdict,
                   std::uint8_t branchMark = 5);
inline constexpr QSize kTreeIconSize(29, 20);
QIcon CommandIconOf(CommandIcon icon);
// The program's window icon.
QIcon ApplicationIcon();

}  // namespace tessaro::ui
