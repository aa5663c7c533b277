/*
 * Builds three small dialogs from the shared AppContext: a non-modal wait window, the About window
 * and the language chooser. All visible texts come from the active language through
 * AppContext::Text. The About links open through the context's opener, and a failure is reported
 * through MessageService. The language dialog works out the available languages from the main
 * settings and user settings both when it fills its list and when it is accepted. It stores the
 * choice, which applies at the next start.
 */
#include "ui/aux_windows.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "core/common/variant.h"
#include "core/text/language_choice.h"
#include "ui/app_context.h"
#include "ui/icons.h"
#include "ui/message_service.h"
#include "ui/text_codec.h"

namespace tessaro::ui {
namespace {

// The brand's web site and mail address belong to the variant.
constexpr const char* kWebSite = "https://www.varnel.example/";
constexpr const char* kMailAddress = "mailto:support@varnel.example";
constexpr const char* kCompanyLine = "Varnel Messtechnik";

// The title comes from the variant as Latin-1 bytes.
QString ApplicationTitle() {
    return QString::fromLatin1(variant::kApplicationTitle);
}

}  // namespace

WaitWindow::WaitWindow(const AppContext& context, QWidget* parent) : QDialog(parent) {
    setWindowTitle(ApplicationTitle() + "          " + context.Text("msgWait_20"));
    auto* layout = new QVBoxLayout(this);
    auto* label =
        new QLabel(ApplicationTitle() + "  " + QString::fromLatin1(variant::kVersionText));
    QFont font = label->font();
    // The headline is bold and 1.6 times the label's default point size.
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    auto* wait = new QLabel(context.Text("msgWait_20"));
    wait->setAlignment(Qt::AlignCenter);
    layout->addWidget(wait);
    setMinimumWidth(360);
    // Non-modal, so the work it announces can go on while it is shown.
    setModal(false);
}

AboutWindow::AboutWindow(AppContext& context, MessageService& messages, QWidget* parent)
    : QDialog(parent), context_(context), messages_(messages) {
    setWindowTitle(context.Text("frmAbout_20"));
    auto* layout = new QVBoxLayout(this);
    auto* logo = new QLabel;
    logo->setPixmap(ApplicationIcon().pixmap(64, 64));
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);
    // Each row is a bold, escaped label followed by a value given as rich text. Plain values must
    // be escaped by the caller, as the product name is, so the web row can pass a link.
    const auto row = [&](const QString& label, const QString& value) {
        auto* text = new QLabel("<b>" + label.toHtmlEscaped() + "</b> " + value);
        text->setTextFormat(Qt::RichText);
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
        return text;
    };
    row(context.Text("labProdName_12"), ApplicationTitle().toHtmlEscaped());
    row(context.Text("labVers_12"), QString::fromLatin1(variant::kVersionText));
    auto* web = row(context.Text("labInternet_20"),
                    QString("<a href=\"%1\">%1</a>").arg(QString::fromLatin1(kWebSite)));
    auto* mail = new QLabel(
        QString("<a href=\"%1\">%2</a>")
            .arg(QString::fromLatin1(kMailAddress), QString::fromLatin1(kMailAddress).mid(7)));
    mail->setAlignment(Qt::AlignCenter);
    layout->addWidget(mail);
    layout->addWidget(new QLabel(QString::fromLatin1(kCompanyLine)), 0, Qt::AlignCenter);
    for (QLabel* link : {web, mail}) {
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        // The labels do not open links themselves; a click hands the href to OpenTarget.
        connect(link, &QLabel::linkActivated, this, &AboutWindow::OpenTarget);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setText(context.Text("btnOK_8"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void AboutWindow::OpenTarget(const QString& target) {
    // An empty string means the opener succeeded; anything else becomes the failure message.
    const std::string error = context_.opener->Open(ToBytes(target));
    if (!error.empty()) {
        messages_.Information(ApplicationTitle(), context_.OpenFailureText(target, error));
    }
}

TfrmLanguage::TfrmLanguage(AppContext& context, MessageService& messages, QWidget* parent)
    : QDialog(parent), context_(context), messages_(messages), list_(new QListWidget) {
    setWindowTitle(context.Text("frmLanguage_25"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("  " + context.Text("rgLang_15") + "  ");
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(list_);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(context.Text("btnOK_8"));
    buttons->button(QDialogButtonBox::Cancel)->setText(context.Text("btnCancel_8"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TfrmLanguage::Reload(bool reportMissingLanguage) {
    const auto folder = context_.paths.programFolder;
    // The callback tells AvailableLanguages whether a language file is in the program folder; a
    // filesystem error counts as not there.
    const auto languages =
        AvailableLanguages(context_.mainSettings, context_.language.currentLanguageKey,
                           *context_.settings, [&](const std::string& file) {
                               std::error_code error;
                               return std::filesystem::exists(folder / file, error);
                           });
    if (languages.currentLanguageMissing && reportMissingLanguage) {
        messages_.Information(ApplicationTitle(), context_.Text("msgLangError_30"));
    }
    list_->clear();
    for (const auto& entry : languages.entries) {
        auto* item = new QListWidgetItem(FromBytes(entry.displayName));
        item->setData(Qt::UserRole, FromBytes(entry.sectionName));
        list_->addItem(item);
    }
    // When the current language is missing from the settings, the first entry is relabelled with
    // the English text.
    if (languages.currentLanguageMissing) list_->item(0)->setText(context_.Text("rgLangEn_15"));
    list_->setCurrentRow(languages.selectedIndex);
    // Each language beyond the first makes the list 20 pixels taller.
    list_->setFixedHeight(30 + 20 * std::max(0, list_->count() - 1) + 20);
}

void TfrmLanguage::accept() {
    const auto folder = context_.paths.programFolder;
    // Computed the same way as in Reload, so the current row indexes the same entries as long as
    // nothing changed in between.
    const auto languages =
        AvailableLanguages(context_.mainSettings, context_.language.currentLanguageKey,
                           *context_.settings, [&](const std::string& file) {
                               std::error_code error;
                               return std::filesystem::exists(folder / file, error);
                           });
    // The restart notice shows only when StoreLanguageChoice reports a stored change; the dialog
    // closes either way.
    if (StoreLanguageChoice(*context_.settings, languages, list_->currentRow(),
                            context_.language.chosenLanguage)) {
        messages_.Information(ApplicationTitle(), context_.Text("msgChangeLanguage_70"));
    }
    QDialog::accept();
}

}  // namespace tessaro::ui
