#include "core/reports/certificate_pages.h"

#include <algorithm>

#include "core/reports/certificate_tree.h"
#include "core/reports/structure_print.h"
#include "core/structure/item_types.h"

namespace tessaro::reports {
namespace {

using namespace item_type;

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

class PageWriter {
public:
    explicit PageWriter(TFileProtData_DE& table) : table_(table) {}
    void Add(SheetKind kind, std::int32_t itemNumber, std::int32_t continuation = 0,
             std::int32_t structureStart = 0) {
        if (table_.PageCount() >= kMaxCertificatePages) {
            table_.truncated = true;
            return;
        }
        TPageData_DE page;
        page.kind = kind;
        page.pageNumber = table_.PageCount() + 1;
        page.itemNumber = itemNumber;
        page.continuation = continuation;
        page.structureStart = structureStart;
        table_.pages.push_back(std::move(page));
    }

private:
    TFileProtData_DE& table_;
};

}  // namespace

void NumberMissingItems(StructureDocument& document) {
    std::int32_t next = HighestReportNumber(document);
    document.ForEachItem([&](StructureNode& node) {
        if (!node.IsRoot() && node.data.ShowIndex == 0) node.data.ShowIndex = ++next;
    });
}

int BuildPages(StructureDocument& document, StructureNode* selected, BuildMode mode,
               TFileProtData_DE& table, const StructureSheetStarts& structureStarts) {
    // Page texts the user typed survive a preview; a new build starts them afresh.
    std::vector<std::string> keptTexts;
    if (mode == BuildMode::Preview)
        for (const TPageData_DE& page : table.pages)
            keptTexts.push_back(page.pageText);
    table.pages.clear();
    table.truncated = false;
    table.structureCut = false;
    if (selected == nullptr) return 0;
    if (!selected->IsRoot() && selected->data.Type != kObject) return 0;
    const bool create = mode == BuildMode::Create;

    std::int32_t next = 0;
    if (create) {
        ForEachInSubtree(*selected, [](StructureNode& node) {
            if (!node.IsRoot()) node.data.ShowIndex = 0;
        });
        next = HighestReportNumber(document);
        if (next > 0) ++next;
    }

    PageWriter writer(table);
    ForEachInSubtree(*selected, [&](StructureNode& node) {
        if (node.IsRoot()) return;
        const std::int32_t type = node.data.Type;
        if (type == kObject) {
            if (create) node.data.ShowIndex = ++next;
            writer.Add(SheetKind::Object, node.data.ShowIndex);
        } else if (type == kBlock) {
            if (create) node.data.ShowIndex = ++next;
            const std::vector<StructureNode*> circuits = CircuitsOf(node);
            if (create)
                for (StructureNode* circuit : circuits)
                    circuit->data.ShowIndex = ++next;
            // Every row must land on a sheet: the Block's own row comes first, then one per
            // circuit, and earlier edits may have left more rows than circuits.
            std::size_t rows = circuits.size() + 1;
            if (const TProtDataOBFR_DE* data = node.data.ProtocolData_DE.Data.get())
                rows = std::max(rows, data->Rows_P2.size());
            const int sheets =
                static_cast<int>((rows + kRowsPerCircuitSheet - 1) / kRowsPerCircuitSheet);
            for (int s = 0; s < sheets; ++s)
                writer.Add(SheetKind::Circuits, node.data.ShowIndex, s);
            writer.Add(SheetKind::Handover, node.data.ShowIndex);
        } else if (create && NumberedWithoutPage(type) && node.data.ShowIndex == 0) {
            node.data.ShowIndex = ++next;
        }
    });
    NumberMissingItems(document);

    if (!table.pages.empty() && structureStarts) {
        const std::int32_t owner = table.pages.front().itemNumber;
        for (int start : structureStarts(*selected))
            writer.Add(SheetKind::Structure, owner, 0, start);
        table.structureCut = ReachesBelowPrintedDepth(*selected);
    }
    if (!create) {
        for (std::size_t i = 0; i < table.pages.size() && i < keptTexts.size(); ++i)
            table.pages[i].pageText = keptTexts[i];
    }
    if (table.currentPage < 1 || table.currentPage > table.PageCount())
        table.currentPage = table.pages.empty() ? 0 : 1;
    return table.PageCount();
}

std::string PageBoxText(const TPageData_DE& page, std::int32_t pageCount) {
    if (!page.pageText.empty()) return page.pageText;
    return std::to_string(page.pageNumber) + "/" + std::to_string(pageCount);
}

}  // namespace tessaro::reports
