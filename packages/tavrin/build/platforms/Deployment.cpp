/*
 * Makes sure that a project has a usable remote profile, and deploys the project through it.
 * EnsureProfile runs a TProfileCheck, which gets a status from the profile services and lets the
 * user mend a bad one; what still fails goes to the compiler messages. Deploy passes through
 * EnsureProfile before it prepares and sends anything. Without the profile services both return
 * true, as there is nothing to ask.
 */
#include "tavrin/build/platforms/Deployment.h"

#include "base/Format.h"
#include "plugin-api/Messages.h"
#include "plugin-api/Platforms.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Services.h"
#include "tavrin/build/msbuild/MSBuild.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

/// One check of a project's profile, with what the user does about it.
class TProfileCheck {
public:
    TProfileCheck(IOTARemoteProfileServices& services, bool forCompile, Ref<IInterface> project,
                  std::string_view platform)
        : FServices(services), FForCompile(forCompile), FProject(std::move(project)), FPlatform(platform) {}

    // A declined question gives false just as a failed repair does, and FMessage then still holds
    // the text of the check. A status without a case of its own counts as passed.
    bool Run() {
        switch (Check()) {
            case TOTAProfileStatus::NotAssigned:
                return Ask("Would you like to assign or create a profile now?") && Assign();
            case TOTAProfileStatus::NeedsUpdate: return Ask("Would you like to update the profile now?") && Update();
            default: return true;
        }
    }

    /// Why Run failed.
    const std::string& Message() const { return FMessage; }

private:
    // Keeps the text besides returning the status. Ask and Message read FMessage, so a check has
    // to come before either.
    TOTAProfileStatus Check() {
        const auto project = Supports<IOTAProject>(FProject);
        const auto check =
            FForCompile ? FServices.CheckForCompile(project, FPlatform) : FServices.CheckForRun(project, FPlatform);
        FMessage = check.Message;
        return check.Status;
    }

    bool Ask(std::string_view question) const {
        return MessageDlg(Concat({FMessage, CRLF, question}), TMsgDlgType::Warning, Yes | No) == Yes;
    }

    // Checks again after storing the name, because the profile just picked may itself be out of
    // date. NeedsUpdate then leads straight to Update, without a second question. If the user
    // picks nothing, the project stays as it was.
    bool Assign() {
        const auto profile = FServices.SelectProfile(FPlatform);
        if (!profile)
            return false;
        As<IOTAProjectPlatforms>(FProject)->SetProfile(FPlatform, profile->GetName());
        const TOTAProfileStatus status = Check();
        return status == TOTAProfileStatus::Ready || (status == TOTAProfileStatus::NeedsUpdate && Update());
    }

    // Finds the profile by the name stored in the project, so Assign has to store it first. An
    // unknown name and a failed update give the same message, which replaces that of the check.
    bool Update() {
        const std::string name = As<IOTAProjectPlatforms>(FProject)->GetProfile(FPlatform);
        if (const auto profile = FServices.FindProfile(name); profile && FServices.UpdateProfile(*profile))
            return true;
        FMessage = Format("Error updating remote profile \"%s\"", name);
        return false;
    }

    IOTARemoteProfileServices& FServices;
    bool FForCompile;
    Ref<IInterface> FProject;
    std::string FPlatform;
    std::string FMessage;
};

}  // namespace

bool EnsureProfile(bool forCompile, const Ref<IInterface>& project, std::string_view platform) {
    const auto services = Service<IOTARemoteProfileServices>();
    if (!services)
        return true;
    TProfileCheck check(*services, forCompile, project, platform);
    if (check.Run())
        return true;
    if (const auto messages = Service<IOTAMessageServices>())
        messages->AddCompilerMessage({.MessageStr = check.Message()}, TOTAMessageKind::Error);
    return false;
}

bool Deploy(const Ref<IInterface>& project, std::string_view platform) {
    const auto services = Service<IOTARemoteProfileServices>();
    const auto platforms = Supports<IOTAProjectPlatforms>(project);
    if (!services || !platforms)
        return true;
    // Resolved once, so that the check and the profile lookup below speak of the same platform.
    const std::string target = platform.empty() ? platforms->CurrentPlatform() : std::string(platform);
    if (!EnsureProfile(false, project, target))
        return false;
    // Read after the check, which may have assigned another profile.
    const std::string name = platforms->GetProfile(target);
    if (name.empty())
        return true;

    const auto otaProject = Supports<IOTAProject>(project);
    auto profile = services->FindProfile(name);
    if (!profile || !services->PrepareDeployment(otaProject, *profile))
        return false;
    profile = services->FindProfile(name);  // Preparing may have replaced it.
    return profile && services->DeployProject(otaProject, *profile);
}

std::string DeployAppName(const Ref<ICustomProject>& project) {
    return EvaluateMSBuild(
        project, {.Name = "DeployApp", .IsItem = true, .MetadataName = "RemoteDir", .Targets = "_CalculateDeployApp"});
}

}  // namespace tavrin
