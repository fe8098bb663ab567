/*
 * Looks up the remote profile a project runs with, then wraps a start through it so that a failure
 * becomes a message and an answer. The run control supplies the start as a callback and acts on
 * the answer: Launched and Cancelled need no local start.
 */
#include "drossel/engine/RemoteProfileLaunch.h"

#include "base/Format.h"
#include "plugin-api/Platforms.h"
#include "plugin-api/Services.h"
#include "ui/Dialogs.h"

namespace drossel {

Ref<IOTARemoteProfile> RunProfile(const Ref<IInterface>& project, std::string_view platform) {
    const auto services = Service<IOTARemoteProfileServices>();
    const auto platforms = Supports<IOTAProjectPlatforms>(project);
    if (!services || !platforms)
        return nullptr;
    const std::string name = platforms->GetProfile(platform);
    return name.empty() ? nullptr : services->FindProfile(name);
}

TProfileLaunch LaunchThroughProfile(IOTARemoteProfile& profile, bool canLaunchLocally,
                                    const std::function<bool(std::string& error)>& launch) {
    std::string error;
    if (launch(error))
        return TProfileLaunch::Launched;
    std::string text = Format("Unable to launch process on '%s' using the parameters from the '%s' profile.;",
                              profile.GetHostName(), profile.GetName());
    // A launch may fail without giving a reason; the message then leaves this paragraph out.
    if (!error.empty())
        text += "\n\n" + Format("The following error was returned: '%s'", error);
    if (!canLaunchLocally) {
        MessageDlg(text, TMsgDlgType::Error, Ok);
        return TProfileLaunch::Cancelled;
    }
    text += "\n\nWould you like to launch the process on the local machine without the use of a profile?";
    // Nothing is started here on Yes: Local only tells the caller to go on with its own start.
    return MessageDlg(text, TMsgDlgType::Error, Yes | No) == Yes ? TProfileLaunch::Local : TProfileLaunch::Cancelled;
}

}  // namespace drossel
