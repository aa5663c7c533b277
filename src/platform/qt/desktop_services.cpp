/*
 * Connects the program's printer, clipboard, opener and clock interfaces to Qt: text crosses
 * through the program's byte conversions, targets open through the desktop, and waits keep running
 * the event loop.
 */
#include "platform/qt/desktop_services.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <QUrl>
#include <cstdlib>

#include "ui/text_codec.h"

namespace tessaro::platform {

bool SystemPrinterInfo::HasPrinter() const {
    const char* simulated = std::getenv("TESSARO_NO_PRINTER");
    if (simulated && std::string(simulated) == "1") return false;
    // Qt writes PDF without any installed queue, which stands in for the PDF printer.
    return true;
}

void SystemClipboard::SetText(const std::string& bytes) {
    QGuiApplication::clipboard()->setText(ui::FromBytes(bytes));
}

std::string SystemClipboard::Text() const {
    return ui::ToBytes(QGuiApplication::clipboard()->text());
}

std::string SystemOpener::Open(const std::string& target) {
    const QString text = ui::FromBytes(target);
    QUrl url = QUrl(text, QUrl::StrictMode);
    // A target with no scheme, or a one-letter one such as the C of "C:\x.pdf", is a local file:
    // "report.pdf" becomes an absolute file URL under the working folder.
    if (url.scheme().isEmpty() || url.scheme().size() == 1 /* a drive letter */) {
        url = QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    }
    if (QDesktopServices::openUrl(url)) return {};
    return kNoApplicationOpens;
}

void EventLoopClock::Sleep(Milliseconds duration) {
    QElapsedTimer timer;
    timer.start();
    // Events run for at most the time left, then a 1 ms pause keeps the loop from spinning; a zero
    // duration returns at once.
    while (timer.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents,
                                        static_cast<int>(duration.count() - timer.elapsed()));
        QThread::msleep(1);
    }
}

void EventLoopClock::ProcessEvents() {
    QCoreApplication::processEvents();
}

}  // namespace tessaro::platform
