#pragma once

#include <QDialog>

class QTextBrowser;

namespace tessaro::ui {

struct AppContext;

// Help > Contents: the help pages inside the program, so that help opens on a machine without
// a web browser. Links between the pages stay in the window; links to the web go to the desktop.
class HelpWindow : public QDialog {
    Q_OBJECT

public:
    explicit HelpWindow(AppContext& context, QWidget* parent = nullptr);

    // Shows the page; false when it cannot be read.
    bool ShowPage(const QString& path);
    QTextBrowser* Browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

}  // namespace tessaro::ui
