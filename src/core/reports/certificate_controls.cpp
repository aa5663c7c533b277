/*
 * Answers per-sheet questions about the certificate controls from fixed numbers: control names,
 * box counts, which entries are remembered, how many line breaks a box takes, and how a matrix
 * cell is stored.
 */
#include "core/reports/certificate_controls.h"

namespace tessaro::reports {

std::string ControlName(ControlKind kind, int sheet, int number) {
    // Every kind except Check gets the input-box prefix.
    const char* prefix = kind == ControlKind::Check ? "cbChBoxDE_P" : "reEditBoxDE_P";
    return prefix + std::to_string(sheet) + "_" + std::to_string(number);
}

int TextBoxCount(int sheet) {
    switch (sheet) {
        case 1:
            return 29;
        case 2:
            return 5;
        case 3:
            return 60;
        case 4:
            return 4;
        default:
            return 0;
    }
}

int CheckBoxCount(int sheet) {
    switch (sheet) {
        case 1:
            return 84;
        case 2:
            return 2;
        case 3:
            return 8;
        default:
            return 0;
    }
}

// The page box is the last text box of its sheet, so its number equals the sheet's box count.
int PageBoxNumber(int sheet) {
    return TextBoxCount(sheet);
}

bool RemembersLastUsed(ControlKind kind, int sheet, int number) {
    if (kind == ControlKind::Text) {
        if (sheet == 1) {
            return number == 5 || number == 7 || (number >= 13 && number <= 16) ||
                   (number >= 18 && number <= 20) || number == 22 || number == 23;
        }
        return sheet == 3 && number == 5;
    }
    if (kind == ControlKind::Check) {
        if (sheet == 1) return number >= 7 && number <= 16;
        if (sheet == 2) return number >= 1 && number <= 2;
        if (sheet == 3) return number >= 1 && number <= 4;
    }
    return false;
}

int LineBreaksAllowed(int sheet, int number) {
    // Sheets 2 and 4 allow no line break in any box.
    if (sheet == 1 && (number == 4 || number == 5)) return 2;
    if (sheet == 1 && (number == 17 || number == 18)) return 1;
    if (sheet == 3 && (number == 4 || number == 5)) return 2;
    return 0;
}

std::string DeviceCellText(std::string_view typed) {
    // Example: "a;;" keeps "a"; a text made only of ";" characters becomes empty because the
    // search returns npos.
    const std::size_t kept = typed.find_last_not_of(';');
    return std::string(typed.substr(0, kept == std::string_view::npos ? 0 : kept + 1));
}

}  // namespace tessaro::reports
