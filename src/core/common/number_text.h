#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

// Numbers in files, on the wire and in exports always use "." and never depend on the
// process locale: the desktop sets that locale from the user's region, and the same job must
// give the same bytes from the desktop and the command line.

// Like printf "%.*g" in the C locale: up to `significantDigits` digits, exponent form "1e-05".
std::string GeneralNumberText(double value, int significantDigits);
// Like printf "%.*f" in the C locale.
std::string FixedNumberText(double value, int decimals);
// The longest decimal number at the start of the text ("." as separator, an optional sign);
// nothing when the text does not start with one.
std::optional<double> LeadingNumber(std::string_view text);

}  // namespace tessaro
