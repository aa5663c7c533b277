#pragma once

#include <QLabel>

class QMdiArea;

namespace tessaro::ui {

struct AppContext;

// What the empty main window says to someone who opens the program for the first time: where
// to start, with the menu paths in the program language. It sits in the middle of the document
// area and hides while a document is open.
class StartHint : public QLabel {
    Q_OBJECT

public:
    StartHint(const AppContext& context, QMdiArea* area);

    // The menu path of a command as the menus show it, without accelerator marks and dots.
    static QString MenuPath(const AppContext& context, std::string_view menuKey,
                            std::string_view commandKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Center();
};

}  // namespace tessaro::ui
