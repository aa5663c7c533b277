/*
 * Builds the on-screen form of one certificate sheet from its SheetLayout: an edit box, check box
 * or rotated location label per visible element, a 22-row grid on sheets 2 and 3, and a floating
 * name editor on sheet 3. bindings_ maps each control to its layout element. Load fills every
 * control and grid cell from the shared CertificateModel with loading_ set. The change handlers
 * store edits back only while loading_ is clear, so loaded values are not written back. paintEvent
 * draws the sheet background, the structure tree and the board name through the ReportRenderer,
 * beneath the child controls.
 */
#include "ui/reports/certificate/sheet_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "ui/reports/report_renderer.h"
#include "ui/text_codec.h"

namespace tessaro::ui {
namespace {

using reports::ElementKind;
using reports::SheetElement;

constexpr QRgb kSelectedLabel = 0xEEEEEE;  // 15658734

QRect RectOf(const reports::Rect& box) {
    return {box.x, box.y, box.width, box.height};
}

// Stored texts keep the line breaks of the form ("\r\n"); the edit boxes use "\n".
QString ShownText(const std::string& bytes) {
    // "\r\n" becomes "\n" first, then any lone "\r" too, so "a\r\nb\rc" shows as three lines.
    return FromBytes(bytes).replace("\r\n", "\n").replace('\r', '\n');
}

std::string StoredText(const QString& text) {
    QString stored = text;
    // Every "\n" becomes "\r\n"; a stored lone "\r" therefore comes back as "\r\n" after one edit.
    return ToBytes(stored.replace('\n', "\r\n"));
}

QString LocationShown(const QString& name) {
    // One leading space, then cut or padded to exactly 20 characters: "Kitchen" becomes " Kitchen"
    // followed by 12 spaces.
    return (" " + name).left(20).leftJustified(20, ' ');
}

}  // namespace

// The number addresses the location in the model and travels with Clicked.
LocationLabel::LocationLabel(int number, QWidget* parent) : QWidget(parent), number_(number) {
    setObjectName(QStringLiteral("AsLabel_%1").arg(number));
    setCursor(Qt::PointingHandCursor);
}

void LocationLabel::SetName(const QString& name) {
    shown_ = LocationShown(name);
    update();
}

void LocationLabel::SetSelected(bool selected) {
    selected_ = selected;
    update();
}

// The origin moves to the bottom edge and across by half of width plus ascent minus descent. After
// the -90° turn, the text therefore runs upward with its glyphs centred across the label.
void LocationLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The label being named is drawn light grey, the others white.
    painter.fillRect(rect(), selected_ ? QColor(kSelectedLabel) : QColor(Qt::white));
    const QFont font = QtFontOf(reports::FormLabelFont());
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font);
    painter.translate((width() + metrics.ascent() - metrics.descent()) / 2, height() - 1);
    painter.rotate(-90);
    painter.drawText(QPoint(0, 0), shown_);
}

void LocationLabel::mousePressEvent(QMouseEvent*) {
    emit Clicked(number_);
}

SheetForm::SheetForm(const reports::SheetLayout& layout, reports::CertificateModel& model,
                     const ReportRenderer& renderer, QWidget* parent)
    : QWidget(parent), layout_(layout), model_(model), renderer_(renderer) {
    // The form is fixed at two pixels more than the layout each way, so the scroll area scrolls
    // instead of squeezing it.
    setObjectName(QStringLiteral("sbPage%1_DE").arg(layout.sheet));
    // On screen the sheet starts at the widget's origin, so the left and top print margins are
    // zeroed here and on each SetPrintOptions.
    options_.leftMarginMm = options_.topMarginMm = 0;
    setFixedSize(layout.width + 2, layout.height + 2);
    setAutoFillBackground(false);
    BuildControls();
}

void SheetForm::SetPrintOptions(const reports::CertificatePrintOptions& options) {
    options_ = options;
    options_.leftMarginMm = options_.topMarginMm = 0;
    update();
}

void SheetForm::SetStructureSource(const reports::CertificatePrint* print) {
    structure_ = print;
    update();
}

void SheetForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    reports::Page page = reports::BlankSheet(layout_, options_);
    // The page takes the widget's size, including the two extra pixels.
    page.width = width();
    page.height = height();
    const reports::TPageData_DE* shown = model_.ShownPage();
    const SheetElement* area = layout_.Find(ElementKind::StructureArea, 0);
    // The tree is drawn only with a source set, a page shown and a structure area in the layout;
    // sheets without the area skip it.
    if (structure_ != nullptr && shown != nullptr && area != nullptr)
        structure_->DrawStructure(page, *shown, area->box);
    if (const SheetElement* board = layout_.Find(ElementKind::BoardName, 0)) {
        reports::TextBox name;
        name.box = board->box;
        // Read from the model's page item at each paint, so it follows page changes once update()
        // runs.
        name.text = reports::HandoverBoardName(model_.PageItem());
        name.font = board->font;
        page.boxes.emplace_back(std::move(name));
    }
    renderer_.Paint(painter, page);
}

void SheetForm::BuildControls() {
    for (const SheetElement& element : layout_.elements) {
        // Hidden elements get no control and no binding, so Load skips them too.
        if (element.hidden) continue;
        QWidget* control = nullptr;
        const QRect box = RectOf(element.box);
        switch (element.kind) {
            case ElementKind::Input: {
                if (element.wrap) {
                    auto* edit = new QPlainTextEdit(this);
                    edit->setFrameShape(QFrame::NoFrame);
                    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                    edit->document()->setDocumentMargin(1);
                    // The element is captured by reference and must outlive the control. Edits
                    // store only while loading_ is clear, passing whether the box had focus.
                    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, &element] {
                        if (!loading_)
                            model_.Store(reports::ControlOf(element, layout_.sheet),
                                         StoredText(edit->toPlainText()), edit->hasFocus());
                    });
                    control = edit;
                } else {
                    auto* edit = new QLineEdit(this);
                    edit->setFrame(false);
                    if (element.align == reports::Align::Centre)
                        edit->setAlignment(Qt::AlignCenter);
                    connect(edit, &QLineEdit::textChanged, this, [this, edit, &element] {
                        if (!loading_)
                            model_.Store(reports::ControlOf(element, layout_.sheet),
                                         ToBytes(edit->text()), edit->hasFocus());
                    });
                    control = edit;
                }
                control->setFont(QtFontOf(element.font));
                // Key presses of every input box go through eventFilter's line break rule.
                control->installEventFilter(this);
                break;
            }
            case ElementKind::Check: {
                auto* check = new QCheckBox(this);
                connect(check, &QCheckBox::toggled, this, [this, &element](bool on) {
                    if (!loading_)
                        model_.StoreCheck(reports::ControlOf(element, layout_.sheet), on, true);
                });
                control = check;
                break;
            }
            case ElementKind::LocationLabel: {
                auto* label = new LocationLabel(element.number, this);
                connect(label, &LocationLabel::Clicked, this, &SheetForm::EditLocation);
                locations_.push_back(label);
                control = label;
                break;
            }
            default:
                break;
        }
        if (control == nullptr) continue;
        // Check boxes grow 2 px left, 3 up, 4 right and 3 down, 6 px wider and taller than their
        // layout box.
        control->setGeometry(element.kind == ElementKind::Check ? box.adjusted(-2, -3, 4, 3) : box);
        control->setObjectName(QString::fromStdString(element.name));
        // Load, Control and eventFilter find an element through its control here.
        bindings_[control] = &element;
    }
    // Sheet 2 gets a circuit grid and sheet 3 a device grid; only sheet 3 has location labels, so
    // only it gets the name editor.
    if (layout_.sheet == 2 || layout_.sheet == 3) BuildGrid();
    if (layout_.sheet == 3) {
        labelEditor_ = new QLineEdit(this);
        labelEditor_->setObjectName(QStringLiteral("AsLabelEdit"));
        labelEditor_->hide();
        connect(labelEditor_, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (editedLocation_ == nullptr) return;
            editedLocation_->SetName(text);
            // Each keystroke is stored at once under the label's number; textEdited does not fire
            // on setText, so EditLocation's filling stores nothing.
            model_.Store({reports::ControlKind::Location, 3, editedLocation_->Number()},
                         ToBytes(text), true);
        });
        connect(labelEditor_, &QLineEdit::returnPressed, this, &SheetForm::CloseLabelEditor);
        // Both signals close the editor; the second call finds it hidden.
        connect(labelEditor_, &QLineEdit::editingFinished, this, &SheetForm::CloseLabelEditor);
    }
}

void SheetForm::BuildGrid() {
    const ElementKind kind =
        layout_.sheet == 2 ? ElementKind::CircuitCell : ElementKind::DeviceCell;
    // One column per layout width, rows fixed at 22 (0 to 21). The first and last cell elements
    // frame the grid, and without either no grid is built.
    std::vector<int> widths = layout_.GridColumnWidths();
    const SheetElement* first = layout_.Find(kind, 0, 0);
    const SheetElement* last = layout_.Find(kind, static_cast<int>(widths.size()) - 1, 21);
    if (first == nullptr || last == nullptr) return;
    grid_ = new QTableWidget(22, static_cast<int>(widths.size()), this);
    grid_->setObjectName(layout_.sheet == 2 ? QStringLiteral("sgStringGrid_DE_P2")
                                            : QStringLiteral("sgStringGrid_DE_P3"));
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->setFont(QtFontOf(first->font));
    // Rows are two pixels taller than a cell box.
    const int rowHeight = first->box.height + 2;
    // The grid starts a pixel left of the first cell and draws its rule right of the last.
    widths.back() += 2;
    // The matrix columns are narrower than a header's smallest section by default.
    grid_->horizontalHeader()->setMinimumSectionSize(1);
    grid_->verticalHeader()->setMinimumSectionSize(1);
    for (int c = 0; c < static_cast<int>(widths.size()); ++c)
        grid_->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    for (int r = 0; r < 22; ++r)
        grid_->setRowHeight(r, rowHeight);
    // With the first cell at x 40 and the last cell's right edge at 540, the grid starts at x 39
    // and is 503 wide.
    grid_->setGeometry(first->box.x - 1, first->box.y - 1, last->box.Right() - first->box.x + 3,
                       last->box.Bottom() - first->box.y + 3);
    grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QTableWidget::cellChanged, this, &SheetForm::StoreCell);
}

// For device cells the model may keep another text than the one entered; the cell is reset to it
// with loading_ set, so the reset stores nothing, and the window is told.
void SheetForm::StoreCell(int row, int column) {
    if (loading_) return;
    QTableWidgetItem* item = grid_->item(row, column);
    const reports::ControlKind kind =
        layout_.sheet == 2 ? reports::ControlKind::Circuits : reports::ControlKind::Devices;
    const reports::CertificateControl control{kind, layout_.sheet, 0, column, row};
    // A cell without an item stores an empty text.
    model_.Store(control, item ? ToBytes(item->text()) : "", true);
    // The data keeps no ";" at the end of a matrix cell: the cell shows what was kept.
    if (item == nullptr || kind != reports::ControlKind::Devices) return;
    const QString kept = FromBytes(model_.Value(control));
    if (kept == item->text()) return;
    loading_ = true;
    item->setText(kept);
    loading_ = false;
    emit DeviceCellTrimmed();
}

// Returns the first control in bindings_ whose element matches kind and number, or nullptr.
QWidget* SheetForm::Control(ElementKind kind, int number) const {
    for (const auto& [widget, element] : bindings_)
        if (element->kind == kind && element->number == number)
            return static_cast<QWidget*>(widget);
    return nullptr;
}

LocationLabel* SheetForm::Location(int number) const {
    for (LocationLabel* label : locations_)
        if (label->Number() == number) return label;
    return nullptr;
}

void SheetForm::Load() {
    loading_ = true;
    for (const auto& [widget, element] : bindings_) {
        const reports::CertificateControl control = reports::ControlOf(*element, layout_.sheet);
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            line->setText(FromBytes(model_.Value(control)));
            line->setCursorPosition(0);
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
            text->setPlainText(ShownText(model_.Value(control)));
        } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            check->setChecked(model_.Checked(control));
        } else if (auto* label = qobject_cast<LocationLabel*>(widget)) {
            label->SetName(FromBytes(model_.Value(control)));
        }
    }
    if (grid_ != nullptr) {
        const bool circuits = layout_.sheet == 2;
        // Sheet 2 allows the model's existing circuit rows; sheet 3 all 22.
        const int usable = circuits ? model_.ExistingCircuitRows() : 22;
        const reports::ControlKind kind =
            circuits ? reports::ControlKind::Circuits : reports::ControlKind::Devices;
        for (int r = 0; r < grid_->rowCount(); ++r) {
            for (int c = 0; c < grid_->columnCount(); ++c) {
                // Every Load gives each cell a new item; setItem deletes the one it replaces.
                auto* item =
                    new QTableWidgetItem(FromBytes(model_.Value({kind, layout_.sheet, 0, c, r})));
                // On sheet 2 every column but column 1 is centred.
                if (circuits && c != 1) item->setTextAlignment(Qt::AlignCenter);
                // Rows the Block does not have cannot be selected or written.
                if (r >= usable) item->setFlags(Qt::NoItemFlags);
                grid_->setItem(r, c, item);
            }
        }
        // Gives Paste a current cell when nothing is selected.
        grid_->setCurrentCell(0, 0);
    }
    loading_ = false;
    update();  // the structure sheet draws the tree of the page shown
}

void SheetForm::EditLocation(int number) {
    LocationLabel* label = Location(number);
    if (label == nullptr || labelEditor_ == nullptr) return;
    if (editedLocation_ != nullptr) editedLocation_->SetSelected(false);
    editedLocation_ = label;
    label->SetSelected(true);
    const int width = 160;
    const QRect box = label->geometry();
    // Labels numbered 48 and up open the editor to their left, the others to their right: label 10
    // with right edge 310 gets the editor at x 313, 160 wide.
    const int x = number >= 48 ? box.left() - width - 2 : box.right() + 3;
    labelEditor_->setGeometry(x, box.top(), width, 20);
    // The editor starts with the stored name, not the padded text the label shows.
    labelEditor_->setText(FromBytes(model_.Value({reports::ControlKind::Location, 3, number})));
    labelEditor_->show();
    labelEditor_->raise();
    labelEditor_->setFocus();
}

void SheetForm::CloseLabelEditor() {
    // A second call, as when Return is followed by editingFinished, finds the editor hidden and
    // returns.
    if (labelEditor_ == nullptr || !labelEditor_->isVisible()) return;
    labelEditor_->hide();
    if (editedLocation_ != nullptr) editedLocation_->SetSelected(false);
    editedLocation_ = nullptr;
}

// Return or Enter is let through only as a line break within LineBreaksAllowed for this sheet and
// element; otherwise it beeps and is swallowed. With 2 allowed and two "\n" present, it beeps;
// single-line boxes always beep. Other events pass on.
bool SheetForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const auto found = bindings_.find(watched);
            if (found != bindings_.end()) {
                const int allowed =
                    reports::LineBreaksAllowed(layout_.sheet, found->second->number);
                const auto* text = qobject_cast<QPlainTextEdit*>(watched);
                const int used = text ? static_cast<int>(text->toPlainText().count('\n')) : 0;
                if (text == nullptr || used >= allowed) {
                    QApplication::beep();
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tessaro::ui
