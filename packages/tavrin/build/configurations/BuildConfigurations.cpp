/*
 * Keeps the build configurations and target platforms of one project in memory, and the options of
 * single files in step with the project's files. FItems is a flat list with the base first, and
 * the parent links between its entries form the inheritance tree. Changes pass through Notify,
 * which marks the object modified and then calls the registered notifiers, but does neither while
 * FLoading is set. The active configuration is held as a name and looked up again on each request;
 * with more than one supported platform the lookup goes on to that configuration's part for the
 * active platform.
 */
#include "tavrin/build/configurations/BuildConfigurations.h"

#include <algorithm>

#include "base/Format.h"
#include "plugin-api/ModuleNotifiers.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Services.h"
#include "tavrin/build/PropertyNames.h"
#include "tavrin/build/configurations/ConfigurationEvents.h"
#include "tavrin/build/configurations/NamedOptionSet.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/modules/Creators.h"
#include "ui/Dialogs.h"

namespace tavrin {

/// Keeps the options of single files with those files.
class TBuildConfigurations::TProjectNotifier : public IOTAProjectNotifier {
public:
    explicit TProjectNotifier(TBuildConfigurations* owner) : FOwner(owner) {}

    void ModuleRemoved(std::string_view fileName) override {
        FOwner->RemoveLocalOverrides(fileName);
        // Marked here directly, so the removal of a file counts as a change even if no
        // configuration had options for it.
        FOwner->Modified();
    }
    void ProjectModuleRenamed(std::string_view oldName, std::string_view newName) override {
        FOwner->RenameLocalOverrides(oldName, newName);
    }
    void Destroyed() override {
        // With the project cleared, later calls take their branches for having none:
        // GetPlatformAvailable answers false and MarkProjectModified does nothing.
        if (FOwner)
            FOwner->FProject = nullptr;
    }

private:
    // Weak, because the owner registers this notifier through its own FProjectNotifier and a
    // strong reference back could keep both alive.
    TWeak<TBuildConfigurations> FOwner;
};

TBuildConfigurations::TBuildConfigurations(std::string_view personality, const Ref<ICustomProject>& project,
                                           const Ref<IInterface>& creator, TConfigManagerOptions options)
    : FProject(project), FOptions(options) {
    // A creator's list is taken as it stands, without asking which platforms are available. Each
    // platform starts out enabled and with an empty profile, from the defaults in TPlatformInfo.
    auto platformCreator = Supports<IProjectPlatformCreator>(creator);
    for (const std::string& platform :
         platformCreator ? platformCreator->GetSupportedPlatforms() : PlatformManager().AvailablePlatforms(personality))
        FPlatforms.push_back({platform});
}

void TBuildConfigurations::AfterConstruction() {
    // The base uses the same text as key and name. It must be the first entry, since
    // GetBaseConfiguration returns the front of FItems and would have nothing to return before
    // this step.
    FItems.push_back(New<TBuildConfiguration>(sBaseConfigName, sBaseConfigName, this));
    FProjectNotifier.Add(Supports<IOTAModule>(FProject), New<TProjectNotifier>(this));
}

void TBuildConfigurations::BeforeDestruction() {
    // The project is let go first, so that no project event arrives while the notifiers are being
    // told of the end.
    FProjectNotifier.Remove();
    for (const auto& notifier : FNotifiers)
        notifier->NotifierDestroyed();
}

Ref<ICustomProject> TBuildConfigurations::GetProject() {
    return FProject.Get();
}

// Changes

template <class F>
void TBuildConfigurations::Notify(F call) {
    // Loading builds configurations with the same calls as editing, and without this test opening
    // a project would mark it modified and flood the notifiers.
    if (FLoading)
        return;
    // Set before the calls, so a notifier that asks GetIsModified already sees the change.
    Modified();
    for (const auto& notifier : FNotifiers)
        call(*notifier);
}

void TBuildConfigurations::ItemAdded(TConfig item, TConfig parent, int index) {
    Notify([&](auto& notifier) { notifier.ItemAdded(item, parent, index); });
}

void TBuildConfigurations::ItemMoved(TConfig config, int oldIndex, int newIndex) {
    Notify([&](auto& notifier) { notifier.ItemMoved(config, oldIndex, newIndex); });
}

void TBuildConfigurations::ItemRemoved(TConfig item, TConfig parent) {
    Notify([&](auto& notifier) { notifier.ItemRemoved(item, parent); });
}

void TBuildConfigurations::ItemRenamed(TConfig config, std::string_view oldName, std::string_view newName) {
    // The active configuration is stored by name, so a rename has to carry it along or the next
    // lookup would miss. This happens before the notifiers run and also while loading, when Notify
    // does nothing.
    if (FActiveCfg == oldName)
        FActiveCfg = newName;
    Notify([&](auto& notifier) { notifier.ItemRenamed(config, oldName, newName); });
}

void TBuildConfigurations::OptionValueChanged(TConfig config, const Ref<IOTAProjectOption>& option) {
    Notify([&](auto& notifier) { notifier.OptionValueChanged(config, option); });
}

Ref<IOptionSet> TBuildConfigurations::OpenOptionSet(std::string_view fileName) {
    return OpenNamedOptionSet(fileName, false, true);
}

void TBuildConfigurations::MarkProjectModified() {
    // The new state is added to the flags the project already has, which stay set.
    if (!FLoading && FProject)
        FProject->SetProjectState(FProject->GetProjectState() | TProjectState::ModSinceCompile);
}

void TBuildConfigurations::MarkModifiedForRebuild() {
    MarkProjectModified();
    // The condition covers the whole expression: while loading, or without a project, status is
    // null and nothing is asked of the project.
    if (auto status = !FLoading && FProject ? GetBuildStatus(*FProject) : nullptr)
        status->SetNeedsRebuild(true);
}

/// Another configuration or platform is active.
void TBuildConfigurations::SelectionChanged() {
    Modified();
    MarkProjectModified();
    if (auto module = Supports<IOTAModule>(FProject))
        module->MarkModified();
}

// Configurations

Ref<IBuildConfiguration> TBuildConfigurations::FindByKey(std::string_view key) const {
    // Only entries of FItems are searched, so the key of a part for a platform or a file gives
    // null unless an entry has the same key.
    auto found = std::ranges::find(FItems, key, &IBuildConfiguration::Key);
    return found == FItems.end() ? nullptr : *found;
}

Ref<IBuildConfiguration> TBuildConfigurations::GetConfiguration(std::string_view nameOrKey, std::string_view platform) {
    auto config = FindByKey(nameOrKey);
    // A key wins over a name. The index found among the names can be used on FItems because
    // GetNames lists them in the same order.
    if (const int index = IndexText(nameOrKey, GetNames()); !config && index >= 0)
        config = FItems[index];
    // With a single supported platform the configuration itself is returned, whatever platform was
    // asked for. Only from two platforms on does the caller get the part for that platform.
    return config && FPlatforms.size() > 1 ? config->GetPlatformConfiguration(platform) : config;
}

TStrings TBuildConfigurations::GetNames() {
    TStrings names;
    for (const auto& config : FItems)
        names.push_back(config->GetName());
    return names;
}

void TBuildConfigurations::ValidateName(std::string_view name, TConfig renamed) {
    // The lookup covers keys as well as names, so a name equal to another configuration's key is
    // refused too. A configuration being renamed may match itself.
    if (auto other = GetConfiguration(name); other && other != renamed)
        throw EDuplicateConfiguration(name);
}

std::string TBuildConfigurations::UniqueKey() {
    // The counter only grows, so a number is not handed out twice, even after its configuration
    // was removed. If a loaded project already has Cfg_1 and Cfg_2, the first key made here is
    // Cfg_3.
    for (;;)
        if (std::string key = Format("Cfg_%d", ++FKeyIndex); !GetConfiguration(key))
            return key;
}

std::string TBuildConfigurations::UniqueName(std::string_view base) {
    // Counting starts at 1 on each call and gaps are filled: for the base Debug with Debug1 and
    // Debug3 taken, the result is Debug2.
    for (int number = 1;; ++number)
        if (std::string name = Format("%s%d", base, number); !GetConfiguration(name))
            return name;
}

Ref<IBuildConfiguration> TBuildConfigurations::AddConfiguration(std::string_view name, TConfig parent) {
    ValidConfigurationName(name);
    // The key is drawn before DoAdd checks the name, so a duplicate name uses up a number although
    // nothing is added.
    return DoAdd(TrimView(name), UniqueKey(), parent);
}

Ref<IBuildConfiguration> TBuildConfigurations::DoAdd(std::string_view name, std::string_view key, TConfig parent) {
    // Throws before anything has changed, so a refused name leaves the list and the tree as they
    // were.
    ValidateName(name);
    // A part for a platform or a file has no children: its configuration takes them.
    auto actualParent = parent ? parent : GetBaseConfiguration();
    // Climbs until the key belongs to an entry of FItems.
    while (!FindByKey(actualParent->Key()))
        actualParent = actualParent->GetParent();

    auto config = New<TBuildConfiguration>(name, key, this);
    config->SetParent(actualParent);
    FItems.push_back(config);
    // The index is that of the last child, counted after SetParent: with three children it is 2.
    // The notice comes last, when the configuration can already be found in FItems.
    ItemAdded(config, actualParent, static_cast<int>(actualParent->GetChildren().size()) - 1);
    return config;
}

void TBuildConfigurations::Remove(TConfig config, bool confirm) {
    if (config == GetBaseConfiguration())
        throw Exception("Cannot remove a project's base configuration");
    // A configuration already removed, or a part for a platform or a file, is not in FItems and is
    // ignored without asking the user.
    if (std::ranges::find(FItems, config) == FItems.end())
        return;
    if (!confirm || Confirm(Format("Delete build configuration \"%s\"?", config->GetName())))
        InternalRemove(config);
}

// The reference is taken by value on purpose: the caller may pass an element of a list that this
// method shrinks, and the configuration has to live until the last notice.
void TBuildConfigurations::InternalRemove(Ref<IBuildConfiguration> config) {
    // Descendants go first, the last child before the others. The loop ends because each inner
    // call detaches its configuration from this one with SetParent.
    while (!config->GetChildren().empty())
        InternalRemove(config->GetChildren().back());
    // Read before the detaching below, since the notice still has to name the former parent.
    const auto parent = config->GetParent();
    std::erase(FItems, config);
    config->SetParent(nullptr);
    // The entry has left FItems by now, so the lookup fails if it was the active one. Of Base,
    // Debug and Release, removing an active Debug makes Release active, now at index 1; if only
    // the base is left, the base is taken.
    if (!GetConfiguration(FActiveCfg)) {
        FActiveCfg = FItems[FItems.size() > 1 ? 1 : 0]->GetName();
        MarkProjectModified();
    }
    ItemRemoved(config, parent);
}

std::string TBuildConfigurations::GetActiveConfigurationName() {
    const auto active = GetActiveConfiguration();
    return active ? active->GetName() : "";
}

Ref<IBuildConfiguration> TBuildConfigurations::GetActiveConfiguration() {
    return GetConfiguration(FActiveCfg, GetActivePlatform());
}

void TBuildConfigurations::SetActiveConfiguration(std::string_view name) {
    const auto newActive = GetConfiguration(name, GetActivePlatform());
    if (!newActive)
        throw EUnknownConfiguration(name);
    // Fetched before FActiveCfg changes, because GetActiveConfiguration works from that field.
    const auto oldActive = GetActiveConfiguration();
    if (newActive == oldActive)
        return;
    // The caller may have passed a key, but what is stored is the name the configuration reports.
    FActiveCfg = newActive->GetName();
    if (FLoading)
        return;
    // The selection is marked as changed before anyone is told, first the notifiers of this object
    // and then the listeners of the service event.
    SelectionChanged();
    Notify([&](auto& notifier) { notifier.ActiveChanged(oldActive, newActive); });
    if (auto project = Supports<IOTAProject>(FProject))
        SendServiceEvent(&IConfigurationEvents::EvActiveConfigurationChanged, project, oldActive->GetName(),
                         newActive->GetName());
}

// The options of single files

Ref<ILocalOverride> TBuildConfigurations::GetLocalConfiguration(std::string_view fileName,
                                                                std::string_view configName) {
    // Without the LocalOverrides option the answer is null for any file, the same as for an
    // unknown configuration.
    auto config = FOptions.Has(TConfigManagerOption::LocalOverrides) ? GetConfiguration(configName) : nullptr;
    return config ? config->GetLocalOverride(fileName) : nullptr;
}

TLocalOverrideArray TBuildConfigurations::GetLocalConfigurations(std::string_view fileName) {
    TLocalOverrideArray locals;
    if (FOptions.Has(TConfigManagerOption::LocalOverrides))
        for (const auto& config : FItems)
            if (config->HasLocalOverride(fileName))
                locals.push_back(config->GetLocalOverride(fileName));
    return locals;
}

void TBuildConfigurations::RemoveLocalOverrides(std::string_view fileName) {
    // The loop runs over a separate array, so taking options away from the configurations does not
    // disturb it.
    for (const auto& local : GetLocalConfigurations(fileName))
        local->GetParent()->SetLocalOverride(fileName, nullptr);
}

void TBuildConfigurations::RenameLocalOverrides(std::string_view oldName, std::string_view newName) {
    for (const auto& local : GetLocalConfigurations(oldName)) {
        // The parent is read before the options are detached from it. They are then taken out
        // under the old name, given the new one and put back under it, while the array keeps them
        // alive in between.
        const auto config = local->GetParent();
        config->SetLocalOverride(oldName, nullptr);
        local->SetTargetFilename(newName);
        config->SetLocalOverride(newName, local);
    }
}

// Platforms

TPlatformInfo* TBuildConfigurations::FindPlatform(std::string_view platform) {
    // The pointer leads into FPlatforms and is good only until a platform is added or removed.
    auto found = std::ranges::find(FPlatforms, platform, &TPlatformInfo::Name);
    return found == FPlatforms.end() ? nullptr : &*found;
}

std::string TBuildConfigurations::GetActivePlatform() {
    // This getter can change the field: a platform that is not available is replaced, by Linux64
    // if supported, even if disabled, else by the first enabled one. If there is neither, the old
    // value is returned. Without a project nothing counts as available, so the replacement is
    // tried on each call.
    if (GetPlatformAvailable(FActivePlatform))
        return FActivePlatform;
    if (GetPlatformSupported(cLinux64Platform))
        FActivePlatform = cLinux64Platform;
    else if (const TStrings enabled = GetEnabledPlatforms(); !enabled.empty())
        FActivePlatform = enabled.front();
    return FActivePlatform;
}

void TBuildConfigurations::SetActivePlatform(std::string_view platform) {
    if (!PlatformManager().PlatformExists(platform) || platform == FActivePlatform)
        return;
    // A build in the background builds for the platform: it is stopped first, if the user agrees, and the platform
    // changes once its thread has ended. The window goes on meanwhile, and the platform last asked for wins.
    if (!FLoading && GetBackgroundCompileActive())
        return CancelBackgroundCompileThen(
            [configurations = TWeak<TBuildConfigurations>(this), wanted = std::string(platform)] {
                // The wait may outlast this object, hence the weak reference, and the caller's
                // text, hence the copied string. The call then starts from the top and repeats the
                // checks against the state of that moment.
                if (configurations)
                    configurations->SetActivePlatform(wanted);
            },
            &FActivePlatform, true);
    FActivePlatform = platform;
    if (FLoading)
        return;
    SelectionChanged();
    SendServiceEvent(&IConfigurationEvents::PlatformChangedEvent, GetProject(), platform);
}

bool TBuildConfigurations::GetPlatformAvailable(std::string_view platform) {
    return FProject && PlatformManager().PlatformAvailable(platform, FProject->GetPersonality());
}

TStrings TBuildConfigurations::GetSupportedPlatforms() {
    TStrings names;
    for (const TPlatformInfo& platform : FPlatforms)
        names.push_back(platform.Name);
    return names;
}

void TBuildConfigurations::SetPlatformSupported(std::string_view platform, bool supported) {
    // Removing a platform drops its enabled state and profile as well. Adding one that is already
    // listed changes nothing, so its settings survive.
    if (!supported)
        std::erase_if(FPlatforms, [&](const TPlatformInfo& each) { return each.Name == platform; });
    else if (!FindPlatform(platform))
        FPlatforms.push_back({std::string(platform)});
}

TStrings TBuildConfigurations::GetEnabledPlatforms() {
    TStrings names = GetSupportedPlatforms();
    std::erase_if(names, [&](const std::string& name) { return !GetPlatformEnabled(name); });
    return names;
}

bool TBuildConfigurations::GetPlatformEnabled(std::string_view platform) {
    const TPlatformInfo* info = FindPlatform(platform);
    return info && info->Enabled;
}

void TBuildConfigurations::SetPlatformEnabled(std::string_view platform, bool enabled) {
    TPlatformInfo* info = FindPlatform(platform);
    if (!info)
        throw EPlatformNotSupported(platform);
    if (info->Enabled == enabled)
        return;
    // The platform is known to be enabled here, so a count of one means it is the last.
    if (!enabled && GetEnabledPlatforms().size() < 2)
        throw Exception(Format("Cannot disable platform \"%s\". At least one platform must be enabled.", platform));
    info->Enabled = enabled;
    // The flag is already cleared, so the list no longer contains this platform and its last entry
    // is another one. The check above ensures that there is one.
    if (!enabled && platform == GetActivePlatform())
        SetActivePlatform(GetEnabledPlatforms().back());
    Modified();
}

std::string TBuildConfigurations::GetPlatformProfile(std::string_view platform) {
    // A stored profile comes first, then the default of the remote profile service; an empty
    // result means that there is neither.
    if (const TPlatformInfo* info = FindPlatform(platform); info && !info->Profile.empty())
        return info->Profile;
    auto profiles = Service<IOTARemoteProfileServices>();
    auto standard = profiles ? profiles->GetDefaultProfile(platform) : nullptr;
    return standard ? standard->GetName() : "";
}

bool TBuildConfigurations::UsingDefaultProfile(std::string_view platform) {
    const TPlatformInfo* info = FindPlatform(platform);
    // An empty stored profile is not enough: the platform must be supported and a default must
    // exist.
    return info && info->Profile.empty() && !GetPlatformProfile(platform).empty();
}

void TBuildConfigurations::SetPlatformProfile(std::string_view platform, std::string_view profileName) {
    TPlatformInfo* info = FindPlatform(platform);
    auto profiles = Service<IOTARemoteProfileServices>();
    // An unsupported platform or a missing service is passed over without an error, unlike in
    // SetPlatformEnabled, which throws.
    if (!info || !profiles)
        return;
    if (profileName.empty())
        return info->Profile.clear();

    const auto standard = profiles->GetDefaultProfile(platform);
    const auto named = profiles->FindProfile(profileName);
    // An unknown name falls back to the default profile, and the exception follows only if the
    // platform has no default either.
    const auto profile = named ? named : standard;
    if (!profile)
        throw Exception(Format("Unknown profile: \"%s\".", profileName));
    if (!SameText(profile->GetPlatform(), platform))
        throw Exception(
            Format("Cannot assign %s profile \"%s\" to %s platform.", profile->GetPlatform(), profileName, platform));
    // The default is stored as an empty string, so the platform follows if another profile becomes
    // the default later.
    info->Profile = standard && SameText(profile->GetName(), standard->GetName()) ? "" : profileName;
}

}  // namespace tavrin
