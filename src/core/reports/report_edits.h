#pragma once

// The report commands that change a document, as undo steps: Create of the certificate and the
// print header dialog's texts.

#include <string>
#include <vector>

#include "core/reports/certificate_fill.h"
#include "core/reports/certificate_pages.h"
#include "core/reports/print_header_settings.h"
#include "core/structure/structure_document.h"

namespace tessaro::reports {

// Builds the page table for `selected` (BuildPages); in Create mode with pages to show it also
// fills the report data of everything inside (CreateReportData), as one undo step. Returns the
// page count.
int BuildCertificate(StructureDocument& document, StructureNode* selected, BuildMode mode,
                     TFileProtData_DE& table, const StructureSheetStarts& structureStarts,
                     const CertificateSources& sources);

// The header dialog's OK: the texts and the comment lines go into the document, as an undo step
// when they differ. True when the document changed.
bool ApplyHeaderAndComments(StructureDocument& document, const HeaderTexts& texts,
                            std::vector<std::string> comments);

}  // namespace tessaro::reports
