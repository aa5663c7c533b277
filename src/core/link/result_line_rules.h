#pragma once

// The rules that turn the result lines of family-A instruments into the lines the result
// decoder reads: function numbers of older instrument classes rewritten, and the display name
// of a measurement from its function and sub-function.

#include <string>
#include <string_view>

#include "core/structure/text_lookup.h"

namespace tessaro {

// Rewrites the function number (the characters after "F;") by the instrument class. Classes
// without a rule keep the line.
std::string NormaliseResultLine(std::string_view line, std::string_view instrumentClass);

// The measurement's name by its function and sub-function fields; empty when the table has no
// row for them.
std::string FunctionName(std::string_view function, std::string_view subFunction,
                         const TextLookup& texts);

// The fields of a ";"-separated line, numbered from 0.
std::string_view FieldAt(std::string_view line, size_t index);

}  // namespace tessaro
