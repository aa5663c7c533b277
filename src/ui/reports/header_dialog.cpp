/*
 * Builds and runs the print-header dialog: seven line edits (three operator lines, three test-site
 * lines, the footer), four read-only instrument lines, a report date and a comments box. Load
 * fills them from a document's print header and comments, or from the last-used settings when
 * there is no document. Confirm writes them back through ApplyHeaderAndComments, checks their
 * printed lengths and marks the document modified when anything changed. While the user types,
 * FooterEdited cuts the footer to what fits the light report band and CommentsEdited rolls the
 * comments back to the last accepted text. The restoring_ and loadingDefaults_ flags let these
 * handlers tell the user's edits from the texts that Load and LoadDefaults set.
 */
#include "ui/reports/header_dialog.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QVBoxLayout>

#include "core/reports/header_fit.h"
#include "core/reports/light_report.h"
#include "core/reports/report_edits.h"
#include "ui/app_context.h"
#include "ui/message_service.h"
#include "ui/qt_translations.h"
#include "ui/reports/report_renderer.h"
#include "ui/text_codec.h"

namespace tessaro::ui {

using namespace tessaro::reports;

namespace {

// Letters the boxes take: the first lines print larger.
constexpr int kMaxLengths[6] = {36, 45, 45, 36, 45, 45};

// Pads a group-box caption with two spaces on each side: "Footer" becomes "  Footer  ".
QString Framed(const QString& caption) {
    return "  " + caption + "  ";
}

}  // namespace

// Builds every control once. Load must be called before each showing to bind the dialog to a
// document. metrics_ is built from texts_, so texts_ has to be declared before it in the header.
TfrmHeader::TfrmHeader(AppContext& context, MessageService& messages, QWidget* parent)
    : QDialog(parent),
      context_(context),
      messages_(messages),
      texts_(results::ResultTexts::Of(context.texts)),
      metrics_(std::make_unique<QtReportMetrics>(texts_)) {
    setObjectName("frmHeader");
    setWindowTitle(context_.Text("frmHeader_30") + "  ");
    auto* layout = new QVBoxLayout(this);

    // The order of these names is the order of boxes_: indexes 0-2 are the operator lines, 3-5 the
    // test-site lines and 6 the footer.
    const char* names[7] = {"edtOperator1", "edtOperator2", "edtOperator3", "edtTestSite1",
                            "edtTestSite2", "edtTestSite3", "edtFooter"};
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i] = new QLineEdit(this);
        boxes_[i]->setObjectName(names[i]);
        // Only the six header lines get a fixed letter count. The footer's limit is its printed
        // width, which FooterEdited enforces.
        if (i < 6) boxes_[i]->setMaxLength(kMaxLengths[i]);
    }
    auto* header = new QGroupBox(Framed(context_.Text("gbHeader_30")), this);
    header->setToolTip(context_.Text("HeaderHint_70"));
    auto* headerGrid = new QHBoxLayout(header);
    for (int side = 0; side < 2; ++side) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(context_.Text(side == 0 ? LanguageKey("qrlOperator_30")
                                                             : LanguageKey("qrlTestSite_30")),
                                     this));
        for (int line = 0; line < 3; ++line) {
            QLineEdit* box = boxes_[static_cast<std::size_t>(side * 3 + line)];
            QFont font = box->font();
            font.setBold(true);
            // The first line of each column is shown 1.2 times larger, to match the lower limit of
            // 36 letters for boxes 0 and 3 in kMaxLengths.
            if (line == 0) font.setPointSizeF(font.pointSizeF() * 1.2);
            box->setFont(font);
            column->addWidget(box);
            // The third lines are kept in the document but no report prints them.
            box->setVisible(line < 2);
        }
        headerGrid->addLayout(column);
    }
    layout->addWidget(header);

    auto* instrument = new QGroupBox(Framed(context_.Text("qrlInstrumentsData_30")), this);
    auto* instrumentForm = new QFormLayout(instrument);
    const char* instrumentNames[4] = {"edtType", "edtCode", "edtSerNo", "edtProducer"};
    const std::string_view instrumentKeys[4] = {LanguageKey("qrlType_8"), LanguageKey("qrlModel_8"),
                                                LanguageKey("qrlSerNo_12"),
                                                LanguageKey("qrlProducer_12")};
    for (std::size_t i = 0; i < instrument_.size(); ++i) {
        instrument_[i] = new QLineEdit(this);
        instrument_[i]->setObjectName(instrumentNames[i]);
        // The instrument lines are only ever set by Load, from the document's instrument data.
        // Confirm never reads them.
        instrument_[i]->setReadOnly(true);
        instrumentForm->addRow(context_.Text(instrumentKeys[i]), instrument_[i]);
    }
    layout->addWidget(instrument);

    auto* dateBox = new QGroupBox(Framed(context_.Text("qrlTestDate_30")), this);
    auto* dateLayout = new QHBoxLayout(dateBox);
    // The date is set only here, to the day the dialog is built. Load does not touch it, so the
    // user's choice stays across later loads.
    date_ = new QDateEdit(QDate::currentDate(), this);
    date_->setObjectName("dtpDate");
    date_->setCalendarPopup(true);
    dateLayout->addWidget(date_);
    dateLayout->addStretch();
    layout->addWidget(dateBox);

    auto* footer = new QGroupBox(Framed(context_.Text("gbFooter_30")), this);
    footer->setToolTip(context_.Text("FooterHint_70"));
    (new QVBoxLayout(footer))->addWidget(Footer());
    layout->addWidget(footer);

    auto* comments = new QGroupBox(Framed(context_.Text("gbComments_30")), this);
    comments->setToolTip(context_.Text("CommentsHint_70"));
    comments_ = new QPlainTextEdit(this);
    comments_->setObjectName("memComments");
    // Lines are not wrapped on screen, so one line on screen is one line of the text that is
    // checked against the band width.
    comments_->setLineWrapMode(QPlainTextEdit::NoWrap);
    (new QVBoxLayout(comments))->addWidget(comments_);
    layout->addWidget(comments, 1);

    auto* buttons = new QHBoxLayout;
    auto* loadDefault = new QPushButton(context_.Text("btnLoadDefault_15"), this);
    loadDefault->setObjectName("btnLoadDefault");
    auto* saveDefault = new QPushButton(context_.Text("btnSaveDefault_15"), this);
    saveDefault->setObjectName("btnSaveDefault");
    auto* ok = new QPushButton(context_.Text("btnOK_8"), this);
    ok->setObjectName("btnOK");
    ok->setDefault(true);
    auto* cancel = new QPushButton(context_.Text("btnCancel_8"), this);
    cancel->setObjectName("btnCancel");
    buttons->addWidget(loadDefault);
    buttons->addWidget(saveDefault);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(loadDefault, &QPushButton::clicked, this, &TfrmHeader::LoadDefaults);
    connect(saveDefault, &QPushButton::clicked, this, &TfrmHeader::SaveDefaults);
    // Confirm runs before accept, so the document already holds the new texts when exec returns.
    connect(ok, &QPushButton::clicked, this, [this] {
        Confirm();
        accept();
    });
    // Cancel reloads from the bound document, or from the last-used settings when there is none,
    // so typed changes are not shown at the next opening.
    connect(cancel, &QPushButton::clicked, this, [this] {
        Load(document_);
        reject();
    });
    // In the six header boxes a change counts as an edit only while the box has focus or defaults
    // are loading. This keeps the setText calls in Load from marking the header changed.
    for (std::size_t i = 0; i < 6; ++i) {
        connect(boxes_[i], &QLineEdit::textChanged, this, [this, i] {
            if (boxes_[i]->hasFocus() || loadingDefaults_) headerChanged_ = true;
        });
    }
    connect(Footer(), &QLineEdit::textChanged, this, &TfrmHeader::FooterEdited);
    connect(comments_, &QPlainTextEdit::textChanged, this, &TfrmHeader::CommentsEdited);

    // Caps the height at 92% of the primary screen's available height and keeps the hinted width.
    // For example, with 1040 available pixels the dialog is at most 957 pixels high.
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const int most = qRound(0.92 * screen->availableGeometry().height());
        if (sizeHint().height() > most) resize(sizeHint().width(), most);
    }
}

TfrmHeader::~TfrmHeader() = default;

// readOnly locks all seven boxes, the footer included, and the comments box, and it disables Load
// Default. Save Default stays enabled.
void TfrmHeader::Load(StructureDocument* document, bool readOnly) {
    document_ = document;
    readOnly_ = readOnly;
    for (QLineEdit* box : boxes_)
        box->setReadOnly(readOnly);
    comments_->setReadOnly(readOnly);
    if (auto* loadDefault = findChild<QPushButton*>("btnLoadDefault"))
        loadDefault->setEnabled(!readOnly);
    // The texts start empty and are then filled from the document's print header, or from the
    // last-used settings when there is no document.
    HeaderTexts texts{};
    if (document_ != nullptr) {
        texts = HeaderTextsOf(document_->printHeader);
    } else {
        ReadLastUsed(*context_.settings, texts);
    }
    // restoring_ makes FooterEdited and CommentsEdited ignore the texts set below, so loading
    // neither cuts nor rolls back anything.
    restoring_ = true;
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i]->setText(FromBytes(texts[i]));
    // With no document, the instrument lines show the values of an empty PrintHeader.
    const PrintHeader header =
        document_ ? WithInstrumentLines(document_->printHeader, document_->instrumentData)
                  : PrintHeader{};
    const std::string* instrument[4] = {&header.InstrName, &header.ModelText, &header.SerialNo,
                                        &header.FirmData};
    for (std::size_t i = 0; i < instrument_.size(); ++i) {
        QString text = FromBytes(*instrument[i]);
        // A line edit shows a single line, so carriage returns become spaces: "A\rB" is shown as
        // "A B".
        text.replace('\r', ' ');
        instrument_[i]->setText(text);
    }
    QString comments;
    // Joins the comment lines with "\n" and puts none before the first: {"a", "b"} gives "a\nb".
    if (document_ != nullptr) {
        for (std::size_t i = 0; i < document_->reportComments.size(); ++i)
            comments += (i ? "\n" : "") + FromBytes(document_->reportComments[i]);
    }
    comments_->setPlainText(comments);
    comments_->moveCursor(QTextCursor::Start);
    // The loaded text, with the caret at 0, becomes the point that a rejected edit rolls back to.
    acceptedComments_ = comments;
    acceptedCaret_ = 0;
    restoring_ = false;
    // The flags are cleared last, so the loading itself is never counted as a user change.
    headerChanged_ = false;
    loadingDefaults_ = false;
}

QDate TfrmHeader::ReportDate() const {
    return date_->date();
}

// Formats the chosen date with DateText and converts it to the byte strings the report code uses.
std::string TfrmHeader::ReportDateText() const {
    return ToBytes(DateText(date_->date()));
}

// Collects all seven boxes in boxes_ order, the footer included.
HeaderTexts TfrmHeader::BoxTexts() const {
    HeaderTexts texts;
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        texts[i] = ToBytes(boxes_[i]->text());
    return texts;
}

// Asks FittingFooterLength how many leading characters fit the light band. If that is fewer than
// the text has, the rest is cut off, the caret goes to the end and a beep sounds. For example, if
// 60 characters are typed and 52 fit, the last 8 are dropped.
void TfrmHeader::FooterEdited() {
    if (restoring_) return;
    if (Footer()->hasFocus() || loadingDefaults_) headerChanged_ = true;
    const QString text = Footer()->text();
    // One byte per character: the cut in the bytes is the cut in the text.
    const std::size_t kept = FittingFooterLength(ToBytes(text), LightBandWidth(), *metrics_);
    if (kept >= static_cast<std::size_t>(text.size())) return;
    // Without the blocker, setText would call this handler again.
    const QSignalBlocker block(Footer());
    Footer()->setText(text.left(static_cast<qsizetype>(kept)));
    Footer()->end(false);
    QApplication::beep();
}

// Rejects the whole change instead of trimming it. Acceptable text becomes the new rollback point,
// together with its caret. Otherwise the last accepted text is put back and a beep sounds.
void TfrmHeader::CommentsEdited() {
    if (restoring_) return;
    const QString text = comments_->toPlainText();
    if (CommentTextAcceptable(ToBytes(text), LightBandWidth(), *metrics_)) {
        acceptedComments_ = text;
        acceptedCaret_ = comments_->textCursor().position();
        return;
    }
    // restoring_ makes the textChanged that setPlainText raises return at once, so the rollback
    // does not check itself.
    restoring_ = true;
    comments_->setPlainText(acceptedComments_);
    QTextCursor cursor = comments_->textCursor();
    // The caret is clamped to the restored text's length, so it never points past its end.
    cursor.setPosition(std::min(acceptedCaret_, static_cast<int>(acceptedComments_.size())));
    comments_->setTextCursor(cursor);
    restoring_ = false;
    QApplication::beep();
}

void TfrmHeader::Confirm() {
    const HeaderTexts texts = BoxTexts();
    // Trailing empty comment lines are dropped: {"a", "", ""} becomes {"a"}.
    std::vector<std::string> comments = CommentLines(ToBytes(comments_->toPlainText()));
    while (!comments.empty() && comments.back().empty())
        comments.pop_back();
    // changed combines the edits the user typed with what ApplyHeaderAndComments reports. With no
    // document, or a read-only one, nothing is written.
    bool changed = headerChanged_;
    if (document_ != nullptr && !readOnly_) {
        changed = ApplyHeaderAndComments(*document_, texts, comments) || changed;
    }
    // When a length message exists, it is shown and the texts are not stored as last used.
    // Otherwise they become the texts that Load shows when no document is open.
    const LengthCheck check = CheckLengths(texts[6], comments, LightBandWidth(), *metrics_);
    if (!check.MessageKey().empty()) {
        messages_.Information(windowTitle().trimmed(), context_.Text(check.MessageKey()));
    } else {
        WriteLastUsed(*context_.settings, texts);
    }
    // What was typed is kept in the document even when it is too long to print, so it is
    // saved with it rather than lost.
    if (document_ != nullptr && changed) document_->modified = true;
    headerChanged_ = false;
}

// ReadDefaults gets the current box texts as its starting values. loadingDefaults_ makes the box
// handlers count the change even without focus. The comments are cleared as well.
void TfrmHeader::LoadDefaults() {
    loadingDefaults_ = true;
    HeaderTexts texts = BoxTexts();
    ReadDefaults(*context_.settings, texts);
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i]->setText(FromBytes(texts[i]));
    comments_->clear();
    loadingDefaults_ = false;
}

// Stores all seven box texts as defaults, the footer included. Comments are not stored.
void TfrmHeader::SaveDefaults() {
    WriteDefaults(*context_.settings, BoxTexts());
}

}  // namespace tessaro::ui
