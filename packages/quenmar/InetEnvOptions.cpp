/*
 * Reads the internet options from the IDE's settings afresh on each call, starting from the
 * struct's defaults so that a missing service or value leaves them in place.
 */
#include "quenmar/InetEnvOptions.h"

#include "base/Settings.h"
#include "base/Text.h"
#include "plugin-api/GeneralServices.h"
#include "plugin-api/Services.h"

namespace quenmar {

TInternetEnvOptions TInternetEnvOptions::Read() {
    TInternetEnvOptions options;
    const auto services = Service<IOTAServices>();
    if (!services)
        return options;
    const TRegistryIniFile settings(JoinKey(services->GetBaseRegistryKey(), InternetOptionsKey));
    std::string extension = settings.ReadString("", "HTMLExt", options.HTMLExt);
    // A stored ".htm" becomes "htm". A lone "." becomes empty and fails the test below, so the
    // default "html" stays.
    if (extension.starts_with('.'))
        extension.erase(0, 1);
    if (!Trim(extension).empty())
        options.HTMLExt = extension;
    options.SampleImage = settings.ReadString("", "SampleImage", "");
    options.ScriptTimeout = static_cast<int>(settings.ReadInteger("", "ScriptTimeout", options.ScriptTimeout));
    options.DisableScriptDebugger = settings.ReadBool("", "DisableScriptDebugger", false);
    return options;
}

}  // namespace quenmar
