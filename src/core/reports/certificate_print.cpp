/*
 * Turns the page table into printed pages. The constructor lays out all four sheets once.
 * BuildPage picks the sheet from a page's kind and draws its static parts through BlankSheet. It
 * then fills each data element from the protocol data of the item whose report number the page
 * carries, found through TreePositions. Structure sheets are laid out per Object when first needed
 * and cached in structures_, while StructureStartsFor lays out the same tree with default margins
 * so that BuildPages can count the structure pages.
 */
#include "core/reports/certificate_print.h"

#include "core/reports/certificate_model.h"
#include "core/reports/certificate_tree.h"

namespace tessaro::reports {
namespace {

constexpr std::uint32_t kPageBoxGrey = 0x808080;
constexpr std::uint32_t kUnderline = 0xA0A0A0;
constexpr std::uint32_t kECheckGreen = 0x00804A;
// Box 4 of the circuit sheet ("Stromkreisverteiler:") names the Block.
constexpr int kBoardNameBox = 4;

// box is taken by value, so the element's own box is never changed.
Rect Shifted(Rect box, int dx, int dy) {
    box.x += dx;
    box.y += dy;
    return box;
}

Page PaperOf(Orientation orientation) {
    return orientation == Orientation::Landscape ? A4Landscape() : A4Portrait();
}

struct Offset {
    int x = 0, y = 0;
};

// Every element is shifted by the left and top margins converted to dots; the right and bottom
// margins play no part here.
Offset OffsetOf(const CertificatePrintOptions& options) {
    return {MmToDots(options.leftMarginMm), MmToDots(options.topMarginMm)};
}

void AddText(Page& page, const SheetElement& element, std::string text, Offset at) {
    TextBox box;
    // Only labels and side notes are flagged as labels; inputs, cells and the other data boxes are
    // not.
    box.label = element.kind == ElementKind::Label || element.kind == ElementKind::SideNote;
    box.box = Shifted(element.box, at.x, at.y);
    box.text = std::move(text);
    box.font = element.font;
    box.align = element.align;
    box.wrap = element.wrap;
    box.angle = element.angle;
    box.colour = element.colour;
    page.boxes.emplace_back(std::move(box));
}

// The elements that carry no data.
void AddStatic(Page& page, const SheetElement& element, const CertificatePrintOptions& options,
               Offset at) {
    const Rect box = Shifted(element.box, at.x, at.y);
    switch (element.kind) {
        case ElementKind::Label:
        case ElementKind::SideNote:
            if (!element.text.empty()) AddText(page, element, element.text, at);
            break;
        case ElementKind::Frame:
            // A frame named "fill" is painted in its element's colour with the flag false; every
            // other frame is black with the flag true.
            if (element.name == "fill") {
                page.boxes.emplace_back(FillBox{box, element.colour, false});
            } else {
                page.boxes.emplace_back(FillBox{box, kBlack, true});
            }
            break;
        case ElementKind::Line:
            // The line runs from the box's top-left to its bottom-right corner, so a box of zero
            // height gives a horizontal line.
            page.boxes.emplace_back(LineBox{box.x, box.y, box.Right(), box.Bottom(), 1,
                                            LineStyle::Solid, element.colour});
            break;
        case ElementKind::Logo:
            // With no logo path nothing is drawn; the path is passed with a "file:" prefix.
            if (!options.logoPath.empty())
                page.boxes.emplace_back(PictureBox{box, "file:" + options.logoPath, false, true});
            break;
        case ElementKind::ECheck:
            if (options.eCheck) {
                page.boxes.emplace_back(FillBox{box, kECheckGreen, true});
                TextBox mark;
                // The mark's text box is 26 dots high and starts 12 dots above the box's middle,
                // which roughly centres it vertically.
                mark.box = {box.x, box.y + box.height / 2 - 12, box.width, 26};
                mark.text = element.text;
                mark.font = TextFont{FontFamily::Sans, 20, true, false, false};
                mark.align = Align::Centre;
                mark.colour = kECheckGreen;
                page.boxes.emplace_back(std::move(mark));
            }
            break;
        case ElementKind::Check:
            // Only the empty check box is drawn here; BuildPage adds the "X" for a checked one.
            page.boxes.emplace_back(FillBox{box, kBlack, true});
            break;
        case ElementKind::Input:
        case ElementKind::BoardName:
            // Single-line boxes get a grey underline along their bottom edge; wrapping boxes get
            // none.
            if (!element.wrap)
                page.boxes.emplace_back(LineBox{box.x, box.Bottom(), box.Right(), box.Bottom(), 1,
                                                LineStyle::Solid, kUnderline});
            break;
        default:
            break;
    }
}

// Location names are shown with a blank before them, cut to 20 characters.
std::string LocationText(const std::string& name) {
    // Example: "Kitchen" becomes " Kitchen" padded with blanks to 20 characters; a name longer
    // than 19 characters loses its end.
    std::string text = " " + name;
    text.resize(20, ' ');
    return text;
}

}  // namespace

std::string HandoverBoardName(StructureNode* block) {
    if (block == nullptr) return {};
    // Only an item with rare data can hold protocol data; without it, or with box 4 empty, the
    // item's own name is shown.
    if (block->data.RareData) {
        if (TProtDataOBFR_DE* data = block->data.MutableRare().ProtocolData_DE.Data.get()) {
            const std::string* name = SheetText(*data, 2, kBoardNameBox);
            if (name && !name->empty()) return *name;
        }
    }
    return block->data.Name;
}

Page BlankSheet(const SheetLayout& layout, const CertificatePrintOptions& options) {
    // Static elements only; BuildPage and the on-screen form add the data on top of them.
    Page page = PaperOf(layout.orientation);
    const Offset at = OffsetOf(options);
    for (const SheetElement& element : layout.elements)
        if (!element.hidden) AddStatic(page, element, options, at);
    return page;
}

CertificatePrint::CertificatePrint(StructureDocument& document, const TFileProtData_DE& table,
                                   const ReportMetrics& metrics, const TextLookup& texts,
                                   CertificatePrintOptions options)
    : document_(document),
      table_(table),
      options_(std::move(options)),
      metrics_(metrics),
      positions_(std::make_unique<TreePositions>(document)) {
    // layouts_ holds sheet n at index n-1, and Layout, StructureBand (index 3) and BuildPage rely
    // on that order.
    for (int sheet = 1; sheet <= 4; ++sheet) {
        layouts_.push_back(CertificateSheet(sheet, options_.wording, texts));
        FitLabels(layouts_.back(), metrics);
    }
}

const TwoColumnStructure* CertificatePrint::StructureOf(std::int32_t objectNumber) const {
    // An Object that cannot be found is cached as null too, so later pages with that number do not
    // look it up again.
    auto found = structures_.find(objectNumber);
    if (found == structures_.end()) {
        const StructureNode* object = positions_->ByReportNumber(objectNumber);
        std::unique_ptr<TwoColumnStructure> laid;
        if (object != nullptr)
            laid = std::make_unique<TwoColumnStructure>(*object, metrics_, A4Portrait(),
                                                        StructureBand());
        found = structures_.emplace(objectNumber, std::move(laid)).first;
    }
    return found->second.get();
}

void CertificatePrint::DrawStructure(Page& page, const TPageData_DE& entry,
                                     const Rect& area) const {
    if (entry.kind != SheetKind::Structure) return;
    if (const TwoColumnStructure* structure = StructureOf(entry.itemNumber))
        DrawTreeColumns(page, area, structure->ColumnsFrom(entry.structureStart),
                        structure->Metrics(), false);
}

Rect CertificatePrint::StructureBand() const {
    // Returns an empty rect when sheet 4 has no structure area.
    const SheetElement* area = layouts_[3].Find(ElementKind::StructureArea, 0);
    const Offset at = OffsetOf(options_);
    return area ? Shifted(area->box, at.x, at.y) : Rect{};
}

Page CertificatePrint::BuildPage(int index) const {
    // An index outside the table gives an empty portrait page.
    if (index < 0 || index >= PageCount()) return A4Portrait();
    const TPageData_DE& entry = table_.pages[static_cast<std::size_t>(index)];
    // SheetKind values 0..3 map to sheets 1..4: Object is sheet 1, Circuits 2, Handover 3 and
    // Structure 4.
    const int sheet = static_cast<int>(entry.kind) + 1;
    const SheetLayout& layout = layouts_[static_cast<std::size_t>(sheet - 1)];
    Page page = BlankSheet(layout, options_);
    const Offset at = OffsetOf(options_);
    StructureNode* item = positions_->ByReportNumber(entry.itemNumber);
    // Without an item or its protocol data, an empty record is read, so the page prints the form
    // with no entries.
    TProtDataOBFR_DE empty;
    TProtDataOBFR_DE* kept =
        item && item->data.RareData ? item->data.MutableRare().ProtocolData_DE.Data.get() : nullptr;
    TProtDataOBFR_DE& data = kept ? *kept : empty;
    const int rows = static_cast<int>(data.Rows_P2.size());

    for (const SheetElement& element : layout.elements) {
        if (element.hidden) continue;
        switch (element.kind) {
            case ElementKind::Input: {
                // The page box shows the page's text or "n/N"; its grey fill box is added after
                // the text.
                if (element.number == PageBoxNumber(sheet)) {
                    AddText(page, element, PageBoxText(entry), at);
                    page.boxes.emplace_back(
                        FillBox{Shifted(element.box, at.x, at.y), kPageBoxGrey, true});
                } else if (const std::string* text = SheetText(data, sheet, element.number)) {
                    AddText(page, element, *text, at);
                }
                break;
            }
            case ElementKind::Check: {
                const bool* mark = SheetCheck(data, sheet, element.number);
                if (mark && *mark) {
                    TextBox cross;
                    // The cross is placed one dot higher than its box.
                    cross.box = Shifted(element.box, at.x, at.y - 1);
                    cross.text = "X";
                    cross.font = TextFont{FontFamily::Sans, 11, true, false, false};
                    cross.align = Align::Centre;
                    page.boxes.emplace_back(std::move(cross));
                }
                break;
            }
            case ElementKind::CircuitCell: {
                // Example: on a Block's second sheet 2 (continuation 1), element row 3 reads
                // stored row 25; rows beyond the stored ones stay blank.
                const int r = entry.continuation * kRowsPerCircuitSheet + element.row;
                if (r >= rows) break;
                const TFuseRCD_PrVal_DE& row = data.Rows_P2[static_cast<std::size_t>(r)];
                std::string text = row.Fields[static_cast<std::size_t>(element.number)];
                // An empty first column shows the 1-based row number, which is 26 in the example
                // above.
                if (element.number == 0 && text.empty()) text = std::to_string(r + 1);
                SheetElement fitted = element;
                // Each cell text gets its own font and wrapping from FitCellText so that it fits
                // its box; a copy of the element carries them and the layout stays unchanged.
                const FittedText fit = FitCellText(text, element.font, element.box, metrics_);
                fitted.font = fit.font;
                fitted.wrap = fit.wrap;
                AddText(page, fitted, std::move(text), at);
                break;
            }
            case ElementKind::BoardName:
                // Sheet 3 names the Block by box 4 of its sheet 2, or else by the item's name.
                AddText(page, element, HandoverBoardName(item), at);
                break;
            case ElementKind::DeviceCell:
                AddText(page, element,
                        data.Devices_P3[static_cast<std::size_t>(element.number)]
                                       [static_cast<std::size_t>(element.row)],
                        at);
                break;
            case ElementKind::LocationLabel:
                AddText(page, element,
                        LocationText(data.Texts_P3[static_cast<std::size_t>(element.number - 1)]),
                        at);
                break;
            case ElementKind::StructureArea:
                DrawStructure(page, entry, Shifted(element.box, at.x, at.y));
                break;
            default:
                break;
        }
    }
    return page;
}

StructureSheetStarts StructureStartsFor(const ReportMetrics& metrics) {
    // The returned function holds a reference to metrics, which must outlive it. Each call lays
    // out sheet 4 anew with the default wording, no texts and the fixed default margins rather
    // than a print's options, and it relies on sheet 4 having a structure area.
    return [&metrics](const StructureNode& top) {
        const SheetLayout layout = CertificateSheet(4, Wording::Zveh, {});
        const SheetElement* area = layout.Find(ElementKind::StructureArea, 0);
        const Offset at{MmToDots(kSheetMarginMm), MmToDots(kSheetMarginMm)};
        const TwoColumnStructure structure(top, metrics, A4Portrait(),
                                           Shifted(area->box, at.x, at.y));
        return structure.PageStarts();
    };
}

}  // namespace tessaro::reports
