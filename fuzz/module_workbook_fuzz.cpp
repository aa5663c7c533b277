// Arbitrary bytes as the private module workbook: the reader gives a sheet or a message, never
// a crash; a sheet read goes through the module rules, and what they keep carries a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/pv/module_database.h"
#include "core/workbook/xlsx_workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const tessaro::workbook::WorkbookRead read = tessaro::workbook::ReadWorkbookBytes(bytes);
    if (!read.sheet) {
        if (read.error.empty()) std::abort();
        return 0;
    }
    const tessaro::pv::ModuleDatabase database = tessaro::pv::ReadModuleDatabase(*read.sheet);
    for (const auto& module : database.modules) {
        if (module.Line.empty()) std::abort();
    }
    return 0;
}
