/*
 * Implements the message service for tests. Every Information, Question or Choose call is appended
 * to shown, in call order. Question and Choose take their reply from the front of answers or
 * choices. When that queue is empty they throw std::logic_error, so a test fails on a prompt it
 * did not script.
 */
#pragma once

#include <deque>
#include <stdexcept>
#include <vector>

#include "ui/message_service.h"

namespace tessaro::ui {

// Answers message boxes from a script and records what was shown.
class ScriptedMessages : public MessageService {
public:
    struct Shown {
        QString caption;
        QString text;
        bool question;
    };

    void Information(const QString& caption, const QString& text) override {
        shown.push_back({caption, text, false});
    }
    // The third argument is ignored; the scripted answer alone decides.
    Answer Question(const QString& caption, const QString& text, bool) override {
        shown.push_back({caption, text, true});
        if (answers.empty()) throw std::logic_error("unexpected question: " + text.toStdString());
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    int Choose(const QString& caption, const QString& text, const QStringList& options) override {
        // The offered options are folded into the recorded text in brackets, so a test can check
        // them through shown.
        shown.push_back({caption, text + "\n[" + options.join(" | ") + "]", true});
        if (choices.empty()) throw std::logic_error("unexpected choice: " + text.toStdString());
        const int choice = choices.front();
        choices.pop_front();
        return choice;
    }

    std::deque<Answer> answers;
    std::deque<int> choices;
    std::vector<Shown> shown;
};

}  // namespace tessaro::ui
