#include <QApplication>
#include <QMessageBox>

#include "core/common/variant.h"
#include "ui/app_context.h"
#include "ui/main_window.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(tessaro::variant::kProductTitle));
    QApplication::setApplicationDisplayName(
        QString::fromLatin1(tessaro::variant::kApplicationTitle).trimmed());
    QApplication::setApplicationVersion(QString::fromLatin1(tessaro::variant::kVersionText));

    auto context = tessaro::ui::CreateAppContext();
    if (!context->printers->HasPrinter()) {
        // Before the language is known, so the text is built in.
        QMessageBox::information(nullptr, QString::fromLatin1(tessaro::variant::kApplicationTitle),
                                 "No printer installed. Application will be terminated!");
        return 0;
    }

    tessaro::ui::TfrmMainForm mainWindow(*context);
    mainWindow.show();
    return QApplication::exec();
}
