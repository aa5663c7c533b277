#pragma once

#include <string>

namespace tessaro {

// The instrument's structure codes of the item types, used both ways: a structure sent to the
// instrument names each item's type by its code, a download turns codes back into types.

// The code of an item type as the text sent in an item line; empty for a type without a code.
std::string StructureCodeOf(int type);
// The item type of a code; 22 for a code the table does not know.
int TypeOfStructureCode(int code);

}  // namespace tessaro
