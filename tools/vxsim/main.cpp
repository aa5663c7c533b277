// vxsim: a simulated instrument on a pseudo-terminal. It prints the device path to talk to and
// answers as the instrument of its scenario would, until it is stopped.
//
//   vxsim [--scenario FILE] [--model KEY] [--link PATH] [--busy N] [--silent] [--garbage]
//         [--bad-check] [--delay MS] [--throttle [BAUD]] [--bad-check-record N]
//         [--ser2-record N] [--noise-record N] [--drop-record N] [--fault-times N]
//         [--silent-after N] [--bad-check-name N] [--bad-check-module N] [--dump FILE]
//
// --dump keeps FILE up to date with the instrument's memory as JSON (identification fields,
// clock, structure, PV modules): what a program wrote into it can be compared with what it sent.
//
// --throttle paces the replies at 10 bits per byte of the rate the program set on the line
// (or of BAUD), as a real serial cable does.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "line_rate.h"
#include "simulated_instrument.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void Stop(int) {
    stopRequested = 1;
}

int Usage() {
    std::cerr
        << "usage: vxsim [--scenario FILE] [--model KEY] [--link PATH] [--busy N] [--silent]\n"
           "             [--garbage] [--bad-check] [--delay MS] [--throttle [BAUD]]\n"
           "             [--bad-check-record N] [--ser2-record N] [--noise-record N]\n"
           "             [--drop-record N] [--fault-times N] [--silent-after N]\n"
           "             [--bad-check-name N] [--bad-check-module N] [--dump FILE]\n";
    return 2;
}

// The rate the program set on its side of the pseudo-terminal. Programs that set the rate as
// a number leave no classic speed code, so the number is read.
int LineBaud(int master) {
    const int rate = vxsim::LineRate(master);
    return rate > 0 ? rate : 9600;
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
    bool throttle = false;
    int throttleBaud = 0;
    std::vector<std::pair<std::string, int>> recordFaults;
    std::string dump;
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
        } else if (arg == "--dump") {
            dump = next();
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
        } else if (arg == "--throttle") {
            throttle = true;
            if (i + 1 < argc && std::isdigit(static_cast<unsigned char>(argv[i + 1][0])))
                throttleBaud = std::atoi(argv[++i]);
        } else if (arg == "--bad-check-record" || arg == "--ser2-record" ||
                   arg == "--noise-record" || arg == "--drop-record" || arg == "--fault-times" ||
                   arg == "--silent-after" || arg == "--bad-check-name" ||
                   arg == "--bad-check-module") {
            recordFaults.emplace_back(arg, std::atoi(next().c_str()));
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
    for (const auto& [fault, value] : recordFaults) {
        if (fault == "--bad-check-record") scenario.badCheckRecord = value;
        if (fault == "--ser2-record") scenario.ser2Record = value;
        if (fault == "--noise-record") scenario.noiseRecord = value;
        if (fault == "--drop-record") scenario.dropRecord = value;
        if (fault == "--fault-times") scenario.faultTimes = value;
        if (fault == "--bad-check-name") scenario.badCheckName = value;
        if (fault == "--bad-check-module") scenario.badCheckModule = value;
        if (fault == "--silent-after") scenario.silentAfter = value;
    }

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
    const auto writeDump = [&]() {
        if (dump.empty()) return;
        const std::string temporary = dump + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << instrument.MemoryJson();
        }
        std::error_code ignored;
        std::filesystem::rename(temporary, dump, ignored);
    };
    writeDump();
    char buffer[4096];
    std::string unsent;
    auto lastSend = vxsim::SimulatedInstrument::Clock::now();
    double credit = 0;  // bytes the line could have carried since the last send
    while (!stopRequested) {
        pollfd fds{master, POLLIN, 0};
        const int ready = poll(&fds, 1, unsent.empty() ? 5 : 1);
        const auto now = vxsim::SimulatedInstrument::Clock::now();
        if (ready > 0 && (fds.revents & POLLIN)) {
            const ssize_t got = read(master, buffer, sizeof buffer);
            if (got > 0)
                instrument.Receive(std::string_view(buffer, static_cast<size_t>(got)), now);
            if (instrument.TakeMemoryChanged()) writeDump();
        }
        // While no program holds the device open the terminal reports a hang-up at once;
        // wait instead of spinning.
        if (ready > 0 && !(fds.revents & POLLIN)) usleep(5000);
        const auto current = vxsim::SimulatedInstrument::Clock::now();
        const bool lineWasIdle = unsent.empty();
        unsent += instrument.TakeDue(current);
        if (!throttle) {
            if (!unsent.empty()) (void)!write(master, unsent.data(), unsent.size());
            unsent.clear();
            continue;
        }
        const int baud = throttleBaud > 0 ? throttleBaud : LineBaud(master);
        // A reply starts on the line when it is due: the time the line stood idle before
        // carries no bytes, so even the first bytes of a reply come one character time apart.
        const double seconds =
            lineWasIdle ? 0.0 : std::chrono::duration<double>(current - lastSend).count();
        lastSend = current;
        credit = unsent.empty() ? 0 : std::min(credit + seconds * baud / 10.0, 4096.0);
        const size_t sendable = std::min(unsent.size(), static_cast<size_t>(credit));
        if (sendable > 0) {
            (void)!write(master, unsent.data(), sendable);
            unsent.erase(0, sendable);
            credit -= static_cast<double>(sendable);
        }
    }
    if (!link.empty()) unlink(link.c_str());
    close(master);
    return 0;
}
