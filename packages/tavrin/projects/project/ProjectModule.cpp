#include "tavrin/projects/project/ProjectModule.h"

#include <algorithm>
#include <ranges>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/xml/XmlIniFile.h"
#include "plugin-api/Services.h"
#include "plugin-api/FileFilter.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/ProjectFileStorage.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/NodeIntf.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/files/ProjectSections.h"
#include "tavrin/projects/files/TransactionList.h"
#include "tavrin/projects/project/OpenProjectsKeeper.h"
#include "tavrin/projects/project/ProjectEvents.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/FileFilters.h"
#include "tavrin/services/files/VirtFile.h"

namespace tavrin {
namespace {

std::vector<TBaseProject*> Projects;

std::vector<Ref<IOTAProjectFileStorageNotifier>> StorageNotifiers() {
    if (auto storage = Service<IOTAProjectFileStorage>())
        return storage->GetNotifiers();
    return {};
}

std::unique_ptr<TVirtualFileSystem> NewFileSystem(const std::string& id) {
    std::unique_ptr<TVirtualFileSystem> system;
    if (id.empty())
        system = std::make_unique<TDefaultFileSystem>();
    else
        system = std::make_unique<TExternalFileSystem>(Service<IOTAModuleServices>()->FindFileSystem(id));
    system->SetFilter(FindFileFilter(Utf8FileFilterID));
    return system;
}

/// For a project file of the older form that has a place for it, a new GUID, written there.
std::optional<TGuid> AddProjectGuid(IXMLDocument& document) {
    auto root = document.FindRoot(ProjectRootName);
    auto info = root ? root->FindChild(PersonalityInfoName) : nullptr;
    if (!info)
        return std::nullopt;
    const TGuid guid = TGuid::Generate();
    TXmlIniFile(info).WriteString("Option", "GUID", guid.ToString());
    return guid;
}

/// Gives a new project's MSBuild file the imports that its personality requires.
void AddRequiredImports(TBaseProject& project) {
    const auto& file = project.GetMSProjectFile();
    if (auto required = Supports<IMSBuildProject>(&project); required && file)
        for (const auto& import : required->RequiredImports())
            file->EnsureImport(import, Format("Exists('%s')", import));
}

void MakeCurrent(std::string_view personality) {
    if (auto services = PersonalityServices(); services && services->IsRegistered(personality))
        services->SetCurrentPersonality(personality);
}

}  // namespace

const std::vector<TBaseProject*>& ProjectList() {
    return Projects;
}

TDocModule* OpenProjectFile(std::string_view fileName, bool show, TDocModule* owner) {
    const TPaletteUpdate paletteUpdate;
    TDocModule* module = FindOrOpenModule(fileName, owner ? owner : ActiveProjectModule());
    if (module && show && !module->Views().ExternalViewerActive())
        module->OpenName(fileName);
    return module;
}

// Birth

TBaseProject::TBaseProject(TProjectOrigin origin)
    : FProjectFileName(std::move(origin.FileName)),
      FProjectDocument(origin.Document),
      FMSProjectFile(origin.MSProjectFile),
      FSupportMSBuild(origin.SupportMSBuild),
      FMembership(*this, origin.OwnerProject),
      FProjectType(std::move(origin.ProjectType)),
      FFileSystemId(std::move(origin.FileSystem)),
      FNewlyCreated(!origin.Document) {
    IsUnnamed = IsDiscardable = FNewlyCreated;
}

TBaseProject::~TBaseProject() = default;

void TBaseProject::Initialize() {
    TDocModule::Initialize();
    TBaseProject* owner = GetOwnerProject();
    const auto keeper = Service<IOpenProjectsKeeper>();
    FProjectGroupCreated = keeper && keeper->CheckForProjectGroup(*this, owner);
    FMembership.FOwner = owner;
    Projects.push_back(this);

    FProjectPersonality = GetDefaultProjectPersonality();
    FFileSystem = NewFileSystem(FFileSystemId);
    if (FNewlyCreated)
        CreateDocument();
    else
        FFileAge = FDiskAge = FFileSystem->FileAge(FProjectFileName);
    if (!FSupportMSBuild)
        FProjectGUID = TGuid::Parse(GetPersonalityInfoOptionValue(FProjectDocument, "GUID")).value_or(TGuid{});
    MakeCurrent(FProjectPersonality);

    FLocalFile.Read();
}

void TBaseProject::CreateDocument() {
    if (!FSupportMSBuild) {
        FProjectDocument =
            CreateXmlProjectFile(FProjectPersonality, FProjectType, GetDefaultProjectPersonalityVersion());
    } else if (!FMSProjectFile) {
        auto created = CreateXmlMSBProjectFile(FProjectFileName, FProjectPersonality, FProjectType);
        FProjectDocument = created.Doc;
        FMSProjectFile = created.MSProject;
    }
}

void TBaseProject::AfterConstruction() {
    TDocModule::AfterConstruction();
    if (FProjectDocument && FProjectGUID.IsNull()) {
        if (FSupportMSBuild)
            FProjectGUID = FMSProjectFile->GetProjectGuid();
        else if (const auto guid = AddProjectGuid(*FProjectDocument)) {
            FProjectGUID = *guid;
            Modified();
        }
    }
    ClosedFile().TakeBack();
    AddToViewers();
    AddCleanupExtensions({".identcache"});
    if (FProjectDocument)
        NotifyProjectStorageLoading(GetProjectIntf().Get(), FProjectDocument);
    if (FNewlyCreated) {
        for (const auto& notifier : StorageNotifiers() | std::views::reverse)
            notifier->CreatingProject(GetProjectIntf());
        FNewlyCreated = false;
        AddRequiredImports(*this);
    }
    tavrin::NotifyFileOpened(FProjectFileName);
    // Read now, before anything can rewrite the file without them.
    FTarget.GetPart();
    FFullyOpened = true;
}

// Death

void TBaseProject::BeforeDestruction() {
    FClosing.End([this] { TDocModule::BeforeDestruction(); });
}

void TBaseProject::Finalize() {
    std::erase(Projects, this);
    Guarded([this] {
        if (const auto keeper = Service<IOpenProjectsKeeper>())
            keeper->ProjectDestroyed(*this);
    });
    TDocModule::Finalize();
    if (TBaseProject* owner = GetOwnerProject(); FProjectGroupCreated && !FFullyOpened && owner)
        owner->Free();
}

// What it is

Ref<TCodeIDocModule> TBaseProject::CreateModuleIntf() {
    return New<TCustomCodeIProject>(this);
}

Ref<TCustomCodeIProject> TBaseProject::GetProjectIntf() {
    return As<TCustomCodeIProject>(GetModuleIntf());
}

bool TBaseProject::ModuleIs(std::string_view fileName) {
    TEditBuffer* source = GetMainSource();
    return TDocModule::ModuleIs(fileName) || (source && SameFileName(source->FileName(), fileName)) ||
           SameFileName(GetModuleName(), fileName);
}

TStrings TBaseProject::GetSearchFiles() {
    return GetMainSource() ? TStrings{GetMainSource()->FileName()} : TStrings{};
}

TVirtualFileSystem* TBaseProject::GetFileSystem() {
    return GetMainSource() ? &GetMainSource()->FileSystem() : FFileSystem.get();
}

void TBaseProject::SetActive(bool active) {
    if (!active)
        return;
    MakeCurrent(GetProjectPersonality());
    if (const auto events = Service<IModuleEvents>(); events && !GetIsProjectGroup())
        events->EvProjectProcessChanged.Send(GetProjectIntf());
}

// Showing

void TBaseProject::ShowEditor(bool activate) {
    if (TEditBuffer* source = GetMainSource())
        tavrin::ShowEditor(*source, activate);
    TDocModule::ShowEditor(activate);
}

bool TBaseProject::HasEditView() {
    return GetMainSource() && GetMainSource()->GetViewCount() > 0;
}

void TBaseProject::Hide() {
    TDocModule::Hide();
    if (TEditBuffer* source = GetMainSource())
        source->HideViews();
    if (const auto keeper = Service<IOpenProjectsKeeper>())
        keeper->ProjectHidden(*this);
}

void TBaseProject::AddToViewers() {
    if (GetIsProjectGroup())
        return;
    if (const auto keeper = Service<IOpenProjectsKeeper>(); keeper && keeper->ListOutsideGroup(*this))
        return;
    if (const auto group = FMembership.Group())
        group->AddTarget(*this);
}

Ref<IProjectOwner> TProjectMembership::Group() const {
    return Supports<IProjectOwner>(FOwner.Get());
}

void TProjectMembership::AddToProjectGroup(TBaseProject* group) {
    if (FOwner == group)
        return;
    if (const auto owner = Group())
        owner->RemoveOwnedProject(FProject.GetProjectGroupSourceName());
    FOwner = group;
    FProject.AddToViewers();
}

}  // namespace tavrin
