#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// What the link shows the user while it works: the progress window with its two bars and
// Cancel, and the information boxes of failures. The desktop program draws them; the command
// line prints the messages; tests record them.
class LinkFeedback {
public:
    virtual ~LinkFeedback() = default;
    // Shows the progress window with the step text of the language key.
    virtual void ShowProgress(std::string_view stepKey, bool showMainBar, bool showCancel) = 0;
    // Hides the window (a failure path); CloseProgress ends it (an operation's end).
    virtual void HideProgress() = 0;
    virtual void CloseProgress() = 0;
    virtual void SetMainBar(int percent) = 0;
    // The second bar shows the progress of long lines and blocks; nothing hides it.
    virtual void SetSecondBar(std::optional<int> percent) = 0;
    // An information box: the text of the language key followed by the suffix.
    virtual void Message(std::string_view textKey, std::string_view suffix = {}) = 0;
    // An information box with a text that is not looked up ("Error: #" + code, diagnostics).
    virtual void PlainMessage(const std::string& text) = 0;
};

// Keeps what was shown, for tests and for the command line.
class RecordingLinkFeedback : public LinkFeedback {
public:
    void ShowProgress(std::string_view stepKey, bool, bool) override { steps.emplace_back(stepKey); }
    void HideProgress() override { ++hides; }
    void CloseProgress() override { ++closes; }
    void SetMainBar(int percent) override { mainBar = percent; }
    void SetSecondBar(std::optional<int> percent) override { secondBar = percent; }
    void Message(std::string_view textKey, std::string_view suffix) override {
        messages.push_back(std::string(textKey) + std::string(suffix));
    }
    void PlainMessage(const std::string& text) override { messages.push_back(text); }

    std::vector<std::string> steps;
    std::vector<std::string> messages;
    int hides = 0;
    int closes = 0;
    int mainBar = 0;
    std::optional<int> secondBar;
};

}  // namespace tessaro
