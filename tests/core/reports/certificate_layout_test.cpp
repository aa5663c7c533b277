// The printed form as page boxes: its labels come from the language in use, keep clear of
// frames and check boxes, and fit their places.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/reports/certificate_layout.h"
#include "core/reports/label_symbols.h"
#include "core/text/language_texts.h"
#include "fixed_metrics.h"

namespace tessaro::reports {
namespace {

const std::filesystem::path kData = std::filesystem::path(TESSARO_SOURCE_DIR) / "data";

TEST(LabelSymbols, EscapesBecomeTheirLettersOnlyWhenComplete) {
    const struct {
        std::string_view label, utf8, standIn;
    } cases[] = {
        {"I{Delta}n", "I\u0394n", "IDn"},
        {"ZL / Ik / {Delta}U", "ZL / Ik / \u0394U", "ZL / Ik / DU"},
        {"M{Omega}", "M\u03A9", "MO"},
        {"{Delta}{Omega}", "\u0394\u03A9", "DO"},
        {"Gr\xF6\xDF"
         "e",
         "Gr\u00F6\u00DFe",
         "Gr\xF6\xDF"
         "e"},
        {"{Sigma} {Delt", "{Sigma} {Delt", "{Sigma} {Delt"},
        {"{{Omega}}", "{\u03A9}", "{O}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LabelToUtf8(c.label), c.utf8) << c.label;
        EXPECT_EQ(LabelStandIn(c.label), c.standIn) << c.label;
    }
}

// Paths are resolved against kData, so only the file name is passed.
LanguageTexts Language(const char* file) {
    return LanguageTexts::FromFile(kData / file);
}

TextLookup LookupOf(const LanguageTexts& texts) {
    // The lambda captures texts by reference, so the lookup must not be used after that
    // LanguageTexts is destroyed.
    return [&texts](std::string_view key) { return texts.TextOf(key); };
}

// The key a label's text comes from in the wording.
std::string KeyOf(const SheetElement& label, Wording wording) {
    // These three headings carry a separate Ove wording; for example, reBlatt2_11 under
    // Wording::Ove reads key "reBlatt2_11_OVE".
    const bool heading =
        label.name == "reBlatt1_117" || label.name == "reBlatt2_11" || label.name == "reBlatt3_50";
    return heading && wording == Wording::Ove ? label.name + "_OVE" : label.name;
}

TEST(CertificateLayout, EveryPrintedLabelComesFromTheLanguage) {
    // This covers 2 files × 2 wordings × 4 sheets, which is 16 layouts, each checked label by
    // label.
    for (const char* file : {"English.ini", "Deutsch.ini"}) {
        const LanguageTexts texts = Language(file);
        ASSERT_TRUE(texts.IsLoaded()) << file;
        for (const Wording wording : {Wording::Zveh, Wording::Ove}) {
            for (int sheet = 1; sheet <= 4; ++sheet) {
                const SheetLayout layout = CertificateSheet(sheet, wording, LookupOf(texts));
                for (const SheetElement& label : layout.elements) {
                    if (label.kind != ElementKind::Label || label.hidden) continue;
                    // the Austrian standards are names of their own in every language
                    if (wording == Wording::Ove &&
                        (label.name == "reBlatt1_129" || label.name == "reBlatt1_130"))
                        continue;
                    // ASSERT ends the test at the first label without a key, since KeyOf would
                    // then look up an empty name.
                    ASSERT_FALSE(label.name.empty()) << file << " sheet " << sheet << ": '"
                                                     << label.text << "' has no language key";
                    const std::string text = texts.TextOf(KeyOf(label, wording));
                    // Comparing against kMissing makes an absent key fail on its own line, instead
                    // of only showing up as a mismatch below.
                    EXPECT_NE(text, LanguageTexts::kMissing) << file << ": " << label.name;
                    EXPECT_EQ(label.text, text) << file << ": " << label.name;
                }
            }
        }
    }
    // The English form says nothing in German.
    const LanguageTexts english = Language("English.ini");
    // FindNamed is dereferenced without a check, so a layout lacking either label crashes the test
    // instead of failing it.
    const SheetLayout sheet2 = CertificateSheet(2, Wording::Zveh, LookupOf(english));
    EXPECT_EQ(sheet2.FindNamed("reBlatt1_113")->text, "Test report");
    EXPECT_EQ(sheet2.FindNamed("reBlatt2_8")->text, "Distribution board:");
}

bool Overlap(const Rect& a, const Rect& b, int gap) {
    // The gap widens only the horizontal test; vertically the boxes must truly overlap. If a ends
    // at Right 10 and b starts at x 11, gap 2 counts them as overlapping (11 < 12) but gap 0 does
    // not.
    return a.x < b.Right() + gap && b.x < a.Right() + gap && a.y < b.Bottom() && b.y < a.Bottom();
}

bool Inside(const Rect& inner, const Rect& outer) {
    // All edges are inclusive, so a box flush with its frame still counts as inside.
    return inner.x >= outer.x && inner.Right() <= outer.Right() && inner.y >= outer.y &&
           inner.Bottom() <= outer.Bottom();
}

class FittedSheets : public ::testing::TestWithParam<const char*> {
protected:
    std::vector<SheetLayout> Sheets() const {
        // Each call reloads the language file named by the test parameter and rebuilds all eight
        // layouts, so tests never share fitted sheets.
        const LanguageTexts texts = Language(GetParam());
        std::vector<SheetLayout> sheets;
        for (const Wording wording : {Wording::Zveh, Wording::Ove})
            for (int sheet = 1; sheet <= 4; ++sheet) {
                sheets.push_back(CertificateSheet(sheet, wording, LookupOf(texts)));
                // FitLabels changes the layout in place using the same metrics the tests measure
                // with, so fitting and checking agree on widths.
                FitLabels(sheets.back(), metrics);
            }
        return sheets;
    }
    FixedMetrics metrics;
};

TEST_P(FittedSheets, LabelsFitTheirBoxesAndKeepClearOfCheckBoxes) {
    for (const SheetLayout& layout : Sheets()) {
        for (const SheetElement& label : layout.elements) {
            if (label.kind != ElementKind::Label || label.hidden) continue;
            const std::string shown = LabelStandIn(label.text);
            std::size_t from = 0;
            // A label "ab\ncd" gives end 2 ("ab"), then from 3 and end 5 ("cd"), then from 6,
            // which ends the loop. When no newline is left, find returns npos, which min clamps to
            // the size.
            for (std::size_t end; from <= shown.size(); from = end + 1) {
                end = std::min(shown.find('\n', from), shown.size());
                EXPECT_LE(metrics.TextWidth(shown.substr(from, end - from), label.font),
                          label.box.width)
                    << "sheet " << layout.sheet << " " << label.name;
            }
            for (const SheetElement& check : layout.elements) {
                if (check.kind != ElementKind::Check || check.hidden) continue;
                // A gap of 2 flags a label that starts less than two units past a check box's
                // right edge on the same rows.
                EXPECT_FALSE(Overlap(label.box, check.box, 2))
                    << "sheet " << layout.sheet << " " << label.name << " touches " << check.name;
            }
        }
    }
}

TEST_P(FittedSheets, LabelsNeverCoverOneAnother) {
    for (const SheetLayout& layout : Sheets()) {
        for (std::size_t a = 0; a < layout.elements.size(); ++a) {
            const SheetElement& one = layout.elements[a];
            if (one.kind != ElementKind::Label || one.hidden) continue;
            // Starting b after a tests each pair once.
            for (std::size_t b = a + 1; b < layout.elements.size(); ++b) {
                const SheetElement& other = layout.elements[b];
                if (other.kind != ElementKind::Label || other.hidden) continue;
                // A gap of 0 lets two labels share an edge without failing.
                EXPECT_FALSE(Overlap(one.box, other.box, 0))
                    << "sheet " << layout.sheet << ": " << one.name << " and " << other.name;
            }
        }
    }
}

TEST_P(FittedSheets, TextInAFrameKeepsClearOfIt) {
    for (const SheetLayout& layout : Sheets()) {
        for (const SheetElement& frame : layout.elements) {
            // Frames named "fill" are left out of this check.
            if (frame.kind != ElementKind::Frame || frame.name == "fill") continue;
            for (const SheetElement& text : layout.elements) {
                const bool holdsText =
                    text.kind == ElementKind::Label || text.kind == ElementKind::Input ||
                    text.kind == ElementKind::CircuitCell || text.kind == ElementKind::DeviceCell;
                // Only text-holding elements lying wholly inside a frame must keep two units from
                // its left and right edges; top and bottom are not checked.
                if (!holdsText || !Inside(text.box, frame.box)) continue;
                EXPECT_GE(text.box.x - frame.box.x, 2) << layout.sheet << " " << text.name;
                EXPECT_GE(frame.box.Right() - text.box.Right(), 2)
                    << layout.sheet << " " << text.name;
            }
        }
    }
}

TEST_P(FittedSheets, ThePageNumberSitsOnTheLineOfItsLabel) {
    for (const SheetLayout& layout : Sheets()) {
        // PageBoxNumber gives the Input number of the page box on that sheet. Its text must line
        // up with the "reBlatt1_208" label in height and font size.
        const SheetElement* page = layout.Find(ElementKind::Input, PageBoxNumber(layout.sheet));
        const SheetElement* label = layout.FindNamed("reBlatt1_208");
        ASSERT_TRUE(page && label) << layout.sheet;
        EXPECT_EQ(page->box.y, label->box.y) << layout.sheet;
        EXPECT_EQ(page->font.pixelSize, label->font.pixelSize) << layout.sheet;
    }
}

// Every TEST_P above runs once for each language file.
INSTANTIATE_TEST_SUITE_P(Languages, FittedSheets, ::testing::Values("English.ini", "Deutsch.ini"));

TEST(CertificateLayout, HeadingsComeInTheOrderOfTheirRowsAndTheMeterHasRoom) {
    // An empty lookup is enough here, because only positions are compared, not texts.
    const SheetLayout sheet1 = CertificateSheet(1, Wording::Zveh, {});
    const int reason = sheet1.FindNamed("reBlatt1_121")->box.y;
    const int basis = sheet1.FindNamed("reBlatt1_122")->box.y;
    // Check box 1 must lie between the two headings and check box 7 below the second, matching the
    // rows they head.
    EXPECT_LT(reason, sheet1.Find(ElementKind::Check, 1)->box.y);
    EXPECT_LT(sheet1.Find(ElementKind::Check, 1)->box.y, basis);
    EXPECT_LT(basis, sheet1.Find(ElementKind::Check, 7)->box.y);

    // a reading of seven digits and a decimal in the box's font
    const SheetLayout sheet3 = CertificateSheet(3, Wording::Zveh, {});
    const SheetElement* meter = sheet3.Find(ElementKind::Input, 8);
    // Meter box 8 on sheet 3 must take "1234567.8" at its own font.
    EXPECT_GE(meter->box.width, FixedMetrics().TextWidth("1234567.8", meter->font));
}

}  // namespace
}  // namespace tessaro::reports
