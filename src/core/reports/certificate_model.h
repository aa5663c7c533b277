#pragma once

// The certificate of one document as the sheet window edits it: the page table, the shown page
// and every entry. All edits pass through Store, which records them as undo steps.

#include <string>

#include "core/common/settings_store.h"
#include "core/reports/certificate_controls.h"
#include "core/reports/certificate_pages.h"
#include "core/structure/structure_document.h"

namespace tessaro::reports {

class CertificateModel {
public:
    // lastUsed may be null (then nothing is remembered).
    CertificateModel(StructureDocument& document, TFileProtData_DE& pages, SettingsStore* lastUsed);

    StructureDocument& Document() { return document_; }
    const TFileProtData_DE& Pages() const { return pages_; }
    int PageCount() const { return pages_.PageCount(); }
    int CurrentPage() const { return pages_.currentPage; }
    // Moves to page (1-based, clamped); false when there is no page.
    bool ShowPage(int page);
    const TPageData_DE* ShownPage() const;
    // The Object or Block the shown page belongs to; null when none.
    StructureNode* PageItem() const;

    // The value shown in a control of the shown page ("1"/"0" for check boxes). The page box
    // shows "page/count" while its page has no text.
    std::string Value(const CertificateControl& control) const;
    bool Checked(const CertificateControl& control) const;
    // Rows of the shown sheet 2 that exist (0..22).
    int ExistingCircuitRows() const;

    // Stores an entry. fromUser: the user typed it (propagation to the other sheets, the page
    // text and the last-used values follow only then). False when nothing was stored (a grid
    // row beyond the Block's rows, no page).
    // Each entry is an undo step; the keystrokes of one control make one step.
    bool Store(const CertificateControl& control, const std::string& text, bool fromUser);
    bool StoreCheck(const CertificateControl& control, bool checked, bool fromUser);
    // The entries stored between the two calls make one undo step (a paste).
    void BeginPaste();
    void EndPaste();

private:
    bool StoreEntry(const CertificateControl& control, const std::string& text, bool fromUser);
    bool StoreMark(const CertificateControl& control, bool checked, bool fromUser);
    // Records an entry of the shown page as an undo step around `store`.
    template <typename StoreCall>
    bool Recorded(const CertificateControl& control, bool fromUser, StoreCall&& store);
    void Propagate(int sheet, int number, const std::string& text);

    StructureDocument& document_;
    TFileProtData_DE& pages_;
    SettingsStore* lastUsed_;
    std::string pasteKey_;  // set while a paste stores its cells
    int pasteCount_ = 0;
    // The tree cannot change while the sheets are edited: the item of the shown page is looked
    // up once per page.
    mutable const TPageData_DE* itemOf_ = nullptr;
    mutable StructureNode* pageItem_ = nullptr;
};

// The texts of a sheet in an item's data (sheet 1..4), null for another number.
std::string* SheetText(TProtDataOBFR_DE& data, int sheet, int number);
bool* SheetCheck(TProtDataOBFR_DE& data, int sheet, int number);

}  // namespace tessaro::reports
