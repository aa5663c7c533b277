#pragma once

#include <QString>

class QWidget;

namespace tessaro::ui {

class AppContext;

// Asks where a report goes as PDF; ".pdf" is added when the name has no such ending. Empty
// when the user cancelled.
QString AskPdfPath(QWidget* parent, const AppContext& context);

}  // namespace tessaro::ui
