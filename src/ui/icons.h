#pragma once

#include <QIcon>

namespace tessaro::ui {

// The program's own icon set, drawn at run time so that it scales cleanly and needs no files.
// Item types get a coloured badge with a short mark; commands get simple pictograms.
enum class CommandIcon {
    New, Open, Save, Exit, Download, Send, MoveUp, MoveDown, Delete,
    CreateReport, PreviewReport, LightReport, StructurePrint, Attachment, NoAttachment,
};

QIcon ItemTypeIcon(int type);
// The type icon with the paper clip of an item that has attached files.
QIcon ItemTypeIconWithAttachment(int type);
QIcon CommandIconOf(CommandIcon icon);
// The program's window icon.
QIcon ApplicationIcon();

}  // namespace tessaro::ui
