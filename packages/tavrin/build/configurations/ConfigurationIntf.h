#pragma once

#include "base/Errors.h"
#include "base/Event.h"
#include "plugin-api/ProjectOptions.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"

inline namespace tessel {
struct IXMLNode;
}
inline namespace dravel {
struct IOTAProject;
}

/// A project's build configurations and the option sets that they share. Main thread only.
namespace tavrin {

struct IBuildConfiguration;
struct ICustomProject;
struct ILocalOverride;
struct IMSProjectFile;
struct IOptionSet;
struct IOTAProjectOption;

using TConfigurationArray = std::vector<Ref<IBuildConfiguration>>;
using TOptionSetArray = std::vector<Ref<IOptionSet>>;
using TLocalOverrideArray = std::vector<Ref<ILocalOverride>>;

inline constexpr char sBaseConfigName[] = "Base";
inline constexpr char sDebug[] = "Debug";
inline constexpr char sRelease[] = "Release";
inline constexpr char sConfiguration[] = "Configuration";
inline constexpr char sBuildConfigurations[] = "Build Configurations";
inline constexpr char sAddCaption[] = "New Build Configuration";
inline constexpr char sAddOptionsetCaption[] = "New Option Set";
inline constexpr char sAddPrompt[] = "Enter a name for the new build configuration:";
inline constexpr char sFoundDuplicate[] =
    "Project \"%s\" already has a configuration named \"%s\".\r\n"
    "The new configuration will not be added. Continue adding \"%s\" to remaining projects?";
inline constexpr char sFoundDuplicateSingleProject[] =
    "Project \"%s\" already has a configuration named \"%s\".\r\nThe new configuration will not be added.";

struct EDuplicateConfiguration : Exception {
    explicit EDuplicateConfiguration(std::string_view name);
};
struct EUnknownConfiguration : Exception {
    explicit EUnknownConfiguration(std::string_view name);
};
struct ERequiresListArgument : Exception {
    explicit ERequiresListArgument(std::string_view option);
};
struct EInvalidOptionValue : Exception {
    EInvalidOptionValue(std::string_view option, std::string_view reason);
};
struct EMergeNotAllowed : Exception {
    explicit EMergeNotAllowed(std::string_view option);
};

/// What copying does with the destination's entries: drops all, overwrites those of the same name, or keeps all.
enum class TPropertyAssignType { ReplaceAll, ReplaceExisting, Preserve };

/// One PropertyGroup element of a project file, in memory.
struct IPropertyGroup : virtual IOTAPropertyValues {
    virtual std::string GetGroupCondition() = 0;
    virtual void SetGroupCondition(std::string_view condition) = 0;
    /// Of one property, which must exist to get one.
    virtual std::string GetCondition(std::string_view name) = 0;
    virtual void SetCondition(std::string_view name, std::string_view condition) = 0;
    virtual void WriteEmptyValue(std::string_view name) = 0;
    virtual void AssignTo(IPropertyGroup& dest, TPropertyAssignType assignType) = 0;
    virtual void MarkModified() = 0;

    /// From the first group with that condition, by default its own.
    virtual void Load(IMSProjectFile& projectFile, std::string_view condition = {}) = 0;
    /// In the place of all that the groups with its condition hold.
    virtual void Save(IMSProjectFile& projectFile) = 0;
};

/// A configuration, or its part for one platform or one file. A parent keeps all of these alive.
struct IBuildConfiguration : virtual IPropertyGroup, virtual IOTABuildConfiguration {
    virtual bool IsOverride(std::string_view name) = 0;
    virtual void RemoveOverride(std::string_view name) = 0;
    /// Leaves out references, and the options that are no defaults.
    virtual void SaveAsDefaults(IMSProjectFile& projectFile) = 0;

    virtual Ref<IBuildConfiguration> GetParent() = 0;
    virtual void SetParent(const Ref<IBuildConfiguration>& parent) = 0;
    virtual TConfigurationArray GetChildren() = 0;
    /// In a project with several platforms only a platform's part is ever active.
    virtual bool GetActive() = 0;
    virtual void Delete(bool confirm) = 0;

    /// Empty unless it is a platform's part.
    virtual std::string GetPlatform() = 0;
    /// Made on demand. For an empty platform, the configuration itself.
    virtual Ref<IBuildConfiguration> GetPlatformConfiguration(std::string_view platform) = 0;
    /// Copies the values.
    virtual void SetPlatformConfiguration(std::string_view platform, IBuildConfiguration& values) = 0;

    /// Made on demand. File names are absolute.
    virtual Ref<ILocalOverride> GetLocalOverride(std::string_view fileName) = 0;
    /// Null removes it.
    virtual void SetLocalOverride(std::string_view fileName, const Ref<ILocalOverride>& local) = 0;
    virtual bool HasLocalOverride(std::string_view fileName) = 0;
    virtual TLocalOverrideArray GetLocalOverrides() = 0;

    /// The last one has the first say.
    virtual TOptionSetArray GetReferences() = 0;
    virtual bool HasOptionSets() = 0;
    virtual bool HasReference(const Ref<IOptionSet>& optionSet) = 0;
    /// A negative index appends. One that it has already changes places with that at the index.
    virtual void AddReference(const Ref<IOptionSet>& optionSet, int index = -1) = 0;
    virtual void RemoveReference(const Ref<IOptionSet>& optionSet, bool confirm) = 0;
};

struct ILocalOverride : virtual IBuildConfiguration {
    virtual std::string ParentKey() = 0;
    virtual std::string GetTargetFilename() = 0;
    virtual void SetTargetFilename(std::string_view fileName) = 0;
};

/// Values in a file of their own. It has no parent and takes no defaults; its name and key are its file name.
struct IOptionSet : virtual IBuildConfiguration {
    virtual std::string GetFilename() = 0;
    /// As the project's file has it.
    virtual std::string RelativeFilename(ICustomProject& project) = 0;
    virtual std::string GetImportCondition(ICustomProject& project, const Ref<IBuildConfiguration>& config) = 0;
    /// By the configuration or one of its ancestors; without one, by any.
    virtual bool IsReferencedBy(ICustomProject& project, const Ref<IBuildConfiguration>& config = {}) = 0;

    virtual std::string GetPersonality() = 0;
    virtual void SetPersonality(std::string_view personality) = 0;
    virtual std::string GetPersonalityVersion() = 0;
    virtual void SetPersonalityVersion(std::string_view version) = 0;

    /// Takes its values from the text. One that cannot be read leaves them, and makes it invalid.
    virtual void SetContents(std::string_view xml) = 0;
    /// An invalid one is never saved.
    virtual bool IsValid() = 0;
    virtual std::string IfNotValidWhy() = 0;
    virtual void SaveToFile() = 0;
};

/// Opens the options dialog.
struct IEditConfiguration : virtual IInterface {
    virtual void EditConfiguration(const Ref<IBuildConfiguration>& config) = 0;
    virtual void EditLocalConfiguration(const Ref<IBuildConfiguration>&, std::string_view /*fileName*/) {}
};

/// Hears nothing while the project loads. An item is a configuration, or an option set that its parent refers to.
struct IConfigurationNotifier : virtual IInterface {
    using TConfig = const Ref<IBuildConfiguration>&;

    virtual void ActiveChanged(TConfig /*oldActive*/, TConfig /*newActive*/) {}
    virtual void ItemAdded(TConfig /*item*/, TConfig /*parent*/, int /*index*/) {}
    /// Two of the configuration's option sets changed places.
    virtual void ItemMoved(TConfig /*config*/, int /*oldIndex*/, int /*newIndex*/) {}
    virtual void ItemRemoved(TConfig /*item*/, TConfig /*parent*/) {}
    virtual void ItemRenamed(TConfig /*config*/, std::string_view /*oldName*/, std::string_view /*newName*/) {}
    virtual void OptionValueChanged(TConfig /*config*/, const Ref<IOTAProjectOption>&) {}
    virtual void NotifierDestroyed() {}
};

/// All the configurations and platforms of one project. Names of configurations ignore case.
struct IProjectBuildConfigurations : virtual IActiveBuildTarget {
    virtual Ref<ICustomProject> GetProject() = 0;
    virtual int AddNotifier(Ref<IConfigurationNotifier> notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;

    // Configurations

    virtual Ref<IBuildConfiguration> GetBaseConfiguration() = 0;
    /// With a platform, in a project that supports several, that platform's part. Null when there is none.
    virtual Ref<IBuildConfiguration> GetConfiguration(std::string_view nameOrKey, std::string_view platform = {}) = 0;
    /// The base first, then in the order of adding.
    virtual TConfigurationArray GetGlobalConfigurations() = 0;
    virtual TStrings GetNames() = 0;
    /// Without a parent it goes under the base. Throws EInvalidToken or EDuplicateConfiguration.
    virtual Ref<IBuildConfiguration> AddConfiguration(std::string_view name,
                                                      const Ref<IBuildConfiguration>& parent) = 0;
    /// With its children. Throws for the base.
    virtual void Remove(const Ref<IBuildConfiguration>& config, bool confirm) = 0;
    /// "Debug1" for "Debug", or the first such name that is free.
    virtual std::string UniqueName(std::string_view base) = 0;
    virtual Ref<IBuildConfiguration> GetActiveConfiguration() = 0;
    /// Throws EUnknownConfiguration.
    virtual void SetActiveConfiguration(std::string_view name) = 0;

    // The options of single files, in a project that has such

    virtual Ref<ILocalOverride> GetLocalConfiguration(std::string_view fileName, std::string_view configName) = 0;
    virtual TLocalOverrideArray GetLocalConfigurations(std::string_view fileName) = 0;
    virtual void RemoveLocalOverrides(std::string_view fileName) = 0;

    // Platforms

    virtual std::string GetActivePlatform() = 0;
    /// Ignores one that is unknown. During a build in the background, the user is asked to stop it, and the platform
    /// changes once its thread has ended.
    virtual void SetActivePlatform(std::string_view platform) = 0;
    /// Whether the project's personality has a compiler for it.
    virtual bool GetPlatformAvailable(std::string_view platform) = 0;
    virtual TStrings GetSupportedPlatforms() = 0;
    virtual bool GetPlatformSupported(std::string_view platform) = 0;
    virtual void SetPlatformSupported(std::string_view platform, bool supported) = 0;
    virtual TStrings GetEnabledPlatforms() = 0;
    virtual bool GetPlatformEnabled(std::string_view platform) = 0;
    /// Throws for one that is not supported, and for the last that is enabled.
    virtual void SetPlatformEnabled(std::string_view platform, bool enabled) = 0;
    virtual std::string GetPlatformProfile(std::string_view platform) = 0;
    virtual void SetPlatformProfile(std::string_view platform, std::string_view profile) = 0;
    virtual bool UsingDefaultProfile(std::string_view platform) = 0;

    // Changes

    virtual bool GetIsModified() = 0;
    virtual void Modified() = 0;
    /// Notes that the project has changed since it was compiled.
    virtual void MarkProjectModified() = 0;
    virtual void MarkModifiedForRebuild() = 0;

    // Loading and saving. Groups and imports that the IDE did not write are left as they are.

    virtual void Load(IMSProjectFile& projectFile) = 0;
    virtual void Save(IMSProjectFile& projectFile, bool asDefaults = false) = 0;
    /// These two keep a whole project file as a child of the node.
    virtual void Load(const IXMLNode& node) = 0;
    virtual void SaveAsDefaults(IXMLNode& node) = 0;
    /// Adds an item for each configuration to the project's file, or to another that takes its items.
    virtual void SaveConfigurationItems(IMSProjectFile& projectFile) = 0;
};

/// Null without a project, or for one whose options have none.
Ref<IProjectBuildConfigurations> ConfigurationsOf(const Ref<ICustomProject>& project);

}  // namespace tavrin
