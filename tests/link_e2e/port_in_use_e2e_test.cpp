// One program holds a port: a second tessaro-cli started while a download runs is refused with
// the reason, and the running download is not disturbed. Once by the lock file serial programs
// agree on, once by the exclusive open alone (lock files off, an ordinary user).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "pty_simulator.h"

namespace {

namespace fs = std::filesystem;
using e2e::ReadText;
using e2e::Simulator;

// A shell command in its own process; its exit code when it ends.
class Background {
public:
    explicit Background(const std::string& command) {
        pid_ = fork();
        if (pid_ == 0) {
            execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Background() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t Pid() const { return pid_; }
    // True once the process has the device open.
    bool Holds(const std::string& device) const {
        std::error_code error;
        for (const auto& fd :
             fs::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", error)) {
            std::error_code ignored;
            if (fs::read_symlink(fd.path(), ignored) == device) return true;
        }
        return false;
    }
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
};

int RunCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PortInUse, ASecondProgramIsRefusedAndTheFirstFinishes) {
    const fs::path folder =
        fs::temp_directory_path() / ("tessaro_e2e_inuse_" + std::to_string(getpid()));
    fs::create_directories(folder / "locks");
    fs::create_directories(folder / "home");
    fs::permissions(folder, fs::perms::all);
    fs::permissions(folder / "home", fs::perms::all);
    struct Case {
        const char* what;
        bool lockFiles;
        const char* secondAs;  // how the second program is started
    };
    const Case cases[] = {
        {"the lock file", true, ""},
        {"the exclusive open", false, "setpriv --reuid=65534 --regid=65534 --clear-groups "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string environment =
            "TESSARO_HOME='" + folder.string() + "/home' TESSARO_LOCK_DIR='" +
            (c.lockFiles ? (folder / "locks").string() : std::string()) + "' ";
        Simulator simulator("--scenario " + std::string(VXSIM_SCENARIOS) + "/house.ini --throttle");
        ASSERT_FALSE(simulator.Device().empty());
        // The ordinary user could open the device but for the exclusive open.
        chmod(simulator.Device().c_str(), 0666);
        Background first(
            "env " + environment + TESSARO_CLI_PATH + " download --port " + simulator.Device() +
            " --baud 4800 --model VX13 -o '" + (folder / "first.TSR").string() + "' --raw '" +
            (folder / "first.raw").string() + "' 2>'" + (folder / "first.err").string() + "'");
        const auto start = std::chrono::steady_clock::now();
        while (!first.Holds(simulator.Device()) &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(first.Holds(simulator.Device()));

        const fs::path secondErr = folder / "second.err";
        EXPECT_EQ(RunCommand(environment + c.secondAs + TESSARO_CLI_PATH + " identify --port " +
                             simulator.Device() + " --baud 4800 --model VX13 2>'" +
                             secondErr.string() + "'"),
                  1);
        const std::string said = ReadText(secondErr);
        EXPECT_NE(said.find("in use by another program"), std::string::npos) << said;

        EXPECT_EQ(first.Wait(), 0) << ReadText(folder / "first.err");
        const std::string raw = ReadText(folder / "first.raw");
        size_t results = 0;
        for (size_t at = 0; (at = raw.find("\nType: 23\r", at)) != std::string::npos; ++at)
            ++results;
        EXPECT_EQ(results, 11u) << "the download went on undisturbed";
        EXPECT_TRUE(fs::is_empty(folder / "locks")) << "the lock goes with the program";
    }
    fs::remove_all(folder);
}

}  // namespace
