#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessaro::platform {

// The program of this name in the running program's folder ("name.exe" on Windows).
std::filesystem::path ProgramBeside(const std::string& name);

// Hands the rest of this process's job to `program` with these arguments: its output goes
// where ours goes and its exit code becomes ours. On POSIX the program takes this process's
// place; on Windows this process waits for it and exits with its code. Returns only when the
// program could not be started, with the reason.
std::string HandOverTo(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace tessaro::platform
