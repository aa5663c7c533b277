#pragma once

#include <QWidget>
#include <vector>

class QToolBar;

namespace tessaro::ui {

// The bar above the document area that holds the toolbars. It lays them out with the program's
// row-wrapping rule whenever the window is resized or a toolbar is shown or hidden.
class ToolbarDock : public QWidget {
    Q_OBJECT

public:
    explicit ToolbarDock(QWidget* parent = nullptr);

    void AddToolbar(QToolBar* toolbar);
    void Relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::vector<QToolBar*> toolbars_;
    bool inLayout_ = false;
};

}  // namespace tessaro::ui
