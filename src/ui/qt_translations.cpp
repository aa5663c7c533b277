/*
 * Maps a language key to a locale through LocaleOfLanguage. It formats dates in that locale's
 * short form with a four-digit year. At start it sets the default locale and installs the
 * toolkit's translation catalogue for the language.
 */
#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "core/text/language_locale.h"

namespace tessaro::ui {

QLocale LanguageLocale(std::string_view languageKey) {
    const std::string_view locale = LocaleOfLanguage(languageKey);
    if (locale.empty()) return QLocale();
    return QLocale(QString::fromLatin1(locale.data(), static_cast<qsizetype>(locale.size())));
}

QString DateText(const QDate& date, const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // "dd.MM.yy" becomes "dd.MM.yyyy"; a format already holding "yyyy" is left alone, since
    // replacing "yy" inside it would give "yyyyyyyy".
    if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), "yyyy");
    return locale.toString(date, format);
}

QTranslator* InstallToolkitTranslations(QCoreApplication& application,
                                        std::string_view languageKey) {
    const std::string_view locale = LocaleOfLanguage(languageKey);
    if (locale.empty()) return nullptr;
    const QLocale chosen = LanguageLocale(languageKey);
    QLocale::setDefault(chosen);
    // The default locale is already set above, so English still gets its date and number formats.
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
