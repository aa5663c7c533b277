#include "ui/app_context.h"

#include "core/common/variant.h"
#include "platform/file_settings_store.h"
#include "ui/text_codec.h"

namespace tessaro::ui {

QString AppContext::Text(std::string_view key) const { return FromBytes(texts.TextOf(key)); }

std::unique_ptr<AppContext> CreateAppContext() {
    auto context = std::make_unique<AppContext>();
    context->paths = platform::DiscoverPaths();
    context->settings = platform::OpenUserSettings(context->paths.settingsFile);
    context->mainSettings =
        IniDocument::Load(context->paths.programFolder / variant::kMainSettingsFile)
            .value_or(IniDocument());
    context->language = ChooseStartupLanguage(*context->settings, context->mainSettings,
                                              context->paths.programFolder);
    context->texts =
        LanguageTexts::FromFile(context->paths.programFolder / context->language.languageFileName);
    context->printers = std::make_unique<platform::SystemPrinterInfo>();
    context->clipboard = std::make_unique<platform::SystemClipboard>();
    context->opener = std::make_unique<platform::SystemOpener>();
    context->clock = std::make_unique<platform::EventLoopClock>();
    return context;
}

}  // namespace tessaro::ui
