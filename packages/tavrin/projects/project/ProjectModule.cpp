/*
 * Carries a project from creation to its end and ties it to the editor, the personalities and the
 * project group. The constructor stores what the origin supplies, Initialize begins the opening
 * and reads the local file, and AfterConstruction finishes it; the closing steps run through
 * FClosing and FOpening. Where there is a main source, its buffer supplies the project's views,
 * search file and file system.
 */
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

void MakeCurrent(std::string_view personality) {
    // An unregistered personality leaves the current one in place.
    if (auto services = PersonalityServices(); services && services->IsRegistered(personality))
        services->SetCurrentPersonality(personality);
}

}  // namespace

TDocModule* OpenProjectFile(std::string_view fileName, bool show, TDocModule* owner) {
    // Lives until the return, so it spans both the opening and the showing.
    const TPaletteUpdate paletteUpdate;
    TDocModule* module = FindOrOpenModule(fileName, owner ? owner : ActiveProjectModule());
    // A module shown by an external viewer is returned without being opened in the IDE as well.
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
      FOpening(*this, !origin.Document) {
    IsUnnamed = IsDiscardable = FOpening.NewlyCreated();
}

TBaseProject::~TBaseProject() = default;

void TBaseProject::Initialize() {
    TDocModule::Initialize();
    FOpening.Begin();
    MakeCurrent(FProjectPersonality);
    FLocalFile.Read();
}

void TBaseProject::AfterConstruction() {
    TDocModule::AfterConstruction();
    FOpening.Finish();
}

// Death

void TBaseProject::BeforeDestruction() {
    // The base class's step is handed over as a callback, so it runs where FClosing places it
    // among its own steps. Finalize does the same with FOpening.
    FClosing.End([this] { TDocModule::BeforeDestruction(); });
}

void TBaseProject::Finalize() {
    FOpening.End([this] { TDocModule::Finalize(); });
}

// What it is

Ref<TCodeIDocModule> TBaseProject::CreateModuleIntf() {
    return New<TCustomCodeIProject>(this);
}

Ref<TCustomCodeIProject> TBaseProject::GetProjectIntf() {
    // Relies on CreateModuleIntf making a TCustomCodeIProject; an override has to return one too.
    return As<TCustomCodeIProject>(GetModuleIntf());
}

// A project answers to its own file, to its main source's file and to its module name.
bool TBaseProject::ModuleIs(std::string_view fileName) {
    TEditBuffer* source = GetMainSource();
    return TDocModule::ModuleIs(fileName) || (source && SameFileName(source->FileName(), fileName)) ||
           SameFileName(GetModuleName(), fileName);
}

TStrings TBaseProject::GetSearchFiles() {
    return GetMainSource() ? TStrings{GetMainSource()->FileName()} : TStrings{};
}

TVirtualFileSystem* TBaseProject::GetFileSystem() {
    // The main source's file system takes precedence over the project's own. The pointer is
    // borrowed, and null when there is neither.
    return GetMainSource() ? &GetMainSource()->FileSystem() : FFileSystem.get();
}

void TBaseProject::SetActive(bool active) {
    // Nothing is undone on deactivation; the next project to become active sets its own
    // personality.
    if (!active)
        return;
    MakeCurrent(GetProjectPersonality());
    // A group sets the personality too, but is not announced as a project.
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
    // The keeper hears of it last, when the views are already hidden.
    if (const auto keeper = Service<IOpenProjectsKeeper>())
        keeper->ProjectHidden(*this);
}

void TBaseProject::AddToViewers() {
    if (GetIsProjectGroup())
        return;
    // The keeper is asked first, and a project it lists beside the group must not join the group
    // as well. Without a keeper the owning group takes it; without either it is listed nowhere.
    if (const auto keeper = Service<IOpenProjectsKeeper>(); keeper && keeper->ListOutsideGroup(*this))
        return;
    if (const auto group = FMembership.Group())
        group->AddTarget(*this);
}

Ref<IProjectOwner> TProjectMembership::Group() const {
    // Null when there is no owner or the owner does not take projects.
    return Supports<IProjectOwner>(FOwner.Get());
}

void TProjectMembership::AddToProjectGroup(TBaseProject* group) {
    // Already a member, so it is not listed a second time.
    if (FOwner == group)
        return;
    // The old group must be left while FOwner still points to it, since Group reads that field.
    if (const auto owner = Group())
        owner->RemoveOwnedProject(FProject.GetProjectGroupSourceName());
    // Set before AddToViewers, which finds the new group through it. Moving from A to B removes
    // the project from A, then offers it to the keeper, then to B. With a null group it only
    // leaves A, unless the keeper lists it.
    FOwner = group;
    FProject.AddToViewers();
}

}  // namespace tavrin
