#include <gtest/gtest.h>

#include <QMdiArea>

#include "ui/app_context.h"
#include "ui/main_window.h"

namespace tessaro::ui {
namespace {

TEST(MainWindow, StartsWithTheProductCaptionAndAnEmptyDocumentArea) {
    auto context = CreateAppContext();
    TfrmMainForm window(*context);
    window.show();
    EXPECT_EQ(window.windowTitle(), QString("Varnel Desk  "));
    EXPECT_TRUE(window.MdiArea()->subWindowList().isEmpty());
    // The first start in a fresh profile chose German and found its language file.
    EXPECT_EQ(context->language.currentLanguageKey, "DEUTSCH");
    EXPECT_TRUE(context->texts.IsLoaded());
}

}  // namespace
}  // namespace tessaro::ui
