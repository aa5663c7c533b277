/*
 * Starts the program: sets up the Qt application and the shared context, and ends at once when no
 * printer is installed or StartUp fails. It then builds the main window and derives the service
 * modes from the command-line arguments and the stored service settings. Finally it shows the
 * window, hands the start document to the delayed opening, and enters the event loop.
 */
#include <QApplication>
#include <QMessageBox>

#include "core/common/variant.h"
#include "core/link/instrument_data.h"
#include "core/shell/start_arguments.h"
#include "platform/document_memory.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/message_service.h"
#include "ui/qt_translations.h"
#include "ui/screen_fit.h"

int main(int argc, char* argv[]) {
    tessaro::platform::UseHugePagesForDocuments();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(tessaro::variant::kProductTitle));
    // No display name: the window system would append it to every caption, and the main
    // window's caption already starts with the application title.
    QApplication::setApplicationVersion(QString::fromLatin1(tessaro::variant::kVersionText));

    tessaro::ui::InstallScreenFit(application);
    auto context = tessaro::ui::CreateAppContext();
    // Qt's own dialog texts follow the program language key from the context.
    tessaro::ui::InstallToolkitTranslations(application, context->language.currentLanguageKey);
    if (!context->printers->HasPrinter()) {
        // Before the language is known, so the text is built in.
        QMessageBox::information(nullptr, QString::fromLatin1(tessaro::variant::kApplicationTitle),
                                 "No printer installed. Application will be terminated!");
        // Ending for this reason, as for a failed StartUp, returns 0 as the exit code.
        return 0;
    }

    tessaro::ui::DialogMessageService messages;
    tessaro::ui::TfrmMainForm mainWindow(*context, messages);
    // The message service gets the main window as parent only now that it exists, so the questions
    // of StartUp and later are parented to it.
    messages.SetParent(&mainWindow);
    if (!mainWindow.StartUp()) return 0;
    std::vector<std::string> arguments;
    // mid(1) drops the program path. Arguments are converted with the local 8-bit encoding, the
    // same one used to turn the start document back into a QString.
    for (const QString& argument : QApplication::arguments().mid(1)) {
        arguments.push_back(argument.toLocal8Bit().toStdString());
    }
    const auto service = tessaro::ServiceSettings::From(*context->settings);
    // This must follow StartUp, which creates the serial port and progress window the dialog takes
    // by reference.
    mainWindow.CreateInstrumentDataDialog(tessaro::ServiceModesOf(arguments, service),
                                          service.serialGuard);
    mainWindow.show();
    mainWindow.FinishStartUp(QString::fromLocal8Bit(
        tessaro::StartDocumentArgument(arguments, {service.factoryWord, service.calibrationWord})));
    return QApplication::exec();
}
