/*
 * Puts the MessageService calls on modal QMessageBox dialogs shown over parent_, turning the box's
 * standard or custom buttons into the service's answers. Each call blocks until the box is closed,
 * and SetParent may change the owner between calls.
 */
#include "ui/message_service.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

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
        // Any result other than Yes or No lands here: it is Cancel only when a Cancel button was
        // offered, and otherwise counts as No.
        default: return withCancel ? Answer::Cancel : Answer::No;
    }
}

int DialogMessageService::Choose(const QString& caption, const QString& text,
                                 const QStringList& choices) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent_);
    QList<QAbstractButton*> buttons;
    for (const QString& choice : choices)
        buttons.push_back(
            static_cast<QAbstractButton*>(box.addButton(choice, QMessageBox::AcceptRole)));
    // Escape or closing the window clicks the last choice, so it returns the last index; indexOf
    // gives -1 for a button not in the list, as with an empty list.
    if (!buttons.isEmpty()) box.setEscapeButton(buttons.back());
    box.exec();
    return static_cast<int>(buttons.indexOf(box.clickedButton()));
}

}  // namespace tessaro::ui
