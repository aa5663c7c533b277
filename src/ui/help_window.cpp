/*
 * Shows local help pages in a separate top-level dialog holding a text browser and one Close
 * button, with the title and button text taken from the context's texts.
 */
#include "ui/help_window.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/app_context.h"

namespace tessaro::ui {

HelpWindow::HelpWindow(AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Window), browser_(new QTextBrowser(this)) {
    setObjectName("frmHelp");
    setWindowTitle(context.Text("frmHelp_25"));
    browser_->setObjectName("helpBrowser");
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(context.Text("btnClose_8"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    resize(760, 640);
}

bool HelpWindow::ShowPage(const QString& path) {
    if (!QFileInfo(path).isReadable()) return false;
    // The absolute file URL gives the browser a base against which relative links between help
    // pages resolve.
    browser_->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    // A readable file that still leaves the browser empty is reported as failure too.
    return !browser_->document()->isEmpty();
}

}  // namespace tessaro::ui
