#include "tavrin/services/startup/AppConfig.h"
#include "plugin-api/Services.h"

#include "base/Environment.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/about/Splash.h"
#include "tavrin/services/startup/AppRegConfig.h"
#include "tavrin/services/startup/EnvironmentList.h"
#include "ui/Application.h"

namespace tavrin {
namespace {

void InitRegistryKey(TEnvironmentList& environment) {
    environment.AddVariable(BinMacEnv, ExcludeTrailingPathDelimiter(fnBinDir()), vutUpdate, true);
    environment.AddVariable(RootMacEnv, fnRootDir(), vutUpdate, true);
    environment.AddVariable("APPDATA", ConfigDirectory(), vutUpdate, true);

    const std::string product = FindCmdLineSwitchValue("r").value_or("");
    rkBaseProduct = product.empty() ? OptionsFileBaseName : product;
    environment.AddVariable("ORVOAPPDATABASEDIR", rkBaseProduct, vutUpdate, true);
    rkBaseRegKey = Format("\\Software\\Olvanta\\%s\\%s", rkBaseProduct, rkBaseVersion);
}

/// That the file cannot be written is better learnt now than when the user's changes are lost. One message is enough.
void LoadUserSettings() {
    const bool loaded = Guarded([] { UserSettings().Load(); });
    InitRegistrySettings();
    try {
        UserSettings().Flush();
    } catch (const Exception&) {
        if (loaded)
            HandleException();
        UserSettings().FailureShown();
    }
}

void InitProductTitle() {
    auto personalities = AppIniFile().ReadSectionValues("Personalities");
    std::erase_if(personalities, [](const auto& entry) { return entry.first.empty(); });
    MultiplePersonalities = personalities.size() > 1;

    const bool namedByPersonality =
        personalities.size() == 1 && !FindCmdLineSwitchValue("idecaption") && !FindCmdLineSwitch("idecaption");
    ProductBaseName = namedByPersonality ? personalities.front().second : AppIniFile().ReadString("Personalities", "");
    if (TrimView(ProductBaseName).empty())
        ProductBaseName = "Olvanta Lintera";
    if (HasApplication())
        Application().SetTitle(ProductBaseName);
}

void InitLanguageDir(TEnvironmentList& environment) {
    const std::string language = UpperCase(AppIniFile().ReadString("MUI", "Translated Library Directory"));
    environment.AddVariable("LANGDIR", language == "EN" || language == "EXE" ? "" : language, vutUpdate, true);
}

void ApplyEnvironmentVariables() {
    for (const auto& [name, value] : AppIniFile().ReadSectionValues(EnvironmentVariablesSection))
        if (!name.empty() && !SameText(name, RootMacEnv))
            Guarded([&] { SetEnvironmentVariable(name, value); });
}

}  // namespace

void InitAppConfig() {
    static bool done = false;
    if (std::exchange(done, true))
        return;

    const auto environment = As<TEnvironmentList>(QuorvelIDEServices);
    InitRegistryKey(*environment);
    InitSplashServices();
    LoadUserSettings();
    InitAppIniFile();

    InitProductTitle();
    ShowSplashScreen();
    InitLanguageDir(*environment);
    ApplyEnvironmentVariables();
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs,
                                   !AppIniFile().ReadBool("Globals", "UseVistaDialogs", true));
}

}  // namespace tavrin
