/*
 * Checks DiscoverPaths under controlled environments. TESSARO_HOME puts the config and data
 * folders under one root, and a build tree's program folder holds the main settings file. With no
 * home, the paths fall back to the temporary folder, or to the working directory when that folder
 * is unusable. EnvironmentScope saves each variable on its first Set and restores or unsets it
 * when it is destroyed, so no case leaks its environment into another test.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace tessaro::platform {
namespace {

TEST(Paths, TessaroHomeMovesSettingsAndDataUnderOneFolder) {
    const char* previous = std::getenv("TESSARO_HOME");
    // The earlier value is copied because a later setenv may invalidate the pointer getenv
    // returned.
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

// Sets environment variables for one scope and puts the previous values back.
class EnvironmentScope {
public:
    void Set(const char* name, std::optional<std::string> value) {
        // Only the first Set of a name records the earlier value, so setting a name twice in one
        // scope still restores what was there before the scope.
        if (!saved_.contains(name)) {
            const char* previous = std::getenv(name);
            // nullopt marks a variable that was unset, so the destructor unsets it again instead
            // of setting it to an empty string.
            saved_[name] = previous ? std::optional<std::string>(previous) : std::nullopt;
        }
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvironmentScope() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// Without a home the settings and data find a place all the same, even when the temporary
// folder the system names is no folder at all (the throwing lookup used to end the program).
TEST(Paths, AnEmptyHomeFallsBackWithoutThrowing) {
    // Under this folder, tmp is a real folder, not-a-folder is a file, and missing is never
    // created, which gives the three TMPDIR cases.
    const auto folder = std::filesystem::temp_directory_path() / "tessaro-paths-no-home";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "tmp");
    { std::ofstream(folder / "not-a-folder") << "x"; }
    const auto working = std::filesystem::current_path();
    struct Case {
        const char* name;
        std::string temporary;  // TMPDIR
        std::filesystem::path expectedBase;
    };
    const Case cases[] = {
        {"a usable temporary folder", (folder / "tmp").string(), folder / "tmp"},
        {"a temporary folder that is a file", (folder / "not-a-folder").string(), working},
        {"a temporary folder that is missing", (folder / "missing").string(), working},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvironmentScope environment;
        environment.Set("TESSARO_HOME", std::nullopt);
        environment.Set("XDG_DATA_HOME", std::nullopt);
        environment.Set("XDG_CONFIG_HOME", std::nullopt);
        // HOME is set to an empty string rather than unset, so the empty-home fallback is what
        // runs.
        environment.Set("HOME", "");
        environment.Set("TMPDIR", c.temporary);
        Paths paths;
        // DiscoverPaths must not throw for any of the three TMPDIR values, although
        // std::filesystem::temp_directory_path throws for a path that is a file or does not exist.
        ASSERT_NO_THROW(paths = DiscoverPaths());
        EXPECT_EQ(paths.userDataDir, c.expectedBase / ".local" / "share" / "tessaro");
        EXPECT_EQ(paths.settingsFile, c.expectedBase / ".config" / "tessaro" / "Varnel Desk.ini");
    }
    // The folder is removed only after every case's EnvironmentScope has put the variables back.
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tessaro::platform
