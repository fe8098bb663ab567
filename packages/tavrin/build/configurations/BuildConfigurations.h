/*
 * Declares the owner of a project's build configurations and platforms, which serves both the
 * project and the configurations it holds. Configurations report their changes through the Item
 * methods and OptionValueChanged, and these lead to the modified flag and the notifiers. Load and
 * Save exchange the state with an MSBuild project file or an XML node, and FLoading keeps loading
 * from counting as a change. The base configuration is made in AfterConstruction, so most lookups
 * need an object whose construction is complete.
 */
#pragma once

#include "base/FlagSet.h"
#include "base/NotifierList.h"
#include "plugin-api/Modules.h"
#include "plugin-api/NotifierSlot.h"
#include "tavrin/build/configurations/BuildConfiguration.h"

namespace tavrin {

struct TConfigurationGroup;

// Without LocalOverrides, GetLocalConfiguration returns null and GetLocalConfigurations an empty
// list, and so removing or renaming a file changes no options.
enum class TConfigManagerOption { LocalOverrides };
using TConfigManagerOptions = TFlagSet<TConfigManagerOption>;

// Filled with brace lists such as {name}, which rely on the defaults here and on the order of the
// members.
struct TPlatformInfo {
    std::string Name;
    bool Enabled = true;
    /// Empty for the platform's default one.
    std::string Profile;
};

/// Made with New by a project's options, which answer for it. Without a project it carries the defaults for new ones.
class TBuildConfigurations : public virtual IConfigurationOwner {
public:
    /// Supports the platforms that the creator names, if it is an IProjectPlatformCreator, else all that are available.
    TBuildConfigurations(std::string_view personality, const Ref<ICustomProject>& project,
                         const Ref<IInterface>& creator = {}, TConfigManagerOptions options = {});

    Ref<ICustomProject> GetProject() override;
    // The returned index is the one to give to RemoveNotifier.
    int AddNotifier(Ref<IConfigurationNotifier> notifier) override { return FNotifiers.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { FNotifiers.Remove(index); }

    // Needs a filled FItems. Remove refuses the base, so once made it stays at the front.
    Ref<IBuildConfiguration> GetBaseConfiguration() override { return FItems.front(); }
    Ref<IBuildConfiguration> GetConfiguration(std::string_view nameOrKey, std::string_view platform = {}) override;
    // The result is an array of its own, so configurations can be added or removed while a caller
    // goes through it.
    TConfigurationArray GetGlobalConfigurations() override { return FItems; }
    TStrings GetNames() override;
    Ref<IBuildConfiguration> AddConfiguration(std::string_view name, const Ref<IBuildConfiguration>& parent) override;
    void Remove(const Ref<IBuildConfiguration>& config, bool confirm) override;
    std::string UniqueName(std::string_view base) override;
    Ref<IBuildConfiguration> GetActiveConfiguration() override;
    std::string GetActiveConfigurationName() override;
    void SetActiveConfiguration(std::string_view name) override;

    Ref<ILocalOverride> GetLocalConfiguration(std::string_view fileName, std::string_view configName) override;
    TLocalOverrideArray GetLocalConfigurations(std::string_view fileName) override;
    void RemoveLocalOverrides(std::string_view fileName) override;

    std::string GetActivePlatform() override;
    void SetActivePlatform(std::string_view platform) override;
    bool GetPlatformAvailable(std::string_view platform) override;
    TStrings GetSupportedPlatforms() override;
    // Supported means listed in FPlatforms, be it enabled or not. Whether the platform is
    // available is a separate question, answered by GetPlatformAvailable.
    bool GetPlatformSupported(std::string_view platform) override { return FindPlatform(platform); }
    void SetPlatformSupported(std::string_view platform, bool supported) override;
    TStrings GetEnabledPlatforms() override;
    bool GetPlatformEnabled(std::string_view platform) override;
    void SetPlatformEnabled(std::string_view platform, bool enabled) override;
    std::string GetPlatformProfile(std::string_view platform) override;
    void SetPlatformProfile(std::string_view platform, std::string_view profile) override;
    bool UsingDefaultProfile(std::string_view platform) override;

    bool GetIsModified() override { return FModified; }
    // Can only set the flag, and not while loading. Load and a completed Save clear it.
    void Modified() override { FModified |= !FLoading; }
    void MarkProjectModified() override;
    void MarkModifiedForRebuild() override;

    void Load(IMSProjectFile& projectFile) override;
    // With asDefaults each configuration writes itself through its SaveAsDefaults instead of Save;
    // the rest of the work is the same.
    void Save(IMSProjectFile& projectFile, bool asDefaults = false) override;
    void Load(const IXMLNode& node) override;
    void SaveAsDefaults(IXMLNode& node) override;
    void SaveConfigurationItems(IMSProjectFile& projectFile) override;

    // For the configurations

    void ValidateName(std::string_view name, TConfig renamed = {}) override;
    void ItemAdded(TConfig item, TConfig parent, int index) override;
    void ItemMoved(TConfig config, int oldIndex, int newIndex) override;
    void ItemRemoved(TConfig item, TConfig parent) override;
    void ItemRenamed(TConfig config, std::string_view oldName, std::string_view newName) override;
    void OptionValueChanged(TConfig config, const Ref<IOTAProjectOption>& option) override;
    Ref<IOptionSet> OpenOptionSet(std::string_view fileName) override;

protected:
    void AfterConstruction() override;
    void BeforeDestruction() override;

private:
    class TProjectNotifier;

    Ref<IBuildConfiguration> FindByKey(std::string_view key) const;
    std::string UniqueKey();
    Ref<IBuildConfiguration> DoAdd(std::string_view name, std::string_view key, TConfig parent);
    void InternalRemove(Ref<IBuildConfiguration> config);
    void RenameLocalOverrides(std::string_view oldName, std::string_view newName);
    void SelectionChanged();
    // The body is in BuildConfigurations.cpp, so only code there can use it. Loading reaches it by
    // way of DoAdd and ItemAdded.
    template <class F>
    void Notify(F call);
    TPlatformInfo* FindPlatform(std::string_view platform);

    // The array grows by one entry for each group and lets later groups find their parents,
    // including parts that are not in FItems.
    void LoadGroup(IMSProjectFile& projectFile, const TConfigurationGroup& group, TConfigurationArray& loaded);
    void LoadActiveConfiguration(IMSProjectFile& projectFile);
    void LoadPlatforms(ICustomProject& project);
    void CollectForSaving(TConfig config, TConfigurationArray& all);
    // False if the project has no place to store the platforms, and then Save does not clear
    // FModified.
    bool SavePlatforms(ICustomProject& project);

    // Empty for the object that carries the defaults, and cleared by TProjectNotifier when the
    // project goes, so it is tested before use.
    TWeak<ICustomProject> FProject;
    TNotifierSlot<IOTAModule> FProjectNotifier;
    TConfigManagerOptions FOptions;
    /// The base first. Parts for platforms and files are not among them.
    TConfigurationArray FItems;
    // The order matters: GetActivePlatform may fall back to the first enabled entry, while
    // SetPlatformEnabled moves on to the last one.
    std::vector<TPlatformInfo> FPlatforms;
    // A name, not a key. ItemRenamed and InternalRemove keep it pointing to an existing
    // configuration.
    std::string FActiveCfg = sBaseConfigName;
    // May be empty or name a platform that is not available. Read it through GetActivePlatform,
    // which replaces such a value.
    std::string FActivePlatform;
    TNotifierList<IConfigurationNotifier> FNotifiers;
    // The number last used by UniqueKey, which raises it before each try, so the first key is
    // Cfg_1.
    int FKeyIndex = 0;
    // True for the duration of Load. It silences Notify, Modified and the marks on the project,
    // and lets SetActivePlatform skip the wait for a background build.
    bool FLoading = false;
    bool FModified = false;
};

/// "Application", "Console", "Library", "Package" or "StaticLibrary"; empty while the project's source is not valid.
std::string GetAppTypeString(ICustomProject& project);
/// "Tessel", "Corvin" or "None"; empty likewise.
std::string GetFrameworkType(ICustomProject& project);

}  // namespace tavrin
