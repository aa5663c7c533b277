#pragma once

#include <filesystem>
#include <string>

namespace tessaro::platform {

// Where the program's files live. Read-only installed files (language files, the main settings
// file, the names template, help) sit in the "program folder": data/ beside the binary in a
// build tree, share/tessaro in an installation. Everything the program writes goes to the
// user's data dir. The environment variable TESSARO_HOME moves the settings and the user data
// under one folder ($TESSARO_HOME/config, $TESSARO_HOME/data), so that tests, scripts and a
// second profile never touch a real user's settings.
struct Paths {
    std::filesystem::path programFolder;
    std::filesystem::path userDataDir;
    std::filesystem::path settingsFile;

    // Folder of downloaded and saved documents ("Results"), created on first use.
    std::filesystem::path ResultsFolder() const;
    // The user's copy of the names file, made from the installed template on first use.
    std::filesystem::path UserNamesFile() const;
};

// The directory of the running executable.
std::filesystem::path ExecutableDir();

// Resolves the paths from the environment and the executable's place.
Paths DiscoverPaths();

// Creates the folder if needed; returns false when it cannot be created.
bool EnsureDirectory(const std::filesystem::path& folder);

}  // namespace tessaro::platform
