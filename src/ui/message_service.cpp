#include "ui/message_service.h"

#include <QMessageBox>

namespace tessaro::ui {

void DialogMessageService::Information(const QString& caption, const QString& text) {
    QMessageBox::information(parent_, caption, text, QMessageBox::Ok);
}

Answer DialogMessageService::Question(const QString& caption, const QString& text, bool withCancel) {
    const auto buttons = withCancel ? (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                    : (QMessageBox::Yes | QMessageBox::No);
    switch (QMessageBox::question(parent_, caption, text, buttons)) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return withCancel ? Answer::Cancel : Answer::No;
    }
}

}  // namespace tessaro::ui
