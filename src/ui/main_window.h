#pragma once

#include <QMainWindow>

class QMdiArea;

namespace tessaro::ui {

struct AppContext;

// The frame of the program: an MDI area holding one window per open document.
class TfrmMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmMainForm(AppContext& context, QWidget* parent = nullptr);

    QMdiArea* MdiArea() const { return mdiArea_; }

private:
    AppContext& context_;
    QMdiArea* mdiArea_;
};

}  // namespace tessaro::ui
