/*
 * Connects the certificate form's controls to the report data of the tree item behind the shown
 * page. The page table's current page gives an item number, and that item's data backs every box,
 * check and grid cell. Value and Checked read that data. Store and StoreCheck write it through
 * StoreEntry and StoreMark, inside an undo step that merges repeated edits of one control, or a
 * whole paste between BeginPaste and EndPaste. Only entries from the user spread shared boxes to
 * every Object and Block, copy page box texts into the page table, remember last-used values and
 * mark the document modified; stores made while loading do none of this.
 */
#include "core/reports/certificate_model.h"

#include <algorithm>

#include "core/reports/certificate_tree.h"
#include "core/structure/edit_recorder.h"
#include "core/structure/item_types.h"
#include "core/structure/undoable_edits.h"

namespace tessaro::reports {
namespace {

// Maps a 1-based box number onto the array: number 1 gives element 0, and 0 or anything past the
// size gives null, so callers reject unknown boxes by a null check.
template <typename Array>
auto* Entry(Array& array, int number) {
    return number >= 1 && number <= static_cast<int>(array.size())
               ? &array[static_cast<std::size_t>(number - 1)]
               : nullptr;
}

}  // namespace

std::string* SheetText(TProtDataOBFR_DE& data, int sheet, int number) {
    switch (sheet) {
        case 1:
            return Entry(data.Texts_P1, number);
        case 2:
            return Entry(data.Texts_P2, number);
        case 3:
            return Entry(data.Texts_P3, number);
        case 4:
            return Entry(data.Texts_P4, number);
        default:
            return nullptr;
    }
}

// Sheet 4 has no check array, so any check on it, like any sheet outside 1..3, gives null.
bool* SheetCheck(TProtDataOBFR_DE& data, int sheet, int number) {
    switch (sheet) {
        case 1:
            return Entry(data.Checks_P1, number);
        case 2:
            return Entry(data.Checks_P2, number);
        case 3:
            return Entry(data.Checks_P3, number);
        default:
            return nullptr;
    }
}

// lastUsed may be null; then no entry is remembered as last used.
CertificateModel::CertificateModel(StructureDocument& document, TFileProtData_DE& pages,
                                   SettingsStore* lastUsed)
    : document_(document), pages_(pages), lastUsed_(lastUsed) {}

// With no pages, currentPage becomes 0, which ShownPage treats as no page. Otherwise the request
// is clamped: asking for page 7 of 3 shows page 3, and 0 shows page 1.
bool CertificateModel::ShowPage(int page) {
    if (pages_.pages.empty()) {
        pages_.currentPage = 0;
        return false;
    }
    pages_.currentPage = std::clamp(page, 1, pages_.PageCount());
    return true;
}

const TPageData_DE* CertificateModel::ShownPage() const {
    if (pages_.currentPage < 1 || pages_.currentPage > pages_.PageCount()) return nullptr;
    return &pages_.pages[static_cast<std::size_t>(pages_.currentPage - 1)];
}

// The lookup by report number runs only when the shown page pointer differs from the one it was
// last done for; otherwise the cached item is returned.
StructureNode* CertificateModel::PageItem() const {
    const TPageData_DE* page = ShownPage();
    if (page != itemOf_) {
        itemOf_ = page;
        pageItem_ = page ? FindByReportNumber(document_, page->itemNumber) : nullptr;
    }
    return pageItem_;
}

// Counts the rows that fall on this continuation sheet. With R rows per sheet, 2R+3 rows and
// continuation 2 give 3; continuation 3 gives 0 after the clamp.
int CertificateModel::ExistingCircuitRows() const {
    const TPageData_DE* page = ShownPage();
    StructureNode* item = PageItem();
    if (page == nullptr || item == nullptr || !item->data.Rare().ProtocolData_DE.Data) return 0;
    const int rows = static_cast<int>(item->data.Rare().ProtocolData_DE.Data.get()->Rows_P2.size());
    return std::clamp(rows - page->continuation * kRowsPerCircuitSheet, 0, kRowsPerCircuitSheet);
}

std::string CertificateModel::Value(const CertificateControl& control) const {
    const TPageData_DE* page = ShownPage();
    StructureNode* item = PageItem();
    if (page == nullptr || item == nullptr) return {};
    // A page box's text is kept per page in the page table, not in the item's data, so it is
    // answered before the data is looked at.
    if (control.kind == ControlKind::Text && control.number == PageBoxNumber(control.sheet))
        return PageBoxText(*page);
    const TProtDataOBFR_DE* data = item->data.Rare().ProtocolData_DE.Data.get();
    if (data == nullptr) return {};
    // SheetText only takes mutable data; the cast lets this read share it, and nothing is written
    // here.
    auto& mutableData = const_cast<TProtDataOBFR_DE&>(*data);
    switch (control.kind) {
        case ControlKind::Text:
        case ControlKind::Location:
            if (const std::string* text = SheetText(mutableData, control.sheet, control.number))
                return *text;
            return {};
        case ControlKind::Check:
            return Checked(control) ? "1" : "0";
        case ControlKind::Circuits: {
            // Rows are paged: continuation c, row r reads row c·R+r of the whole list. A cell past
            // the end of the list reads as empty.
            const int index = page->continuation * kRowsPerCircuitSheet + control.row;
            if (control.column < 0 || control.column >= 20 || control.row < 0 ||
                control.row >= kRowsPerCircuitSheet ||
                index >= static_cast<int>(data->Rows_P2.size()))
                return {};
            const TFuseRCD_PrVal_DE& row = data->Rows_P2[static_cast<std::size_t>(index)];
            // An empty first column shows the 1-based row number in place of text, e.g. index 4
            // shows "5".
            if (control.column == 0 && row.Fields[0].empty()) return std::to_string(index + 1);
            return row.Fields[static_cast<std::size_t>(control.column)];
        }
        case ControlKind::Devices:
            if (control.column < 0 || control.column >= 25 || control.row < 0 || control.row >= 22)
                return {};
            return data->Devices_P3[static_cast<std::size_t>(control.column)]
                                   [static_cast<std::size_t>(control.row)];
    }
    return {};
}

bool CertificateModel::Checked(const CertificateControl& control) const {
    StructureNode* item = PageItem();
    if (item == nullptr || !item->data.Rare().ProtocolData_DE.Data) return false;
    const bool* mark = SheetCheck(*item->data.MutableRare().ProtocolData_DE.Data.get(),
                                  control.sheet, control.number);
    return mark != nullptr && *mark;
}

namespace {

// Entries that the user types into these boxes go to every Object and Block.
bool Propagates(int sheet, int number) {
    // Boxes 1..3 are shared by all four sheets; boxes 4 and 5 are shared only between sheets 1 and
    // 3.
    const bool shared = number >= 1 && number <= 3;
    const bool parties = (sheet == 1 || sheet == 3) && (number == 4 || number == 5);
    return shared || parties;
}

}  // namespace

template <typename StoreCall>
bool CertificateModel::Recorded(const CertificateControl& control, bool fromUser,
                                StoreCall&& store) {
    // What the sheets store while they load is no edit of the user's and no step.
    if (!fromUser) return store();
    StructureNode* item = PageItem();
    const bool pasting = !pasteKey_.empty();
    // Packs kind, sheet, number, column and row into one integer, so each control gets its own
    // merge key and successive keystrokes in one control merge into a single step.
    const int part =
        ((static_cast<int>(control.kind) * 8 + control.sheet) * 64 + control.number) * 4096 +
        control.column * 64 + control.row;
    EditRecorder recorder(document_, pasting ? undo_step::kPaste : undo_step::kEntry,
                          pasting ? pasteKey_ : MergeKeyOf("entry", item, part));
    if (item != nullptr) recorder.Watch(*item);
    // Propagate will also write every Object and Block, so all of them are watched to let undo
    // restore them too.
    if (fromUser && control.kind == ControlKind::Text &&
        Propagates(control.sheet, control.number)) {
        document_.ForEachItem([&recorder](StructureNode& node) {
            const std::int32_t type = node.data.Type;
            if (type == item_type::kObject || type == item_type::kBlock) recorder.Watch(node);
        });
    }
    // A page box's text lives in the window's page table, beside the document: the step takes
    // it along, or undo would leave the typed text on screen and on paper.
    const bool pageBox =
        control.kind == ControlKind::Text && control.number == PageBoxNumber(control.sheet);
    // When currentPage is 0 this wraps to a huge index, which the size checks below reject.
    const std::size_t pageIndex = static_cast<std::size_t>(pages_.currentPage - 1);
    const std::string pageTextBefore =
        pageBox && pageIndex < pages_.pages.size() ? pages_.pages[pageIndex].pageText : "";
    const bool stored = store();
    if (stored && pageBox && pageIndex < pages_.pages.size() &&
        pages_.pages[pageIndex].pageText != pageTextBefore) {
        recorder.Besides([table = &pages_, pageIndex, before = pageTextBefore,
                          after = pages_.pages[pageIndex].pageText](bool forward) {
            if (pageIndex < table->pages.size())
                table->pages[pageIndex].pageText = forward ? after : before;
        });
    }
    // A store that fails commits nothing, so a refused entry leaves no undo step.
    if (stored) recorder.Commit();
    return stored;
}

bool CertificateModel::Store(const CertificateControl& control, const std::string& text,
                             bool fromUser) {
    return Recorded(control, fromUser, [&] { return StoreEntry(control, text, fromUser); });
}

bool CertificateModel::StoreCheck(const CertificateControl& control, bool checked, bool fromUser) {
    return Recorded(control, fromUser, [&] { return StoreMark(control, checked, fromUser); });
}

// Every paste gets a fresh key from the counter, so all entries until EndPaste merge into one
// step, and two pastes never merge with each other.
void CertificateModel::BeginPaste() {
    pasteKey_ = MergeKeyOf("paste", this, ++pasteCount_);
}

void CertificateModel::EndPaste() {
    pasteKey_.clear();
}

bool CertificateModel::StoreEntry(const CertificateControl& control, const std::string& text,
                                  bool fromUser) {
    const TPageData_DE* page = ShownPage();
    StructureNode* item = PageItem();
    if (page == nullptr || item == nullptr) return false;
    TProtDataOBFR_DE& data = ReportData(item->data);
    switch (control.kind) {
        case ControlKind::Check:
            return StoreMark(control, text == "1", fromUser);
        case ControlKind::Text: {
            std::string* entry = SheetText(data, control.sheet, control.number);
            if (entry == nullptr) return false;
            *entry = text;
            // Stores made while loading change only this item's box: no spreading, no page text,
            // no last-used value and no modified flag.
            if (!fromUser) return true;
            Propagate(control.sheet, control.number, text);
            // Keeps the page table's copy equal to the box, since Value reads the page box from
            // the table.
            if (control.number == PageBoxNumber(control.sheet))
                pages_.pages[static_cast<std::size_t>(pages_.currentPage - 1)].pageText = text;
            if (lastUsed_ && RemembersLastUsed(control.kind, control.sheet, control.number))
                lastUsed_->WriteString(ControlName(control.kind, control.sheet, control.number),
                                       text);
            break;
        }
        case ControlKind::Circuits: {
            // Only rows that already exist can be typed into; typing never adds a row to the list.
            const int index = page->continuation * kRowsPerCircuitSheet + control.row;
            if (control.column < 0 || control.column >= 20 || control.row < 0 ||
                control.row >= kRowsPerCircuitSheet ||
                index >= static_cast<int>(data.Rows_P2.size()))
                return false;
            data.Rows_P2[static_cast<std::size_t>(index)]
                .Fields[static_cast<std::size_t>(control.column)] = text;
            break;
        }
        case ControlKind::Devices:
            if (control.column < 0 || control.column >= 25 || control.row < 0 || control.row >= 22)
                return false;
            data.Devices_P3[static_cast<std::size_t>(control.column)]
                           [static_cast<std::size_t>(control.row)] = DeviceCellText(text);
            break;
        case ControlKind::Location:
            if (control.number < kFirstLocationBox || control.number > kLastLocationBox)
                return false;
            // Location names share the sheet 3 text array with the input boxes, at index number −
            // 1.
            data.Texts_P3[static_cast<std::size_t>(control.number - 1)] = text;
            break;
    }
    // Reached for circuit, device and location cells even when fromUser is false; text entries
    // from a load have already returned above.
    document_.modified = true;
    return true;
}

bool CertificateModel::StoreMark(const CertificateControl& control, bool checked, bool fromUser) {
    StructureNode* item = PageItem();
    if (item == nullptr) return false;
    bool* mark = SheetCheck(ReportData(item->data), control.sheet, control.number);
    if (mark == nullptr) return false;
    *mark = checked;
    if (!fromUser) return true;
    if (lastUsed_ && RemembersLastUsed(ControlKind::Check, control.sheet, control.number))
        lastUsed_->WriteBool(ControlName(ControlKind::Check, control.sheet, control.number),
                             checked);
    document_.modified = true;
    return true;
}

void CertificateModel::Propagate(int sheet, int number, const std::string& text) {
    if (!Propagates(sheet, number)) return;
    // Example: box 4 typed on sheet 1 sets Texts_P1[3] and Texts_P3[3] of every Object and Block.
    // Box 2 also sets index 1 of sheets 2 and 4.
    const bool shared = number >= 1 && number <= 3;
    document_.ForEachItem([&](StructureNode& node) {
        const std::int32_t type = node.data.Type;
        if (type != item_type::kObject && type != item_type::kBlock) return;
        TProtDataOBFR_DE& data = ReportData(node.data);
        const auto index = static_cast<std::size_t>(number - 1);
        data.Texts_P1[index] = text;
        data.Texts_P3[index] = text;
        if (shared) {
            data.Texts_P2[index] = text;
            data.Texts_P4[index] = text;
        }
    });
}

}  // namespace tessaro::reports
