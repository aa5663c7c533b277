#pragma once

// What a document needs after it has been read or downloaded before its results can be shown:
// every measurement item's display lines and every item's verdict.

#include <string>
#include <vector>

#include "core/results/display_lines.h"
#include "core/results/document_results.h"
#include "core/structure/structure_document.h"

namespace tessaro::results {

// Removes the lines this pass generated before and makes them again from the item's function
// lines, after the stored ones; sets SubResultCount. Every stored line stays where it is,
// display lines of an older file included.
void GenerateItemLines(TStructItemData& item, DocumentResults& results,
                       const DisplayContext& context);

// GenerateItemLines, and the item's verdict judged from the same decode of each line.
void PrepareMeasurement(TStructItemData& item, DocumentResults& results,
                        const DisplayContext& context);
// The display lines of a measurement item, appended to `lines` (not to the item), and the
// item's verdict from the same decode of each line.
void MakeMeasurementLines(TStructItemData& item, DocumentResults& results,
                          const DisplayContext& context, LineList& lines);
// SubResultCount after the display lines are in: the title lines of every result line.
void CountSubResults(TStructItemData& item);

// Generates the display lines of every measurement item and evaluates every verdict. The
// format error flag of `results` collects every line that did not decode; the caller shows
// the message once. Returns the number of measurement items.
std::size_t PrepareDocumentResults(StructureDocument& document, DocumentResults& results,
                                   const DisplayContext& context);

// After the result column changed width: wraps the inspection texts again. Only items whose
// number of lines changes are regenerated; returns true when any was.
bool RewrapInspectionTexts(StructureDocument& document, DocumentResults& results,
                           const DisplayContext& context);

// The verdict passes over a structure document.
void EvaluateDocumentVerdicts(StructureDocument& document, DocumentResults& results);
// The same, for a document whose measurement items were all judged by PrepareMeasurement.
void EvaluateStructureVerdicts(StructureDocument& document, DocumentResults& results);

}  // namespace tessaro::results
