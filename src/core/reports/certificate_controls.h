#pragma once

// The controls of the certificate's sheets as the data sees them: every box, check box, grid
// cell and location label names one field of an Object's or Block's report data.

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaro::reports {

enum class ControlKind : std::uint8_t {
    Text,      // input box n of a sheet
    Check,     // check box n of a sheet
    Circuits,  // sheet 2 grid cell (column, row of the shown sheet)
    Devices,   // sheet 3 grid cell (location column, equipment row)
    Location,  // sheet 3 location label n (31..55)
};

struct CertificateControl {
    ControlKind kind = ControlKind::Text;
    int sheet = 1;  // 1..4
    int number = 0;
    int column = 0;
    int row = 0;
};

// "reEditBoxDE_P1_5", "cbChBoxDE_P1_7": also the names of the last-used settings values.
std::string ControlName(ControlKind kind, int sheet, int number);

// Boxes and check boxes per sheet.
int TextBoxCount(int sheet);
int CheckBoxCount(int sheet);

// The page box of a sheet (its page text): sheet 1 box 29, 2 box 5, 3 box 60, 4 box 4.
int PageBoxNumber(int sheet);

// Whether the user's entry in this control is remembered for the next "Create".
bool RemembersLastUsed(ControlKind kind, int sheet, int number);

// Box numbers of sheet 3 that are location names (shown rotated above the matrix).
inline constexpr int kFirstLocationBox = 31;
inline constexpr int kLastLocationBox = 55;

// How many line breaks an input box takes (Enter beyond that is refused).
int LineBreaksAllowed(int sheet, int number);

// A sheet 3 matrix cell as it is kept: without ";" at its end. The document file follows the
// last cell of each location with one more ";", and a reader that goes by ";;" would take a cell
// ending in ";" for the end of the location and shift every cell after it.
std::string DeviceCellText(std::string_view typed);

}  // namespace tessaro::reports
