/*
 * Gives each test its own home directory under the temp directory, named after the test and wiped
 * before and after. It also gives a started main window whose prompts go to messages_. SetUp must
 * succeed before a test body runs. TearDown closes every sub-window and then destroys the window
 * before the context.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <filesystem>
#include <memory>

#include "scripted_messages.h"
#include "ui/app_context.h"
#include "ui/document_window.h"
#include "ui/main_window.h"

namespace tessaro::ui {

// A fresh profile (settings and user data) per test, the real program data, and a started
// main window whose message boxes a script answers.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::filesystem::temp_directory_path() /
                ("tessaro-ui-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clearing first keeps leftovers from an earlier run of the same test out of this one.
        std::filesystem::remove_all(home_);
        // The last argument 1 replaces any value the environment already had, and this runs before
        // the context is created.
        setenv("TESSARO_HOME", home_.c_str(), 1);
        context_ = CreateAppContext();
        window_ = std::make_unique<TfrmMainForm>(*context_, messages_);
        ASSERT_TRUE(window_->StartUp());
        window_->show();
    }
    void TearDown() override {
        for (QMdiSubWindow* sub : window_->MdiArea()->subWindowList()) {
            if (auto* document = qobject_cast<TfrmChildForm*>(sub->widget())) {
                // Marking each document unmodified and saved before closing means closing finds
                // nothing unsaved to ask about.
                document->Document().modified = false;
                document->SetSaved(true);
            }
            sub->close();
        }
        QApplication::processEvents();
        // The window was built from *context_, so it must go before the context does.
        window_.reset();
        context_.reset();
        std::filesystem::remove_all(home_);
    }
    // The ASSERTs return only from Trigger, not from the calling test. Queued events are processed
    // after the action so its effects are visible.
    void Trigger(const char* action) {
        QAction* found = window_->Action(action);
        ASSERT_NE(found, nullptr) << action;
        ASSERT_TRUE(found->isEnabled()) << action;
        found->trigger();
        QApplication::processEvents();
    }

    std::filesystem::path home_;
    std::unique_ptr<AppContext> context_;
    // Declared before window_, so it is constructed before, and destroyed after, the window that
    // holds it.
    ScriptedMessages messages_;
    std::unique_ptr<TfrmMainForm> window_;
};

}  // namespace tessaro::ui
