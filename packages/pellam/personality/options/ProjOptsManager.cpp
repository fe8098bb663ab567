#include "pellam/personality/options/ProjOptsManager.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "base/xml/XmlIniFile.h"
#include "pellam/personality/nodes/PkgEditors.h"
#include "pellam/personality/options/OptionsFile.h"
#include "plugin-api/Modules.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Services.h"
#include "tavrin/build/Compiler.h"
#include "tavrin/build/configurations/BuildConfigurations.h"
#include "tavrin/build/events/BuildEventIntf.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/debugger/DebuggerProjectOptions.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"
#include "tavrin/projects/groups/DefaultProject.h"
#include "tavrin/projects/project/ProjectEvents.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tavrin/services/CompileEvents.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/modules/Creators.h"
#include "tavrin/services/packages/PakMgr.h"

namespace pellam {
namespace {

constexpr char DefaultOutputDir[] = ".\\$(Config)\\$(Platform)";

int DefaultSaveCount = 0;

bool UsesMSBuild(const Ref<IProject>& project) {
    const auto custom = Supports<ICustomProject>(project);
    return custom && custom->GetSupportMSBuild();
}

}  // namespace

TProjOptsManager::TProjOptsManager(const Ref<IProject>& project, std::string_view fileName,
                                   const Ref<IProjectCreator>& creator, std::string_view personality)
    : FProject(project),
      FPersonality(project ? As<ICustomProject>(project)->GetPersonality() : std::string(personality)),
      FOptionFileName(OptionFileNameOf(fileName)),
      FFileIsOptionFile(SameFileName(FOptionFileName, fileName)),
      FNoCreator(!creator),
      FConfigurations(New<TBuildConfigurations>(sSarvikPersonality, Supports<ICustomProject>(project), creator)),
      FCompilerOptions(std::make_unique<TCompilerOptions>(FConfigurations->GetBaseConfiguration())),
      FDebuggerOptions(New<TDebuggerProjectOptions>()) {}

TProjOptsManager::~TProjOptsManager() = default;

void TProjOptsManager::AfterConstruction() {
    // How the program starts is the project's: it asks to be saved, and is copied for recovery, as for any change.
    FDebuggerOptions->Changed.Add(this, [this] {
        Modified = true;
        if (const auto project = Supports<IOTAProject>(Project()))
            project->MarkModified();
    });
    if (!HasStoredOptions())
        LoadFromDefault();
    for (std::string_view personality : {std::string_view(sSarvikPersonality), std::string_view(sDotNetPersonality)})
        if (const auto trait = PersonalityServices()->FindTrait<ICompilerEnvOptionsTrait>(personality))
            trait->ChangedEvent().Add(this, [this] { ClearCaches(true, true); });
}

std::vector<Ref<IInterface>> TProjOptsManager::Handlers() const {
    const auto module = Supports<IProjectOptionsModule>(FProject);
    return module ? module->GetProjectOptionsHandlers() : std::vector<Ref<IInterface>>();
}

std::shared_ptr<TResFile> TProjOptsManager::ResourceFile() const {
    const auto resource = Supports<IProjectResource>(FProject);
    return resource ? resource->GetResourceFile() : nullptr;
}

std::string TProjOptsManager::OptionFileNameOf(std::string_view projectFileName) const {
    return ChangeFileExt(projectFileName, UsesMSBuild(Project()) ? ".sproj" : ".orvoproj");
}

void TProjOptsManager::Rename(std::string_view projectFileName) {
    FOptionFileName = OptionFileNameOf(projectFileName);
    Modified = true;
}

void TProjOptsManager::BindToBase() {
    FCompilerOptions->SetConfiguration(FConfigurations->GetBaseConfiguration());
}

// Loading

bool TProjOptsManager::HasStoredOptions() const {
    if (!FProject || !FNoCreator)
        return false;
    // A new or imported project is named after its option file before there is one.
    const auto module = Supports<IOTAModule>(FProject);
    return FileExists(FOptionFileName) || (FFileIsOptionFile && module && !module->GetFileSystem().empty());
}

void TProjOptsManager::LoadOptions() {
    if (HasStoredOptions())
        Load();
    else
        LoadFromDefault();
}

void TProjOptsManager::Load() {
    if (!FProject)
        return;
    TXmlIniFile ini(FProject->GetProjectNode());
    if (UsesMSBuild(Project())) {
        FConfigurations->Load(*As<ICustomProject>(FProject)->GetMSProjectFile());
        BindToBase();
        MovePackageOptions(ini, *FCompilerOptions);
        LoadIDEOptions(ini);
    } else {
        LoadFrom(ini, false);
        // What a project of the older form keeps of its configurations, if it was saved here before.
        FConfigurations->Load(*FProject->GetProjectNode());
        BindToBase();
    }
    Modified = false;
}

void TProjOptsManager::LoadIDEOptions(TCustomIniFile& ini) {
    FDebuggerOptions->LoadOptions(ini, FConfigurations->GetSupportedPlatforms());
    VersionInfo.LoadFromIni(ini);
    SendServiceEvent(&IProjectEvents::EvProjectOptionLoad, this, ini, FProject.Get());
    ReadExcludedPackages(ini, ExcludedPackages);
    CustomLoadFrom(ini);
}

void TProjOptsManager::LoadFrom(TCustomIniFile& ini, bool importing) {
    TCompilerOptions base(FConfigurations->GetBaseConfiguration());
    ReadOptionsFile(ini, base);
    LoadIDEOptions(ini);
    if (!importing)
        UpgradeAlignment(ini, base);
    Modified = false;
}

void TProjOptsManager::LoadFromDefault() {
    if (std::exchange(FDefaultsLoaded, true))
        return;
    const auto node = DefaultProject ? DefaultProject->GetPersonalityOptionsNode(FPersonality) : nullptr;
    if (node) {
        TXmlIniFile ini(node);
        LoadFrom(ini, false);
        FConfigurations->Load(*node);
        BindToBase();
    }
    if (node && !node->FindChild("Project")) {
        EnsureConfiguration(sDebug);  // So that it is listed first.
        SetReleaseOptions();
        SetDebugOptions();
        // The base options ask the source what it makes, which takes a parse: once the active configuration is
        // chosen, so that the parse that reads its defines is the one that the project's opening goes on with.
        SetBaseOptions();
    }
    ImportOldOptionsFile();  // Last, or the defaults would replace what it says.
}

void TProjOptsManager::ImportOldOptionsFile() {
    const std::string oldFile = ChangeFileExt(FOptionFileName, ".sof");
    if (!FProject || !SameText(FPersonality, sSarvikPersonality) || !FileExists(oldFile) || FileExists(FOptionFileName))
        return;
    TMemIniFile ini(oldFile);
    ModernizeOptionsFile(ini);
    LoadFrom(ini, true);
}

void TProjOptsManager::CustomLoadFrom(TCustomIniFile& ini) {
    for (const auto& item : Handlers())
        if (const auto handler = Supports<IProjectOptionsHandler>(item))
            handler->LoadFrom(ini);
}

// Saving

void TProjOptsManager::Save() {
    if (!FProject)
        return SaveAsDefault();
    const Ref<IXMLNode> node = FProject->GetProjectNode();
    TXmlIniFile ini(node);
    if (!UsesMSBuild(Project())) {
        // A project of the older form has no MSBuild file: its configurations go into its personality node,
        // as the defaults do, beside the options of its Base configuration.
        if (const auto stored = node->FindChild("Project"))
            node->RemoveChild(stored);
        FConfigurations->SaveAsDefaults(*node);
        TCompilerOptions base(FConfigurations->GetBaseConfiguration());
        WriteOptionsFile(ini, base);
        return SaveTo(ini);
    }
    const auto file = As<ICustomProject>(FProject)->GetMSProjectFile();
    FConfigurations->Save(*file);
    SaveIDEOptions(ini);
    if (const auto buildEvents = Supports<IBuildEventPersistance>(FProject))
        buildEvents->WriteMSB(*file);
    file->SetGlobalProperty("ORMIC_ORMICCompiler", SameText(FPersonality, sSarvikPersonality) ? "ORMIC32" : "ORMICIL");
}

int TProjOptsManager::DefaultSaves() {
    return DefaultSaveCount;
}

void TProjOptsManager::SaveAsDefault() {
    const auto node = DefaultProject ? DefaultProject->GetPersonalityOptionsNode(FPersonality) : nullptr;
    if (!node)
        return;
    ++DefaultSaveCount;
    node->Clear();
    FConfigurations->SaveAsDefaults(*node);
    TXmlIniFile ini(node);
    SaveTo(ini);
    DefaultProject->GetProjectOptions()->Save();
}

void TProjOptsManager::SaveTo(TCustomIniFile& ini) {
    WriteOptionsFileVersion(ini);
    SaveIDEOptions(ini);
}

void TProjOptsManager::SaveIDEOptions(TCustomIniFile& ini) {
    FDebuggerOptions->SaveOptions(ini);
    SendServiceEvent(&IProjectEvents::EvProjectOptionSave, this, ini, FProject.Get());
    VersionInfo.SaveToIni(ini);
    WriteExcludedPackages(ini, ExcludedPackages);
    CustomSaveTo(ini);
    Modified = false;
}

void TProjOptsManager::CustomSaveTo(TCustomIniFile& ini) {
    for (const auto& item : Handlers())
        if (const auto handler = Supports<IProjectOptionsHandler>(item))
            handler->SaveTo(ini);
}

// The configurations of a new project

Ref<IBuildConfiguration> TProjOptsManager::EnsureConfiguration(std::string_view name) {
    const auto existing = FConfigurations->GetConfiguration(name);
    return existing ? existing : FConfigurations->AddConfiguration(name, FConfigurations->GetBaseConfiguration());
}

void TProjOptsManager::SetBaseOptions() {
    const auto base = FConfigurations->GetBaseConfiguration();
    // No unit aliases: the old names lead to units that the local compiler has none of. A project that states
    // them keeps them.
    base->SetValue("ORMIC_ScuOutput", DefaultOutputDir);
    if (!FProject || FProject->GetModuleTarget() != TModuleTarget::Package)
        base->SetValue("ORMIC_ExeOutput", DefaultOutputDir);
}

void TProjOptsManager::SetReleaseOptions() {
    const auto release = EnsureConfiguration(sRelease);
    release->InsertValues("ORMIC_Define", {"RELEASE"});
    release->SetBoolean("ORMIC_DebugInformation", false);
    release->SetBoolean("ORMIC_LocalDebugSymbols", false);
    release->SetValue("ORMIC_SymbolReferenceInfo", "0");
}

void TProjOptsManager::SetDebugOptions() {
    const auto debug = EnsureConfiguration(sDebug);
    debug->InsertValues("ORMIC_Define", {"DEBUG"});
    debug->SetBoolean("ORMIC_Optimize", false);
    debug->SetBoolean("ORMIC_GenerateStackFrames", true);
    if (SameText(FPersonality, sDotNetPersonality)) {
        debug->SetValue("ORMIC_Platform", "x86");
        debug->SetBoolean("ORMIC_DebugInfoInExe", true);
    }
    FConfigurations->SetActiveConfiguration(sDebug);
}

// Effects on the project

bool TProjOptsManager::IsValid() {
    return !FProject || FProject->SourceIsValid();
}

void TProjOptsManager::Initialize(bool) {
    UpdateDllPackageFlags();
}

void TProjOptsManager::UpdateDllPackageFlags() {
    // The first parse of the main source happens here, on the main thread, as the project opens, and the opening's
    // later steps use it as they go: a main source of 20 MB holds the window some 80 ms.
    if (!FProject || !IsValid())
        return;
    const TModuleTarget target = FProject->GetModuleTarget();
    const bool isPackage = target == TModuleTarget::Package;
    FCompilerOptions->Set(opt::GenDll, isPackage || target == TModuleTarget::Library);
    FCompilerOptions->Set(opt::GenPackage, isPackage);
    if (isPackage)
        FCompilerOptions->Set(opt::UsePackages, false);
}

void TProjOptsManager::ReflectCompilerOpts() {
    if (const auto application = Supports<IApplicationProject>(FProject))
        application->ReflectCompilerOptions();
}

void TProjOptsManager::ReflectVersionInfo() {
    const auto resources = ResourceFile();
    if (VersionInfo.IncludeVersionInfo)
        VersionInfo.WriteVerInfo(resources.get());
    else
        TVersionInfo::RemoveVerInfo(resources.get());
}

void TProjOptsManager::ClearCaches(bool unitPathsChanged, bool packagesChanged) {
    const auto project = Supports<ICustomProject>(FProject);
    const auto compiler =
        project ? PlatformManager().GetCompiler(project->GetCurrentPlatform(), FPersonality) : nullptr;
    if (!compiler)
        return;
    compiler->SetCompState(project->GetCompState());
    if (!unitPathsChanged && !packagesChanged)
        return;
    compiler->ClearUnitCache();
    SendServiceEvent(&ICompileEvents::EvCacheCleared);
    if (packagesChanged)
        compiler->ClearPackageCache();
    if (const TProjectStates state = project->GetProjectState(); state.Has(TProjectState::Compiled))
        project->SetProjectState(state | TProjectState::CacheCleared);
    SetBuildStatus({});
}

// Packages

void TPackageProjOptsManager::Initialize(bool newProject) {
    if (const auto project = Project(); project && newProject) {
        project->SetRequiresPackages({"rtl"});
        VersionInfo.IncludeVersionInfo = true;
        if (IsValid())
            ReflectCompilerOpts();
    }
    TProjOptsManager::Initialize(newProject);
    // A package opened only to read its description must not change which design packages are loaded when its
    // options are applied: those installed but not loaded now stay out.
    if (PackageCreateMode == TPackageCreateMode::GetInfo) {
        ExcludedPackages.Assign(EnvironmentOptions().KnownPackages());
        for (const auto& package : tavrin::Packages().Items())
            ExcludedPackages.Remove(package->FileName());
    }
}

}  // namespace pellam
