#include "ui/main_window.h"

#include <QMdiArea>

#include "core/common/variant.h"
#include "ui/app_context.h"

namespace tessaro::ui {

TfrmMainForm::TfrmMainForm(AppContext& context, QWidget* parent)
    : QMainWindow(parent), context_(context), mdiArea_(new QMdiArea(this)) {
    setWindowTitle(QString::fromLatin1(variant::kApplicationTitle));
    mdiArea_->setBackground(palette().dark());
    setCentralWidget(mdiArea_);
    resize(1100, 720);
}

}  // namespace tessaro::ui
