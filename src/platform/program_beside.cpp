/*
 * Finds a companion program in the executable's folder and passes control to it. HandOverTo checks
 * that the program exists and flushes this process's output. It then either replaces this process
 * (POSIX) or runs the program, waits and exits with its code (Windows).
 */
#include "platform/program_beside.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include "platform/paths.h"

namespace tessaro::platform {

std::filesystem::path ProgramBeside(const std::string& name) {
#ifdef _WIN32
    return ExecutableDir() / (name + ".exe");
#else
    return ExecutableDir() / name;
#endif
}

std::string HandOverTo(const std::filesystem::path& program, const std::vector<std::string>& args) {
    std::error_code error;
    // Nothing is started when the program is missing; the message names its path.
    if (!std::filesystem::exists(program, error)) return program.string() + " is not installed";
    // Whatever this process wrote so far comes before the program's output.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
#ifdef _WIN32
    // Arguments pass through the command line, which the C runtime splits at blanks.
    std::vector<std::wstring> quoted;
    // The program's own path is quoted too, as the first argument it receives.
    quoted.push_back(L"\"" + program.wstring() + L"\"");
    for (const std::string& arg : args)
        quoted.push_back(L"\"" + std::filesystem::path(arg).wstring() + L"\"");
    std::vector<const wchar_t*> argv;
    for (const std::wstring& arg : quoted)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    const intptr_t code = _wspawnv(_P_WAIT, program.wstring().c_str(), argv.data());
    if (code == -1) return program.string() + ": " + std::strerror(errno);
    std::exit(static_cast<int>(code));
#else
    const std::string path = program.string();
    std::vector<char*> argv;
    // execv takes non-const pointers but leaves the strings unchanged.
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    // execv returns only on failure, so errno holds its reason.
    return path + ": " + std::strerror(errno);
#endif
}

}  // namespace tessaro::platform
