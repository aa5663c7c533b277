/*
 * Reads logo pictures with QImageReader and lets the user pick one, reporting unreadable files
 * through MessageService and remembering the last readable path in the settings.
 */
#include "ui/reports/logo_file.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>

#include "ui/app_context.h"
#include "ui/message_service.h"
#include "ui/text_codec.h"

namespace tessaro::ui {

// The reader's error text is added only when the file exists, so a missing path gives just the
// message and the path. The '&' accelerator marks are removed from the menu caption used as the
// title.
std::optional<QImage> LoadLogo(const QString& path, AppContext& context, MessageService& messages) {
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) {
        const QString why = QFileInfo::exists(path) ? reader.errorString() : QString();
        messages.Information(context.Text("mmLogo_15").remove('&'),
                             context.Text("msgLogoUnreadable_70") + "\n" + path +
                                 (why.isEmpty() ? QString() : "\n" + why));
        return std::nullopt;
    }
    return image;
}

std::optional<QImage> ChooseLogo(QWidget* parent, AppContext& context, MessageService& messages,
                                 const char* settingsValue) {
    // The dialog starts at the remembered path. The path is written back only after the picture
    // loads, so an unreadable choice never replaces it.
    const QString start = FromBytes(context.settings->ReadString(settingsValue, ""));
    const QString path = QFileDialog::getOpenFileName(parent, context.Text("mmLogo_15").remove('&'),
                                                      start, context.Text("LogoFilter_30"));
    if (path.isEmpty()) return std::nullopt;
    std::optional<QImage> image = LoadLogo(path, context, messages);
    if (image) context.settings->WriteString(settingsValue, ToBytes(path));
    return image;
}

}  // namespace tessaro::ui
