/*
 * Opens a log file in the Results folder when the "LinkLog" setting is "1", and wraps the given
 * port in a LoggingSerialPort that writes to it. When logging is off or the file cannot be opened,
 * no logging port exists and Port() hands out the plain port.
 */
#include "ui/link/link_log_file.h"

#include <QDateTime>

#include <map>

#include "platform/paths.h"
#include "ui/app_context.h"
#include "ui/text_codec.h"

namespace tessaro::ui {

bool LinkLogFile::Requested(const AppContext& context) {
    // A missing setting counts as "0", and any value other than "1" also means off.
    return context.settings->ReadString("LinkLog").value_or("0") == "1";
}

LinkLogFile::LinkLogFile(AppContext& context, SerialPort& port, const std::string& operation,
                         const std::string& model)
    : port_(port) {
    if (!Requested(context)) return;
    platform::EnsureDirectory(context.paths.ResultsFolder());
    // The name has second resolution, e.g. Send-yyyyMMdd-HHmmss.log for a send.
    const std::filesystem::path file =
        context.paths.ResultsFolder() /
        (operation + "-" + ToBytes(QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss")) +
         ".log");
    stream_.open(file, std::ios::binary | std::ios::trunc);
    if (!stream_) return;
    // The log header carries the model key and baud rate. stream_ is declared before logging_, so
    // the stream outlives the port that writes to it.
    logging_ = std::make_unique<LoggingSerialPort>(
        port, *context.clock, stream_,
        std::map<std::string, std::string>{{"model", model},
                                           {"baud", std::to_string(port.Baud())}});
}

}  // namespace tessaro::ui
