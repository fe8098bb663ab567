/*
 * Shows a project's target platforms as a branch of its tree, with one child for each platform
 * that the build configurations support. A platform node holds little more than its name and
 * image: caption, colour and state are read from the configurations whenever they are asked for.
 * Commands write to the configurations and then report the node as changed, which is what brings
 * the new state to the screen.
 */
#include "tavrin/project-manager/nodes/PlatformContainer.h"

#include "base/Format.h"
#include "plugin-api/Services.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/build/option-dialog/ConfigurationImages.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/project-manager/menus/MenuObjects.h"
#include "tavrin/projects/documents/ProjectTree.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace tavrin {

namespace {

// The verb must be one that CommandHandler or ProfileCommand tests for, since others are passed
// over in silence.
void AddItem(TOTALocalMenus& menus, const char* caption, const char* verb, int position, bool enabled) {
    menus.push_back(New<TIDEProjectManagerMenuObject>(TMenuObjectInfo{
        .Caption = caption, .Verb = verb, .Position = position, .MultiSelectable = false, .Enabled = enabled}));
}

}  // namespace

TBasePlatformContainer::TBasePlatformContainer(const TNodeInfo& info) : TStdContainer(info) {
    // Set after the base constructor has run, so these replace any names, image and flags in the
    // node info.
    FIdent = FDisplayName = sPlatforms;
    FImageIndex = PlatformImageIndex({});
    FContainerFlags = {TContainerFlag::CannotRemove, TContainerFlag::CannotOpen};
}

TGraphLocations TBasePlatformContainer::GetChildren() {
    // Once FChildren is there the configurations are not asked for, so the platforms are added a
    // single time.
    if (const auto configurations = FChildren ? nullptr : ConfigurationsOf(CustomProject()))
        for (const std::string& name : configurations->GetSupportedPlatforms())
            AddChild(New<TPlatformContainer>(
                TNodeInfo{.Model = FModelContainer.Lock(), .Project = FProject, .Parent = this, .Ident = name}));
    return TStdContainer::GetChildren();
}

TPlatformContainer::TPlatformContainer(const TNodeInfo& info) : TStdContainer(info) {
    FImageIndex = PlatformImageIndex(FIdent);
    // Without CannotOpen, unlike the parent node, because opening a platform is what activates it.
    FContainerFlags = TContainerFlag::CannotRemove;
}

// May be null for other projects, but the methods below use it untested: a platform node needs a
// project that has configurations.
Ref<IProjectBuildConfigurations> TPlatformContainer::BuildConfigurations() const {
    return ConfigurationsOf(CustomProject());
}

std::string TPlatformContainer::GetString() {
    // Stays only if the platform manager does not know the name.
    std::string text = Format("Unknown platform: \"%s\"", FIdent);
    if (const auto platform = PlatformManager().GetPlatform(FIdent))
        text = platform->IsAvailable(CustomProject()->GetPersonality())
                   ? platform->GetDisplayName()
                   : Format(sUnavailablePlatform, platform->GetDisplayName());

    // A profile set for the platform comes before the default one. A platform shown as `P` with
    // the profile `Box` reads `P - Box profile`; if `Box` is merely the default, `P - Box profile
    // (default)`.
    if (const std::string profile = BuildConfigurations()->GetPlatformProfile(FIdent); !profile.empty())
        return Format("%s - %s profile", text, profile);
    const auto services = Service<IOTARemoteProfileServices>();
    if (services && BuildConfigurations()->UsingDefaultProfile(FIdent))
        if (const auto profile = services->GetDefaultProfile(FIdent))
            return Format("%s - %s profile (default)", text, profile->GetName());
    return text;
}

TColor TPlatformContainer::GetTextColor() {
    return BuildConfigurations()->GetPlatformEnabled(FIdent) ? clWindowText : clGrayText;
}

// Stricter than the method of the same name in the configurations: the platform must be available
// too. Opening and the menu go by this one.
bool TPlatformContainer::GetPlatformEnabled() const {
    return BuildConfigurations()->GetPlatformAvailable(FIdent) && BuildConfigurations()->GetPlatformEnabled(FIdent);
}

bool TPlatformContainer::IsActive() {
    return SameText(FIdent, BuildConfigurations()->GetActivePlatform());
}

// False is ignored: a platform stops being the active one when another is activated.
void TPlatformContainer::SetActive(bool active) {
    if (active)
        BuildConfigurations()->SetActivePlatform(FIdent);
}

bool TPlatformContainer::OpenItem() {
    if (GetPlatformEnabled()) {
        SetActive(true);
        // The siblings are reported too, since the platform that was active until now also has to
        // be drawn anew.
        for (const auto& sibling : GetParent()->GetChildren())
            FModelContainer->ItemChanged(sibling);
    }
    return true;
}

void TPlatformContainer::GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) {
    if (multiSelect)
        return;
    AddProfileMenus(menus);
    // The last enabled platform cannot be disabled from the menu: with two enabled the item is
    // active, with one it is grey.
    if (GetPlatformEnabled())
        AddItem(menus, "&Disable", "DisablePlatform", 150, BuildConfigurations()->GetEnabledPlatforms().size() > 1);
    else
        AddItem(menus, "&Enable", "EnablePlatform", 150, true);
    AddSeparator(menus, 200);
    AddItem(menus, "Act&ivate", "ActivatePlatform", 201, GetPlatformEnabled() && !IsActive());
}

void TPlatformContainer::AddProfileMenus(TOTALocalMenus& menus) {
    const auto services = Service<IOTARemoteProfileServices>();
    const std::string name = BuildConfigurations()->GetPlatformProfile(FIdent);
    const auto profile = services ? services->FindProfile(name) : nullptr;
    // With the profile `Box` and the default `Lab`, the last item offers to revert; with `Lab`
    // itself it reads the same but is grey; without a default it offers to remove `Box`.
    const auto standard = profile ? services->GetDefaultProfile(FIdent) : nullptr;

    // Without the services only the profile's name is known: a named one can be removed.
    const bool canRemove =
        services ? profile && !(standard && SameText(standard->GetName(), profile->GetName())) : !name.empty();
    AddItem(menus, "&Assign Remote Profile...", "AssignProfile", 100, true);
    AddItem(menus, "&Edit Profile...", "EditProfile", 105, profile != nullptr);
    AddItem(menus, standard ? "&Revert to Default Profile" : "&Remove Profile", "RemoveProfile", 110, canRemove);
}

bool TPlatformContainer::CommandHandler(std::string_view verb, bool) {
    if (verb == "ActivatePlatform")
        OpenItem();
    else if (verb == "EnablePlatform" || verb == "DisablePlatform")
        BuildConfigurations()->SetPlatformEnabled(FIdent, verb == "EnablePlatform");
    else
        ProfileCommand(verb);
    // Reported for any verb, so that caption and colour follow whatever was changed.
    FModelContainer->ItemChanged(this);
    return true;
}

void TPlatformContainer::ProfileCommand(std::string_view verb) {
    const auto services = Service<IOTARemoteProfileServices>();
    if (!services)
        return;
    if (verb == "EditProfile") {
        services->EditProfile(BuildConfigurations()->GetPlatformProfile(FIdent));
    } else if (verb == "RemoveProfile") {
        // With the name empty, the caption falls back to the default profile, if that is in use.
        BuildConfigurations()->SetPlatformProfile(FIdent, {});
    } else if (verb == "AssignProfile") {
        // No profile chosen leaves the present one in place.
        if (const auto profile = services->SelectProfile(FIdent))
            BuildConfigurations()->SetPlatformProfile(FIdent, profile->GetName());
    }
}

}  // namespace tavrin
