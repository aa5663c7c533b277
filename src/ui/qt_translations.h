#pragma once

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

}  // namespace tessaro::ui
