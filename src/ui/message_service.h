#pragma once

#include <QString>
#include <QStringList>

#include "core/shell/document_close.h"

class QWidget;

namespace tessaro::ui {

// Every message box goes through here, so that tests can answer them without a person.
class MessageService {
public:
    virtual ~MessageService() = default;
    // An information box with OK.
    virtual void Information(const QString& caption, const QString& text) = 0;
    // A question with Yes and No, or Yes, No and Cancel.
    virtual Answer Question(const QString& caption, const QString& text, bool withCancel) = 0;
    // A question whose answers are named: the index of the chosen one, -1 when the box was
    // closed without a choice.
    virtual int Choose(const QString& caption, const QString& text, const QStringList& choices) = 0;
};

class DialogMessageService : public MessageService {
public:
    explicit DialogMessageService(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    void Information(const QString& caption, const QString& text) override;
    Answer Question(const QString& caption, const QString& text, bool withCancel) override;
    int Choose(const QString& caption, const QString& text, const QStringList& choices) override;

private:
    QWidget* parent_;
};

}  // namespace tessaro::ui
