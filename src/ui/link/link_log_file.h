#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "core/link/link_log.h"
#include "core/link/serial_port.h"

namespace tessaro::ui {

struct AppContext;

// The link log of one desktop link operation, kept when the user asked for it (the progress
// window's check box, stored as the setting "LinkLog"): a file in the Results folder named
// after the operation and the time it started.
class LinkLogFile {
public:
    LinkLogFile(AppContext& context, SerialPort& port, const std::string& operation,
                const std::string& model);
    // The port the operation talks through: the logging one while a log is kept.
    SerialPort& Port() { return logging_ ? static_cast<SerialPort&>(*logging_) : port_; }

    static bool Requested(const AppContext& context);

private:
    SerialPort& port_;
    std::ofstream stream_;
    std::unique_ptr<LoggingSerialPort> logging_;
};

}  // namespace tessaro::ui
