#pragma once

#include <string>

#include "core/common/clock.h"

namespace tessaro::platform {

// Printers: the program needs one to print reports and refuses to start without. Qt's own PDF
// output counts as an installed printer, as a PDF printer is always present on the systems the
// program comes from; TESSARO_NO_PRINTER=1 simulates a machine without any.
class PrinterInfo {
public:
    virtual ~PrinterInfo() = default;
    virtual bool HasPrinter() const = 0;
};

class SystemPrinterInfo : public PrinterInfo {
public:
    bool HasPrinter() const override;
};

// The system clipboard as plain text (8-bit bytes in, converted at the edge).
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void SetText(const std::string& bytes) = 0;
    virtual std::string Text() const = 0;
};

class SystemClipboard : public Clipboard {
public:
    void SetText(const std::string& bytes) override;
    std::string Text() const override;
};

// Opening a file or a web/mail link with the desktop's default application.
class Opener {
public:
    virtual ~Opener() = default;
    // Returns an empty string on success, otherwise why it failed: kNoApplicationOpens when
    // the desktop has no application for the target (the caller says so in its language).
    virtual std::string Open(const std::string& target) = 0;
};

inline constexpr const char* kNoApplicationOpens = "no-application";

class SystemOpener : public Opener {
public:
    std::string Open(const std::string& target) override;
};

// The desktop program's clock: waits keep the window responsive by running pending events.
class EventLoopClock : public SteadyClock {
public:
    void Sleep(Milliseconds duration) override;
    void ProcessEvents() override;
};

}  // namespace tessaro::platform
