#include <QApplication>
#include <QMessageBox>

#include "core/common/variant.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/message_service.h"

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

    tessaro::ui::DialogMessageService messages;
    tessaro::ui::TfrmMainForm mainWindow(*context, messages);
    messages.SetParent(&mainWindow);
    if (!mainWindow.StartUp()) return 0;
    mainWindow.show();
    const QStringList arguments = QApplication::arguments();
    mainWindow.FinishStartUp(arguments.size() > 1 ? arguments.at(1) : QString());
    return QApplication::exec();
}
