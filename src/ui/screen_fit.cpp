/*
 * Keeps top-level windows inside the available area of their screen. An application-wide event
 * filter sees every Show event and hands each top-level window that is not a popup or tool tip to
 * FitOnScreen. FitOnScreen measures the frame including decoration, asks FitInside for a rectangle
 * within the screen's available geometry, and changes the geometry only when that rectangle
 * differs.
 */
#include "ui/screen_fit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "core/shell/window_fit.h"

namespace tessaro::ui {
namespace {

WindowRect RectOf(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

class ScreenFitFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            // Menus, tool tips and drop-down lists place themselves.
            if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip) FitOnScreen(widget);
        }
        // The base result does not consume the event, so the window is still shown normally after
        // being fitted.
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void FitOnScreen(QWidget* window) {
    QScreen* screen = window->screen();
    // A window not yet on a screen falls back to the primary screen; with no screen at all nothing
    // is fitted.
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    // The frame the window system adds (title bar, borders) has to fit as well.
    const QMargins decoration(inner.left() - frame.left(), inner.top() - frame.top(),
                              frame.right() - inner.right(), frame.bottom() - inner.bottom());
    const WindowRect fitted = FitInside(RectOf(frame), RectOf(screen->availableGeometry()));
    const QRect fittedFrame(fitted.x, fitted.y, fitted.width, fitted.height);
    if (fittedFrame == frame) return;
    // setGeometry takes the client area, so the decoration is taken off the fitted frame; e.g. a
    // frame (0,0,800,630) with a 30-pixel title bar gives the client rectangle (0,30,800,600).
    window->setGeometry(fittedFrame.marginsRemoved(decoration));
}

QObject* InstallScreenFit(QApplication& application) {
    auto* filter = new ScreenFitFilter(&application);
    application.installEventFilter(filter);
    return filter;
}

}  // namespace tessaro::ui
