// vxsim: a simulated instrument on a pseudo-terminal. It prints the device path to talk to and
// answers as the instrument of its scenario would, until it is stopped.
//
//   vxsim [--scenario FILE] [--model KEY] [--link PATH] [--busy N] [--silent] [--garbage]
//         [--bad-check] [--delay MS]
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "simulated_instrument.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void Stop(int) { stopRequested = 1; }

int Usage() {
    std::cerr << "usage: vxsim [--scenario FILE] [--model KEY] [--link PATH] [--busy N] [--silent]\n"
                 "             [--garbage] [--bad-check] [--delay MS]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    tessaro::IniDocument ini;
    std::string link;
    vxsim::Scenario overrides;
    std::string model;
    int busy = -1;
    int delay = -1;
    bool silent = false, garbage = false, badCheck = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "--scenario") {
            const std::string file = next();
            auto loaded = tessaro::IniDocument::Load(file);
            if (!loaded) {
                std::cerr << "vxsim: cannot read scenario " << file << "\n";
                return 2;
            }
            ini = *loaded;
        } else if (arg == "--model") {
            model = next();
        } else if (arg == "--link") {
            link = next();
        } else if (arg == "--busy") {
            busy = std::atoi(next().c_str());
        } else if (arg == "--delay") {
            delay = std::atoi(next().c_str());
        } else if (arg == "--silent") {
            silent = true;
        } else if (arg == "--garbage") {
            garbage = true;
        } else if (arg == "--bad-check") {
            badCheck = true;
        } else {
            return Usage();
        }
    }
    vxsim::Scenario scenario = vxsim::Scenario::FromIni(ini);
    if (!model.empty()) {
        scenario.model = model;
        if (!ini.Value("instrument", "model_text")) {
            scenario.modelText = model == "VX33" ? "VX 33" : "VX " + model.substr(2);
        }
    }
    if (busy >= 0) scenario.busyLines = busy;
    if (delay >= 0) scenario.replyDelayMs = delay;
    scenario.silent = scenario.silent || silent;
    scenario.garbage = scenario.garbage || garbage;
    scenario.badCheck = scenario.badCheck || badCheck;

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::cerr << "vxsim: cannot create a pseudo-terminal: " << std::strerror(errno) << "\n";
        return 1;
    }
    const std::string device = ptsname(master);
    // Raw mode on the device side, so that CR and other bytes pass unchanged even before the
    // program opens it.
    {
        const int slave = open(device.c_str(), O_RDWR | O_NOCTTY);
        termios tio{};
        tcgetattr(slave, &tio);
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
        close(slave);
    }
    if (!link.empty()) {
        std::error_code ignored;
        std::filesystem::remove(link, ignored);
        std::filesystem::create_symlink(device, link, ignored);
    }
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    std::cout << (link.empty() ? device : link) << std::endl;

    vxsim::SimulatedInstrument instrument(scenario);
    char buffer[4096];
    while (!stopRequested) {
        pollfd fds{master, POLLIN, 0};
        const int ready = poll(&fds, 1, 5);
        const auto now = vxsim::SimulatedInstrument::Clock::now();
        if (ready > 0 && (fds.revents & POLLIN)) {
            const ssize_t got = read(master, buffer, sizeof buffer);
            if (got > 0) instrument.Receive(std::string_view(buffer, static_cast<size_t>(got)), now);
        }
        // While no program holds the device open the terminal reports a hang-up at once;
        // wait instead of spinning.
        if (ready > 0 && !(fds.revents & POLLIN)) usleep(5000);
        const std::string due = instrument.TakeDue(vxsim::SimulatedInstrument::Clock::now());
        if (!due.empty()) (void)!write(master, due.data(), due.size());
    }
    if (!link.empty()) unlink(link.c_str());
    close(master);
    return 0;
}
