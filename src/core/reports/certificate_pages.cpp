/*
 * Builds a certificate's page table from the structure tree and hands out report numbers.
 * BuildPages walks the selected branch once, numbering items in Create mode and collecting
 * PendingPage entries into one PageSet per Object. It then appends each Object's structure sheets
 * and copies the sets into the table in order, filling in each page's place within its set.
 * BuildPages also runs NumberMissingItems, so every item of the whole document ends up with a
 * number. PageBoxText turns a page's place in its set into the text of its page box.
 */
#include "core/reports/certificate_pages.h"

#include <algorithm>

#include "core/reports/certificate_tree.h"
#include "core/reports/structure_print.h"
#include "core/structure/item_types.h"

namespace tessaro::reports {
namespace {

using namespace item_type;

// Item types that get a report number in Create mode but no page of their own.
bool NumberedWithoutPage(std::int32_t type) {
    switch (type) {
        case kLightningRod:
        case kMpe:
        case kElectrode:
        case kConnectionEl:
        case kConnectionMpe:
        case kEarthing:
        case kFloor:
        case kRoom:
        case kTable:
        case kUndefined:
            return true;
        default:
            return false;
    }
}

// A sheet waiting for its report number: numbers may be handed out after the walk.
struct PendingPage {
    SheetKind kind = SheetKind::Object;
    const StructureNode* item = nullptr;
    std::int32_t continuation = 0;
    std::int32_t structureStart = 0;
};

// The pages of one Object (or of Blocks outside any Object), in print order.
struct PageSet {
    const StructureNode* object = nullptr;
    std::vector<PendingPage> pages;
};

// Returns the nearest Object at or above node, with top the last node checked; Objects above top
// are ignored and the root never counts, so a Block outside any Object inside the branch gets
// null.
const StructureNode* ObjectAbove(const StructureNode& node, const StructureNode& top) {
    for (const StructureNode* up = &node; up != nullptr; up = up->Parent()) {
        if (!up->IsRoot() && up->data.Type == kObject) return up;
        if (up == &top) break;
    }
    return nullptr;
}

// Sets keep the order in which their Object is first met in the walk, and that is their print
// order; the returned reference is valid only until a later call adds a set.
PageSet& SetOf(std::vector<PageSet>& sets, const StructureNode* object) {
    for (PageSet& set : sets)
        if (set.object == object) return set;
    sets.push_back(PageSet{object, {}});
    return sets.back();
}

// Field 0 is not counted: the print fills an empty field 0 with the row number, so it holds no
// entry of the user's.
bool HasEntries(const TFuseRCD_PrVal_DE& row) {
    for (std::size_t field = 1; field < row.Fields.size(); ++field)
        if (!row.Fields[field].empty()) return true;
    return false;
}

// Rows a Block's sheets 2 must hold: the Block's own row and one per circuit, and further any
// row the user wrote into; a left-over empty row of a circuit that is gone needs no sheet.
std::size_t RowsToShow(const StructureNode& block, const std::vector<StructureNode*>& circuits) {
    // Example: 3 circuits need 4 rows; if the stored data has 10 rows and row 7 has an entry, the
    // loop ends with 8 rows, which still fit one sheet of 22.
    std::size_t rows = circuits.size() + 1;
    const TProtDataOBFR_DE* data = block.data.Rare().ProtocolData_DE.Data.get();
    if (data == nullptr) return rows;
    for (std::size_t r = rows; r < data->Rows_P2.size(); ++r) {
        const TFuseRCD_PrVal_DE& row = data->Rows_P2[r];
        // A row stays when it still names the Block or one of its circuits by report number; a
        // number of 0 never matches.
        bool known = row.ItemNumber != 0 && row.ItemNumber == block.data.ShowIndex;
        for (const StructureNode* circuit : circuits)
            known = known || (row.ItemNumber != 0 && row.ItemNumber == circuit->data.ShowIndex);
        if (known || HasEntries(row)) rows = r + 1;
    }
    return rows;
}

}  // namespace

void NumberMissingItems(StructureDocument& document) {
    // Numbers are given upward from the highest one in use, in ForEachItem order; items that
    // already have a number keep it.
    std::int32_t next = HighestReportNumber(document);
    document.ForEachItem([&](StructureNode& node) {
        if (!node.IsRoot() && node.data.ShowIndex == 0) node.data.ShowIndex = ++next;
    });
}

int BuildPages(StructureDocument& document, StructureNode* selected, BuildMode mode,
               TFileProtData_DE& table, const StructureSheetStarts& structureStarts) {
    // Page texts the user typed survive a preview; a new build starts them afresh.
    std::vector<std::string> keptTexts;
    // Texts are kept by position, so after the rebuild page i gets the text the old page i had,
    // whatever sheet it now is.
    if (mode == BuildMode::Preview)
        for (const TPageData_DE& page : table.pages)
            keptTexts.push_back(page.pageText);
    table.pages.clear();
    table.truncated = false;
    table.structureCut = false;
    if (selected == nullptr) return 0;
    // Only the root or an Object can be built; anything else gives an empty table with both flags
    // cleared.
    if (!selected->IsRoot() && selected->data.Type != kObject) return 0;
    const bool create = mode == BuildMode::Create;

    std::int32_t next = 0;
    if (create) {
        // The branch's old numbers are cleared first, so HighestReportNumber sees only numbers
        // outside it. Trace: if the highest outside is 5, next becomes 6 and the first item gets
        // 7; with no numbers outside, the first item gets 1.
        ForEachInSubtree(*selected, [](StructureNode& node) {
            if (!node.IsRoot()) node.data.ShowIndex = 0;
        });
        next = HighestReportNumber(document);
        if (next > 0) ++next;
    }

    std::vector<PageSet> sets;
    ForEachInSubtree(*selected, [&](StructureNode& node) {
        if (node.IsRoot()) return;
        const std::int32_t type = node.data.Type;
        if (type == kObject) {
            if (create) node.data.ShowIndex = ++next;
            SetOf(sets, &node).pages.push_back({SheetKind::Object, &node});
        } else if (type == kBlock) {
            if (create) node.data.ShowIndex = ++next;
            // Circuits are numbered right after their Block, so a Block and its circuits get
            // consecutive numbers.
            const std::vector<StructureNode*> circuits = CircuitsOf(node);
            if (create)
                for (StructureNode* circuit : circuits)
                    circuit->data.ShowIndex = ++next;
            const std::size_t rows = RowsToShow(node, circuits);
            // Ceiling division: 22 rows give one sheet, 24 rows give two (continuations 0 and 1).
            const int sheets =
                static_cast<int>((rows + kRowsPerCircuitSheet - 1) / kRowsPerCircuitSheet);
            PageSet& set = SetOf(sets, ObjectAbove(node, *selected));
            for (int s = 0; s < sheets; ++s)
                set.pages.push_back({SheetKind::Circuits, &node, s});
            set.pages.push_back({SheetKind::Handover, &node});
        } else if (create && NumberedWithoutPage(type) && node.data.ShowIndex == 0) {
            node.data.ShowIndex = ++next;
        }
    });
    // Numbers every item still at 0 anywhere in the document, in Preview mode too and outside the
    // selected branch.
    NumberMissingItems(document);

    for (PageSet& set : sets) {
        // Blocks outside any Object get no structure sheet, and no set gets one when no start list
        // is given.
        if (set.object == nullptr || !structureStarts) continue;
        table.structureCut = table.structureCut || ReachesBelowPrintedDepth(*set.object);
        for (int start : structureStarts(*set.object))
            set.pages.push_back({SheetKind::Structure, set.object, 0, start});
    }
    for (const PageSet& set : sets) {
        const std::size_t first = table.pages.size();
        for (const PendingPage& pending : set.pages) {
            // Once the limit is reached, the break leaves only this set; each later set also
            // breaks on its first page, so truncated stays set and those sets add nothing.
            if (table.PageCount() >= kMaxCertificatePages) {
                table.truncated = true;
                break;
            }
            TPageData_DE page;
            page.kind = pending.kind;
            page.pageNumber = table.PageCount() + 1;
            // NumberMissingItems has run above, so every item here has a non-zero number, which
            // the print uses to find the item again.
            page.itemNumber = pending.item->data.ShowIndex;
            page.continuation = pending.continuation;
            page.structureStart = pending.structureStart;
            page.numberInSet = static_cast<std::int32_t>(table.pages.size() - first) + 1;
            table.pages.push_back(std::move(page));
        }
        // setSize counts only the pages that made it into the table, so a cut set shows its
        // shortened length in the "n/N" boxes.
        for (std::size_t i = first; i < table.pages.size(); ++i)
            table.pages[i].setSize = static_cast<std::int32_t>(table.pages.size() - first);
    }
    if (!create) {
        for (std::size_t i = 0; i < table.pages.size() && i < keptTexts.size(); ++i)
            table.pages[i].pageText = keptTexts[i];
    }
    // A current page that is still inside the table is kept; otherwise it becomes the first page,
    // or 0 for an empty table.
    if (table.currentPage < 1 || table.currentPage > table.PageCount())
        table.currentPage = table.pages.empty() ? 0 : 1;
    return table.PageCount();
}

std::string PageBoxText(const TPageData_DE& page) {
    if (!page.pageText.empty()) return page.pageText;
    // Example: the second page of a five-page set shows "2/5".
    return std::to_string(page.numberInSet) + "/" + std::to_string(page.setSize);
}

}  // namespace tessaro::reports
