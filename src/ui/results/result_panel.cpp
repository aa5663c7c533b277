/*
 * Builds and runs the result side of a document window: a row of three detail radio buttons, a
 * "SUB Items" check box and a ResultGrid below them. The verdicts come from one of two paths.
 * Either a ResultsWhileReading object works alongside the document read and PrepareDocument
 * finishes it, or PrepareDocument runs PrepareDocumentResults afterwards. ShowSelection builds the
 * ResultTable for a tree node through a DisplayLineMaker and hands it to the grid. Detail,
 * sub-item or column-width changes rebuild it for the same node. Copy, Export and ExportSheet turn
 * the current table into clipboard text, a delimited text file, or a workbook or CSV file.
 */
#include "ui/results/result_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>

#include "core/common/file_io.h"
#include "core/results/document_pass.h"
#include "core/sheets/sheet_files.h"
#include "core/text/language_texts.h"
#include "ui/app_context.h"
#include "ui/results/result_grid.h"
#include "ui/text_codec.h"

namespace tessaro::ui {

using namespace tessaro::results;

namespace {

// A caption from the language file; the built-in English text while the key is missing.
QString Caption(const AppContext& context, std::string_view key, const char* builtIn) {
    // TextOf answers with the LanguageTexts::kMissing sentinel for an absent key, so only that
    // exact value selects the English fallback; other texts are converted from language-file bytes
    // by FromBytes.
    const std::string text = context.texts.TextOf(key);
    return text == LanguageTexts::kMissing ? QString::fromLatin1(builtIn) : FromBytes(text);
}

// The index of each kLevelButtons entry is the DetailLevel value its button selects, since the
// panel casts i to DetailLevel and back.
struct LevelButton {
    std::string_view key;
    const char* builtIn;
};
constexpr LevelButton kLevelButtons[] = {{LanguageKey("rgFull_10"), "Full"},
                                         {LanguageKey("rgMedium_10"), "Medium"},
                                         {LanguageKey("rgLow_10"), "Low"}};

}  // namespace

// ---- the export format dialog ----

ExportFormat& TfrmExport::LastFormat() {
    // A function-local static, so every export dialog in the process shares one format,
    // default-constructed until the first accepted dialog stores one.
    static ExportFormat format;
    return format;
}

TfrmExport::TfrmExport(AppContext& context, QWidget* parent) : QDialog(parent) {
    setObjectName("frmExport");
    setWindowTitle(Caption(context, LanguageKey("frmExport_25"), "Export Format"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* delimiter =
        new QGroupBox(" " + Caption(context, LanguageKey("rgDelim_15"), "Delimiter") + " ");
    delimiter->setObjectName("rgDelimiter");
    auto* delimiterLayout = new QVBoxLayout(delimiter);
    tab_ = new QRadioButton(Caption(context, LanguageKey("DelimTAB_10"), "TAB"));
    semicolon_ = new QRadioButton(Caption(context, LanguageKey("DelimSem_15"), "Semicolon"));
    delimiterLayout->addWidget(tab_);
    delimiterLayout->addWidget(semicolon_);
    auto* eol =
        new QGroupBox(" " + Caption(context, LanguageKey("rgEOLSign_15"), "EOL Sign") + " ");
    eol->setObjectName("rgEOLSign");
    auto* eolLayout = new QVBoxLayout(eol);
    crlf_ = new QRadioButton(Caption(context, LanguageKey("EOLSignCRLF_10"), "CR/LF"));
    cr_ = new QRadioButton(Caption(context, LanguageKey("EOLSignCR_5"), "CR"));
    lf_ = new QRadioButton(Caption(context, LanguageKey("EOLSignLF_5"), "LF"));
    eolLayout->addWidget(crlf_);
    eolLayout->addWidget(cr_);
    eolLayout->addWidget(lf_);
    row->addWidget(delimiter);
    row->addWidget(eol);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(Caption(context, LanguageKey("btnOK_8"), "OK"), QDialogButtonBox::AcceptRole)
        ->setDefault(true);
    buttons->addButton(Caption(context, LanguageKey("btnCancel_8"), "Cancel"),
                       QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Preselects from the stored format: any delimiter other than Tab checks Semicolon, and any
    // line end other than CrLf or Cr checks LF.
    const ExportFormat& last = LastFormat();
    (last.delimiter == ExportDelimiter::Tab ? tab_ : semicolon_)->setChecked(true);
    (last.lineEnd == ExportLineEnd::CrLf ? crlf_
     : last.lineEnd == ExportLineEnd::Cr ? cr_
                                         : lf_)
        ->setChecked(true);
    // Only an accepted dialog updates LastFormat; Cancel leaves the previous choice in place.
    connect(this, &QDialog::accepted, this, [this] { LastFormat() = Format(); });
}

ExportFormat TfrmExport::Format() const {
    ExportFormat format;
    // Reads the buttons back with Tab and CR/LF as the fallbacks when their alternatives are
    // unchecked.
    format.delimiter = semicolon_->isChecked() ? ExportDelimiter::Semicolon : ExportDelimiter::Tab;
    format.lineEnd = cr_->isChecked()   ? ExportLineEnd::Cr
                     : lf_->isChecked() ? ExportLineEnd::Lf
                                        : ExportLineEnd::CrLf;
    return format;
}

// ---- the panel ----

ResultPanel::ResultPanel(AppContext& context, StructureDocument& document, QWidget* parent)
    : QWidget(parent),
      context_(context),
      document_(document),
      texts_(ResultTexts::Of(context.texts)),
      results_(document.instrumentData.RegionCode, UnitTexts::FromLanguage(context.texts)) {
    setObjectName("resultPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* switches = new QHBoxLayout;
    auto* detail = new QWidget;
    detail->setObjectName("rgFML");
    auto* detailLayout = new QHBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    // The buttons share the detail widget as parent, which is what makes Qt's auto-exclusive radio
    // buttons uncheck each other.
    for (int i = 0; i < 3; ++i) {
        levels_[i] =
            new QRadioButton(Caption(context, kLevelButtons[i].key, kLevelButtons[i].builtIn));
        detailLayout->addWidget(levels_[i]);
    }
    subItems_ = new QCheckBox(Caption(context, LanguageKey("cbSUBItems_15"), "SUB Items"));
    subItems_->setObjectName("cbSUBItems");
    switches->addWidget(detail);
    switches->addStretch(1);
    switches->addWidget(subItems_);
    layout->addLayout(switches);
    grid_ = new ResultGrid(texts_, Caption(context, LanguageKey("No_3"), "No."),
                           Caption(context, LanguageKey("Results_10"), "Results"));
    layout->addWidget(grid_, 1);

    // The switches start as the user left them.
    if (context_.settings) {
        // ReadInteger gives an optional; a missing value reads as 0, and a stored level outside
        // 0..2 is ignored so the default detail stays.
        const int level = context_.settings->ReadInteger("FML_State").value_or(0);
        if (level >= 0 && level <= 2) options_.detail = static_cast<DetailLevel>(level);
        options_.subItems = context_.settings->ReadBool("SUB_State").value_or(options_.subItems);
    }
    // The initial checks happen before the toggled connections are made, so restoring the saved
    // state neither rebuilds nor writes settings.
    levels_[static_cast<int>(options_.detail)]->setChecked(true);
    subItems_->setChecked(options_.subItems);
    for (int i = 0; i < 3; ++i) {
        // toggled fires for the button being unchecked too; acting only on true calls SetDetail
        // once per change.
        connect(levels_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) SetDetail(static_cast<DetailLevel>(i));
        });
    }
    connect(subItems_, &QCheckBox::toggled, this, &ResultPanel::SetSubItems);
    connect(grid_, &ResultGrid::ResultColumnResized, this, &ResultPanel::ColumnResized);
}

ResultPanel::~ResultPanel() = default;

DisplayContext ResultPanel::Context() {
    // Made once and kept for the panel's life, because the context hands out only the raw pointer
    // and line makers built from it keep using it.
    if (!measure_)
        measure_ = std::make_unique<FontMeasure>(grid_->Painter().RunFont(TResultText{}));
    DisplayContext context;
    context.texts = &texts_;
    context.region = document_.instrumentData.RegionCode;
    context.measure = measure_.get();
    // kDefaultResultColumnWidth until the grid reports a width through ColumnResized.
    context.resultColumnWidth = wrapWidth_;
    return context;
}

DisplayLineMaker ResultPanel::LineMaker() {
    // The region is set again on each call, so a region changed since the last build is used for
    // the new lines.
    results_.SetRegion(document_.instrumentData.RegionCode);
    return DisplayLineMaker(results_, Context());
}

FunctionLineSink* ResultPanel::ResultsWhileReading() {
    // The user waits for the window: the measurements are laid out beside the reading.
    readingResults_ = std::make_unique<results::ResultsWhileReading>(
        results_, Context(), results::KeepDisplayLines::No, results::SecondThread::Yes);
    return readingResults_.get();
}

bool ResultPanel::PrepareDocument() {
    // After a read with results: finish and drop the reading object instead of judging the
    // document a second time.
    if (readingResults_) {
        readingResults_->Finish(document_);
        readingResults_.reset();
        return results_.TakeFormatError();
    }
    results_.SetRegion(document_.instrumentData.RegionCode);
    PrepareDocumentResults(document_, results_, Context());
    return results_.TakeFormatError();
}

void ResultPanel::SetDetail(DetailLevel level) {
    // The equality check ends the recursion: setChecked below emits toggled, which calls SetDetail
    // again with the same level and returns here.
    if (level == options_.detail) return;
    options_.detail = level;
    if (!levels_[static_cast<int>(level)]->isChecked())
        levels_[static_cast<int>(level)]->setChecked(true);
    // Saved under FML_State so the next panel starts with this level.
    if (context_.settings) context_.settings->WriteInteger("FML_State", static_cast<int>(level));
    Rebuild();
}

void ResultPanel::SetSubItems(bool on) {
    // Same guard as SetDetail, since setChecked re-emits toggled into this method.
    if (on == options_.subItems) return;
    options_.subItems = on;
    if (subItems_->isChecked() != on) subItems_->setChecked(on);
    if (context_.settings) context_.settings->WriteBool("SUB_State", on);
    Rebuild();
}

void ResultPanel::ShowSelection(StructureNode* node) {
    selected_ = node;
    // Both the root flag and the id are kept because Rebuild finds the node again by them rather
    // than trusting the stored pointer; a null node stores id -1.
    selectedRoot_ = node && node->IsRoot();
    selectedId_ = node ? node->data.ID : -1;
    // Set even for a null node, so TableVisible becomes true after any ShowSelection call.
    built_ = true;
    table_.Build(document_, node, options_, LineMaker());
    grid_->SetTable(&table_);
}

void ResultPanel::Rebuild() {
    // The root is fetched directly and other nodes by id; with nothing selected before, null is
    // passed on regardless of what the lookup returns.
    StructureNode* node = selectedRoot_ ? document_.Root() : document_.FindById(selectedId_);
    ShowSelection(selected_ ? node : nullptr);
}

void ResultPanel::ColumnResized(int width) {
    // Only a panel wide enough to read is worth wrapping for.
    if (this->width() <= 4 * subItems_->sizeHint().width() || width == wrapWidth_) return;
    wrapWidth_ = width;
    // A full rebuild follows only when Rewrap reports true.
    if (table_.Rewrap(LineMaker())) Rebuild();
}

bool ResultPanel::TableVisible() const {
    return built_ && !isHidden();
}

void ResultPanel::Copy() {
    if (!grid_->HasSelection()) return;
    // The wait cursor is restored on every path through the rest of the method, as no early return
    // lies between.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    context_.clipboardBuffer.Clear();
    // A selection starting at column 0 includes the number column, and one ending at column 1
    // includes the results column.
    context_.clipboardBuffer.Append(CopyText(table_, grid_->SelectionFirst(),
                                             grid_->SelectionLast(), grid_->SelectionLeft() == 0,
                                             grid_->SelectionRight() == 1, texts_));
    // The shared buffer is filled even without a clipboard object; only the system copy depends on
    // it.
    if (context_.clipboard)
        context_.clipboard->SetText(std::string(context_.clipboardBuffer.Bytes()));
    QApplication::restoreOverrideCursor();
}

void ResultPanel::SelectAll() {
    grid_->SelectAllCells();
}

std::string ResultPanel::ExportText(const ExportFormat& format) const {
    return ExportBytes(table_, format, texts_);
}

void ResultPanel::Export(const Inform& inform) {
    // Without a built, shown table the user gets a message and no dialog opens.
    if (!TableVisible()) {
        inform(context_.Text("msgNoDatToExp_50"));
        return;
    }
    TfrmExport dialog(context_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const ExportFormat format = dialog.Format();

    // A TestResults folder beside the program is preferred; passing an error_code keeps
    // is_directory from throwing, and any failure falls back to the user data folder.
    std::filesystem::path folder = context_.paths.programFolder / "TestResults";
    std::error_code statusError;
    if (!std::filesystem::is_directory(folder, statusError)) folder = context_.paths.userDataDir;
    QFileDialog files(this, context_.Text("sdExportDialog_15"),
                      QString::fromStdString(folder.string()), context_.Text("dlgFilterTXT_30"));
    files.setObjectName("sdExportDialog");
    files.setAcceptMode(QFileDialog::AcceptSave);
    files.setFileMode(QFileDialog::AnyFile);
    files.setDefaultSuffix("txt");
    // Cancel or an empty choice ends the export silently.
    if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty()) return;
    const std::filesystem::path target = files.selectedFiles().front().toStdString();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An empty problem text means the file was written; anything else is shown after the path.
    const std::string problem = WriteExportFile(table_, format, texts_, target);
    QApplication::restoreOverrideCursor();
    if (!problem.empty()) inform(FromBytes(target.string() + ": " + problem));
}

void ResultPanel::ExportSheet(const Inform& inform) {
    if (!TableVisible()) {
        inform(context_.Text("msgNoDatToExp_50"));
        return;
    }
    // remove('&') strips the mnemonic marker from the menu caption used as the dialog title.
    QFileDialog files(this, context_.Text("mmFileExportSheet_15").remove('&'),
                      QString::fromStdString(context_.paths.userDataDir.string()),
                      context_.Text("dlgFilterSheet_30"));
    files.setObjectName("sdExportSheetDialog");
    files.setAcceptMode(QFileDialog::AcceptSave);
    files.setFileMode(QFileDialog::AnyFile);
    files.setDefaultSuffix("xlsx");
    if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty()) return;
    std::filesystem::path target = files.selectedFiles().front().toStdString();
    // The chosen filter names the kind when the name does not.
    if (target.extension() != ".xlsx" && target.extension() != ".csv")
        target += files.selectedNameFilter().contains("csv") ? ".csv" : ".xlsx";

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A fresh DocumentResults for the sheet's own decoding, separate from the panel's results_.
    results::DocumentResults decoded(document_.instrumentData.RegionCode,
                                     results::UnitTexts::FromLanguage(context_.texts));
    // The sheet gets the language lookup and a callback for coded row texts from this panel's
    // texts_.
    sheets::SheetTexts texts{context_.Lookup(), [this](int row) { return texts_.Coded(row); }};
    sheets::MeasurementSheet sheet(document_, table_, decoded, texts);
    // The CSV dialect follows the current language key.
    const std::string problem = sheets::WriteSheetFile(
        sheet, target, sheets::CsvDialectFor(context_.language.currentLanguageKey));
    QApplication::restoreOverrideCursor();
    if (!problem.empty()) inform(FromBytes(target.string() + ": " + problem));
}

}  // namespace tessaro::ui
