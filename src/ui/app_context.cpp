/*
 * Builds the context shared by all windows at start-up and formats its localised messages.
 * CreateAppContext fills the fields in dependency order: paths, user settings, the main settings
 * file, the language chosen from both, then that language's texts. The structure names and
 * installation names are loaded through those texts, and the desktop services come last. A
 * settings or names file that cannot be read is recorded in unreadableFiles instead of stopping
 * start-up.
 */
#include "ui/app_context.h"

#include <filesystem>

#include "core/common/variant.h"
#include "platform/file_settings_store.h"
#include "platform/lock_environment.h"
#include "ui/text_codec.h"

namespace tessaro::ui {
namespace {

// The user keeps an own copy of the names file; the installed one is its template.
std::filesystem::path UserNamesFile(const platform::Paths& paths) {
    // The template is copied only when the user file is missing and the data folder exists or
    // could be made. A failed copy is ignored, and the path is returned either way.
    const auto userFile = paths.UserNamesFile();
    std::error_code ignored;
    if (!std::filesystem::exists(userFile, ignored) &&
        platform::EnsureDirectory(paths.userDataDir)) {
        std::filesystem::copy_file(paths.programFolder / "StructureNames.ini", userFile, ignored);
    }
    return userFile;
}

}  // namespace

QString AppContext::Text(std::string_view key) const {
    return FromBytes(texts.TextOf(key));
}

QString AppContext::OpenFailureText(const QString& target, const std::string& error) const {
    // The desktop's no-application marker gets its own text; any other error string is appended
    // after the generic error-code text.
    const QString why = error == platform::kNoApplicationOpens
                            ? Text("msgNoApplication_35")
                            : Text("msgErrorCode_35") + FromBytes(error);
    return Text("msgCanNotOpen_35") + target + "\n" + why;
}

QString AppContext::UnreadableFileText(const UnreadableFile& unreadable) const {
    return Text(unreadable.messageKey) + "\n\n" + FromBytes(unreadable.file.string()) + "\n(" +
           FromBytes(unreadable.why) + ")";
}

bool AppContext::HasLanguageFile() const {
    std::error_code ignored;
    return std::filesystem::is_regular_file(paths.programFolder / language.languageFileName,
                                            ignored);
}

std::unique_ptr<AppContext> CreateAppContext() {
    auto context = std::make_unique<AppContext>();
    context->paths = platform::DiscoverPaths();
    context->settings = platform::OpenUserSettings(context->paths.settingsFile);
    // A non-empty reason means the settings file existed but could not be read; the run goes on,
    // and the message key, path and reason are kept for the start-up report.
    if (std::string why = context->settings->Unreadable(); !why.empty()) {
        context->unreadableFiles.push_back({std::string(LanguageKey("msgSettingsUnreadable_35")),
                                            context->paths.settingsFile, std::move(why)});
    }
    context->mainSettings =
        IniDocument::Load(context->paths.programFolder / variant::kMainSettingsFile)
            .value_or(IniDocument());
    context->language = ChooseStartupLanguage(*context->settings, context->mainSettings,
                                              context->paths.programFolder);
    // The texts must be loaded before the names below, because those are opened through Lookup,
    // which reads from texts.
    context->texts =
        LanguageTexts::FromFile(context->paths.programFolder / context->language.languageFileName);
    // Without the language file, no names file is opened or copied, and the names stay
    // default-constructed.
    if (context->HasLanguageFile()) {
        context->names = std::make_unique<StructureNames>(StructureNames::Open(
            UserNamesFile(context->paths), *context->settings, context->Lookup(),
            context->paths.programFolder / "StructureNames.ini"));
        // The names report their own read failure, and the path recorded is the file they actually
        // opened.
        if (const std::string& why = context->names->Unreadable(); !why.empty()) {
            context->unreadableFiles.push_back({std::string(LanguageKey("msgNamesUnreadable_35")),
                                                context->names->FilePath(), why});
        }
        context->installationNames.Load(*context->settings, context->Lookup());
    } else {
        // Start-up reports the missing file and ends; names made from it would be "**" and
        // would outlive the file's return in the names file and the settings.
        context->names = std::make_unique<StructureNames>();
    }
    // The desktop services are created last; each is owned by the context for the run.
    context->printers = std::make_unique<platform::SystemPrinterInfo>();
    context->clipboard = std::make_unique<platform::SystemClipboard>();
    context->opener = std::make_unique<platform::SystemOpener>();
    context->clock = std::make_unique<platform::EventLoopClock>();
    context->lockEnvironment = std::make_unique<platform::SystemLockEnvironment>();
    return context;
}

}  // namespace tessaro::ui
