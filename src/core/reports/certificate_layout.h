#pragma once

// The four sheets of the test certificate as positioned elements: printed labels and frames,
// and the boxes, check boxes and grid cells that show report data. The print and the
// editable form in the desktop are both made from these, so they cannot drift apart.
//
// Positions are dots from the corner of the printable area (inside the page margins).

#include <cstdint>
#include <string>
#include <vector>

#include "core/reports/certificate_controls.h"
#include "core/reports/page.h"
#include "core/reports/report_metrics.h"
#include "core/structure/text_lookup.h"

namespace tessaro::reports {

enum class ElementKind : std::uint8_t {
    Label,          // printed text of the form
    Frame,          // a rectangle
    Line,           // box.x,y to Right(),Bottom()
    Input,          // input box `number`
    Check,          // check box `number`
    CircuitCell,    // sheet 2 grid cell (number = column, row)
    DeviceCell,     // sheet 3 grid cell (number = location column, row)
    LocationLabel,  // sheet 3 rotated location name, box `number` (31..55)
    Logo,           // the report logo
    ECheck,         // the "E-CHECK" mark
    SideNote,       // the rotated note of sheet 2
    StructureArea,  // where sheet 4 draws the tree
    BoardName,      // sheet 3: the name of the Block the sheet belongs to
};

struct SheetElement {
    ElementKind kind = ElementKind::Label;
    Rect box;
    int number = 0;
    int row = 0;
    std::string name;  // the form's element name, when the wording or the language sets it
    std::string text;  // the form's own text (Windows-1252)
    TextFont font;
    Align align = Align::Left;
    bool wrap = false;
    int angle = 0;
    std::uint32_t colour = kBlack;
    bool hidden = false;
};

struct SheetLayout {
    int sheet = 1;
    Orientation orientation = Orientation::Portrait;
    int width = 0;  // the printable area
    int height = 0;
    std::vector<SheetElement> elements;

    const SheetElement* Find(ElementKind kind, int number, int row = 0) const;
    const SheetElement* FindNamed(std::string_view name) const;
    // Column widths of the sheet's grid (sheet 2: 20, sheet 3: 25): from each column's cells to
    // the next column's, the last one as wide as its cells, so that a grid of these columns
    // placed at the first cell stands under the printed headings.
    std::vector<int> GridColumnWidths() const;
};

// Certificate types of the Options ("CertType_ZVEH_SiNa_OVE").
enum class CertificateType : std::int32_t { Zveh = 0, Sina = 1, Ove = 2, PhotoVoltaic = 3 };

// Which of the two wordings the sheets carry: types 0 and 2 switch it, 1 and 3 keep the last.
enum class Wording : std::uint8_t { Zveh, Ove };
Wording WordingAfter(Wording current, CertificateType type);

// The layout of sheet 1..4 in the wording, with its labels in the language (labels the
// language does not name keep the form's German text).
SheetLayout CertificateSheet(int sheet, Wording wording, const TextLookup& texts);

// Steps the font of every printed label down until each of its lines fits its box: a language
// may say a thing longer than the form's German.
void FitLabels(SheetLayout& layout, const ReportMetrics& metrics);

// The font, and whether to wrap, in which a cell's text prints whole inside its box: the
// cell's own font, or a smaller one down to the smallest a label gets; a text too wide even
// then wraps.
struct FittedText {
    TextFont font;
    bool wrap = false;
};
FittedText FitCellText(std::string_view text, TextFont font, const Rect& box,
                       const ReportMetrics& metrics);

// The control an element edits (Input, Check, CircuitCell, DeviceCell, LocationLabel).
CertificateControl ControlOf(const SheetElement& element, int sheet);

// Fonts of the forms.
TextFont FormLabelFont();
TextFont FormInputFont();

inline constexpr int kSheetMarginMm = 10;

}  // namespace tessaro::reports
