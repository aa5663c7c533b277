/*
 * Works out where installed files, user data and the settings file lie, from environment
 * variables, platform conventions and the executable's own place. DiscoverPaths fills a Paths in
 * one pass: TESSARO_HOME decides both user folders at once; otherwise Windows uses APPDATA, and
 * other systems use XDG_DATA_HOME and XDG_CONFIG_HOME, each falling back to a folder under the
 * home directory. Only EnsureDirectory creates anything.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

#include "core/common/variant.h"

namespace tessaro::platform {
namespace {

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::filesystem::path HomeDir() {
#ifdef _WIN32
    std::string home = EnvironmentValue("USERPROFILE");
#else
    std::string home = EnvironmentValue("HOME");
#endif
    if (!home.empty()) return home;
    // Without a home (a service, a stripped environment) the temporary folder stands in; the
    // throwing lookup would end the program before it could say anything, and when even that
    // folder is unknown the working folder is the place left.
    std::error_code error;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (!error && !temporary.empty()) return temporary;
    std::filesystem::path working = std::filesystem::current_path(error);
    return error ? std::filesystem::path(".") : working;
}

std::filesystem::path FindProgramFolder() {
    // The override is taken as it is, without checking what the folder holds.
    if (const std::string overridden = EnvironmentValue("TESSARO_DATA_DIR"); !overridden.empty()) {
        return overridden;
    }
    const auto exeDir = ExecutableDir();
    const std::filesystem::path candidates[] = {
        exeDir / "data",
        exeDir.parent_path() / "share" / "tessaro",
    };
    std::error_code ignored;
    // The first candidate holding the main settings file wins; when neither does, data/ beside the
    // binary is returned, and the missing files surface later.
    for (const auto& candidate : candidates) {
        if (std::filesystem::exists(candidate / variant::kMainSettingsFile, ignored)) {
            return candidate;
        }
    }
    return candidates[0];
}

}  // namespace

std::filesystem::path Paths::ResultsFolder() const { return userDataDir / "Results"; }

std::filesystem::path Paths::UserNamesFile() const { return userDataDir / "StructureNames.ini"; }

std::filesystem::path ExecutableDir() {
#ifdef _WIN32
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return std::filesystem::path(std::wstring(buffer, length)).parent_path();
#else
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // When /proc/self/exe cannot be read, the working folder stands in.
    return error ? std::filesystem::current_path() : exe.parent_path();
#endif
}

Paths DiscoverPaths() {
    Paths paths;
    paths.programFolder = FindProgramFolder();
    const std::string settingsName = std::string(variant::kProductTitle) + ".ini";
    if (const std::string home = EnvironmentValue("TESSARO_HOME"); !home.empty()) {
        paths.userDataDir = std::filesystem::path(home) / "data";
        paths.settingsFile = std::filesystem::path(home) / "config" / settingsName;
        return paths;
    }
#ifdef _WIN32
    const std::filesystem::path appData = EnvironmentValue("APPDATA");
    paths.userDataDir = (appData.empty() ? HomeDir() : appData) / "Tessaro";
    paths.settingsFile = paths.userDataDir / settingsName;  // unused: the registry holds settings
#else
    const std::string dataHome = EnvironmentValue("XDG_DATA_HOME");
    const std::string configHome = EnvironmentValue("XDG_CONFIG_HOME");
    // With XDG_DATA_HOME unset and HOME=/home/u, user data goes to /home/u/.local/share/tessaro;
    // the settings file follows the same pattern under .config.
    paths.userDataDir =
        (dataHome.empty() ? HomeDir() / ".local" / "share" : std::filesystem::path(dataHome)) /
        "tessaro";
    paths.settingsFile =
        (configHome.empty() ? HomeDir() / ".config" : std::filesystem::path(configHome)) /
        "tessaro" / settingsName;
#endif
    return paths;
}

bool EnsureDirectory(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // An existing folder is not an error, so success is judged by whether a directory stands there
    // afterwards; a plain file of that name gives false.
    return std::filesystem::is_directory(folder, error);
}

}  // namespace tessaro::platform
