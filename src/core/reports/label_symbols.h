#pragma once

// The program's printed labels are 8-bit texts like all its texts, but a few need letters
// Windows-1252 lacks (the delta of IΔn, the ohm sign). The labels, in the code and in the
// language files, write them as marked escapes, "{Delta}" and "{Omega}"; a text box marked as a
// label has them turned into the letter when it is drawn, on screen and on paper alike. What
// users type is never read this way: a box holding their text shows "{Delta}" as typed.

#include <string>
#include <string_view>

namespace tessaro::reports {

// The label as UTF-8 with its escapes turned into their letters.
std::string LabelToUtf8(std::string_view label);

// The label as 8-bit text with each escape replaced by a letter of about its width, to measure
// it with the 8-bit metrics.
std::string LabelStandIn(std::string_view label);

}  // namespace tessaro::reports
