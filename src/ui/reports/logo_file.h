#pragma once

#include <QImage>
#include <QString>
#include <optional>

class QWidget;

namespace tessaro::ui {

struct AppContext;
class MessageService;

// Reads a logo picture (PNG, JPEG or BMP). A missing or unreadable file gives a message and
// no picture: the report is then printed without a logo.
std::optional<QImage> LoadLogo(const QString& path, AppContext& context, MessageService& messages);

// The logo file dialog: asks for a picture, checks that it can be read and remembers its path
// in the settings value (the print header's "LogoImage" or the certificate's "LogoImage_Z").
// Returns the picture, or nothing when the user cancelled or the file cannot be read.
std::optional<QImage> ChooseLogo(QWidget* parent, AppContext& context, MessageService& messages,
                                 const char* settingsValue);

}  // namespace tessaro::ui
