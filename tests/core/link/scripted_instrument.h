#pragma once

// A family-A instrument on the fake port for the upload and instrument-data tests: it wakes,
// identifies itself, and answers every other command through a script the test sets.

#include <functional>
#include <string>

#include "fake_port.h"

namespace tessaro::testing {

class ScriptedInstrument {
public:
    ScriptedInstrument(FakePort& port, std::string modelText, std::string levels,
                       std::string instrumentClass = "70")
        : modelText_(std::move(modelText)),
          levels_(std::move(levels)),
          class_(std::move(instrumentClass)) {
        port.SetResponder([this](FakePort& fake, const std::string& written) {
            if (written == "MRD\r") {
                fake.Arrive("SER\r", 10);
            } else if (written == "MWH\r") {
                fake.Arrive("01." + class_ + "\r02.Tester\r03." + modelText_ +
                                "\r04.1.0\r05.HW 1\r07.00001234\r11.2026-01-15\r12." + levels_ +
                                "\rSER\r",
                            10);
            } else if (written == "MEX\r") {
            } else if (script) {
                const std::string reply = script(written);
                if (!reply.empty()) fake.Arrive(reply, 5);
            }
        });
    }

    // The reply to a write other than the wake-up, identification and exit; empty: silence.
    std::function<std::string(const std::string& written)> script;

private:
    std::string modelText_;
    std::string levels_;
    std::string class_;
};

}  // namespace tessaro::testing
