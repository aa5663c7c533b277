#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>

#include "core/results/display_lines.h"
#include "core/results/document_pass.h"
#include "core/results/document_results.h"
#include "core/results/result_table.h"
#include "core/results/results_while_reading.h"
#include "core/results/table_text.h"
#include "core/structure/structure_document.h"

class QCheckBox;
class QRadioButton;

namespace tessaro::ui {

struct AppContext;
class ResultGrid;

// "Export Format": delimiter and line end of an export. The choices last for the run.
class TfrmExport : public QDialog {
    Q_OBJECT

public:
    TfrmExport(AppContext& context, QWidget* parent = nullptr);
    results::ExportFormat Format() const;

    static results::ExportFormat& LastFormat();

private:
    QRadioButton* tab_ = nullptr;
    QRadioButton* semicolon_ = nullptr;
    QRadioButton* crlf_ = nullptr;
    QRadioButton* cr_ = nullptr;
    QRadioButton* lf_ = nullptr;
};

// The result side of a document window: the detail switch, "SUB Items" and the result grid,
// over the table state of the selected tree item.
class ResultPanel : public QWidget {
    Q_OBJECT

public:
    using Inform = std::function<void(const QString& text)>;

    ResultPanel(AppContext& context, StructureDocument& document, QWidget* parent = nullptr);
    ~ResultPanel() override;

    // Judges the measurements while the document is read (ReadOptions::sink), so that
    // PrepareDocument afterwards only carries the verdicts up the tree. Valid until then.
    FunctionLineSink* ResultsWhileReading();
    // After the document was read or downloaded: the verdicts of every item.
    // Returns true when some function line was not understood (the message is the caller's).
    bool PrepareDocument();
    // Builds the table for the selected item (null: nothing selected) and makes the display
    // lines of the items it shows.
    void ShowSelection(StructureNode* node);
    // Builds again for the same item, if it still exists.
    void Rebuild();

    bool TableVisible() const;
    void Copy();
    void SelectAll();
    // File Export: the format dialog, the file dialog, then the file.
    void Export(const Inform& inform);
    // File Export as spreadsheet: the file dialog (workbook or comma-separated text), then the
    // file, for the measurements the current table shows.
    void ExportSheet(const Inform& inform);
    // The bytes Export writes for the current table.
    std::string ExportText(const results::ExportFormat& format) const;

    ResultGrid* Grid() const { return grid_; }
    const results::ResultTable& Table() const { return table_; }
    results::DetailLevel Detail() const { return options_.detail; }
    void SetDetail(results::DetailLevel level);
    void SetSubItems(bool on);

private:
    void ColumnResized(int width);
    // This panel's texts, region, table font and column width. The font's measure is made
    // once: the table's line maker keeps pointing at it.
    results::DisplayContext Context();
    // Makes display lines with Context().
    results::DisplayLineMaker LineMaker();

    AppContext& context_;
    StructureDocument& document_;
    results::ResultTexts texts_;
    results::DocumentResults results_;
    results::ResultTable table_;
    results::TableOptions options_;
    StructureNode* selected_ = nullptr;
    std::int32_t selectedId_ = -1;
    bool selectedRoot_ = false;
    bool built_ = false;
    int wrapWidth_ = results::kDefaultResultColumnWidth;
    std::unique_ptr<results::TextMeasure> measure_;
    // While a document is read with its results.
    std::unique_ptr<results::ResultsWhileReading> readingResults_;
    ResultGrid* grid_ = nullptr;
    QRadioButton* levels_[3] = {};
    QCheckBox* subItems_ = nullptr;
};

}  // namespace tessaro::ui
