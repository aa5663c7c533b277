#pragma once

#include <QDialog>

class QListWidget;

namespace tessaro::ui {

struct AppContext;
class MessageService;

// Shown during long operations: the application title and "msgWait_20".
class WaitWindow : public QDialog {
    Q_OBJECT

public:
    explicit WaitWindow(const AppContext& context, QWidget* parent = nullptr);
};

// Help, About: product, version and the web site; the links open through the desktop.
class AboutWindow : public QDialog {
    Q_OBJECT

public:
    AboutWindow(AppContext& context, MessageService& messages, QWidget* parent = nullptr);

private:
    void OpenTarget(const QString& target);

    AppContext& context_;
    MessageService& messages_;
};

// Config, Language: the installed languages; the choice applies at the next start.
class TfrmLanguage : public QDialog {
    Q_OBJECT

public:
    TfrmLanguage(AppContext& context, MessageService& messages, QWidget* parent = nullptr);
    // Fills the list. The user is told once, at start-up, when the settings file lacks the
    // current language; later openings just offer English.
    void Reload(bool reportMissingLanguage = false);
    QListWidget* List() const { return list_; }
    void accept() override;

private:
    AppContext& context_;
    MessageService& messages_;
    QListWidget* list_;
};

}  // namespace tessaro::ui
