#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <string_view>

class QCoreApplication;
class QTranslator;

namespace tessaro::ui {

// Makes the toolkit's own texts (Yes/No, file dialogs) speak the chosen language, from the
// translations installed with the toolkit, and sets the default locale. Returns the installed
// translator (owned by the application), or nullptr when there is none for the language: the
// toolkit then keeps its English.
QTranslator* InstallToolkitTranslations(QCoreApplication& application,
                                        std::string_view languageKey);

// The locale of a language section of the main settings file ("DEUTSCH" gives German); the
// toolkit's default locale when the language names none.
QLocale LanguageLocale(std::string_view languageKey);

// A date as the language writes it in short form, with the year in full: a printed date is
// read by someone else, years later. The default is the program language chosen at start.
QString DateText(const QDate& date, const QLocale& locale = QLocale());

}  // namespace tessaro::ui
