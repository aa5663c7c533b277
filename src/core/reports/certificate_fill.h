#pragma once

// Filling the certificate's data from the structure and the measured results: "Create" for
// every Object, Block and circuit of an Object, and the refresh of a Block's rows after the
// tree or its measurements changed.

#include <string>
#include <vector>

#include "core/common/settings_store.h"
#include "core/reports/certificate_tree.h"
#include "core/results/document_results.h"
#include "core/structure/structure_document.h"
#include "core/structure/structure_names.h"

namespace tessaro::reports {

// A circuit cell the fill could not fill completely: a measurement gave a value that is not a
// number. The cell shows what the other values give.
struct CellProblem {
    std::string block;    // the Block's name
    std::string circuit;  // the name of the row's item
    int column = 0;       // field 0..19 of the row
    std::string value;    // the text that could not be read
};

// What the fill reads besides the tree.
struct CertificateSources {
    results::DocumentResults* results = nullptr;  // the decoder's work area
    std::string conflictText;                     // the text of "Conflict_10"
    // The last-used values, loaded when loadLastUsed is on ("Load last used contents").
    const SettingsStore* lastUsed = nullptr;
    bool loadLastUsed = false;
    const InstallationNames* names = nullptr;  // equipment and location names of sheet 3
    // Collects the cells that could not be filled completely, for the caller to show; none
    // are collected when it is null.
    std::vector<CellProblem>* problems = nullptr;
};

// Clears and fills the report data of one Object, Block or circuit ("Create item data").
// `positions` (taken after the last renumbering) saves walking the tree for every item.
void CreateItemData(StructureDocument& document, StructureNode& item,
                    const CertificateSources& sources, const TreePositions* positions = nullptr);

// "Create" over an Object (or the root): fills every Object, Block, Fuse, RCD and Connection
// inside it in tree order.
void CreateReportData(StructureDocument& document, StructureNode& top,
                      const CertificateSources& sources);

// Rebuilds a Block's rows from the tree and its measurements and sets box 4 to its name. The
// texts the user typed into a row (the columns no measurement fills) stay with the row's item.
// Does nothing for other items and for Blocks without report data.
void UpdateItemData(StructureDocument& document, StructureNode& block,
                    const CertificateSources& sources);

// Rebuilds a Block's rows, taking the typed columns from `previous` (rows of any Block, found
// by item number; each passes its texts on once).
void RebuildRows(StructureDocument& document, StructureNode& block,
                 const CertificateSources& sources, std::vector<TFuseRCD_PrVal_DE>& previous,
                 const TreePositions* positions = nullptr);

// The row of one circuit (or of the Block itself) filled from its measurements.
TFuseRCD_PrVal_DE MeasuredRow(const StructureNode& item, std::int32_t treePosition,
                              const CertificateSources& sources);

// The columns of sheet 2 that "Create" leaves empty: only the user fills them.
bool IsTypedColumn(int column);

// Sorts a Block's rows into tree order of their items; rows of equal position keep their order.
void SortRowsByTreePosition(StructureDocument& document, TProtDataOBFR_DE& data);

// Loads the last-used values of sheet 1, 2 or 3 into the data.
void LoadLastUsed(TProtDataOBFR_DE& data, int sheet, const SettingsStore& settings);

}  // namespace tessaro::reports
