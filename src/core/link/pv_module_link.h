#pragma once

// The link side of the PV module window: the module types stored in a PV instrument are read
// as their raw "M;" lines (the window parses them) and a list is written back field by field.

#include <optional>
#include <string>
#include <vector>

#include "core/link/identification.h"
#include "core/link/link_session.h"

namespace tessaro {

// One PV module type: nineteen texts, numbers with "." as the decimal separator.
struct TPV_Modul {
    std::string Name;
    std::string Text2;
    std::string Text3;
    std::string Pmax;
    std::string Umpp;
    std::string Impp;
    std::string Uoc;
    std::string Isc;
    std::string NOCT;
    std::string Alpha;  // mA per degree; the instrument takes A per degree
    std::string Beta;
    std::string Gamma;
    std::string Rs;
    std::string Text14;
    std::string Text15;
    std::string Text16;
    std::string Text17;
    std::string Text18;
    std::string Line;  // for a received module the instrument's line, check suffix included
};

// `Alpha` as the instrument takes it: divided by 1000, six decimals ("4.5" -> "0.004500").
// Either "." or "," separates the decimals; a text that is no number gives nothing.
std::optional<std::string> AlphaForInstrument(const std::string& alpha);
// "M;" and the twelve fields, each followed by ";" (no CR).
std::string ModuleLine(const TPV_Modul& module);

// "MNM": the number of stored modules; nothing when the reply cannot be used.
std::optional<int> ReadModuleCount(LinkSession& session);

struct ModuleReadResult {
    bool completed = false;  // false: four time-outs in a row, or the port could not reopen
    int corrupted = 0;       // modules given up
};
// "MM1;" for modules 1 to n: replaces the list by what arrived.
ModuleReadResult ReadModules(LinkSession& session, int count, std::vector<TPV_Modul>& modules);

enum class ModuleSendEnd { kSent, kMemoryFull, kFailed };
// "MAM;" and the module line for each module in order.
ModuleSendEnd SendModules(LinkSession& session, const std::vector<TPV_Modul>& modules);

enum class ModuleTransferEnd { kNotConnected, kNothingStored, kDone, kFailed };
// The receive button of the PV window: a "VX07" or "VX08" of class "70" or "72" only. On
// kDone `modules` holds the instrument's list with each module's line for the window to parse.
ModuleTransferEnd ReceiveModules(LinkSession& session, LinkState& state,
                                 std::vector<TPV_Modul>& modules);
// The send button: clears the instrument's module memory and writes the list.
ModuleTransferEnd SendModuleList(LinkSession& session, LinkState& state,
                                 const std::vector<TPV_Modul>& modules);

}  // namespace tessaro
