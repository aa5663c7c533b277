#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tessaro::platform {
namespace {

TEST(Paths, TessaroHomeMovesSettingsAndDataUnderOneFolder) {
    const char* previous = std::getenv("TESSARO_HOME");
    const std::string saved = previous ? previous : "";
    setenv("TESSARO_HOME", "/tmp/tessaro-profile", 1);
    const auto paths = DiscoverPaths();
    EXPECT_EQ(paths.settingsFile, std::filesystem::path("/tmp/tessaro-profile/config/Varnel Desk.ini"));
    EXPECT_EQ(paths.userDataDir, std::filesystem::path("/tmp/tessaro-profile/data"));
    EXPECT_EQ(paths.ResultsFolder(), std::filesystem::path("/tmp/tessaro-profile/data/Results"));
    if (previous) {
        setenv("TESSARO_HOME", saved.c_str(), 1);
    } else {
        unsetenv("TESSARO_HOME");
    }
}

TEST(Paths, TheProgramFolderOfABuildTreeHoldsTheMainSettingsFile) {
    const auto paths = DiscoverPaths();
    EXPECT_TRUE(std::filesystem::exists(paths.programFolder / "Varnel_Main.ini"))
        << paths.programFolder;
}

}  // namespace
}  // namespace tessaro::platform
