/*
 * Dialog for editing the instrument's list of PV module types against a private module workbook.
 * Reload reads the workbook into database_, empties instrument_ and redraws both grids; the
 * editing buttons change instrument_ through pv:: helpers, redraw the left grid and select the
 * affected row. UpdateButtons asks pv::ModuleButtonState which buttons apply, from the focused
 * grid, tracked by the event filter, and both lists' sizes and current rows. Receive and Send each
 * open a logged LinkSession on the serial port, register it with the transfer window only for the
 * transfer, and end it before the wait cursor is restored.
 */
#include "ui/pv/pv_module_window.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/link/link_session.h"
#include "core/text/language_texts.h"
#include "ui/app_context.h"
#include "ui/link/link_log_file.h"
#include "ui/link/transfer_window.h"
#include "ui/message_service.h"
#include "ui/text_codec.h"

namespace tessaro::ui {
namespace {

// Grids always show at least this many rows, blank past the end of a shorter list.
constexpr int kVisibleRows = 20;

QTableWidget* MakeGrid(const char* name) {
    auto* grid = new QTableWidget(kVisibleRows, 1);
    grid->setObjectName(name);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setMinimumWidth(240);
    // The minimum height fits all 20 rows at the default row height plus 4 pixels, so the visible
    // rows need no scrolling.
    grid->setMinimumHeight(grid->verticalHeader()->defaultSectionSize() * kVisibleRows + 4);
    return grid;
}

}  // namespace

// A non-empty setting wins; otherwise the workbook is looked for in the PV folder of the user data
// directory.
std::filesystem::path ModuleDatabasePath(const AppContext& context) {
    const std::string path = context.settings->ReadString(kModuleDatabaseSetting, "");
    if (!path.empty()) return path;
    return context.paths.userDataDir / "PV" / "Privat DB.xlsx";
}

QString TfrmPVModuls::Text(std::string_view key) const {
    return FromBytes(context_.texts.TextOf(key));
}

TfrmPVModuls::TfrmPVModuls(AppContext& context, MessageService& messages, SerialPort& port,
                           LinkState& link, TfrmTransfering& transfer, QWidget* parent)
    : QDialog(parent),
      context_(context),
      messages_(messages),
      port_(port),
      link_(link),
      transfer_(transfer) {
    setObjectName("frmPVModuls");
    const QString caption = Text("frmInstrPVModuls_25");
    // A caption text of exactly "**" is replaced by the fixed English caption.
    setWindowTitle(caption == "**" ? QStringLiteral("PV Moduls") : caption);
    instrumentGrid_ = MakeGrid("sgInstrModuls");
    databaseGrid_ = MakeGrid("sgPrivatDBModuls");
    // Copy left takes a contiguous run of database rows.
    databaseGrid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    instrumentGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The event filter sees focus changes so focus_ follows the grid in use, and any selection
    // change judges the buttons again.
    for (QTableWidget* grid : {instrumentGrid_, databaseGrid_}) {
        grid->installEventFilter(this);
        connect(grid, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    }
    const auto button = [this](const char* name, QStyle::StandardPixmap icon) {
        auto* made = new QPushButton(style()->standardIcon(icon), QString(), this);
        made->setObjectName(name);
        // NoFocus keeps a click on a button from taking keyboard focus away from the grid in use.
        made->setFocusPolicy(Qt::NoFocus);
        return made;
    };
    copyLeft_ = button("spMoveLeftModul", QStyle::SP_ArrowLeft);
    delete_ = button("spDeleteModul", QStyle::SP_TrashIcon);
    up_ = button("spMoveUpModul", QStyle::SP_ArrowUp);
    down_ = button("spMoveDnModul", QStyle::SP_ArrowDown);
    connect(copyLeft_, &QPushButton::clicked, this, &TfrmPVModuls::CopyLeft);
    connect(delete_, &QPushButton::clicked, this, &TfrmPVModuls::DeleteSelected);
    connect(up_, &QPushButton::clicked, this, &TfrmPVModuls::MoveUp);
    connect(down_, &QPushButton::clicked, this, &TfrmPVModuls::MoveDown);
    send_ = new QPushButton(Text("btnSend_8"), this);
    send_->setObjectName("btnSendInstr");
    receive_ = new QPushButton(Text("btnReceive_10"), this);
    receive_->setObjectName("btnReceiveInstr");
    auto* cancel = new QPushButton(Text("btnCancel_8"), this);
    cancel->setObjectName("btnCancel");
    connect(send_, &QPushButton::clicked, this, &TfrmPVModuls::Send);
    connect(receive_, &QPushButton::clicked, this, &TfrmPVModuls::Receive);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Instrument Modules"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Privat DB Modules"), this), 0, 2);
    layout->addWidget(instrumentGrid_, 1, 0);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* b : {copyLeft_, delete_, up_, down_})
        middle->addWidget(b);
    middle->addStretch();
    layout->addLayout(middle, 1, 1);
    layout->addWidget(databaseGrid_, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(receive_);
    buttons->addWidget(send_);
    buttons->addStretch();
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 2, 0, 1, 3);
}

// The database is read before the grids are drawn; both grids then start at row 0 and the database
// grid counts as focused.
void TfrmPVModuls::Reload() {
    ReadDatabase();
    instrument_.clear();
    ShowList(instrumentGrid_, instrument_);
    ShowList(databaseGrid_, database_);
    for (QTableWidget* grid : {instrumentGrid_, databaseGrid_}) {
        grid->scrollToTop();
        grid->setCurrentCell(0, 0);
    }
    focus_ = pv::ModuleFocus::Database;
    UpdateButtons();
}

// database_ is cleared first, so a missing or unreadable workbook leaves an empty list after the
// message. The modules are taken even when anyBad is set; the flag only adds a warning.
void TfrmPVModuls::ReadDatabase() {
    database_.clear();
    const std::filesystem::path path = ModuleDatabasePath(context_);
    const QString caption = windowTitle();
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        messages_.Information(caption, QStringLiteral("Privat DB  does not exist!"));
        return;
    }
    const workbook::WorkbookRead read = workbook::ReadWorkbook(path);
    if (!read.sheet) {
        messages_.Information(
            caption, "Privat DB  can not be read: " + QString::fromLocal8Bit(read.error.c_str()));
        return;
    }
    pv::ModuleDatabase database = pv::ReadModuleDatabase(*read.sheet);
    if (database.anyBad)
        messages_.Information(caption,
                              QStringLiteral("One or more modules contain out of range data!"));
    database_ = std::move(database.modules);
}

// Signals are blocked while items are replaced so itemSelectionChanged does not run UpdateButtons
// mid-rebuild. Rows are max(20, size): 3 modules give 20 rows with 17 blank, 25 modules give 25
// rows.
void TfrmPVModuls::ShowList(QTableWidget* grid, const std::vector<TPV_Modul>& modules) {
    const QSignalBlocker blocker(grid);
    const int rows = std::max<int>(kVisibleRows, static_cast<int>(modules.size()));
    grid->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const auto index = static_cast<std::size_t>(row);
        const QString name = index < modules.size() ? FromBytes(modules[index].Name) : QString();
        grid->setItem(row, 0, new QTableWidgetItem(name));
    }
}

// currentRow is -1 without a current cell, which maps to row 0; the index can still lie past the
// list's end when a blank row is current.
std::size_t TfrmPVModuls::SelectedRow(QTableWidget* grid) const {
    return static_cast<std::size_t>(std::max(0, grid->currentRow()));
}

// Selecting a row counts as focusing the instrument grid, so the buttons are judged for it.
void TfrmPVModuls::SelectInstrumentRow(std::size_t row) {
    instrumentGrid_->setCurrentCell(static_cast<int>(row), 0);
    focus_ = pv::ModuleFocus::Instrument;
    UpdateButtons();
}

void TfrmPVModuls::UpdateButtons() {
    const pv::ModuleButtons state =
        pv::ModuleButtonState(focus_, instrument_.size(), SelectedRow(instrumentGrid_),
                              database_.size(), SelectedRow(databaseGrid_));
    copyLeft_->setEnabled(state.copyLeft);
    delete_->setEnabled(state.remove);
    up_->setEnabled(state.up);
    down_->setEnabled(state.down);
    // The grid with the focus is framed in the active colour.
    const QString active = QStringLiteral("QTableWidget { border: 2px solid palette(highlight); }");
    const QString idle = QStringLiteral("QTableWidget { border: 2px solid palette(window); }");
    instrumentGrid_->setStyleSheet(focus_ == pv::ModuleFocus::Instrument ? active : idle);
    databaseGrid_->setStyleSheet(focus_ == pv::ModuleFocus::Database ? active : idle);
}

// Only focus-in is acted on, and every event is then passed on to the base class filter.
bool TfrmPVModuls::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == instrumentGrid_) focus_ = pv::ModuleFocus::Instrument;
        if (watched == databaseGrid_) focus_ = pv::ModuleFocus::Database;
        UpdateButtons();
    }
    return QDialog::eventFilter(watched, event);
}

// Only the first selected range is used; rows 2 to 4 selected give first 2 and count 3. Without a
// selection one row at the current row is copied. CopyToInstrument returns how many it appended,
// and the last instrument row is selected only when that is above zero.
void TfrmPVModuls::CopyLeft() {
    const auto ranges = databaseGrid_->selectedRanges();
    std::size_t first = SelectedRow(databaseGrid_);
    std::size_t count = 1;
    if (!ranges.isEmpty()) {
        first = static_cast<std::size_t>(ranges.front().topRow());
        count = static_cast<std::size_t>(ranges.front().rowCount());
    }
    const std::size_t appended = pv::CopyToInstrument(instrument_, database_, first, count);
    ShowList(instrumentGrid_, instrument_);
    if (appended > 0) SelectInstrumentRow(instrument_.size() - 1);
    UpdateButtons();
}

// DeleteModule returns the row to select after the removal; the grid is redrawn before that row is
// selected.
void TfrmPVModuls::DeleteSelected() {
    const std::size_t row = pv::DeleteModule(instrument_, SelectedRow(instrumentGrid_));
    ShowList(instrumentGrid_, instrument_);
    SelectInstrumentRow(row);
}

// MoveModuleUp returns the module's new row, which is selected; the grid is then redrawn and the
// buttons judged again.
void TfrmPVModuls::MoveUp() {
    SelectInstrumentRow(pv::MoveModuleUp(instrument_, SelectedRow(instrumentGrid_)));
    ShowList(instrumentGrid_, instrument_);
    UpdateButtons();
}

// Same order as MoveUp, with the row MoveModuleDown returns.
void TfrmPVModuls::MoveDown() {
    SelectInstrumentRow(pv::MoveModuleDown(instrument_, SelectedRow(instrumentGrid_)));
    ShowList(instrumentGrid_, instrument_);
    UpdateButtons();
}

// The button stays disabled through the blocking transfer. The log file, session and the transfer
// window's hold on the session live in the inner block, and the session is unregistered before it
// is destroyed at the block's end.
void TfrmPVModuls::Receive() {
    receive_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<TPV_Modul> received;
    ModuleTransferEnd end;
    {
        LinkLogFile log(context_, port_, "PVModules", link_.selectedKey);
        LinkSession session(log.Port(), *context_.clock, transfer_);
        transfer_.SetSession(&session);
        end = ReceiveModules(session, link_, received);
        transfer_.SetSession(nullptr);
        transfer_.CloseProgress();
    }
    QApplication::restoreOverrideCursor();
    receive_->setEnabled(true);
    // A received list replaces instrument_ entirely, capped at pv::kInstrumentModules; lines that
    // ParseModuleLine rejects are dropped without taking a place, so later valid lines can still
    // fill the list.
    if (end == ModuleTransferEnd::kDone) {
        instrument_.clear();
        for (const TPV_Modul& module : received) {
            if (instrument_.size() >= pv::kInstrumentModules) break;
            if (auto parsed = pv::ParseModuleLine(module.Line)) instrument_.push_back(*parsed);
        }
    } else {
        // The link said what failed; an instrument without modules says nothing. Either way the
        // lists stay as they were.
        return;
    }
    ShowList(instrumentGrid_, instrument_);
    SelectInstrumentRow(0);
}

// Same session set-up as Receive; instrument_ is sent in its grid order and left unchanged.
void TfrmPVModuls::Send() {
    send_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        LinkLogFile log(context_, port_, "PVModules", link_.selectedKey);
        LinkSession session(log.Port(), *context_.clock, transfer_);
        transfer_.SetSession(&session);
        SendModuleList(session, link_, instrument_);
        transfer_.SetSession(nullptr);
        transfer_.CloseProgress();
    }
    QApplication::restoreOverrideCursor();
    send_->setEnabled(true);
}

}  // namespace tessaro::ui
