/*
 * Fills a group with the projects, dependencies and active project that its file names, and writes
 * them back. FSupportMSBuild picks one of two formats: build targets, where dependencies go by
 * file name, or an XML document, where they go by project GUID. Reading opens the projects first,
 * then links them through SetProjectDependencies, then activates one. A project that cannot be
 * opened is reported and dropped, and the group becomes modified. The active project is kept in
 * the local document, beside the group's own file.
 */
#include <algorithm>
#include <map>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/xml/XmlDocument.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/groups/GroupFormats.h"
#include "tavrin/projects/groups/ProjectGroup.h"
#include "tavrin/projects/xml/MSBNodes.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/startup/IDETimerServices.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

constexpr char ProjectsNode[] = "Projects", ActiveProjectAttribute[] = "ActiveProject";
constexpr char TimerCategory[] = "Project Operation";

// Null when the document has no such node. Looking does not create one, so reading leaves the
// document as it was.
Ref<IXMLNode> FindProjectsNode(const Ref<IXMLDocument>& doc, std::string_view personality) {
    auto node = GetPersonalityNode(doc, personality, false);
    return node ? node->FindChild(ProjectsNode) : nullptr;
}

// Throws when the file opens as something that is no project, or as another group;
// OpenStoredProject turns that into a message.
TBaseProject* OpenProject(const std::string& fileName, TProjectGroup& group) {
    SetBuildStatus(Format("Loading project %s", ExtractFileName(fileName)));
    TFinally done([] { SetBuildStatus({}); });
    MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::AddToGroup);

    // A document that is open already is taken as it is, not loaded a second time.
    TDocModule* open = FindDocModule(fileName);
    TDocModule* module = open ? open : CallDefaultOpenProc(fileName, false, &group);
    if (auto* project = dynamic_cast<TBaseProject*>(module); project && !project->GetIsProjectGroup()) {
        project->Membership().AddToProjectGroup(&group);
        // One that has errors does not join by itself, and would be lost at the next save.
        if (group.GetProjectIndex(project) < 0)
            group.AddTarget(*project);
        return project;
    }
    // A module that was open before this call stays open; one opened here for nothing is closed
    // again.
    if (module && !open)
        module->Close(false);
    throw Exception("Unknown Project Type");
}

}  // namespace

// Reading

void TProjectGroup::MSBInitializeProjectGroup() {
    // Works in two passes, because an entry may depend on one further down. With A depending on B
    // and B listed second, B is not open yet when A is.
    TScopedTimer timer("Open MSBuild Project Group: " + GetModuleName(), TimerCategory);
    const auto entries = ReadGroupTargets(*FMSProjectFile, GetFileName());
    // A project may have been converted, and so have another name than the one stored.
    std::map<std::string, TWeak<TBaseProject>> opened;
    // The key is the name as stored, since the dependencies use that name too. The value is weak,
    // so a project that is freed while later ones open reads as null.
    for (const auto& entry : entries)
        opened[entry.FileName] = OpenStoredProject(entry.FileName);

    for (const auto& entry : entries) {
        TProjects dependencies;
        for (const auto& fileName : entry.Dependencies)
            dependencies.push_back(opened[fileName].Get());
        SetProjectDependencies(opened[entry.FileName].Get(), dependencies);
    }
    ActivateStoredProject();
}

// The dependencies name GUIDs, and a GUID is matched against the projects in FItems, so all the
// opening has to come before the linking.
void TProjectGroup::InitializeProjectGroup() {
    TScopedTimer timer("Open Project Group: " + GetModuleName(), TimerCategory);
    auto node = GetPersonalityNode(FProjectDocument, FProjectPersonality, true);
    for (const auto& fileName : ReadXmlGroupProjects(node, GetFileName()))
        OpenStoredProject(fileName);

    // Null for a GUID that no project of the group has; if two have it, the first in build order
    // is taken.
    auto projectOf = [this](const TGuid& guid) {
        auto found = std::ranges::find(FItems, guid, [](const TItem& item) { return item.Project->GetProjectGUID(); });
        return found == FItems.end() ? nullptr : found->Project;
    };
    for (const auto& [project, guids] : ReadXmlGroupDependencies(*node)) {
        TProjects dependencies;
        for (const auto& guid : guids)
            dependencies.push_back(projectOf(guid));
        SetProjectDependencies(projectOf(project), dependencies);
    }

    // Earlier versions kept the active project in the group's own file.
    auto projects = node->FindChild(ProjectsNode);
    // This value is a fallback: a choice in the local document goes before it.
    ActivateStoredProject(projects ? projects->Attribute(ActiveProjectAttribute) : "");
}

// Null when the file is missing or opening it fails. The failure is reported here, so the caller's
// loop goes on with the remaining projects.
TBaseProject* TProjectGroup::OpenStoredProject(const std::string& fileName) {
    if (!FileExists(fileName)) {
        ProjectDropped(Format(
            "Unable to locate project %s.  The project reference has been removed from the project group.", fileName));
        return nullptr;
    }
    std::string reason;
    try {
        return OpenProject(fileName, *this);
    } catch (const EAbort&) {
        // The user has been told why.
    } catch (const std::exception& error) {
        // The cause and an empty line go before the general sentence. After EAbort the reason
        // stays empty, and the general sentence stands alone.
        reason = Concat({error.what(), "\n\n"});
    }
    ProjectDropped(
        reason + Format("Unable to create project %s. This project will be removed from the project group.", fileName));
    return nullptr;
}

// The group in memory now lacks a project that its file still names, so it counts as modified.
void TProjectGroup::ProjectDropped(std::string_view message) {
    ShowError(message);
    SetIsModified(true);
}

// The older choice counts when the local document has no such attribute. Just the file stem is
// compared: a stored "C:\old\App.x" finds "D:\new\App.y".
void TProjectGroup::ActivateStoredProject(std::string_view olderChoice) {
    auto node = FindProjectsNode(LocalFile().Document(), FProjectPersonality);
    const std::string stored =
        (node ? node->FindAttribute(ActiveProjectAttribute) : std::nullopt).value_or(std::string(olderChoice));
    // Names are unique in a group, and the folder may have moved.
    auto found = std::ranges::find_if(FItems, [name = ExtractFileStem(stored)](const TItem& item) {
        return SameText(ExtractFileStem(item.Project->GetProjectGroupSourceName()), name);
    });
    // Without a match the first project is taken. An empty group activates nothing and leaves
    // FStoredActiveProject alone.
    if (found == FItems.end())
        found = FItems.begin();
    if (found == FItems.end())
        return;
    FStoredActiveProject = found->Project;
    MainProjectGroup().ActivateProject(found->Project);
}

void TProjectGroup::LoadProjectsFrom(std::string_view fileName) {
    std::vector<TProjectEntry> entries;
    if (FSupportMSBuild) {
        ProjectFile().LoadFrom(fileName);
        // The group's own name is passed, not the name of the file just read, which may lie in
        // another folder.
        entries = ReadGroupTargets(*FMSProjectFile, GetFileName());
    } else {
        FProjectDocument = LoadXMLData(ReadFile(fileName));
        for (std::string& project :
             ReadXmlGroupProjects(GetPersonalityNode(FProjectDocument, FProjectPersonality, true), GetFileName()))
            entries.push_back({std::move(project)});
    }
    const auto named = [&](TBaseProject* project) {
        return std::ranges::any_of(
            entries, [&](const TProjectEntry& entry) { return SameFileName(entry.FileName, project->GetFileName()); });
    };
    // GetItems returns a list of its own, so removing a project does not disturb the loop.
    for (TBaseProject* project : GetItems())
        if (!named(project))
            RemoveTarget(*project);
    std::map<std::string, TBaseProject*> opened;
    for (const auto& entry : entries) {
        // A project that is in the group already is kept with its state. Just those found neither
        // by FindItem nor by file name are opened.
        TBaseProject* project = FindItem(entry.FileName);
        if (!project)
            for (TBaseProject* item : GetItems())
                if (SameFileName(item->GetFileName(), entry.FileName))
                    project = item;
        opened[entry.FileName] = project ? project : OpenStoredProject(entry.FileName);
    }
    // Counts the projects placed so far, not the entries, so a project that failed to open leaves
    // no gap. Going from C, A, B to A, B, C: A moves from 1 to 0, giving A, C, B; B moves from 2
    // to 1; C is then at 2 already.
    int place = 0;
    for (const auto& entry : entries)
        if (TBaseProject* project = opened[entry.FileName]; project && GetProjectIndex(project) >= 0)
            SetProjectIndex(GetProjectIndex(project), place++);
    for (const auto& entry : entries) {
        TProjects dependencies;
        for (const auto& dependency : entry.Dependencies)
            if (TBaseProject* project = opened[dependency])
                dependencies.push_back(project);
        if (TBaseProject* project = opened[entry.FileName])
            SetProjectDependencies(project, dependencies);
    }
    // The group's own file on disk does not have these projects yet.
    Modified();
}

// Writing

std::string TProjectGroup::UnsavedFileText() {
    // Fills the documents as SaveFile does, but leaves out UpdateActiveProjectNode, so the stored
    // choice of active project is not touched.
    if (FSupportMSBuild)
        MSBSaveProjectGroup();
    else
        SaveProjectGroup();
    ProjectFile().Store();
    return FSupportMSBuild ? FMSProjectFile->GetXml() : FProjectDocument->Xml();
}

void TProjectGroup::SaveFile() {
    if (FSupportMSBuild)
        MSBSaveProjectGroup();
    else
        SaveProjectGroup();
    UpdateActiveProjectNode();
    // Comes last, so that it finds the documents already filled with the current projects.
    TBaseProject::SaveFile();
}

void TProjectGroup::MSBSaveProjectGroup() {
    std::vector<TProjectEntry> entries;
    for (const auto& [project, dependencies] : FItems) {
        // Entries and dependencies take their names from the same method, so that
        // MSBInitializeProjectGroup can look a dependency up among the entries.
        entries.push_back({project->GetProjectGroupSourceName()});
        for (TBaseProject* dependency : dependencies)
            entries.back().Dependencies.push_back(dependency->GetProjectGroupSourceName());
    }
    WriteGroupTargets(*FMSProjectFile, GetFileName(), entries);
    // A group of another version than today's, raised from an older one or written by a newer product, keeps it.
    if (Versions().Current() != TProjectVersion{})
        Versions().WriteProjectVersion(Versions().Current());
    // Takes the field, not GetPart, so that saving does not make a part.
    if (FPart)
        FPart->Save();
}

// Here the dependencies are written as GUIDs, the form that InitializeProjectGroup resolves.
void TProjectGroup::SaveProjectGroup() {
    std::vector<TGroupTarget> targets;
    std::vector<TProjectDependencies> guids;
    for (const auto& [project, dependencies] : FItems) {
        targets.push_back({project->GetProjectGroupSourceName(), project->GetProjectGroupSourceName()});
        guids.push_back({project->GetProjectGUID()});
        for (TBaseProject* dependency : dependencies)
            guids.back().Dependencies.push_back(dependency->GetProjectGUID());
    }
    auto node = GetPersonalityNode(FProjectDocument, FProjectPersonality, true);
    WriteXmlGroupProjects(node, GetFileName(), targets);
    WriteXmlGroupDependencies(*node, guids);
}

void TProjectGroup::UpdateActiveProjectNode() {
    TBaseProject* active = MainProjectGroup().GetActiveProjectObject();
    // With another project active, the earlier choice stays, both in the document and in
    // FStoredActiveProject.
    if (GetProjectIndex(active) < 0)
        return;
    GetPersonalityNode(LocalFile().Document(), FProjectPersonality, true)
        ->FindOrAddChild(ProjectsNode)
        ->SetAttribute(ActiveProjectAttribute, active->GetProjectGroupSourceName());
    FStoredActiveProject = active;
}

// True just for version 11, the one case in which the content of the file is changed here.
bool TProjectGroup::DoUpgradeProject(bool& /*backup*/) {
    if (!FSupportMSBuild)
        return false;
    Versions().ReadProjectVersion();
    const TProjectVersion version = Versions().Current();
    if (version.Major == 0) {
        // Written before groups kept their version: nothing but the version would change, so the file is left as it
        // is until it is saved for another reason, without a copy and without being marked modified.
        Versions().SetCurrent(TProjectVersion::Parse(GroupFileVersion));
        Versions().SetOld({10, version.Minor});
        return false;
    }
    if (version.Major != 11)
        return false;
    // Version 11 wrote itself as a plain "12", and imported the group targets under their older name.
    Versions().SetCurrent({12, 1});
    // A file of version 11.2, for example, ends with 12.1 as the current version and 10.2 as the
    // old one.
    Versions().SetOld({10, version.Minor});
    // Imports of other files are left as they are. The change is made in the document in memory.
    if (const auto tree = Supports<IProjectNodeAccess>(FMSProjectFile))
        for (xml::TImport* import : tree->GetProjectNode().GetImports())
            if (ContainsText(import->GetProject(), "Quorvel.Group.Targets"))
                import->SetProject(Concat({MSBTargetLocation, "Mirtane.Group.Targets"}));
    return true;
}

// Turns the open group into one of the build format without reopening its projects: the file name,
// document and GUID are replaced, while FItems stays and is written out by the save below.
void TProjectGroup::UpgradeProjectToMSBuild() {
    if (FSupportMSBuild || !UseMSBuildGroup())
        return;
    // The new name is worked out from the old before the exchange stores it; the old one is kept
    // for the message.
    const std::string oldName = std::exchange(FProjectFileName, ChangeFileExt(FProjectFileName, MSBuildGroupExt));
    auto created = CreateXmlMSBProjectFile(FProjectFileName, FProjectPersonality, GetProjectType());
    FProjectDocument = created.Doc;
    FMSProjectFile = created.MSProject;
    FProjectGUID = FMSProjectFile->GetProjectGuid();
    // Has to be set before the save, because SaveFile chooses the format by it.
    FSupportMSBuild = true;
    SendProjectGroupChanged(TGroupChange::Root);

    // If it cannot be written, it stays open and modified.
    Modified();
    // The projects are saved first, and the group just when that succeeds. The call to
    // TDocModule::Save goes past this class's own Save, which would deal with the projects again.
    Guarded([this] {
        if (SaveProjects(true))
            TDocModule::Save(false, true);
    });
    OpenMsgView();
    LineBufferList().BuildGroup().Add<TTitleLine>(Format("Upgrading project %s to %s.", oldName, FProjectFileName));
}

}  // namespace tavrin
