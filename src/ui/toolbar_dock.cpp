/*
 * Lays the toolbars out in rows. Relayout measures the toolbars, passes their widths and the
 * dock's width to LayoutToolbars, and places each visible toolbar at the spot it gets back. It
 * then fixes the dock's height to the bottom of the lowest row. AddToolbar, resizes and layout
 * requests all call Relayout.
 */
#include "ui/toolbar_dock.h"

#include <QEvent>
#include <QToolBar>

#include "core/shell/toolbar_layout.h"

namespace tessaro::ui {

ToolbarDock::ToolbarDock(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ToolbarDock::AddToolbar(QToolBar* toolbar) {
    toolbar->setParent(this);
    toolbar->installEventFilter(this);
    toolbars_.push_back(toolbar);
    Relayout();
}

void ToolbarDock::Relayout() {
    // A call that arrives while a layout is running returns at once, so geometry changes below
    // that come back through resizeEvent or event cannot start a nested layout.
    if (inLayout_) return;
    inLayout_ = true;
    std::vector<int> widths;
    int height = 0;
    for (QToolBar* toolbar : toolbars_) {
        toolbar->adjustSize();
        widths.push_back(toolbar->isVisibleTo(this) ? toolbar->sizeHint().width() : 0);
        height = std::max(height, toolbar->sizeHint().height());
    }
    const auto placements = LayoutToolbars(widths, width(), height);
    int bottom = height;
    for (size_t i = 0; i < toolbars_.size(); ++i) {
        if (widths[i] == 0) continue;
        toolbars_[i]->setGeometry(placements[i].left, placements[i].top, widths[i], height);
        bottom = std::max(bottom, placements[i].top + height);
    }
    setFixedHeight(bottom);
    inLayout_ = false;
}

void ToolbarDock::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}

bool ToolbarDock::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) Relayout();
    return QWidget::event(event);
}

}  // namespace tessaro::ui
