/*
 * Takes a project through its opening and its end, and keeps the list of the projects in between.
 * Begin lists the project, gives it a personality and a file system, and then either makes its
 * document or notes the age of its file. Finish settles the GUID, tells viewers and storage
 * notifiers, and has the target's part loaded. Begin has to run first, since Finish tests the GUID
 * and End the group flag that it leaves behind.
 */
#include "tavrin/projects/project/ProjectModule.h"

#include <algorithm>
#include <functional>
#include <ranges>

#include "base/Files.h"
#include "base/Format.h"
#include "base/xml/XmlIniFile.h"
#include "plugin-api/FileFilter.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/ProjectFileStorage.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/files/ProjectSections.h"
#include "tavrin/projects/project/OpenProjectsKeeper.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/FileFilters.h"
#include "tavrin/services/files/VirtFile.h"

namespace tavrin {
namespace {

// Plain pointers that own nothing: Begin adds a project and End takes it out, so an entry is good
// only between the two.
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
    // An import "a.targets" gets the condition Exists('a.targets'), so MSBuild skips it where that
    // file is absent.
    const auto& file = project.GetMSProjectFile();
    if (auto required = Supports<IMSBuildProject>(&project); required && file)
        for (const auto& import : required->RequiredImports())
            file->EnsureImport(import, Format("Exists('%s')", import));
}

}  // namespace

// This is the live list, not a copy: opening or ending a project while walking it invalidates the
// iterators.
const std::vector<TBaseProject*>& ProjectList() {
    return Projects;
}

void TProjectOpening::Begin() {
    TBaseProject& project = FProject;
    TBaseProject* owner = project.Membership().Owner();
    const auto keeper = Service<IOpenProjectsKeeper>();
    // End needs this answer later, to decide whether the owner goes when the opening breaks off.
    FProjectGroupCreated = keeper && keeper->CheckForProjectGroup(project, owner);
    project.FMembership.FOwner = owner;
    Projects.push_back(&project);

    project.FProjectPersonality = project.GetDefaultProjectPersonality();
    // Has to be set before the branch below, because NoteDiskAge asks this file system for the
    // file's age.
    project.FFileSystem = NewFileSystem(project.FFileSystemId);
    if (FNewlyCreated)
        CreateDocument();
    else {
        project.NoteDiskAge();
        // Equal ages stand for a project without changes: SaveProjectFile marks it modified when
        // the two differ.
        project.FFileAge = project.FDiskAge;
    }
    // GUID text that does not parse becomes the null GUID, which makes Finish look for a place to
    // write a new one. An MSBuild project gets its GUID in Finish, from FMSProjectFile.
    if (!project.FSupportMSBuild)
        project.FProjectGUID =
            TGuid::Parse(GetPersonalityInfoOptionValue(project.FProjectDocument, "GUID")).value_or(TGuid{});
}

// An MSBuild project that already has its FMSProjectFile is left as it is; otherwise document and
// file come from one call, as a pair.
void TProjectOpening::CreateDocument() {
    TBaseProject& project = FProject;
    if (!project.FSupportMSBuild) {
        project.FProjectDocument = CreateXmlProjectFile(project.FProjectPersonality, project.FProjectType,
                                                        project.GetDefaultProjectPersonalityVersion());
    } else if (!project.FMSProjectFile) {
        auto created =
            CreateXmlMSBProjectFile(project.FProjectFileName, project.FProjectPersonality, project.FProjectType);
        project.FProjectDocument = created.Doc;
        project.FMSProjectFile = created.MSProject;
    }
}

void TProjectOpening::Finish() {
    TBaseProject& project = FProject;
    if (project.FProjectDocument && project.FProjectGUID.IsNull()) {
        if (project.FSupportMSBuild)
            project.FProjectGUID = project.FMSProjectFile->GetProjectGuid();
        else if (const auto guid = AddProjectGuid(*project.FProjectDocument)) {
            project.FProjectGUID = *guid;
            // So far the new GUID is only in the document in memory; the project must count as
            // modified for a save to write it.
            project.Modified();
        }
    }
    project.ClosedFile().TakeBack();
    project.AddToViewers();
    project.AddCleanupExtensions({".identcache"});
    if (project.FProjectDocument)
        NotifyProjectStorageLoading(project.GetProjectIntf().Get(), project.FProjectDocument);
    if (FNewlyCreated) {
        // The notifiers are called last to first, over a vector of their own, so one that changes
        // the storage's list does not disturb the loop.
        for (const auto& notifier : StorageNotifiers() | std::views::reverse)
            notifier->CreatingProject(project.GetProjectIntf());
        FNewlyCreated = false;
        AddRequiredImports(project);
    }
    tavrin::NotifyFileOpened(project.FProjectFileName);
    // Read now, before anything can rewrite the file without them.
    project.FTarget.GetPart();
    // Set as the last step, so an exception anywhere above leaves it false for End to see.
    FFullyOpened = true;
}

void TProjectOpening::End(const std::function<void()>& rest) {
    TBaseProject& project = FProject;
    // Out of the list first, so that nothing called below finds a dying project in ProjectList.
    std::erase(Projects, &project);
    Guarded([&project] {
        if (const auto keeper = Service<IOpenProjectsKeeper>())
            keeper->ProjectDestroyed(project);
    });
    rest();
    // The owner is freed only if it was created for this project and Finish never got to its end.
    // It comes after rest, which may still need the owner.
    if (TBaseProject* owner = project.Membership().Owner(); FProjectGroupCreated && !FFullyOpened && owner)
        owner->Free();
}

}  // namespace tavrin
