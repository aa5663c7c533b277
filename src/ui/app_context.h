#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "core/common/settings_store.h"
#include "core/storage/document_lock.h"
#include "core/structure/structure_names.h"
#include "core/text/clipboard_buffer.h"
#include "core/text/ini_document.h"
#include "core/text/language_choice.h"
#include "core/text/language_texts.h"
#include "platform/paths.h"
#include "platform/qt/desktop_services.h"

namespace tessaro::ui {

// What lives from start to shutdown and every window shares: the settings, the paths, the
// active language's texts and the services of the desktop.
struct AppContext {
    platform::Paths paths;
    std::unique_ptr<SettingsStore> settings;
    IniDocument mainSettings;
    StartupLanguage language;
    LanguageTexts texts;
    TOdlozisce clipboardBuffer;
    std::unique_ptr<StructureNames> names;
    InstallationNames installationNames;
    std::unique_ptr<platform::PrinterInfo> printers;
    std::unique_ptr<platform::Clipboard> clipboard;
    std::unique_ptr<platform::Opener> opener;
    std::unique_ptr<Clock> clock;
    // Who this program is to the lock files beside the documents it opens.
    std::unique_ptr<LockEnvironment> lockEnvironment;
    // Files of the user's that were there but could not be read: they are kept as they are and
    // this run goes on without them. Start-up tells the user once.
    struct UnreadableFile {
        std::string messageKey;
        std::filesystem::path file;
        std::string why;
    };
    std::vector<UnreadableFile> unreadableFiles;

    QString Text(std::string_view key) const;
    // The message for a file or link the desktop could not open, in the program language.
    QString OpenFailureText(const QString& target, const std::string& error) const;
    // Whether the active language's file is there; without it start-up ends at once.
    bool HasLanguageFile() const;
    TextLookup Lookup() const { return TextLookupOf(texts); }
    // The message about a file that could not be read, in the program language.
    QString UnreadableFileText(const UnreadableFile& unreadable) const;
};

// Builds the context the way start-up does: settings, main settings file, language choice and
// the language file's texts.
std::unique_ptr<AppContext> CreateAppContext();

}  // namespace tessaro::ui
