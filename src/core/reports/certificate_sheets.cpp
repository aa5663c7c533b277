#include <algorithm>

#include "core/common/code_page.h"
#include "core/reports/certificate_layout.h"
#include "core/reports/certificate_pages.h"
#include "core/text/language_texts.h"

namespace tessaro::reports {
namespace {

// The forms' wording is German; the source keeps it readable as UTF-8. The program's texts
// are Windows-1252, which has no Greek letters: ohm and delta are written out.
std::string F(std::string_view utf8) {
    return Utf8ToWindows1252(utf8);
}

constexpr int kPortraitWidth = 718;  // 190 mm
constexpr int kPortraitHeight = 1047;
constexpr int kRow = 18;
constexpr int kCheck = 11;

class SheetBuilder {
public:
    SheetBuilder(SheetLayout& layout) : layout_(layout) {}

    SheetElement& Add(ElementKind kind, Rect box) {
        SheetElement element;
        element.kind = kind;
        element.box = box;
        element.font = FormLabelFont();
        layout_.elements.push_back(std::move(element));
        return layout_.elements.back();
    }
    SheetElement& Label(Rect box, std::string_view utf8, bool bold = false, int size = 0) {
        SheetElement& label = Add(ElementKind::Label, box);
        label.text = F(utf8);
        label.font.bold = bold;
        if (size > 0) label.font.pixelSize = size;
        return label;
    }
    SheetElement& Input(int number, Rect box, bool wrap = false) {
        SheetElement& input = Add(ElementKind::Input, box);
        input.number = number;
        input.font = FormInputFont();
        input.wrap = wrap;
        input.name = ControlName(ControlKind::Text, layout_.sheet, number);
        return input;
    }
    // A labelled input on one row: the label, then the box up to `right`.
    void LabelledInput(int number, int x, int y, int labelWidth, int right, std::string_view utf8) {
        Label({x, y + 3, labelWidth, kRow - 3}, utf8);
        Input(number, {x + labelWidth, y, right - x - labelWidth, kRow});
    }
    // A check box with its label to the right; returns the x after the label.
    int Check(int number, int x, int y, std::string_view utf8, int labelWidth,
              std::string labelName = {}) {
        SheetElement& check = Add(ElementKind::Check, {x, y + 3, kCheck, kCheck});
        check.number = number;
        check.name = ControlName(ControlKind::Check, layout_.sheet, number);
        if (!utf8.empty()) {
            SheetElement& label = Label({x + kCheck + 4, y + 3, labelWidth, kRow - 3}, utf8);
            label.name = std::move(labelName);
        }
        return x + kCheck + 4 + labelWidth;
    }
    void Frame(Rect box) { Add(ElementKind::Frame, box); }
    void Line(int x1, int y1, int x2, int y2, std::uint32_t colour = kBlack) {
        SheetElement& line = Add(ElementKind::Line, {x1, y1, x2 - x1, y2 - y1});
        line.colour = colour;
    }
    void Section(int y, std::string_view utf8, int x = 0, int width = kPortraitWidth) {
        SheetElement& fill = Add(ElementKind::Frame, {x, y, width, kRow});
        fill.colour = kLightGrey;
        fill.name = "fill";
        Label({x + 3, y + 3, width - 6, kRow - 3}, utf8, true);
    }

    // Logo, title, heading, E-CHECK mark and the three shared number boxes.
    int Header(std::string headingName, std::string_view heading) {
        const int width = layout_.width;
        Add(ElementKind::Logo, {0, 0, 170, 56});
        Label({180, 2, width - 360, 26}, "Prüfprotokoll", true, 22).align = Align::Centre;
        SheetElement& headingLabel = Label({180, 30, width - 360, 18}, heading, false, 13);
        headingLabel.align = Align::Centre;
        headingLabel.name = std::move(headingName);
        SheetElement& mark = Add(ElementKind::ECheck, {width - 110, 4, 110, 48});
        mark.text = "E-CHECK";
        const int y = 64;
        const int third = width / 3;
        LabelledInput(1, 0, y, 76, third - 8, "Kunden Nr.:");
        LabelledInput(2, third, y, 104, 2 * third - 8, "Prüfprotokoll Nr.:");
        LabelledInput(3, 2 * third, y, 76, width, "Auftrag Nr.:");
        return y + kRow + 10;
    }
    // Two framed text boxes side by side under their labels (client and contractor, and the
    // like), their labels' top at y.
    void FramedPair(int y, int boxHeight, bool boldLabels, int leftBox, std::string_view leftLabel,
                    int rightBox, std::string_view rightLabel) {
        const int half = (kPortraitWidth - 10) / 2;
        const int right = half + 10;
        Label({0, y, half, 14}, leftLabel, boldLabels);
        Label({right, y, half, 14}, rightLabel, boldLabels);
        Input(leftBox, {0, y + 15, half, boxHeight}, true);
        Input(rightBox, {right, y + 15, half, boxHeight}, true);
        Frame({0, y + 14, half, boxHeight + 2});
        Frame({right, y + 14, half, boxHeight + 2});
    }
    // Place, date and signature of both sides; the client's boxes are firstBox and firstBox + 1,
    // the other side's the two after them.
    void Signatures(int firstBox, int y, int signatureGap, std::string_view otherSigner) {
        const int half = (kPortraitWidth - 10) / 2;
        for (int side = 0; side < 2; ++side) {
            const int sx = side == 0 ? 0 : half + 10;
            LabelledInput(firstBox + 2 * side, sx, y, 34, sx + half / 2 - 6, "Ort:");
            LabelledInput(firstBox + 1 + 2 * side, sx + half / 2, y, 44, sx + half, "Datum:");
            Line(sx, y + signatureGap, sx + half, y + signatureGap);
            Label({sx, y + signatureGap + 3, half, 14},
                  side == 0 ? "Unterschrift Auftraggeber" : otherSigner);
        }
    }
    void Footer(std::string_view title, int pageBox) {
        const int y = layout_.height - 22;
        Line(0, y - 4, layout_.width, y - 4);
        Label({0, y, 300, 18}, title, true, 12);
        Label({layout_.width - 130, y + 2, 40, 16}, "Seite");
        SheetElement& box = Input(pageBox, {layout_.width - 86, y, 86, 18});
        box.align = Align::Centre;
        Frame(box.box);
    }

private:
    SheetLayout& layout_;
};

void ObjectSheet(SheetBuilder& b, SheetLayout& s) {
    int y = b.Header("reBlatt1_117", "Gemäß ZVEH");
    const int half = (kPortraitWidth - 10) / 2;
    const int right = half + 10;
    b.FramedPair(y, 44, true, 4, "Auftraggeber:", 5, "Auftragnehmer:");
    y += 66;
    b.LabelledInput(6, 0, y, 52, kPortraitWidth, "Anlage:");
    y += kRow + 6;

    b.Section(y, "Prüfung nach:  Grund der Prüfung");
    y += kRow + 2;
    int x = 0;
    x = b.Check(1, x, y, "Neuanlage ", 70);
    x = b.Check(2, x, y, "Wiederholungsprüfung", 126);
    x = b.Check(3, x, y, "Instandsetzung", 86);
    x = b.Check(4, x, y, "Erweiterung", 70);
    x = b.Check(5, x, y, "Änderung ", 60);
    x = b.Check(6, x, y, "", 0);
    b.Input(7, {x + 4, y, kPortraitWidth - x - 4, kRow});
    y += kRow + 2;
    x = 0;
    x = b.Check(7, x, y, "VDE 0100-600", 105, "reBlatt1_129");
    x = b.Check(8, x, y, "BGV A3       ", 57, "reBlatt1_130");
    x = b.Check(9, x, y, "VDE 0105-100", 82, "reBlatt1_131");
    x = b.Check(10, x, y, "E-CHECK", 60, "reBlatt1_132");
    x = b.Check(11, x, y, "", 0);
    b.Input(8, {x + 4, y, kPortraitWidth - x - 4, kRow});
    y += kRow + 4;
    b.LabelledInput(9, 0, y, 120, half, "Beginn der Prüfung:");
    b.LabelledInput(10, right, y, 110, kPortraitWidth, "Ende der Prüfung:");
    y += kRow + 6;

    b.Section(y, "Verwendete Messgeräte");
    y += kRow + 2;
    for (int i = 0; i < 3; ++i) {
        b.LabelledInput(11 + 2 * i, 0, y, 52, half, "Model:");
        b.LabelledInput(12 + 2 * i, right, y, 76, kPortraitWidth, "Serien-Nr.:");
        y += kRow;
    }
    y += 6;
    b.FramedPair(y, 30, false, 17, "Beauftragter des Auftraggebers:", 18, "Prüfer:");
    y += 50;
    b.LabelledInput(19, 0, y, 40, 150, "Netz:");
    x = 160;
    const char* const networks[] = {"TN-C", "TN-C-S", "TN-S", "TT", "IT"};
    for (int i = 0; i < 5; ++i)
        x = b.Check(12 + i, x, y, networks[i], 46);
    b.LabelledInput(20, x + 6, y, 64, kPortraitWidth, "EVU/VNB:");
    y += kRow + 2;
    b.LabelledInput(21, 0, y, 120, 260, "Erdungswiderstand:");
    b.Label({264, y + 3, 30, 14}, "Ohm");
    y += kRow + 6;

    // Left: inspection and trials with their pairs; right: the measurements.
    const int pairX = half - 70;
    auto pairHeading = [&](int top, std::string_view title) {
        b.Section(top, title, 0, half);
        b.Label({pairX, top + 3, 30, 14}, "i.O", true);
        b.Label({pairX + 36, top + 3, 34, 14}, "n.i.O", true);
    };
    const int row = 16;
    int left = y;
    pairHeading(left, "Besichtigen:");
    left += kRow + 1;
    const char* const inspections[] = {"Auswahl der Betriebsmittel",
                                       "Trenn- und Schaltgeräte",
                                       "Brandabschottungen",
                                       "Kabel, Leitungen, Stromschienen",
                                       "Gebäudesystemtechnik",
                                       "Kennzeichnung, Stromkreis, Betriebsmittel",
                                       "Kennzeichnung N- und PE-Leiter",
                                       "Leiterverbindungen",
                                       "Schutz gegen direktes Berühren",
                                       "Schutz und Überwachungseinrichtungen",
                                       "Zugänglichkeit",
                                       "Hauptpotentialausgleich",
                                       "Zus. örtl. Potentialausgleich",
                                       "Dokumentation",
                                       "Siehe Ergänzungsblätter "};
    for (int i = 0; i < 15; ++i) {
        b.Label({4, left + 2, pairX - 8, 14}, inspections[i]);
        b.Check(17 + 2 * i, pairX + 4, left - 2, "", 0);
        b.Check(18 + 2 * i, pairX + 42, left - 2, "", 0);
        left += row;
    }
    left += 4;
    pairHeading(left, "Erproben:");
    left += kRow + 1;
    const char* const trials[] = {"Funktionsprüfung der Anlage",
                                  "FI-Schutzschalter (RCD)",
                                  "Schutz- und Überwachungseinrichtungen",
                                  "Drehrichtung der Motoren",
                                  "Rechtsdrehfeld der Drehstromsteckdosen",
                                  "Gebäudesystemtechnik"};
    for (int i = 0; i < 6; ++i) {
        b.Label({4, left + 2, pairX - 8, 14}, trials[i]);
        b.Check(47 + 2 * i, pairX + 4, left - 2, "", 0);
        b.Check(48 + 2 * i, pairX + 42, left - 2, "", 0);
        left += row;
    }

    int r = y;
    b.Section(r, "Messen:", right, half);
    r += kRow + 1;
    b.Check(59, right + 4, r - 2, "Durchgängigkeit des Schutzleiters  < 1 Ohm", half - 30);
    r += row + 2;
    b.Label({right + 4, r, half - 8, 14}, "Durchgängigkeit des Potentialausgleichs:", true);
    r += row;
    const char* const bonded[] = {"Fundamenterder",       "Potentialausgleichsschiene",
                                  "Wasserzwischenzähler", "Hauptwasserleitung",
                                  "Hauptschutzleiter ",   "Gasinnenleitung",
                                  "Heizungsanlage",       "Klimaanlage",
                                  "Aufzugsanlage",        "EDV Anlage",
                                  "Telefonanlage",        "Blitzschutzanlage",
                                  "Antennenanlage/BK",    "Gebäudekonstruktion"};
    const int columnWidth = (half - 8) / 2;
    for (int i = 0; i < 14; ++i) {
        const int cx = right + 4 + (i % 2) * columnWidth;
        b.Check(60 + i, cx, r + (i / 2) * row - 2, bonded[i], columnWidth - kCheck - 8);
    }
    r += 7 * row;
    const int boxX = b.Check(74, right + 4, r - 2, "", 0) + 4;
    b.Input(22, {boxX, r - 2, columnWidth - kCheck - 10, 16});
    const int boxX2 = b.Check(75, right + 4 + columnWidth, r - 2, "", 0) + 4;
    b.Input(23, {boxX2, r - 2, columnWidth - kCheck - 10, 16});
    y = std::max(left, r + row) + 8;

    b.Section(y, "Prüfergebnis:");
    y += kRow + 2;
    x = b.Check(76, 0, y, "keine Mängel festgestellt", 160);
    x = b.Check(77, x, y, "Mängel festgestellt", 120);
    b.Label({x + 10, y + 3, 140, 14}, "Prüfplakette angebracht:");
    x = b.Check(78, x + 150, y, "JA", 24);
    b.Check(79, x, y, "NEIN", 40);
    y += kRow + 2;
    b.LabelledInput(24, 0, y, 130, half, "Nächster Prüftermin:");
    b.Check(84, right, y, "Anlagen", 80);
    y += kRow + 2;
    b.Check(80, 0, y, "Die Anlage wurde gemäß Übergabebericht vollständig übernommen", 420);
    b.Check(81, 470, y, "Zustandsbericht erhalten", 200);
    y += kRow + 2;
    b.Label({0, y + 3, 150, 14}, "Die elektrische Anlage");
    x = b.Check(82, 150, y, "entspricht nicht /", 110);
    b.Check(83, x, y, "entspricht den anerkannten Regeln der Elektrotechnik.", 320);
    y += kRow + 14;

    b.Signatures(25, y, 58, "Unterschrift Prüfer");
    b.Footer("Prüfprotokoll  -  Blatt  1", 29);
    (void)s;
}

struct Column {
    const char* line1;
    const char* line2;
    int width;
};

void CircuitSheet(SheetBuilder& b, SheetLayout& s) {
    int y = b.Header("reBlatt2_11", "Gemäß ZVEH");
    b.LabelledInput(4, 0, y, 130, 600, "Stromkreisverteiler:");
    b.Label({640, y + 3, 160, 14}, "Isolationsmessung  Verbraucher:");
    int x = b.Check(1, 820, y, "mit", 30);
    b.Check(2, x, y, "ohne", 40);
    y += kRow + 8;

    const Column columns[20] = {{"Nr.", "", 28},
                                {"Zielbezeichnung", "", 144},
                                {"Typ", "", 46},
                                {"Anzahl", "", 40},
                                {"Quers.", "mm²", 40},
                                {"Schutzl.", "Ohm", 48},
                                {"Zus. PA", "Ohm", 44},
                                {"ISO", "MOhm", 54},
                                {"Art", "Charak.", 44},
                                {"In", "A", 34},
                                {"Ausl.", "s", 36},
                                {"Zs / Ik", "Ohm / A", 72},
                                {"ZL / Ik / dU", "Ohm / A / %", 96},
                                {"In / Art", "A", 44},
                                {"I dn", "mA", 36},
                                {"I d", "mA", 36},
                                {"t d 1×", "ms", 36},
                                {"t d 5×", "ms", 36},
                                {"Uc", "V", 32},
                                {"Fehler", "code", 42}};
    const int headingHeight = 34;
    const int rowHeight = 22;
    x = 0;
    for (int c = 0; c < 20; ++c) {
        const int w = columns[c].width;
        b.Frame({x, y, w, headingHeight});
        b.Label({x + 1, y + 3, w - 2, 14}, columns[c].line1, true).align = Align::Centre;
        b.Label({x + 1, y + 18, w - 2, 14}, columns[c].line2).align = Align::Centre;
        for (int r = 0; r < kRowsPerCircuitSheet; ++r) {
            const Rect cell{x, y + headingHeight + r * rowHeight, w, rowHeight};
            b.Frame(cell);
            SheetElement& element =
                b.Add(ElementKind::CircuitCell, {cell.x + 1, cell.y + 1, w - 2, rowHeight - 2});
            element.number = c;
            element.row = r;
            element.font = FormInputFont();
            element.align = c == 1 ? Align::Left : Align::Centre;
        }
        x += w;
    }
    SheetElement& note =
        b.Add(ElementKind::SideNote, {x + 8, y, 22, headingHeight + 22 * rowHeight});
    note.name = "AutoSizeLab_1";
    note.angle = 90;
    note.text = F("Prüfung nach VDE 0100-600 / DIN VDE 0105-100 / BGV A3");
    y += headingHeight + kRowsPerCircuitSheet * rowHeight + 10;
    b.Footer("Prüfprotokoll  -  Blatt  2", 5);
    (void)s;
}

void HandoverSheet(SheetBuilder& b, SheetLayout& s) {
    int y = b.Header("reBlatt3_50", "Gemäß ZVEH");
    int x = b.Check(1, 0, y, "Übergabebericht  ", 110);
    b.Check(2, x, y, "Zustandsbericht", 110);
    y += kRow + 4;
    b.FramedPair(y, 44, true, 4, "Auftraggeber:", 5, "Auftragnehmer:");
    y += 66;
    b.LabelledInput(6, 0, y, 52, 400, "Anlage:");
    b.LabelledInput(7, 410, y, 70, 580, "Zähler Nr.:");
    b.LabelledInput(8, 590, y, 80, 690, "Zählerstand:");
    b.Label({694, y + 3, 24, 14}, "kWh");
    y += kRow + 6;
    b.Section(y, "ANLAGESTRUKTUR");
    y += kRow;

    const int namesWidth = 218;
    const int cellWidth = 20;
    const int labelsHeight = 120;
    const int rowHeight = 19;
    b.Label({4, y + labelsHeight - 32, namesWidth - 8, 14}, "Elektroinstallationsgeräte", true);
    x = 4;
    x = b.Check(3, x, y + labelsHeight - 18, "Betriebsmittel", 90);
    b.Check(4, x, y + labelsHeight - 18, "Fehler-Code", 80);
    b.Label({4, y + 4, namesWidth - 8, 14}, "Anzahl / Fehler-Code je Raum");
    // The slanted divider above the rotated names: a staircase of short grey lines.
    for (int step = 0; step < labelsHeight; ++step) {
        const int sx = namesWidth - labelsHeight / 4 + step / 4;
        b.Line(sx, y + step, sx + (step % 5 == 0 ? 3 : 2), y + step, 0xC3C3C3);
    }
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
    for (int r = 0; r < 22; ++r) {
        const int ry = y + r * rowHeight;
        b.Frame({0, ry, namesWidth, rowHeight});
        b.Input(9 + r, {3, ry + 1, namesWidth - 6, rowHeight - 2});
        for (int c = 0; c < 25; ++c) {
            const Rect cell{namesWidth + c * cellWidth, ry, cellWidth, rowHeight};
            b.Frame(cell);
            SheetElement& element = b.Add(ElementKind::DeviceCell,
                                          {cell.x + 1, cell.y + 1, cellWidth - 2, rowHeight - 2});
            element.number = c;
            element.row = r;
            element.font = FormInputFont();
            element.align = Align::Centre;
        }
    }
    y += 22 * rowHeight + 10;
    b.Section(y, "Ergebnis");
    y += kRow + 2;
    b.Check(5, 0, y, "Die Anlage wurde gemäß Übergabebericht vollständig übernommen", 420);
    y += kRow;
    b.Check(6, 0, y, "Die Anlage wurde vollständig übergeben", 420);
    y += kRow;
    b.Check(7, 0, y, "Mängel festgestellt", 420);
    y += kRow;
    b.Check(8, 0, y, "Die Dokumentation wurde übergeben", 420);
    y += kRow + 14;
    b.Signatures(56, y, 52, "Unterschrift Auftragnehmer");
    b.Footer("Prüfprotokoll  -  Blatt  3", 60);
    (void)s;
}

void StructureSheet(SheetBuilder& b, SheetLayout& s) {
    int y = b.Header("reBlatt4_1", "Erläuterungen");
    b.Section(y, "Struktur der Anlage");
    y += kRow + 4;
    b.Add(ElementKind::StructureArea, {0, y, s.width, s.height - 30 - y});
    b.Footer("Prüfprotokoll  -  Blatt  4", 4);
}

bool IsMissing(const std::string& text) {
    return text.empty() || text.rfind("**", 0) == 0;
}

}  // namespace

TextFont FormLabelFont() {
    return TextFont{FontFamily::Sans, 10, false, false, false};
}

TextFont FormInputFont() {
    return TextFont{FontFamily::Sans, 11, false, false, false};
}

const SheetElement* SheetLayout::Find(ElementKind kind, int number, int row) const {
    for (const SheetElement& element : elements)
        if (element.kind == kind && element.number == number && element.row == row) return &element;
    return nullptr;
}

const SheetElement* SheetLayout::FindNamed(std::string_view name) const {
    for (const SheetElement& element : elements)
        if (element.name == name) return &element;
    return nullptr;
}

std::vector<int> SheetLayout::GridColumnWidths() const {
    std::vector<int> widths;
    const ElementKind kind = sheet == 2 ? ElementKind::CircuitCell : ElementKind::DeviceCell;
    for (const SheetElement& element : elements)
        if (element.kind == kind && element.row == 0) widths.push_back(element.box.width);
    return widths;
}

Wording WordingAfter(Wording current, CertificateType type) {
    if (type == CertificateType::Zveh) return Wording::Zveh;
    if (type == CertificateType::Ove) return Wording::Ove;
    return current;
}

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

SheetLayout CertificateSheet(int sheet, Wording wording, const TextLookup& texts) {
    SheetLayout layout;
    layout.sheet = sheet;
    layout.orientation = sheet == 2 ? Orientation::Landscape : Orientation::Portrait;
    layout.width = sheet == 2 ? kPortraitHeight : kPortraitWidth;
    layout.height = sheet == 2 ? kPortraitWidth : kPortraitHeight;
    SheetBuilder builder(layout);
    switch (sheet) {
        case 1:
            ObjectSheet(builder, layout);
            break;
        case 2:
            CircuitSheet(builder, layout);
            break;
        case 3:
            HandoverSheet(builder, layout);
            break;
        default:
            StructureSheet(builder, layout);
            break;
    }

    const bool ove = wording == Wording::Ove;
    for (SheetElement& element : layout.elements) {
        const std::string& name = element.name;
        if (name == "reBlatt1_117" || name == "reBlatt2_11" || name == "reBlatt3_50") {
            const std::string key = ove ? name + "_OVE" : name;
            if (texts) {
                const std::string text = texts(key);
                if (!IsMissing(text)) element.text = text;
            }
            if (ove && IsMissing(element.text)) element.text = F("Gemäß ÖVE");
        } else if (name == "reBlatt1_129" || name == "reBlatt1_130") {
            element.box.width = ove ? 180 : (name == "reBlatt1_129" ? 105 : 57);
            if (ove) {
                element.text = name == "reBlatt1_129" ? F("ÖVE E 8001-1/ÖVE E 8001-6-61")
                                                      : F("ÖVE E 8001-1/ÖVE E 8001-6-62");
            }
        } else if (name == "reBlatt1_131" || name == "reBlatt1_132" ||
                   (sheet == 1 && element.kind == ElementKind::Check &&
                    (element.number == 9 || element.number == 10))) {
            element.hidden = ove;
        } else if (name == "AutoSizeLab_1") {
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
        int x = first->box.Right() + 8;
        for (SheetElement& element : layout.elements) {
            if (element.kind == ElementKind::Check && element.number == 8) element.box.x = x;
            if (&element == second) element.box.x = x + kCheck + 4;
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
