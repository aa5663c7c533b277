#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <string>

namespace tessaro::ui {

// vxsim on a pty for as long as the object lives, started with these arguments (shell words).
class SimulatedInstrument {
public:
    explicit SimulatedInstrument(const std::string& arguments) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            const std::string command = std::string("exec ") + VXSIM_PATH + " " + arguments;
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            device_ += c;
        close(out[0]);
    }
    ~SimulatedInstrument() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    SimulatedInstrument(const SimulatedInstrument&) = delete;
    SimulatedInstrument& operator=(const SimulatedInstrument&) = delete;
    QString Device() const { return QString::fromStdString(device_); }

private:
    pid_t pid_ = -1;
    std::string device_;
};

}  // namespace tessaro::ui
