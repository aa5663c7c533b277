#pragma once

// The PV module lists of the module window: the private database read from a workbook, the
// instrument's list parsed from its "M;" lines, and the window's editing rules.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/link/pv_module_link.h"
#include "core/workbook/xlsx_workbook.h"

namespace tessaro::pv {

inline constexpr std::size_t kInstrumentModules = 20;

// One database row (sheet row 2 on): the checked and defaulted module; `Line` stays empty when
// a required value is missing or out of range.
TPV_Modul ModuleFromRow(const workbook::Sheet& sheet, int row);

struct ModuleDatabase {
    std::vector<TPV_Modul> modules;  // the good rows, in sheet order
    bool anyBad = false;             // "One or more modules contain out of range data!"
};
ModuleDatabase ReadModuleDatabase(const workbook::Sheet& sheet);

// A module line the instrument sent ("M;" fields, up to ";!"); nothing when its first field is
// not "M". `Alpha` comes back in mA per degree, as the list keeps it.
std::optional<TPV_Modul> ParseModuleLine(std::string_view line);

// The database as a sheet, header row first: what the window reads back.
workbook::Sheet DatabaseSheet(const std::vector<TPV_Modul>& modules);

// ---- editing the instrument list ----

// Appends database modules [first, first + count) until the list holds 20; returns how many
// were appended (the instrument grid's selection moves to the last of them).
std::size_t CopyToInstrument(std::vector<TPV_Modul>& instrument,
                             const std::vector<TPV_Modul>& database, std::size_t first,
                             std::size_t count);
// Removes the selected module; returns the new selection (one up when it fell past the end).
std::size_t DeleteModule(std::vector<TPV_Modul>& instrument, std::size_t selected);
// Swaps the selected module with its neighbour; returns where the selection follows it.
std::size_t MoveModuleUp(std::vector<TPV_Modul>& instrument, std::size_t selected);
std::size_t MoveModuleDown(std::vector<TPV_Modul>& instrument, std::size_t selected);

enum class ModuleFocus { Instrument, Database };
struct ModuleButtons {
    bool copyLeft = false, remove = false, up = false, down = false;
};
ModuleButtons ModuleButtonState(ModuleFocus focus, std::size_t instrumentCount,
                                std::size_t instrumentRow, std::size_t databaseCount,
                                std::size_t databaseRow);

}  // namespace tessaro::pv
