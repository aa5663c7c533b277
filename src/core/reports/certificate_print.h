#pragma once

// The certificate as printed pages: each page of the page table drawn from its sheet layout
// and the report data of its Object or Block, in the sheet's orientation.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/reports/certificate_layout.h"
#include "core/reports/certificate_pages.h"
#include "core/reports/certificate_tree.h"
#include "core/reports/report_metrics.h"
#include "core/reports/structure_print.h"

namespace tessaro::reports {

struct CertificatePrintOptions {
    Wording wording = Wording::Zveh;
    bool eCheck = false;   // the "E-CHECK" mark is shown
    std::string logoPath;  // empty: no logo
    int leftMarginMm = kSheetMarginMm;
    int topMarginMm = kSheetMarginMm;
};

class CertificatePrint : public PageSource {
public:
    // The document and the table must outlive the print. Each structure sheet draws the
    // branch of the Object its page names.
    CertificatePrint(StructureDocument& document, const TFileProtData_DE& table,
                     const ReportMetrics& metrics, const TextLookup& texts,
                     CertificatePrintOptions options);
    int PageCount() const override { return table_.PageCount(); }
    Page BuildPage(int index) const override;

    const SheetLayout& Layout(int sheet) const {
        return layouts_[static_cast<std::size_t>(sheet - 1)];
    }
    // Where sheet 4's tree goes, on a page of the sheet.
    Rect StructureBand() const;
    // Draws the tree of a structure sheet into `area` (the form on screen draws it as the
    // print does).
    void DrawStructure(Page& page, const TPageData_DE& entry, const Rect& area) const;

private:
    const TwoColumnStructure* StructureOf(std::int32_t objectNumber) const;

    StructureDocument& document_;
    const TFileProtData_DE& table_;
    CertificatePrintOptions options_;
    std::vector<SheetLayout> layouts_;
    const ReportMetrics& metrics_;
    std::unique_ptr<TreePositions> positions_;
    // Laid out when a page first needs it.
    mutable std::map<std::int32_t, std::unique_ptr<TwoColumnStructure>> structures_;
};

// The page start list of sheet 4 for a branch, as BuildPages wants it.
StructureSheetStarts StructureStartsFor(const ReportMetrics& metrics);

// The board name a handover sheet shows for its Block: the name its circuit sheet gives it, or
// the item's own name when the user emptied that box.
std::string HandoverBoardName(StructureNode* block);

// The page of one sheet as the form shows it: the printed labels and frames without any data
// (the editable form lays its controls over it).
Page BlankSheet(const SheetLayout& layout, const CertificatePrintOptions& options);

}  // namespace tessaro::reports
