/*
 * Builds each certificate sheet as a flat list of positioned elements: labels, text inputs, check
 * boxes, frames, lines and grid cells, measured in the layout's units. SheetBuilder appends to the
 * SheetLayout it wraps, and the four sheet functions call it top to bottom while carrying a
 * running y. CertificateSheet sets the page size (sheet 2 is landscape), runs one sheet function,
 * then makes a second pass over every element. That pass puts in language-file texts and, for the
 * Ove wording, replaces, hides or moves the standards-specific items. The SheetLayout lookups and
 * ControlOf read the finished list; the number and row each element carries are what tie it to its
 * control.
 */
#include <algorithm>
#include <optional>

#include "core/common/code_page.h"
#include "core/reports/certificate_layout.h"
#include "core/reports/certificate_pages.h"
#include "core/text/language_texts.h"

namespace tessaro::reports {
namespace {

// A printed label: its language key and the form's German wording, which stays when the
// language file lacks the key. The source keeps the wording readable as UTF-8; symbols outside
// Windows-1252 are escapes (label_symbols.h).
struct FormText {
    std::string_view key;
    std::string_view german;
};

// Only keeps the two views, so both must point at storage that outlives the FormText, as the
// string literals used throughout do.
constexpr FormText Text(std::string_view key, std::string_view german) {
    return {key, german};
}

// Every German fallback passes through here, so element text is held in Windows-1252 and not
// UTF-8.
std::string F(std::string_view utf8) {
    return Utf8ToWindows1252(utf8);
}

// Sheet 2 swaps this width and kPortraitHeight to become landscape; every other sheet uses them as
// they stand.
constexpr int kPortraitWidth = 718;  // 190 mm
constexpr int kPortraitHeight = 1047;
// kRow is the height of a one-line input and of a heading band; kCheck is the side of a square
// check box.
constexpr int kRow = 18;
constexpr int kCheck = 11;
// Text inside a frame keeps this far from it.
constexpr int kPad = 3;
// Between a check box and its label.
constexpr int kCheckGap = 5;

// Texts every sheet shares.
constexpr FormText kTitle = Text("reBlatt1_113", "Prüfprotokoll");
constexpr FormText kClient = Text("reBlatt1_118", "Auftraggeber:");
constexpr FormText kContractor = Text("reBlatt1_119", "Auftragnehmer:");
constexpr FormText kInstallation = Text("reBlatt1_120", "Anlage:");

// Shrinks a box by dx at both left and right and by dy at top and bottom; e.g. {0, 10, 100, 20}
// inset by (3, 1) gives {3, 11, 94, 18}. Nothing clamps the result, so an inset larger than half
// the box yields a negative size.
Rect Inset(Rect box, int dx, int dy) {
    return {box.x + dx, box.y + dy, box.width - 2 * dx, box.height - 2 * dy};
}

// Appends elements in call order to one SheetLayout, which it holds by reference and must not
// outlive; it fills in the sheet-specific control names from layout_.sheet.
class SheetBuilder {
public:
    SheetBuilder(SheetLayout& layout) : layout_(layout) {}

    // Each element starts with the label font and the caller overrides it. The returned reference
    // points into layout_.elements and is only good until the next Add, because push_back may move
    // the elements; every caller here finishes with it first.
    SheetElement& Add(ElementKind kind, Rect box) {
        SheetElement element;
        element.kind = kind;
        element.box = box;
        element.font = FormLabelFont();
        layout_.elements.push_back(std::move(element));
        return layout_.elements.back();
    }
    // The key goes into name because CertificateSheet later looks the label up by that name to
    // swap in the language text; size 0 keeps the default pixel size.
    SheetElement& Label(Rect box, FormText text, bool bold = false, int size = 0) {
        SheetElement& label = Add(ElementKind::Label, box);
        label.text = F(text.german);
        label.name = std::string(text.key);
        label.font.bold = bold;
        if (size > 0) label.font.pixelSize = size;
        return label;
    }
    // Inputs and check boxes count separately, so Input 7 and Check 7 can share a sheet; the name
    // comes from the sheet and this number.
    SheetElement& Input(int number, Rect box, bool wrap = false) {
        SheetElement& input = Add(ElementKind::Input, box);
        input.number = number;
        input.font = FormInputFont();
        input.wrap = wrap;
        input.name = ControlName(ControlKind::Text, layout_.sheet, number);
        return input;
    }
    // A labelled input on one row: the label, then the box up to `right`.
    void LabelledInput(int number, int x, int y, int labelWidth, int right, FormText text) {
        // The label sits 3 lower and 4 narrower than its slot so its text lines up with the input.
        // The input runs from x + labelWidth to right; e.g. x 0, labelWidth 80, right 231 gives an
        // input 151 wide at 80.
        Label({x, y + 3, labelWidth - 4, kRow - 3}, text);
        Input(number, {x + labelWidth, y, right - x - labelWidth, kRow});
    }
    // A check box with its label to the right; returns the x after the label.
    int Check(int number, int x, int y, std::optional<FormText> text, int labelWidth) {
        // Returned x is box, gap, label width and 2 more; e.g. x 0 with a 96-wide label gives 0 +
        // 11 + 5 + 96 + 2 = 114. Without a label it gives x + 16, which callers use to place an
        // input right after the box.
        SheetElement& check = Add(ElementKind::Check, {x, y + 3, kCheck, kCheck});
        check.number = number;
        check.name = ControlName(ControlKind::Check, layout_.sheet, number);
        if (text) Label({x + kCheck + kCheckGap, y + 3, labelWidth, kRow - 3}, *text);
        return x + kCheck + kCheckGap + labelWidth + (text ? 2 : 0);
    }
    void Frame(Rect box) { Add(ElementKind::Frame, box); }
    void Line(int x1, int y1, int x2, int y2, std::uint32_t colour = kBlack) {
        // The box keeps the end point as width and height offsets from the start, so a horizontal
        // rule has height 0.
        SheetElement& line = Add(ElementKind::Line, {x1, y1, x2 - x1, y2 - y1});
        line.colour = colour;
    }
    // A grey heading band; its text may leave room at the right for column headings.
    void Section(int y, FormText text, int x = 0, int width = kPortraitWidth, int textWidth = 0) {
        // The band is a Frame element told apart by its grey colour and the name "fill"; its label
        // is bold, and a textWidth of 0 lets the text use the whole band less the padding.
        SheetElement& fill = Add(ElementKind::Frame, {x, y, width, kRow});
        fill.colour = kLightGrey;
        fill.name = "fill";
        Label({x + kPad, y + 3, textWidth > 0 ? textWidth : width - 2 * kPad, kRow - 3}, text,
              true);
    }

    // Logo, title, heading, E-CHECK mark and the three shared number boxes.
    int Header(FormText heading) {
        // Uses the layout's own width, so the same header fits the landscape sheet 2: the logo
        // sits at the left, the E-CHECK mark at the right, and the centred title and heading keep
        // 180 clear on each side.
        const int width = layout_.width;
        Add(ElementKind::Logo, {0, 0, 170, 56});
        Label({180, 2, width - 360, 26}, kTitle, true, 22).align = Align::Centre;
        Label({180, 30, width - 360, 18}, heading, false, 13).align = Align::Centre;
        SheetElement& mark = Add(ElementKind::ECheck, {width - 110, 4, 110, 48});
        mark.text = "E-CHECK";
        const int y = 64;
        // The three number boxes split the width in thirds, each ending 8 short of the next; 718 /
        // 3 = 239 on portrait sheets and 1047 / 3 = 349 on sheet 2. The header always ends at 64 +
        // 18 + 10 = 92.
        const int third = width / 3;
        LabelledInput(1, 0, y, 80, third - 8, Text("reBlatt1_114", "Kunden Nr.:"));
        LabelledInput(2, third, y, 108, 2 * third - 8, Text("reBlatt1_115", "Prüfprotokoll Nr.:"));
        LabelledInput(3, 2 * third, y, 80, width, Text("reBlatt1_116", "Auftrag Nr.:"));
        return y + kRow + 10;
    }
    // Two framed text boxes side by side under their labels (client and contractor, and the
    // like), their labels' top at y.
    void FramedPair(int y, int boxHeight, bool boldLabels, int leftBox, FormText leftLabel,
                    int rightBox, FormText rightLabel) {
        // half is (718 - 10) / 2 = 354, so the right column starts at 364 and both columns leave a
        // 10 gap.
        const int half = (kPortraitWidth - 10) / 2;
        const int right = half + 10;
        Label({0, y, half, 14}, leftLabel, boldLabels);
        Label({right, y, half, 14}, rightLabel, boldLabels);
        // Each frame starts 14 below the label top and is boxHeight + 2 tall, so a pair fills 16 +
        // boxHeight of height; the wrapping input sits kPad inside horizontally and 1 inside
        // vertically.
        const Rect leftFrame{0, y + 14, half, boxHeight + 2};
        const Rect rightFrame{right, y + 14, half, boxHeight + 2};
        Input(leftBox, Inset(leftFrame, kPad, 1), true);
        Input(rightBox, Inset(rightFrame, kPad, 1), true);
        Frame(leftFrame);
        Frame(rightFrame);
    }
    // Place, date and signature of both sides; the client's boxes are firstBox and firstBox + 1,
    // the other side's the two after them.
    void Signatures(int firstBox, int y, int signatureGap, FormText otherSigner) {
        // Each side takes half the usable width: the place input fills its first half less 6, and
        // the date input the second half.
        const int half = (kPortraitWidth - 10) / 2;
        for (int side = 0; side < 2; ++side) {
            // For side 1, sx is 364 and the place input ends at 364 + 177 - 6 = 535. Box numbers
            // step by two per side, so firstBox 25 gives 25 and 26 for the client and 27 and 28
            // for the other signer.
            const int sx = side == 0 ? 0 : half + 10;
            LabelledInput(firstBox + 2 * side, sx, y, 40, sx + half / 2 - 6,
                          Text("reBlatt1_203", "Ort:"));
            LabelledInput(firstBox + 1 + 2 * side, sx + half / 2, y, 48, sx + half,
                          Text("reBlatt1_204", "Datum:"));
            // The signature rule and its caption sit signatureGap below the place and date row,
            // leaving room to sign.
            Line(sx, y + signatureGap, sx + half, y + signatureGap);
            Label({sx, y + signatureGap + 3, half, 14},
                  side == 0 ? Text("reBlatt1_205", "Unterschrift Auftraggeber") : otherSigner);
        }
    }
    // The sheet's title and the page box; the page number sits on the baseline of "Seite".
    void Footer(FormText title, int pageBox) {
        // Placed from the layout's height, so it sits at the foot of landscape and portrait sheets
        // alike; the rule runs 4 above it across the full width.
        const int y = layout_.height - 22;
        Line(0, y - 4, layout_.width, y - 4);
        Label({0, y + 2, 360, 16}, title, true, 12);
        const Rect frame{layout_.width - 86, y, 86, 18};
        Label({frame.x - 50, frame.y + kPad, 46, 14}, Text("reBlatt1_208", "Seite"));
        // Input sets the input font; this box is then given the label font again so the page
        // number matches the "Seite" text beside it.
        SheetElement& box = Input(pageBox, Inset(frame, kPad, kPad));
        box.align = Align::Centre;
        box.font = FormLabelFont();
        Frame(frame);
    }

private:
    SheetLayout& layout_;
};

// Sheet 1. Its check box numbers 7 to 11 and the names of the two standard labels are what
// CertificateSheet hides or moves for the Ove wording, so they must keep these values.
void ObjectSheet(SheetBuilder& b) {
    int y = b.Header(Text("reBlatt1_117", "Gemäß ZVEH"));
    const int half = (kPortraitWidth - 10) / 2;
    const int right = half + 10;
    // The pair takes 14 + 46 = 60 of height, and the step of 66 leaves a 6 gap below it.
    b.FramedPair(y, 44, true, 4, kClient, 5, kContractor);
    y += 66;
    b.LabelledInput(6, 0, y, 90, kPortraitWidth, kInstallation);
    y += kRow + 6;

    // Each row of check boxes under its own heading.
    b.Section(y, Text("reBlatt1_121", "Grund der Prüfung"));
    y += kRow + 2;
    int x = 0;
    x = b.Check(1, x, y, Text("reBlatt1_123", "Neuanlage "), 96);
    x = b.Check(2, x, y, Text("reBlatt1_124", "Wiederholungsprüfung"), 126);
    x = b.Check(3, x, y, Text("reBlatt1_125", "Instandsetzung"), 86);
    x = b.Check(4, x, y, Text("reBlatt1_126", "Erweiterung"), 70);
    x = b.Check(5, x, y, Text("reBlatt1_127", "Änderung "), 60);
    // An unlabelled check box followed by a free-text input that fills the rest of the row, 4 past
    // the box.
    x = b.Check(6, x, y, std::nullopt, 0);
    b.Input(7, {x + 4, y, kPortraitWidth - x - 4, kRow});
    y += kRow + 2;
    b.Section(y, Text("reBlatt1_122", "Prüfung nach"));
    y += kRow + 2;
    x = 0;
    // CertificateSheet resets these two label widths, 105 and 57, when it handles the wording, so
    // a change here has to be made there too.
    x = b.Check(7, x, y, Text("reBlatt1_129", "VDE 0100-600"), 105);
    x = b.Check(8, x, y, Text("reBlatt1_130", "BGV A3       "), 57);
    x = b.Check(9, x, y, Text("reBlatt1_131", "VDE 0105-100"), 82);
    x = b.Check(10, x, y, Text("reBlatt1_132", "E-CHECK"), 60);
    x = b.Check(11, x, y, std::nullopt, 0);
    b.Input(8, {x + 4, y, kPortraitWidth - x - 4, kRow});
    y += kRow + 4;
    b.LabelledInput(9, 0, y, 124, half, Text("reBlatt1_128", "Beginn der Prüfung:"));
    b.LabelledInput(10, right, y, 114, kPortraitWidth, Text("reBlatt1_133", "Ende der Prüfung:"));
    y += kRow + 6;

    b.Section(y, Text("reBlatt1_134", "Verwendete Messgeräte"));
    y += kRow + 2;
    // Three rows of model and serial number: inputs 11, 13 and 15 hold the models and 12, 14 and
    // 16 the serials.
    for (int i = 0; i < 3; ++i) {
        b.LabelledInput(11 + 2 * i, 0, y, 56, half, Text("reBlatt1_135", "Model:"));
        b.LabelledInput(12 + 2 * i, right, y, 80, kPortraitWidth,
                        Text("reBlatt1_136", "Serien-Nr.:"));
        y += kRow;
    }
    y += 6;
    b.FramedPair(y, 30, false, 17, Text("reBlatt1_137", "Beauftragter des Auftraggebers:"), 18,
                 Text("reBlatt1_138", "Prüfer:"));
    y += 50;
    b.LabelledInput(19, 0, y, 64, 150, Text("reBlatt1_139", "Netz:"));
    x = 160;
    // The pointer difference from the array start gives the index, so the five networks become
    // check boxes 12 to 16. Each takes 11 + 5 + 40 + 2 = 58, so x runs from 160 to 450 and the
    // input that follows starts at 456.
    const FormText networks[] = {Text("reBlatt1_140", "TN-C"), Text("reBlatt1_141", "TN-C-S"),
                                 Text("reBlatt1_142", "TN-S"), Text("reBlatt1_143", "TT"),
                                 Text("reBlatt1_144", "IT")};
    for (const FormText& network : networks)
        x = b.Check(12 + static_cast<int>(&network - networks), x, y, network, 40);
    b.LabelledInput(20, x + 6, y, 68, kPortraitWidth, Text("reBlatt1_145", "EVU/VNB:"));
    y += kRow + 2;
    b.LabelledInput(21, 0, y, 124, 260, Text("reBlatt1_146", "Erdungswiderstand:"));
    // The text is an escape code for a symbol outside Windows-1252, to be resolved through
    // label_symbols.h.
    b.Label({264, y + 3, 30, 14}, Text("reBlatt1_147", "{Omega}"));
    y += kRow + 6;

    // Left: inspection and trials with their pairs; right: the measurements.
    const int pairX = half - 70;
    // The band covers only the left half, and its title stops at pairX - 6 so the two column
    // headings fit at its right.
    auto pairHeading = [&](int top, FormText title) {
        b.Section(top, title, 0, half, pairX - 2 * kPad);
        b.Label({pairX, top + 3, 32, 14}, Text("reBlatt1_148", "i.O"), true);
        b.Label({pairX + 36, top + 3, 34, 14}, Text("reBlatt1_149", "n.i.O"), true);
    };
    const int row = 16;
    int left = y;
    pairHeading(left, Text("reBlatt1_150", "Besichtigen:"));
    left += kRow + 1;
    const FormText inspections[] = {
        Text("reBlatt1_151", "Auswahl der Betriebsmittel"),
        Text("reBlatt1_152", "Trenn- und Schaltgeräte"),
        Text("reBlatt1_153", "Brandabschottungen"),
        Text("reBlatt1_154", "Kabel, Leitungen, Stromschienen"),
        Text("reBlatt1_155", "Gebäudesystemtechnik"),
        Text("reBlatt1_156", "Kennzeichnung, Stromkreis, Betriebsmittel"),
        Text("reBlatt1_157", "Kennzeichnung N- und PE-Leiter"),
        Text("reBlatt1_158", "Leiterverbindungen"),
        Text("reBlatt1_159", "Schutz gegen direktes Berühren"),
        Text("reBlatt1_160", "Schutz und Überwachungseinrichtungen"),
        Text("reBlatt1_161", "Zugänglichkeit"),
        Text("reBlatt1_162", "Hauptpotentialausgleich"),
        Text("reBlatt1_163", "Zus. örtl. Potentialausgleich"),
        Text("reBlatt1_164", "Dokumentation"),
        Text("reBlatt1_165", "Siehe Ergänzungsblätter ")};
    // Rows use the 16 step and not kRow. Check boxes pair up per row: 17 and 18 for row 0, up to
    // 45 and 46 for row 14; the trials below go on from 47 to 58.
    for (int i = 0; i < 15; ++i) {
        b.Label({4, left + 2, pairX - 8, 14}, inspections[i]);
        b.Check(17 + 2 * i, pairX + 4, left - 2, std::nullopt, 0);
        b.Check(18 + 2 * i, pairX + 42, left - 2, std::nullopt, 0);
        left += row;
    }
    left += 4;
    pairHeading(left, Text("reBlatt1_166", "Erproben:"));
    left += kRow + 1;
    const FormText trials[] = {Text("reBlatt1_167", "Funktionsprüfung der Anlage"),
                               Text("reBlatt1_168", "FI-Schutzschalter (RCD)"),
                               Text("reBlatt1_169", "Schutz- und Überwachungseinrichtungen"),
                               Text("reBlatt1_170", "Drehrichtung der Motoren"),
                               Text("reBlatt1_171", "Rechtsdrehfeld der Drehstromsteckdosen"),
                               Text("reBlatt1_172", "Gebäudesystemtechnik")};
    for (int i = 0; i < 6; ++i) {
        b.Label({4, left + 2, pairX - 8, 14}, trials[i]);
        b.Check(47 + 2 * i, pairX + 4, left - 2, std::nullopt, 0);
        b.Check(48 + 2 * i, pairX + 42, left - 2, std::nullopt, 0);
        left += row;
    }

    // The right column starts at the same y as the left; the two run on separately and meet again
    // below the taller one.
    int r = y;
    b.Section(r, Text("reBlatt1_173", "Messen:"), right, half);
    r += kRow + 1;
    b.Check(59, right + 4, r - 2,
            Text("reBlatt1_174", "Durchgängigkeit des Schutzleiters  < 1 {Omega}"), half - 30);
    r += row + 2;
    b.Label({right + 4, r, half - 8, 14},
            Text("reBlatt1_175", "Durchgängigkeit des Potentialausgleichs:"), true);
    r += row;
    const FormText bonded[] = {Text("reBlatt1_176", "Fundamenterder"),
                               Text("reBlatt1_177", "Potentialausgleichsschiene"),
                               Text("reBlatt1_178", "Wasserzwischenzähler"),
                               Text("reBlatt1_179", "Hauptwasserleitung"),
                               Text("reBlatt1_180", "Hauptschutzleiter "),
                               Text("reBlatt1_181", "Gasinnenleitung"),
                               Text("reBlatt1_182", "Heizungsanlage"),
                               Text("reBlatt1_183", "Klimaanlage"),
                               Text("reBlatt1_184", "Aufzugsanlage"),
                               Text("reBlatt1_185", "EDV Anlage"),
                               Text("reBlatt1_186", "Telefonanlage"),
                               Text("reBlatt1_187", "Blitzschutzanlage"),
                               Text("reBlatt1_188", "Antennenanlage/BK"),
                               Text("reBlatt1_189", "Gebäudekonstruktion")};
    // (354 - 8) / 2 = 173 per column; item i goes to column i % 2 and row i / 2, so 14 items take
    // 7 rows and become check boxes 60 to 73.
    const int columnWidth = (half - 8) / 2;
    for (int i = 0; i < 14; ++i) {
        const int cx = right + 4 + (i % 2) * columnWidth;
        b.Check(60 + i, cx, r + (i / 2) * row - 2, bonded[i], columnWidth - kCheck - 10);
    }
    r += 7 * row;
    // After the seven rows, each column gets one unlabelled check box (74 and 75) followed by a
    // text input (22 and 23) in the label's place.
    const int boxX = b.Check(74, right + 4, r - 2, std::nullopt, 0);
    b.Input(22, {boxX, r - 2, columnWidth - kCheck - 10, 16});
    const int boxX2 = b.Check(75, right + 4 + columnWidth, r - 2, std::nullopt, 0);
    b.Input(23, {boxX2, r - 2, columnWidth - kCheck - 10, 16});
    // Going on from the taller column keeps the next band clear of both.
    y = std::max(left, r + row) + 8;

    b.Section(y, Text("reBlatt1_190", "Prüfergebnis:"));
    y += kRow + 2;
    x = b.Check(76, 0, y, Text("reBlatt1_191", "keine Mängel festgestellt"), 150);
    x = b.Check(77, x + 4, y, Text("reBlatt1_192", "Mängel festgestellt"), 120);
    b.Label({x + 10, y + 3, 150, 14}, Text("reBlatt1_193", "Prüfplakette angebracht:"));
    // Skipping 166 jumps over the "Prüfplakette" label, which starts at x + 10 and is 150 wide,
    // plus a small gap.
    x = b.Check(78, x + 166, y, Text("reBlatt1_194", "JA"), 28);
    b.Check(79, x + 4, y, Text("reBlatt1_195", "NEIN"), 40);
    y += kRow + 2;
    b.LabelledInput(24, 0, y, 134, half, Text("reBlatt1_196", "Nächster Prüftermin:"));
    // Check box 84 is out of sequence, so numbers do not follow the order on the page.
    b.Check(84, right, y, Text("reBlatt1_197", "Anlagen"), 80);
    y += kRow + 2;
    b.Check(80, 0, y,
            Text("reBlatt1_198", "Die Anlage wurde gemäß Übergabebericht vollständig übernommen"),
            440);
    b.Check(81, 470, y, Text("reBlatt1_199", "Zustandsbericht erhalten"), 230);
    y += kRow + 2;
    b.Label({0, y + 3, 146, 14}, Text("reBlatt1_200", "Die elektrische Anlage"));
    x = b.Check(82, 150, y, Text("reBlatt1_201", "entspricht nicht /"), 110);
    b.Check(83, x + 4, y,
            Text("reBlatt1_202", "entspricht den anerkannten Regeln der Elektrotechnik."), 420);
    y += kRow + 8;

    // The place and date boxes take 25 to 28, which leaves 29 for the page box.
    b.Signatures(25, y, 40, Text("reBlatt1_206", "Unterschrift Prüfer"));
    b.Footer(Text("reBlatt1_207", "Prüfprotokoll  -  Blatt  1"), 29);
}

// One grid column of sheet 2: its bold, centred heading text and its width in layout units.
struct Column {
    FormText heading;  // two lines: the quantity, then its unit
    int width;
};

// Sheet 2, built on the landscape page, so the header and footer span 1047. The grid columns add
// up to 988, and the rotated note at 996 + 22 = 1018 still fits on the page.
void CircuitSheet(SheetBuilder& b) {
    int y = b.Header(Text("reBlatt2_11", "Gemäß ZVEH"));
    b.LabelledInput(4, 0, y, 134, 600, Text("reBlatt2_8", "Stromkreisverteiler:"));
    b.Label({640, y + 3, 176, 14}, Text("reBlatt2_9", "Isolationsmessung  Verbraucher:"));
    int x = b.Check(1, 820, y, Text("reBlatt2_10", "mit"), 40);
    b.Check(2, x + 4, y, Text("reBlatt2_12", "ohne"), 50);
    y += kRow + 8;

    const Column columns[20] = {{Text("reBlatt2_13", "Nr."), 28},
                                {Text("reBlatt2_14", "Zielbezeichnung"), 144},
                                {Text("reBlatt2_15", "Typ"), 46},
                                {Text("reBlatt2_16", "Anzahl"), 40},
                                {Text("reBlatt2_17", "Quers.\nmm²"), 40},
                                {Text("reBlatt2_18", "Schutzl.\n{Omega}"), 48},
                                {Text("reBlatt2_19", "Zus. PA\n{Omega}"), 44},
                                {Text("reBlatt2_20", "ISO\nM{Omega}"), 54},
                                {Text("reBlatt2_21", "Art\nCharak."), 44},
                                {Text("reBlatt2_22", "In\nA"), 34},
                                {Text("reBlatt2_23", "Ausl.\ns"), 36},
                                {Text("reBlatt2_24", "Zs / Ik\n{Omega} / A"), 72},
                                {Text("reBlatt2_25", "ZL / Ik / {Delta}U\n{Omega} / A / %"), 96},
                                {Text("reBlatt2_26", "In / Art\nA"), 44},
                                {Text("reBlatt2_27", "I{Delta}n\nmA"), 36},
                                {Text("reBlatt2_28", "I{Delta}\nmA"), 36},
                                {Text("reBlatt2_29", "t{Delta} 1×\nms"), 36},
                                {Text("reBlatt2_30", "t{Delta} 5×\nms"), 36},
                                {Text("reBlatt2_31", "Uc\nV"), 32},
                                {Text("reBlatt2_32", "Fehler\ncode"), 42}};
    const int headingHeight = 34;
    const int rowHeight = 22;
    x = 0;
    // Columns are built left to right, each with its heading and then all its cells. A cell
    // carries its column in number and its row in row; it has no name, so the translation pass
    // leaves it alone.
    for (int c = 0; c < 20; ++c) {
        const int w = columns[c].width;
        const Rect heading{x, y, w, headingHeight};
        b.Frame(heading);
        b.Label(Inset(heading, 2, 2), columns[c].heading, true).align = Align::Centre;
        for (int r = 0; r < kRowsPerCircuitSheet; ++r) {
            const Rect cell{x, y + headingHeight + r * rowHeight, w, rowHeight};
            b.Frame(cell);
            SheetElement& element = b.Add(ElementKind::CircuitCell, Inset(cell, 2, 1));
            element.number = c;
            element.row = r;
            element.font = FormInputFont();
            // Only column 1, the wide description column, is left-aligned; every other cell is
            // centred.
            element.align = c == 1 ? Align::Left : Align::Centre;
        }
        x += w;
    }
    // The note is named so CertificateSheet can find it by name to translate or hide it; angle 90
    // turns it up the right side of the grid.
    SheetElement& note =
        b.Add(ElementKind::SideNote, {x + 8, y, 22, headingHeight + 22 * rowHeight});
    note.name = "AutoSizeLab_1";
    note.angle = 90;
    note.text = F("Prüfung nach VDE 0100-600 / DIN VDE 0105-100 / BGV A3");
    y += headingHeight + kRowsPerCircuitSheet * rowHeight + 10;
    b.Footer(Text("reBlatt2_33", "Prüfprotokoll  -  Blatt  2"), 5);
}

// Sheet 3: a grid of room columns and device rows, with four result check boxes and signatures
// below it.
void HandoverSheet(SheetBuilder& b) {
    int y = b.Header(Text("reBlatt3_50", "Gemäß ZVEH"));
    int x = b.Check(1, 0, y, Text("reBlatt3_44", "Übergabebericht  "), 110);
    b.Check(2, x + 4, y, Text("reBlatt3_45", "Zustandsbericht"), 110);
    // Every Block has a sheet like this one: the board's name tells them apart.
    b.Label({300, y + 3, 130, 14}, Text("reBlatt2_8", "Stromkreisverteiler:"));
    // A BoardName element has no number; it only marks where the board's name is printed.
    b.Add(ElementKind::BoardName, {434, y, kPortraitWidth - 434, kRow}).font = FormInputFont();
    y += kRow + 4;
    b.FramedPair(y, 44, true, 4, kClient, 5, kContractor);
    y += 66;
    // The meter reading needs room for a whole number of kilowatt hours and its decimals.
    b.LabelledInput(6, 0, y, 90, 300, kInstallation);
    b.LabelledInput(7, 310, y, 74, 490, Text("reBlatt3_46", "Zähler Nr.:"));
    b.LabelledInput(8, 500, y, 88, 686, Text("reBlatt3_47", "Zählerstand:"));
    b.Label({690, y + 3, 28, 14}, Text("reBlatt3_48", "kWh"));
    y += kRow + 6;
    b.Section(y, Text("reBlatt3_49", "ANLAGESTRUKTUR"));
    y += kRow;

    // 218 for the names plus 25 columns of 20 makes 718, the full portrait width.
    const int namesWidth = 218;
    const int cellWidth = 20;
    const int labelsHeight = 120;
    const int rowHeight = 19;
    b.Label({4, y + labelsHeight - 34, namesWidth - 40, 14},
            Text("reBlatt3_51", "Elektroinstallationsgeräte"), true);
    x = 4;
    x = b.Check(3, x, y + labelsHeight - 19, Text("reBlatt3_52", "Betriebsmittel"), 86);
    b.Check(4, x + 2, y + labelsHeight - 19, Text("reBlatt3_53", "Fehler-Code"), 70);
    b.Label({4, y + 4, namesWidth - 40, 28}, Text("reBlatt3_54", "Anzahl / Fehler-Code je Raum"));
    // The slanted divider above the rotated names: a staircase of short grey lines.
    for (int step = 0; step < labelsHeight; ++step) {
        const int sx = namesWidth - labelsHeight / 4 + step / 4;
        b.Line(sx, y + step, sx + (step % 5 == 0 ? 3 : 2), y + step, 0xC3C3C3);
    }
    // The 25 rotated column headings are numbered from kFirstLocationBox, giving ControlOf a
    // Location control per column.
    for (int c = 0; c < 25; ++c) {
        const int cx = namesWidth + c * cellWidth;
        b.Frame({cx, y, cellWidth, labelsHeight});
        SheetElement& label =
            b.Add(ElementKind::LocationLabel, {cx + 2, y + 2, cellWidth - 4, labelsHeight - 4});
        label.number = kFirstLocationBox + c;
        label.angle = 90;
        label.font = FormLabelFont();
    }
    y += labelsHeight;
    // Each of the 22 rows has a framed name input (inputs 9 to 30) and 25 device cells. The cells
    // carry the column in number and the row in row, as the sheet 2 grid does.
    for (int r = 0; r < 22; ++r) {
        const int ry = y + r * rowHeight;
        const Rect names{0, ry, namesWidth, rowHeight};
        b.Frame(names);
        b.Input(9 + r, Inset(names, kPad, 1));
        for (int c = 0; c < 25; ++c) {
            const Rect cell{namesWidth + c * cellWidth, ry, cellWidth, rowHeight};
            b.Frame(cell);
            SheetElement& element = b.Add(ElementKind::DeviceCell, Inset(cell, 2, 1));
            element.number = c;
            element.row = r;
            element.font = FormInputFont();
            element.align = Align::Centre;
        }
    }
    y += 22 * rowHeight + 10;
    b.Section(y, Text("reBlatt3_55", "Ergebnis"));
    y += kRow + 2;
    // The four result check boxes are 5 to 8, one per row, each with a 440-wide label.
    b.Check(5, 0, y,
            Text("reBlatt3_56", "Die Anlage wurde gemäß Übergabebericht vollständig übernommen"),
            440);
    y += kRow;
    b.Check(6, 0, y, Text("reBlatt3_57", "Die Anlage wurde vollständig übergeben"), 440);
    y += kRow;
    b.Check(7, 0, y, Text("reBlatt3_58", "Mängel festgestellt"), 440);
    y += kRow;
    b.Check(8, 0, y, Text("reBlatt3_59", "Die Dokumentation wurde übergeben"), 440);
    y += kRow + 14;
    // Place and date boxes 56 to 59, then page box 60.
    b.Signatures(56, y, 52, Text("reBlatt3_60", "Unterschrift Auftragnehmer"));
    b.Footer(Text("reBlatt3_61", "Prüfprotokoll  -  Blatt  3"), 60);
}

// Sheet 4, and any sheet number other than 1 to 3. Its one StructureArea fills the page from below
// the heading band down to 30 above the bottom, just clear of the footer rule.
void StructureSheet(SheetBuilder& b, SheetLayout& s) {
    int y = b.Header(Text("reBlatt4_1", "Erläuterungen"));
    b.Section(y, Text("reBlatt4_2", "Struktur der Anlage"));
    y += kRow + 4;
    b.Add(ElementKind::StructureArea, {0, y, s.width, s.height - 30 - y});
    b.Footer(Text("reBlatt4_3", "Prüfprotokoll  -  Blatt  4"), 4);
}

// A language lookup counts as failed when it returns an empty text or one starting with "**";
// rfind at 0 is a prefix test. A failed lookup leaves the German wording in place.
bool IsMissing(const std::string& text) {
    return text.empty() || text.rfind("**", 0) == 0;
}

}  // namespace

// Labels use 10-pixel sans and inputs 11-pixel sans; all flags off.
TextFont FormLabelFont() {
    return TextFont{FontFamily::Sans, 10, false, false, false};
}

TextFont FormInputFont() {
    return TextFont{FontFamily::Sans, 11, false, false, false};
}

// Linear scan that returns the first element whose kind, number and row all match. The pointer
// stays good as long as elements is not changed.
const SheetElement* SheetLayout::Find(ElementKind kind, int number, int row) const {
    for (const SheetElement& element : elements)
        if (element.kind == kind && element.number == number && element.row == row) return &element;
    return nullptr;
}

// Returns the first element with this name, or null; names repeat, for example every heading
// band's "fill".
const SheetElement* SheetLayout::FindNamed(std::string_view name) const {
    for (const SheetElement& element : elements)
        if (element.name == name) return &element;
    return nullptr;
}

// Sheet 2 reads the circuit cells and every other sheet the device cells, taking only row 0. They
// come in element order, which is left to right because both grids add columns in order; sheets 1
// and 4 give an empty list.
std::vector<int> SheetLayout::GridColumnWidths() const {
    std::vector<const SheetElement*> cells;
    const ElementKind kind = sheet == 2 ? ElementKind::CircuitCell : ElementKind::DeviceCell;
    for (const SheetElement& element : elements)
        if (element.kind == kind && element.row == 0) cells.push_back(&element);
    // The printed cells leave room for the rules between them; a grid whose columns were only
    // as wide as the cells would drift left of the headings, one rule per column.
    std::vector<int> widths;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        // On sheet 2, column 0's cell starts at 2 and column 1's at 30, so column 0 is 28 wide, as
        // its heading, though the inset cell itself is only 24 wide. The last column has no
        // neighbour and falls back to its cell width.
        widths.push_back(c + 1 < cells.size() ? cells[c + 1]->box.x - cells[c]->box.x
                                              : cells[c]->box.width);
    }
    return widths;
}

// Only Zveh and Ove pick a wording; any other type keeps current, which
// CertificateSettings::SheetWording passes as Zveh.
Wording WordingAfter(Wording current, CertificateType type) {
    if (type == CertificateType::Zveh) return Wording::Zveh;
    if (type == CertificateType::Ove) return Wording::Ove;
    return current;
}

// Grid cells give their column and row with number 0, and location labels their location number.
// Any other kind, such as labels and frames, maps to the text control 0 of the sheet.
CertificateControl ControlOf(const SheetElement& element, int sheet) {
    switch (element.kind) {
        case ElementKind::Input:
            return {ControlKind::Text, sheet, element.number};
        case ElementKind::Check:
            return {ControlKind::Check, sheet, element.number};
        case ElementKind::CircuitCell:
            return {ControlKind::Circuits, sheet, 0, element.number, element.row};
        case ElementKind::DeviceCell:
            return {ControlKind::Devices, sheet, 0, element.number, element.row};
        case ElementKind::LocationLabel:
            return {ControlKind::Location, sheet, element.number};
        default:
            return {ControlKind::Text, sheet, 0};
    }
}

// Sheet 2 is landscape by swapping the two portrait sizes. After the elements are built, a second
// pass adjusts them by name or number for the wording and the language texts.
SheetLayout CertificateSheet(int sheet, Wording wording, const TextLookup& texts) {
    SheetLayout layout;
    layout.sheet = sheet;
    layout.orientation = sheet == 2 ? Orientation::Landscape : Orientation::Portrait;
    layout.width = sheet == 2 ? kPortraitHeight : kPortraitWidth;
    layout.height = sheet == 2 ? kPortraitWidth : kPortraitHeight;
    SheetBuilder builder(layout);
    switch (sheet) {
        case 1:
            ObjectSheet(builder);
            break;
        case 2:
            CircuitSheet(builder);
            break;
        case 3:
            HandoverSheet(builder);
            break;
        default:
            StructureSheet(builder, layout);
            break;
    }

    const bool ove = wording == Wording::Ove;
    for (SheetElement& element : layout.elements) {
        const std::string& name = element.name;
        // Only named labels are translated; texts may be empty, in which case the German from the
        // form stays.
        if (element.kind == ElementKind::Label && !name.empty() && texts) {
            const std::string text = texts(name);
            if (!IsMissing(text)) element.text = text;
        }
        if (name == "reBlatt1_117" || name == "reBlatt2_11" || name == "reBlatt3_50") {
            // The three headings look up a separate key with "_OVE" added for the Ove wording, so
            // they can differ from the Zveh text.
            const std::string key = ove ? name + "_OVE" : name;
            if (texts) {
                const std::string text = texts(key);
                if (!IsMissing(text)) element.text = text;
            }
            if (ove && IsMissing(element.text)) element.text = F("Gemäß ÖVE");
        } else if (name == "reBlatt1_129" || name == "reBlatt1_130") {
            // The width is set in both branches: 180 fits the Austrian standard names, and the
            // Zveh widths repeat those ObjectSheet used. For Ove the fixed texts replace any
            // translation.
            element.box.width = ove ? 180 : (name == "reBlatt1_129" ? 105 : 57);
            if (ove) {
                element.text = name == "reBlatt1_129" ? F("ÖVE E 8001-1/ÖVE E 8001-6-61")
                                                      : F("ÖVE E 8001-1/ÖVE E 8001-6-62");
            }
        } else if (name == "reBlatt1_131" || name == "reBlatt1_132" ||
                   (sheet == 1 && element.kind == ElementKind::Check &&
                    (element.number == 9 || element.number == 10))) {
            // Ove hides the two remaining standards labels and check boxes 9 and 10, which belong
            // to them; other wordings leave them shown.
            element.hidden = ove;
        } else if (name == "AutoSizeLab_1") {
            // The rotated note is hidden and emptied for Ove; otherwise its text comes from the
            // language file under LanguageKey, not under its raw name.
            element.hidden = ove;
            if (ove) {
                element.text.clear();
            } else if (texts) {
                const std::string text = texts(LanguageKey("AutoSizeLab_1"));
                if (!IsMissing(text)) element.text = text;
            }
        }
    }
    if (ove && sheet == 1) {
        // The wider Austrian standards push the two check boxes after them to the right.
        const SheetElement* first = layout.FindNamed("reBlatt1_129");
        const SheetElement* second = layout.FindNamed("reBlatt1_130");
        // ObjectSheet always adds both labels, so the two lookups cannot be null on sheet 1. The
        // first loop moves check box 8 and its label to 8 past the widened first label. Only then
        // is second's new position read to place check box 11 and input 8, which runs on to the
        // page edge.
        int x = first->box.Right() + 8;
        for (SheetElement& element : layout.elements) {
            if (element.kind == ElementKind::Check && element.number == 8) element.box.x = x;
            if (&element == second) element.box.x = x + kCheck + kCheckGap;
        }
        x = second->box.Right() + 8;
        for (SheetElement& element : layout.elements) {
            if (element.kind == ElementKind::Check && element.number == 11) element.box.x = x;
            if (element.kind == ElementKind::Input && element.number == 8) {
                element.box.x = x + kCheck + 8;
                element.box.width = kPortraitWidth - element.box.x;
            }
        }
    }
    return layout;
}

}  // namespace tessaro::reports
