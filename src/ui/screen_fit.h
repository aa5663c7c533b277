#pragma once

class QApplication;
class QObject;
class QWidget;

namespace tessaro::ui {

// Moves the window, and shrinks it where it must, so that it lies inside the available area of
// its screen: a preview sized for a tall screen must not hide its buttons on a laptop.
void FitOnScreen(QWidget* window);

// Fits every window of the program as it is shown (set once at start). Returns the filter,
// owned by the application; deleting it ends the fitting.
QObject* InstallScreenFit(QApplication& application);

}  // namespace tessaro::ui
