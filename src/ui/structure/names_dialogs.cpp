/*
 * Two dialogs that edit name tables shared through the application context. TfrmStructNames builds
 * one editable combo box per item type and keeps them in boxes_ by type. Every text edit is
 * written straight into the shared names as that type's default, and focus changes choose the
 * current type that Add Name acts on. OK stores the names to the settings, and Cancel reloads
 * them. TfrmInstallation shows connection and location names in a three-column grid, copies the
 * grid into the names on OK or before loading originals, and reloads from the settings on Cancel.
 */
#include "ui/structure/names_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/structure/item_types.h"
#include "ui/app_context.h"
#include "ui/icons.h"
#include "ui/message_service.h"
#include "ui/text_codec.h"

namespace tessaro::ui {
namespace {

// Installation page, in dialog order; the Inverter, Panel and String boxes are not offered.
constexpr int kInstallationPage[] = {2, 5, 6, 3, 7, 8, 4, 9, 10, 14};
constexpr int kGeneralPage[] = {11, 12, 13};

// The row label is the type's default name in capitals followed by " :".
QString BoxLabel(const AppContext& context, int type) {
    const ItemTypeInfo* info = FindItemType(type);
    return context.Text(info->defaultNameKey).toUpper() + " :";
}

}  // namespace

TfrmStructNames::TfrmStructNames(AppContext& context, MessageService& messages, QWidget* parent)
    : QDialog(parent), context_(context), messages_(messages) {
    setWindowTitle(context.Text("frmStructNames_30"));
    auto* layout = new QVBoxLayout(this);
    // Each box is registered in boxes_ under its type and carries the type as its itemType
    // property. The combo and its line edit both get this dialog as event filter. Its text signal
    // reports the type, not the box, to BoxTextChanged.
    const auto makeBox = [&](QFormLayout* form, int type) {
        auto* box = new QComboBox;
        box->setEditable(true);
        // Enter does not add the typed text to the list; names join the list only through Add
        // Name.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumWidth(220);
        box->setProperty("itemType", type);
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
        auto* label = new QLabel(BoxLabel(context, type));
        label->setBuddy(box);
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* icon = new QLabel;
        icon->setPixmap(ItemTypeIcon(type).pixmap(20, 20));
        rowLayout->addWidget(icon);
        rowLayout->addWidget(label);
        form->addRow(row, box);
        boxes_[type] = box;
        connect(box, &QComboBox::editTextChanged, this, [this, type] { BoxTextChanged(type); });
    };
    auto* objectForm = new QFormLayout;
    makeBox(objectForm, item_type::kObject);
    layout->addLayout(objectForm);
    auto* pages = new QTabWidget;
    auto* installation = new QWidget;
    auto* installationForm = new QFormLayout(installation);
    for (const int type : kInstallationPage) makeBox(installationForm, type);
    auto* general = new QWidget;
    auto* generalForm = new QFormLayout(general);
    for (const int type : kGeneralPage) makeBox(generalForm, type);
    pages->addTab(installation, context.Text("tsInstalation_15"));
    pages->addTab(general, context.Text("tsGeneral_15"));
    layout->addWidget(pages);

    auto* buttons = new QDialogButtonBox;
    addName_ = buttons->addButton(context.Text("btnAddName_10"), QDialogButtonBox::ActionRole);
    auto* defaults = buttons->addButton(context.Text("btnDefNames_15"), QDialogButtonBox::ResetRole);
    buttons->addButton(context.Text("btnOK_8"), QDialogButtonBox::AcceptRole);
    buttons->addButton(context.Text("btnCancel_8"), QDialogButtonBox::RejectRole);
    // Add Name stays off until the current box holds a text that CanAddName accepts.
    addName_->setEnabled(false);
    connect(addName_, &QPushButton::clicked, this, &TfrmStructNames::AddName);
    connect(defaults, &QPushButton::clicked, this, &TfrmStructNames::DefaultNames);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Entering a box makes it the current box and disables Add Name.
    for (auto& [type, box] : boxes_) {
        // The box is the connection's context object, so each connection ends with its box.
        connect(qApp, &QApplication::focusChanged, box,
                [this, t = type, box](QWidget* old, QWidget* now) {
            // Focus on the combo or on any of its children, such as its line edit, counts as being
            // in the box.
            const auto inBox = [box](QWidget* widget) {
                return widget && (widget == box || box->isAncestorOf(widget));
            };
            // Coming back to the same box counts as entering it again.
            if (inBox(now) && !inBox(old)) {
                currentType_ = t;
                addName_->setEnabled(false);
            }
        });
    }
    // Reload runs last because it needs addName_, which exists only from this point.
    Reload();
}

QComboBox* TfrmStructNames::BoxOfType(int type) const {
    const auto it = boxes_.find(type);
    return it == boxes_.end() ? nullptr : it->second;
}

void TfrmStructNames::Reload() {
    context_.names->Reload(*context_.settings);
    for (auto& [type, box] : boxes_) {
        // Blocking signals keeps the clear and the refill from reaching BoxTextChanged, which
        // would write partial texts back as defaults.
        const QSignalBlocker blocker(box);
        box->clear();
        for (const auto& name : context_.names->NameListOf(type)) box->addItem(FromBytes(name));
        box->setEditText(FromBytes(context_.names->DefaultNameOf(type)));
    }
    // After a reload no box is current, so Add Name stays off until a box is entered again.
    currentType_ = 0;
    addName_->setEnabled(false);
}

void TfrmStructNames::BoxTextChanged(int type) {
    QComboBox* box = boxes_[type];
    // Every change of text, typed or picked from the list, becomes the type's default at once.
    // Only the current box updates Add Name.
    context_.names->SetDefaultName(type, ToBytes(box->currentText()));
    if (type == currentType_) {
        addName_->setEnabled(context_.names->CanAddName(type, ToBytes(box->currentText())));
    }
}

void TfrmStructNames::AddName() {
    if (currentType_ == 0) return;
    // AddName receives only the type, so it adds the type's default, which BoxTextChanged keeps
    // equal to the box text. An empty key means success; otherwise the key names the message that
    // explains the refusal.
    if (const std::string_view refusal = context_.names->AddName(currentType_); !refusal.empty()) {
        // The name stays in the box: the user corrects it rather than types it again.
        messages_.Information(windowTitle(), context_.Text(refusal));
        return;
    }
    QComboBox* box = boxes_[currentType_];
    const QSignalBlocker blocker(box);
    const QString text = box->currentText();
    // The new name goes to the top of the list. Setting the edit text again keeps the box showing
    // it, and the blocker keeps this from counting as an edit.
    box->insertItem(0, text);
    box->setEditText(text);
    addName_->setEnabled(false);
}

void TfrmStructNames::DefaultNames() {
    // The defaults come from the current language lookup. The lists stay as they are and only the
    // edit texts change.
    context_.names->ResetToLanguageDefaults(context_.Lookup());
    for (auto& [type, box] : boxes_) {
        const QSignalBlocker blocker(box);
        box->setEditText(FromBytes(context_.names->DefaultNameOf(type)));
    }
}

void TfrmStructNames::accept() {
    // The visible texts are written back once more before storing, so the stored defaults match
    // the boxes even where signals were blocked.
    for (auto& [type, box] : boxes_)
        context_.names->SetDefaultName(type, ToBytes(box->currentText()));
    // A failed write only informs the user, naming the file and the error. The dialog still closes
    // as accepted.
    if (const std::string error = context_.names->Store(*context_.settings); !error.empty()) {
        messages_.Information(windowTitle(), context_.Text("msgWriteError_35") + "\n\n" +
                                                 FromBytes(context_.names->FilePath().string()) +
                                                 "\n" + FromBytes(error));
    }
    QDialog::accept();
}

void TfrmStructNames::reject() {
    // The boxes edit the shared names directly; Cancel puts the stored state back, so that new
    // items are not named after a discarded edit.
    Reload();
    QDialog::reject();
}

TfrmInstallation::TfrmInstallation(AppContext& context, QWidget* parent)
    : QDialog(parent), context_(context), grid_(new QTableWidget(InstallationNames::kRows, 3)) {
    setWindowTitle(context.Text("Installation_20"));
    auto* layout = new QVBoxLayout(this);
    grid_->setHorizontalHeaderLabels(
        {QString(), context.Text("Connection_20"), context.Text("Location_20")});
    grid_->verticalHeader()->hide();
    grid_->setColumnWidth(0, 40);
    grid_->setColumnWidth(1, 178);
    grid_->setColumnWidth(2, 178);
    grid_->setMinimumSize(420, 420);
    layout->addWidget(grid_);
    auto* buttons = new QDialogButtonBox;
    auto* originals = buttons->addButton(context.Text("LoadOrig_20"), QDialogButtonBox::ResetRole);
    buttons->addButton(context.Text("btnOK_8"), QDialogButtonBox::AcceptRole);
    buttons->addButton(context.Text("btnCancel_8"), QDialogButtonBox::RejectRole);
    // Grid edits are copied into the names first; then the originals are loaded and the grid is
    // refilled from the result.
    connect(originals, &QPushButton::clicked, this, [this] {
        ReadGrid();
        context_.installationNames.LoadOriginals(context_.Lookup());
        FillGrid();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    FillGrid();
}

void TfrmInstallation::FillGrid() {
    const auto& names = context_.installationNames;
    // Rows count from 1 in InstallationNames and from 0 in the grid. Number cells, and connection
    // cells past kConnectionRows, are enabled but neither editable nor selectable.
    for (int row = 1; row <= InstallationNames::kRows; ++row) {
        auto* number = new QTableWidgetItem(QString::number(row));
        number->setFlags(Qt::ItemIsEnabled);
        number->setTextAlignment(Qt::AlignCenter);
        grid_->setItem(row - 1, 0, number);
        auto* connection = new QTableWidgetItem(FromBytes(names.Connection(row)));
        if (row > InstallationNames::kConnectionRows) connection->setFlags(Qt::ItemIsEnabled);
        grid_->setItem(row - 1, 1, connection);
        grid_->setItem(row - 1, 2, new QTableWidgetItem(FromBytes(names.Location(row))));
    }
}

void TfrmInstallation::ReadGrid() {
    auto& names = context_.installationNames;
    // Only the connection cells that FillGrid leaves editable are read back; every location is
    // read.
    for (int row = 1; row <= InstallationNames::kRows; ++row) {
        if (row <= InstallationNames::kConnectionRows) {
            names.SetConnection(row, ToBytes(grid_->item(row - 1, 1)->text()));
        }
        names.SetLocation(row, ToBytes(grid_->item(row - 1, 2)->text()));
    }
}

void TfrmInstallation::accept() {
    ReadGrid();
    context_.installationNames.Store(*context_.settings);
    QDialog::accept();
}

void TfrmInstallation::reject() {
    // Cancel reloads the stored names, dropping anything that Load Originals had already copied
    // in, and refills the grid from them.
    context_.installationNames.Reload(*context_.settings);
    FillGrid();
    QDialog::reject();
}

}  // namespace tessaro::ui
