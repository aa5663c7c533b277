#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "core/text/language_locale.h"

namespace tessaro::ui {

QTranslator* InstallToolkitTranslations(QCoreApplication& application,
                                        std::string_view languageKey) {
    const std::string_view locale = LocaleOfLanguage(languageKey);
    if (locale.empty()) return nullptr;
    const QLocale chosen(QString::fromLatin1(locale.data(), static_cast<qsizetype>(locale.size())));
    QLocale::setDefault(chosen);
    if (locale == "en") return nullptr;  // the toolkit's own language
    auto* translator = new QTranslator(&application);
    if (!translator->load(chosen, "qt", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

}  // namespace tessaro::ui
