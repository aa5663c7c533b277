#pragma once

#include <QDialog>

#include "core/link/link_feedback.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tessaro {
class LinkSession;
}

namespace tessaro::ui {

struct AppContext;
class MessageService;

// The progress window of every transfer: the step text, the main bar, the second bar of long
// records and Cancel, which asks the running link operation to stop.
class TfrmTransfering : public QDialog, public LinkFeedback {
    Q_OBJECT

public:
    TfrmTransfering(AppContext& context, MessageService& messages, QWidget* parent = nullptr);

    void SetSession(LinkSession* session) { session_ = session; }
    // The user wants the link log of the next operations (kept in the settings).
    bool LogRequested() const;

    void ShowProgress(std::string_view stepKey, bool showMainBar, bool showCancel) override;
    void HideProgress() override;
    void CloseProgress() override;
    void SetMainBar(int percent) override;
    void SetSecondBar(std::optional<int> percent) override;
    void Message(std::string_view textKey, std::string_view suffix) override;
    void PlainMessage(const std::string& text) override;

private:
    AppContext& context_;
    MessageService& messages_;
    LinkSession* session_ = nullptr;
    QLabel* step_;
    QProgressBar* mainBar_;
    QProgressBar* secondBar_;
    QPushButton* cancel_;
    QCheckBox* log_;
};

}  // namespace tessaro::ui
