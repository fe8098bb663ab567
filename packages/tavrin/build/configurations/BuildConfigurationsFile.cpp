/*
 * Moves build configurations and platforms between memory and the project file. Loading goes
 * through the configuration groups in order, finds or creates the configuration for each, then
 * settles the active configuration and the platforms. Saving flattens the tree so that parents
 * precede what inherits from them, writes it to a scratch project and exchanges the groups of the
 * real file for the result. The order is a condition for reading the file back, because a group
 * whose parent has not been loaded is attached to the base.
 */
#include "tavrin/build/configurations/BuildConfigurations.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Scope.h"
#include "base/xml/XmlDocument.h"
#include "plugin-api/Modules.h"
#include "plugin-api/Platforms.h"
#include "tavrin/build/configurations/ConfigurationLayout.h"
#include "tavrin/projects/code/ProjectUpdaters.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/xml/MSBProjectWrapper.h"
#include "tavrin/projects/xml/MSProjectFile.h"

namespace tavrin {
namespace {

/// Projects written before this machine's platform had its own name called it "Win32", which nothing builds here.
std::string StoredPlatformName(const std::string& name) {
    return name == cWin32Platform ? std::string(cLinux64Platform) : name;
}

// Shared by LoadPlatforms and SavePlatforms, which must agree on the name to find the same
// section.
constexpr char PlatformsSection[] = "Platforms";

TPlatformInfo ReadPlatform(const IXMLNode& node) {
    // Text that is missing or not a boolean counts as enabled, so only an explicit false value
    // disables a platform.
    return {node.Attribute("value"), TryStrToBool(Trim(node.Text())).value_or(true), node.Attribute("Profile")};
}

void WritePlatform(IXMLNode& section, const TPlatformInfo& platform) {
    auto node = section.AddTextChild("Platform", platform.Enabled ? "True" : "False");
    node->SetAttribute("value", platform.Name);
    node->SetAttribute("Profile", platform.Profile);
}

}  // namespace

// Loading

void TBuildConfigurations::Load(IMSProjectFile& projectFile) {
    // The flag is restored when the scope ends, also if a group throws, so a failed load does not
    // leave the object silent for good.
    TScopedValue loading(FLoading, true);
    FModified = false;
    TConfigurationArray loaded;
    // FItems is not emptied first: a group whose key is already present loads into the existing
    // configuration.
    for (const TConfigurationGroup& group : FindConfigurationGroups(projectFile))
        LoadGroup(projectFile, group, loaded);
    // Comes after the groups, since the stored name can be resolved only once the configurations
    // exist.
    LoadActiveConfiguration(projectFile);
    if (FProject)
        LoadPlatforms(*FProject);
}

void TBuildConfigurations::Load(const IXMLNode& node) {
    // The configurations sit in a whole Project element below the node, as SaveAsDefaults puts
    // them there. Without that element the current state is kept.
    if (auto stored = node.FindChild("Project"))
        Load(*ProjectCreateFromXml({}, {}, stored->Xml()));
}

void TBuildConfigurations::LoadGroup(IMSProjectFile& projectFile, const TConfigurationGroup& group,
                                     TConfigurationArray& loaded) {
    // Looks among the groups read so far, which include parts for platforms, and settles for the
    // base if the key is unknown.
    auto findLoaded = [&](std::string_view key) {
        auto found = std::ranges::find(loaded, key, &IBuildConfiguration::Key);
        return found == loaded.end() ? GetBaseConfiguration() : *found;
    };
    Ref<IBuildConfiguration> config;
    // The file name is tested before the platform, because options of a file can belong to a
    // platform's part: the group's key then leads to that part.
    if (!group.FileName.empty()) {
        const std::string fileName = FromStoredFileName(FProject ? FProject->GetFileName() : "", group.FileName);
        config = findLoaded(group.Key)->GetLocalOverride(fileName);
    } else if (!group.Platform.empty()) {
        // A platform's part is taken from its parent configuration and gets no entry of its own in
        // FItems.
        config = findLoaded(group.ParentKey)->GetPlatformConfiguration(group.Platform);
    } else if (config = FindByKey(group.Key); !config) {
        // DoAdd checks the name, so two groups with different keys but the same name end the load
        // with an exception.
        config = DoAdd(group.Name, group.Key, findLoaded(group.ParentKey));
    }
    config->Load(projectFile, group.ValueCondition);
    // Recorded after loading, so that the groups that follow can use it as their parent.
    loaded.push_back(config);
}

void TBuildConfigurations::LoadActiveConfiguration(IMSProjectFile& projectFile) {
    // Save writes the name as Config; Configuration is read only if that is empty.
    std::string name = projectFile.GetGlobalProperty("Config").Value;
    if (name.empty())
        name = projectFile.GetGlobalProperty("Configuration").Value;
    auto active = GetConfiguration(name);
    if (!active) {
        // If the stored name fits nothing, the first child of the base is preferred, and the base
        // itself is used only when it has no children.
        const TConfigurationArray children = GetBaseConfiguration()->GetChildren();
        active = children.empty() ? GetBaseConfiguration() : children.front();
    }
    FActiveCfg = active->GetName();
}

void TBuildConfigurations::LoadPlatforms(ICustomProject& project) {
    const auto section = GetProjectStorageNode(&project, PlatformsSection, false);
    if (section) {
        // The stored list replaces the one from the constructor entirely.
        FPlatforms.clear();
        for (const auto& node : section->ChildNodes())
            if (TPlatformInfo platform = ReadPlatform(*node); !platform.Name.empty()) {
                platform.Name = StoredPlatformName(platform.Name);
                // Two entries can end up with one name once the old one is translated; the first
                // wins and the second is dropped.
                if (!FindPlatform(platform.Name))
                    FPlatforms.push_back(std::move(platform));
            }
    }
    if (!section || FPlatforms.empty()) {
        // Added first, so that the lookup on the next line finds an entry, which is then reset to
        // enabled with the default profile. If there was no section, the other platforms from the
        // constructor stay.
        SetPlatformSupported(cLinux64Platform, true);
        *FindPlatform(cLinux64Platform) = {cLinux64Platform};
        FActivePlatform = cLinux64Platform;
    } else if (auto ownFile = project.GetMSProjectFile()) {
        // Stored as read, even if empty; GetActivePlatform replaces it on demand if it is not
        // available.
        FActivePlatform = StoredPlatformName(ownFile->GetGlobalProperty("Platform").Value);
    }
}

// Saving

/// In the order of the file: what inherits comes after what it inherits from.
void TBuildConfigurations::CollectForSaving(TConfig config, TConfigurationArray& all) {
    all.push_back(config);
    // Only a configuration without a platform goes on to parts and children, which ends the
    // recursion at the parts. With one part and a child Debug the order is Base, the part of Base,
    // Debug, then the file options of Base.
    if (config->GetPlatform().empty()) {
        // Only supported platforms are visited, and a part is left out if it has neither values
        // nor options for files.
        for (const TPlatformInfo& platform : FPlatforms)
            if (auto part = config->GetPlatformConfiguration(platform.Name);
                !part->IsEmpty() || !part->GetLocalOverrides().empty())
                CollectForSaving(part, all);
        for (const auto& child : config->GetChildren())
            CollectForSaving(child, all);
    }
    // Options of files come last because loading looks up their configuration by its key, which
    // must have been read by then.
    std::ranges::copy(config->GetLocalOverrides(), std::back_inserter(all));
}

void TBuildConfigurations::Save(IMSProjectFile& projectFile, bool asDefaults) {
    TConfigurationArray all;
    CollectForSaving(GetBaseConfiguration(), all);
    const auto written = ProjectCreate({});
    // The definitions are written for all configurations before any values, and also for those
    // without values. Options of files have no definition group.
    for (const auto& config : all)
        if (!Supports<ILocalOverride>(config))
            WriteDefinitionGroup(*written, *config);
    for (const auto& config : all)
        if (!config->IsEmpty())
            asDefaults ? config->SaveAsDefaults(*written) : config->Save(*written);

    projectFile.SetGlobalProperty(sBaseConfigName, "True");
    // The condition makes the stored name a default: a Config that is already set when MSBuild
    // reaches this property, say from the environment, stays in force.
    projectFile.SetGlobalProperty("Config", FActiveCfg, false, "'$(Config)'==''");
    ReplaceConfigurationGroups(projectFile, *written);

    // If the platforms could not be stored, FModified is left as it was, so pending changes go on
    // being reported.
    if (FProject && !SavePlatforms(*FProject))
        return;
    if (auto project = Supports<IMSBuildProject>(FProject); project && NativeMSBuildProjects())
        for (const std::string& file : project->RequiredImports())
            projectFile.EnsureImport(file, ImportCondition({}, file));
    FModified = false;
}

void TBuildConfigurations::SaveAsDefaults(IXMLNode& node) {
    const auto projectFile = ProjectCreate({});
    Save(*projectFile, true);
    // The root element of the scratch project is copied below the node, where the Load for nodes
    // looks for it.
    node.AddCopy(*LoadXMLData(projectFile->GetXml())->DocumentElement());
}

bool TBuildConfigurations::SavePlatforms(ICustomProject& project) {
    auto section = GetProjectStorageNode(&project, PlatformsSection, false);
    // A missing section is created only if the project is a module; otherwise the method ends with
    // false.
    if (auto module = Supports<IOTAModule>(&project); module && !section)
        section = AddAdditionalNode(*module, PlatformsSection, false);
    if (!section)
        return false;
    // Emptied first, so platforms that are no longer supported vanish from the file.
    section->Clear();
    for (const TPlatformInfo& platform : FPlatforms)
        WritePlatform(*section, platform);

    if (auto ownFile = project.GetMSProjectFile()) {
        ownFile->SetGlobalProperty("Platform", GetActivePlatform());
        // There is one Profile property for each platform, and its condition picks the right one:
        // for a platform named Foo it reads '$(Platform)'=='Foo'.
        for (const TPlatformInfo& platform : FPlatforms)
            ownFile->SetGlobalProperty("Profile", platform.Profile, false,
                                       Format("'$(Platform)'=='%s'", platform.Name));
        ownFile->SetGlobalProperty("AppType", GetAppTypeString(project));
        ownFile->SetGlobalProperty("FrameworkType", GetFrameworkType(project));
    }
    return true;
}

void TBuildConfigurations::SaveConfigurationItems(IMSProjectFile& projectFile) {
    if (!FProject)
        return;
    for (const auto& config : FItems) {
        projectFile.BeginWriteItem("BuildConfiguration", config->GetName());
        // Closes the item at the end of each pass, also when the continue below is taken or a
        // write throws.
        TFinally release([&] { projectFile.EndWriteItem(); });
        projectFile.WriteMetadata("Key", config->Key());
        if (!NativeMSBuildProjects())
            continue;
        // The base has no parent, so its item carries no such entry.
        if (auto parent = config->GetParent())
            projectFile.WriteMetadata(CfgParentProperty, parent->Key());
        TStrings files;
        for (const auto& optionSet : config->GetReferences())
            files.push_back(optionSet->RelativeFilename(*FProject));
        // Joins the option sets the configuration refers to, relative to the project: two files
        // give a text like a.optset;b.optset.
        if (!files.empty())
            projectFile.WriteMetadata("DependentOn", Join(files, ";"));
    }
}

std::string GetAppTypeString(ICustomProject& project) {
    auto updater = Supports<IProjectUpdater>(&project);
    // A project without an updater or with source that is not valid counts as Unknown, which ends
    // in the default branch and an empty string.
    switch (updater && updater->SourceIsValid() ? updater->GetModuleTarget() : TModuleTarget::Unknown) {
        case TModuleTarget::Program: return "Application";
        case TModuleTarget::Library: return "Library";
        case TModuleTarget::Package: return "Package";
        case TModuleTarget::ConsoleApp: return "Console";
        case TModuleTarget::StaticLibrary: return "StaticLibrary";
        default: return {};
    }
}

std::string GetFrameworkType(ICustomProject& project) {
    auto withForms = Supports<IProject>(&project);
    auto updater = Supports<IProjectUpdater>(&project);
    // Empty means that the framework cannot be told, as opposed to None, which is the answer for a
    // designer type other than the two below.
    if (!withForms || !updater || !updater->SourceIsValid())
        return {};
    const std::string designer = withForms->GetDesignerType();
    return SameText(designer, "sfm") ? "Tessel" : SameText(designer, "cfm") ? "Corvin" : "None";
}

}  // namespace tavrin
