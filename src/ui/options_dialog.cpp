/*
 * Builds the options dialog: one tab with four certificate-type radio buttons whose ids are the
 * CertificateType values, and a checkbox for loading the last used texts. It starts from
 * CertificateSettings read from the context's settings when those exist. Each type change
 * recomputes the sheet wording with WordingAfter and emits WordingChanged only when the wording
 * differs. Run records the shown type so Cancel can restore it, and Accept writes both choices
 * back before closing.
 */
#include "ui/options_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/common/code_page.h"
#include "ui/app_context.h"
#include "ui/text_codec.h"

namespace tessaro::ui {

TfrmOptions::TfrmOptions(AppContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(context.Text("frmOptions_25"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    layout->addWidget(tabs);
    auto* general = new QWidget(tabs);
    tabs->addTab(general, context.Text("tsGenREBT_25"));
    auto* page = new QVBoxLayout(general);
    auto* group = new QGroupBox(" " + context.Text("rgCertType_REBT_25") + " ", general);
    group->setObjectName(QStringLiteral("rgCertType_ZVEH_SINA_OVE"));
    auto* radios = new QVBoxLayout(group);
    types_ = new QButtonGroup(this);
    // The national names of the certificate types are the same in every language.
    const char* const names[] = {"gem. ZVEH    (Deutschland)", "gem. SiNa      (Schweiz)",
                                 "gem. ÖVE       (Österreich)", "PhotoVoltaic report"};
    // Button id i is the integer value of the matching CertificateType, which Type and SetType
    // rely on when casting between them.
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(FromBytes(Utf8ToWindows1252(names[i])), group);
        types_->addButton(radio, i);
        radios->addWidget(radio);
    }
    page->addWidget(group);
    loadTexts_ = new QCheckBox(context.Text("LoadLastCont_35"), general);
    loadTexts_->setObjectName(QStringLiteral("cbLoadTextFields"));
    page->addWidget(loadTexts_);
    page->addStretch();
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(context.Text("btnOK_8"), QDialogButtonBox::AcceptRole);
    buttons->addButton(context.Text("btnCancel_8"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmOptions::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmOptions::Cancel);
    connect(types_, &QButtonGroup::idClicked, this, [this] { TypeChanged(); });

    if (context.settings) settings_ = reports::CertificateSettings::Read(*context.settings);
    SetType(settings_.type);
    loadTexts_->setChecked(settings_.loadLastUsed);
    // wording_ is taken from the stored settings after SetType, so the dialog starts with the
    // wording those settings name.
    wording_ = settings_.SheetWording();
}

reports::CertificateType TfrmOptions::Type() const {
    // With no button checked, checkedId is -1, which is clamped to 0, the first type.
    return static_cast<reports::CertificateType>(std::max(0, types_->checkedId()));
}

void TfrmOptions::SetType(reports::CertificateType type) {
    // A type with no matching button leaves the checked button as it is; TypeChanged still runs.
    if (QAbstractButton* button = types_->button(static_cast<int>(type))) button->setChecked(true);
    TypeChanged();
}

bool TfrmOptions::LoadLastUsed() const {
    return loadTexts_->isChecked();
}

void TfrmOptions::SetLoadLastUsed(bool on) {
    loadTexts_->setChecked(on);
}

void TfrmOptions::TypeChanged() {
    const reports::Wording wording = reports::WordingAfter(wording_, Type());
    if (wording == wording_) return;
    wording_ = wording;
    emit WordingChanged(wording_);
}

int TfrmOptions::Run() {
    shownType_ = Type();
    TypeChanged();
    return exec();
}

void TfrmOptions::Accept() {
    settings_.type = Type();
    settings_.loadLastUsed = LoadLastUsed();
    // Without a settings store the choices stay only in settings_ and are not written anywhere.
    if (context_.settings) settings_.WriteOptions(*context_.settings);
    accept();
}

void TfrmOptions::Cancel() {
    // Restoring the type goes through TypeChanged, so listeners also get the earlier wording back.
    SetType(shownType_);
    reject();
}

}  // namespace tessaro::ui
