#include "tavrin/projects/files/ProjectFileUtils.h"

#include <optional>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/WritesAside.h"
#include "plugin-api/Modules.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/ProjectFileStorage.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/projects/documents/DesktopFormHandlers.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/startup/IDETimerServices.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

constexpr char sCannotLoadProjectMsg[] = "Unable to load project %s\r\n%s";
constexpr char sCannotCreateProject[] = "Unable to create project";
constexpr char sProjectDoesNotExist[] = "The project \"%s\" does not exist.";
constexpr char sPersonalityNotFound[] =
    "The project can not be loaded because the required personality %s is not available.";

constexpr char GlobalsSection[] = "Globals";

TScopedTimer TimeOpening(std::string_view fileName) {
    return {Concat({"Open Project: ", fileName}), "Project Operation"};
}

/// Lets a personality's trait make a project's module. Null when the personality or its trait is missing.
template <class ITrait, class F>
TDocModule* MakeModule(std::string_view personality, F make) {
    TGroupUpdate update;
    const TPaletteUpdate paletteUpdate;
    auto services = PersonalityServices();
    if (!services->IsRegistered(personality))
        return nullptr;
    services->SetCurrentPersonality(personality);
    auto trait = services->FindTrait<ITrait>(personality);
    return trait ? make(*trait) : nullptr;
}

TDocModule* ShowLoaded(TDocModule* module, std::string_view personality, bool show, bool isGroup) {
    if (!module)
        throw EProjectLoadException(Format(sPersonalityNotFound, personality));
    ShowProject(module, show, isGroup);
    return module;
}

TDocModule* ShowCreated(TDocModule* module, bool show) {
    if (!module)
        throw EProjectLoadException(sCannotCreateProject);
    ShowProject(module, show, false);
    return module;
}

Ref<IXMLDocument> LoadExistingDocument(std::string_view fileName) {
    if (!FileExists(fileName))
        throw EProjectLoadException(Format(sProjectDoesNotExist, fileName));
    return LoadXMLDocument(fileName);
}

Ref<IModuleCreatorTrait> ModuleCreatorTrait(std::string_view personality) {
    auto services = PersonalityServices();
    return services->FindTrait<IModuleCreatorTrait>(personality.empty() ? services->GetCurrentPersonality()
                                                                        : personality);
}

Ref<IXMLDocument> StorageDocument(TObject* module, bool local) {
    auto project = Supports<IProjectDocument>(module);
    if (!project)
        return nullptr;
    return local ? project->GetLocalProjectDocument() : project->GetProjectDocument();
}

/// For a file that could not be read, and that the next save would replace.
void SetAside(std::string_view fileName) {
    Guarded([&] { SetFileAside(fileName); });
}

/// The environment options' file as the last BeginEnvFileSave read it: with these its end tells whether the file
/// holds the options already, where it read the file a second time.
struct TFileAsRead {
    std::string Bytes;
    std::optional<TFileInfo> Info;

    /// Whether the file holds the bytes, or nothing when it is not known without reading it: it was not read, or it
    /// has another time or size now.
    std::optional<bool> Holds(std::string_view fileName, std::string_view bytes) const {
        const auto now = GetFileInfo(fileName);
        if (!Info || Info->Modified == NoTime || !now || !now->IsRegular || now->Modified != Info->Modified ||
            now->Size != Info->Size)
            return std::nullopt;
        return Bytes == bytes;
    }
};
TFileAsRead EnvFileAsRead;

/// Keeps the bytes that it read in `read`, when asked to.
Ref<IMSProjectFile> OpenOrCreate(std::string_view fileName, std::string_view personality,
                                 TFileAsRead* read = nullptr) {
    // A save still on its way to the disk holds what the file is about to be.
    if (const auto pending = PendingWrite(fileName))
        return ProjectOpen(fileName, *pending);
    if (FileExists(fileName)) {
        try {
            if (!read)
                return ProjectOpen(fileName);
            // Taken before the read, so that a change meanwhile makes the file look changed since.
            TFileAsRead asRead{.Info = GetFileInfo(fileName)};
            asRead.Bytes = ReadDocumentFile(fileName);
            auto project = ProjectOpen(fileName, asRead.Bytes);
            *read = std::move(asRead);
            return project;
        } catch (const Exception& error) {
            ShowError(Format(sCannotLoadProjectMsg, fileName, error.what()));
            SetAside(fileName);
        }
    }
    return ProjectCreate(fileName, personality);
}

/// Project files name the user's folder through this variable.
void DefineAppDataVariable() {
    SetEnvironmentVariable("OrvoAppDataBaseDir", rkBaseProduct);
}

bool ReadMSBuildSwitch(std::string_view name) {
    std::string value = AppIniFile().ReadString(GlobalsSection, name, sDefaultMSBuildState);
    return value == "True" || value == "1";
}

}  // namespace

TDocModule* MSBuildLoadProjectFile(std::string_view fileName, std::string_view defaultPersonality, bool show) {
    auto timer = TimeOpening(fileName);
    std::string personality;
    TDocModule* module = nullptr;
    try {
        auto [doc, msProject] = MSBuildLoadProjectDocument(fileName);
        personality = msProject->GetPersonality();
        if (personality.empty())
            personality = defaultPersonality;
        module = MakeModule<IMSBProjectCreationTrait>(personality, [&](IMSBProjectCreationTrait& trait) {
            return trait.LoadMSBProjectModule(fileName, msProject->GetProjectType(), doc, msProject);
        });
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& error) {
        ShowError(Format(sCannotLoadProjectMsg, fileName, error.what()));
        throw EAbort();
    }
    return ShowLoaded(module, personality, show, HasExtension(fileName, ".groupproj"));
}

TDocModule* LoadProjectFile(std::string_view fileName, std::string_view fileSystem, Ref<IXMLDocument> doc, bool show) {
    auto timer = TimeOpening(fileName);
    if (MainProjectGroup().GetProjectCreateMode() == TProjectCreateMode::AddToGroup &&
        MainProjectGroup().IsProjectInProjectGroup(fileName))
        return nullptr;
    if (!doc)
        doc = LoadExistingDocument(fileName);
    auto [personality, projectType] = GetPersonalityAndProjectType(doc);
    TDocModule* module = MakeModule<IProjectCreationTrait>(personality, [&](IProjectCreationTrait& trait) {
        return trait.LoadProjectModule(fileName, fileSystem, projectType, doc);
    });
    return ShowLoaded(module, personality, show, HasExtension(fileName, ".orvogroup"));
}

TDocModule* CreateMSBProject(const Ref<IInterface>& creator, std::string_view personality, std::string_view projectType,
                             bool show) {
    // A plug-in's creator waits here for the build's end; the IDE's own commands have stopped it before, and make the
    // project once its thread has ended.
    if (!CancelBackgroundCompile(true))
        return nullptr;
    auto create = [&](IMSBProjectCreationTrait& trait) { return trait.CreateMSBProjectModule(creator, projectType); };
    return ShowCreated(MakeModule<IMSBProjectCreationTrait>(personality, create), show);
}

TDocModule* CreateProject(const Ref<IInterface>& creator, std::string_view personality, std::string_view projectType,
                          const Ref<IXMLDocument>& doc, bool show) {
    auto create = [&](IProjectCreationTrait& trait) { return trait.CreateProjectModule(creator, projectType, doc); };
    return ShowCreated(MakeModule<IProjectCreationTrait>(personality, create), show);
}

Ref<IInterface> GetDefaultProjectCreator(std::string_view creatorType, const Ref<IInterface>& creator,
                                         std::string_view personality) {
    auto trait = ModuleCreatorTrait(personality);
    return trait ? trait->MakeProjectCreator(creatorType, creator) : nullptr;
}

Ref<IInterface> GetDefaultModuleCreator(std::string_view creatorType, const Ref<IInterface>& creator,
                                        std::string_view personality) {
    auto trait = ModuleCreatorTrait(personality);
    return trait ? trait->MakeModuleCreator(creatorType, creator) : nullptr;
}

bool ShowProject(TDocModule* module, bool show, bool forceDesktop) {
    if (!module || !show)
        return false;
    const auto desktops = Service<IProjectDesktops>();
    if (!desktops || !desktops->HasDesktop(*module) || (!forceDesktop && MainProjectGroup().GetItemCount() != 1))
        As<ICustomProject>(module)->DisplayProject();
    else
        desktops->LoadDesktop(*module);
    return true;
}

bool ProjectHasFileType(ICustomProject& project, std::string_view fileType) {
    return ProjectFileTypeCount(project, fileType) > 0;
}

int ProjectFileTypeCount(ICustomProject& project, std::string_view fileType) {
    auto workspace = Supports<IWorkspaceProject>(&project);
    TFileEntries entries = workspace ? workspace->GetUsesTList() : TFileEntries();
    return static_cast<int>(
        std::ranges::count_if(entries, [&](const auto& entry) { return SameText(entry->BuildAction, fileType); }));
}

Ref<IXMLNode> AddAdditionalNode(IOTAModule& module, std::string_view nodeName, bool local) {
    auto doc = StorageDocument(&module, local);
    if (!doc)
        return nullptr;
    auto root = doc->FindOrAddRoot(ProjectRootName);
    auto section = root->FindChild(nodeName);
    return section ? section : root->AddTextChild(nodeName, " ");
}

Ref<IXMLNode> GetProjectStorageNode(TObject* module, std::string_view nodeName, bool local) {
    auto doc = StorageDocument(module, local);
    auto root = doc ? doc->DocumentElement() : nullptr;
    return root ? root->FindChild(nodeName) : nullptr;
}

std::string LoadNodeFromFile(std::string_view fileName, std::string_view nodeName, bool local) {
    auto root = LoadExistingDocument(Concat({fileName, local ? ".local" : ""}))->FindRoot(ProjectRootName);
    return root ? root->ChildText(nodeName) : "";
}

Ref<IMSProjectFile> OpenOrCreateMSBProjectFile(std::string_view fileName) {
    DefineAppDataVariable();
    return OpenOrCreate(fileName, {});
}

Ref<IMSProjectFile> NewMSBProjectFile(std::string_view fileName) {
    DefineAppDataVariable();
    return ProjectCreate(fileName);
}

std::string EnvOptionsFileName() {
    DefineAppDataVariable();
    return fnAppDataDir() + "EnvOptions.proj";
}

Ref<IMSProjectFile> BeginEnvFileSave() {
    EnvFileAsRead = {};
    return OpenOrCreate(EnvOptionsFileName(), "Environment.Personality", &EnvFileAsRead);
}

void EndEnvFileSave(const Ref<IMSProjectFile>& msProject) {
    // Each start writes the options again, mostly as they were: a file that holds them already is left as it is,
    // which spares the disk a sync. What changed is written wholly aside, the window going on meanwhile: nothing
    // reads the file back but the next save, which takes what is on its way. The file is read again only where it
    // changed since its save began.
    const std::string fileName = EnvOptionsFileName();
    const TFileAsRead read = std::exchange(EnvFileAsRead, {});
    std::string bytes = ProjectFileBytes(*msProject);
    const std::optional<bool> holds = read.Holds(fileName, bytes);
    if (!(holds ? *holds : FileWillHold(fileName, bytes)))
        WriteFileWhollyAside(fileName, std::move(bytes));
    // The open projects need nothing for the new paths: each build and each query evaluates its project afresh,
    // from the project's text and the environment of that moment. Their trees stay as they are, with the user's
    // comments and whatever holds their nodes.
}

void MSBuildValidateProject(std::string_view projectSource, std::string_view fileName) {
    if (MSBuildProjectInterop)
        MSBuildProjectInterop(projectSource, fileName);
}

void MSBuildValidateProject(TSourceModule& module) {
    MSBuildValidateProject(ReadAllText(*As<IModule>(&module)->GetSource()->GetReader()), module.GetFileName());
}

bool UseMSBuildSarvik() {
    return ReadMSBuildSwitch("MSBuildSarvik");
}

bool UseMSBuildCpp() {
    return ReadMSBuildSwitch("MSBuildCpp");
}

bool UseMSBuildCSharp() {
    return ReadMSBuildSwitch("MSBuildC#");
}

bool UseMSBuildGroup() {
    return ReadMSBuildSwitch("MSBuildGroup");
}

bool NativeMSBuildProjects() {
    static const bool native = AppIniFile().ReadInteger(GlobalsSection, "NativeMSBuildProject", 1) > 0;
    return native;
}

}  // namespace tavrin
