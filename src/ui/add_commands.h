#pragma once

#include <span>
#include <string_view>

namespace tessaro::ui {

// The Add item entries of the Structure menu, in menu order, with the texts of their menu
// entry and toolbar button.
struct AddCommand {
    const char* suffix;  // object names: "mmStrAdd" + suffix, "tbnAdd" + suffix + "_I"/"_G"
    std::string_view menuKey;
    std::string_view hintKey;
    int type;
};
std::span<const AddCommand> AddCommands();
const AddCommand* AddCommandOfType(int type);

}  // namespace tessaro::ui
