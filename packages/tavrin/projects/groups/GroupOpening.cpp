/*
 * Opens, makes and closes project groups, turning a file name into a group object whatever format
 * the file has. Opening picks the newest form of the file, loads and checks its contents, and then
 * constructs the group; AutoCreateProjectGroup is reached from the open projects keeper as a
 * project or group is made, and there closes the group already open. Closing has two steps,
 * questions and saves first and the teardown after, so that the teardown can wait until saves are
 * done. The main project group and the current command are shared state that these steps consult.
 * RegisterProjectGroupPersonalityTrait and InitProjectGroups connect the handlers, and
 * DoneProjectGroups takes down what InitProjectGroups set up.
 */
#include "tavrin/projects/groups/GroupOpening.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Personalities.h"
#include "tavrin/editor-core/views/EditWindowIntf.h"
#include "tavrin/projects/documents/BatchOpenClose.h"
#include "tavrin/projects/documents/DesktopFormHandlers.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/groups/DefaultProject.h"
#include "tavrin/projects/groups/GroupEvents.h"
#include "tavrin/projects/groups/GroupFormats.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/groups/ProjectGroup.h"
#include "tavrin/projects/groups/Workspace.h"
#include "tavrin/projects/history/FileHist.h"
#include "tavrin/projects/project/OpenProjectsKeeper.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/VirtFile.h"
#include "tavrin/services/modules/Creators.h"
#include "tavrin/services/startup/PersonalityServices.h"

namespace tavrin {
namespace {

constexpr char GroupHandlerName[] = "TProjectGroup";
constexpr char MSBuildProjectRoot[] = "Project";

// Gives null both when no document has this name and when the document that has it is not a group.
TProjectGroup* FindOpenGroup(std::string_view fileName) {
    return dynamic_cast<TProjectGroup*>(FindDocModule(fileName));
}

/// The file that an earlier conversion of an older group wrote, or else the name as it is.
std::string NewestForm(std::string_view fileName) {
    // The extension given does not matter here: with MSBuild groups in use, Demo.orvogroup opens
    // Demo.groupproj if that lies beside it.
    if (std::string converted = ChangeFileExt(fileName, MSBuildGroupExt); UseMSBuildGroup() && FileExists(converted))
        return converted;
    // A converted group need not be on disk yet, since OpenMakeFileGroup names it before it is
    // saved. Looking among the open documents too keeps a second opening of the old file from
    // converting it again.
    if (std::string converted = ChangeFileExt(fileName, XmlGroupExt);
        HasExtension(fileName, WorkspaceExt) && (FileExists(converted) || FindOpenGroup(converted)))
        return converted;
    return std::string(fileName);
}

/// Whether the document is an MSBuild project, the form in which the IDE writes its groups.
bool IsMSBuildDocument(const IXMLDocument& doc) {
    // An empty document has no root, which counts as not MSBuild.
    const Ref<IXMLNode> root = doc.DocumentElement();
    return root && root->NodeName() == MSBuildProjectRoot;
}

TProjectGroup* OpenMSBuildProjectGroup(const std::string& fileName) {
    // Loading comes before the group is constructed, because construction can close the open
    // group. A file that fails to load throws while that group is still untouched.
    auto [doc, file] = MSBuildLoadProjectDocument(fileName);
    // A file written by hand has none.
    if (!TGuid::Parse(file->GetGlobalProperty("ProjectGuid").Value))
        file->SetProjectGuid(TGuid::Generate());
    return NewModule<TProjectGroup>(
        TProjectOrigin{.FileName = fileName, .Document = doc, .SupportMSBuild = true, .MSProjectFile = file});
}

// Without a file system the name is a disk file; with one, the registered file system of that name
// supplies the stream.
Ref<IXMLDocument> LoadProjectGroupDocument(std::string_view fileName, std::string_view fileSystem) {
    if (fileSystem.empty())
        return LoadXMLDocument(fileName);
    auto files = Service<IOTAModuleServices>()->FindFileSystem(fileSystem);
    return LoadXMLData(ReadDocumentStream(*files->GetFileStream(fileName, TOpenMode::Read), fileName));
}

TProjectGroup* OpenXmlProjectGroup(std::string fileName, std::string_view fileSystem, const Ref<IXMLDocument>& doc) {
    // What is wrong with it has to show while the open group is still there.
    auto node = GetPersonalityNode(doc, sDefaultPersonality, true);
    // A document without a node for the default personality is well-formed XML but holds no group.
    if (!node)
        throw EInvalidProjectGroup(Format("%s is not a project group.", fileName));
    // The list returned is dropped on purpose: the call is made for its exception, thrown when a
    // target has no file, before NewModule can close anything.
    ReadXmlGroupProjects(node, fileName);
    return NewModule<TProjectGroup>(
        TProjectOrigin{.FileName = std::move(fileName), .FileSystem = std::string(fileSystem), .Document = doc});
}

// The group takes the old file's name with the XML extension, so a later save writes beside the
// old file and not over it.
TProjectGroup* OpenMakeFileGroup(const std::string& fileName) {
    TProjectGroup* group =
        OpenXmlProjectGroup(ChangeFileExt(fileName, XmlGroupExt), {}, ConvertLegacyProjectGroup(fileName));
    // The converted contents exist in memory alone until they are saved. Marking the group as
    // changed makes that known, whereas a converted file already on disk needs no such mark.
    if (!FileExists(group->GetFileName()))
        group->Modified();
    return group;
}

TDocModule* OpenAndShow(std::string_view fileName, std::string_view fileSystem, bool show) {
    TProjectGroup* group = OpenProjectGroup(fileName, fileSystem);
    ShowProject(group, show, true);
    return group;
}

bool SaveBeforeClosingAll();
bool CloseAllSaved(const std::function<void()>& beforeClosing);

// The innermost command now running, or null. Outer ones hang from it through FOuter, forming a
// stack. It is a plain variable without a lock, hence the rule that commands run on the main
// thread.
TOpenOnceClosed* CurrentCommand = nullptr;

}  // namespace

/// Closes the open group for one that a project or group about to be made starts: false if it stays open, for now or
/// for good.
bool CloseForNewGroup() {
    TOpenOnceClosed* command = TOpenOnceClosed::Current();
    // No command is running, so the caller needs its answer now and the close waits for the disk.
    if (!command)
        return CloseAllDocuments();
    // A command that has already stopped gets the same refusal for each further group, so one
    // command does not queue a second close and a second run of itself.
    if (command->FStopped)
        return false;
    // The close runs at once when no save is on its way, and the command goes on; else the command runs again then.
    struct TClosing {
        bool Inside = true, Closed = false;
    };
    // Shared because the callback may run after this function has returned. For the same reason it
    // takes a copy of FAgain and not the command, which may be destroyed by then.
    auto closing = std::make_shared<TClosing>();
    CloseOnceSaved(SaveBeforeClosingAll, [closing, again = command->FAgain] {
        const bool closed = CloseAllSaved({});
        // Inside tells the two cases apart. If it is still true, the callback runs within
        // CloseOnceSaved and just reports its result, and the command carries on. If it is false,
        // the command has already stopped, so a successful close runs it afresh.
        if (closing->Inside)
            closing->Closed = closed;
        else if (closed && again)
            again();
    });
    // From here on a callback counts as late. If it has not run, Closed is still false, so the
    // command is marked as stopped, whether a save is pending or the user cancelled.
    closing->Inside = false;
    command->FStopped = !closing->Closed;
    return closing->Closed;
}

// Remembers the command that was current, so commands may nest; they must end in the reverse order
// of their start, as scoped objects do.
TOpenOnceClosed::TOpenOnceClosed(std::function<void()> again) : FAgain(std::move(again)), FOuter(CurrentCommand) {
    CurrentCommand = this;
}

TOpenOnceClosed::~TOpenOnceClosed() {
    CurrentCommand = FOuter;
}

TOpenOnceClosed* TOpenOnceClosed::Current() {
    return CurrentCommand;
}

namespace {

/// Runs as each project or group is made, before it has read anything.
bool AutoCreateProjectGroup(TBaseProject& project, TBaseProject*& owner) {
    TProjectGroupWrapper& main = MainProjectGroup();
    // EAbort ends the making of the project from inside its construction.
    if (!CanChangeProjects())
        throw EAbort();
    // A group always takes the place of the open one; a project does so only if it needs a group
    // and the mode asks for a new one.
    const bool startsGroup =
        project.GetIsProjectGroup() ||
        (project.RequiresProjectGroup() && main.GetProjectCreateMode() == TProjectCreateMode::CreateNewGroup);
    if (startsGroup && main.HasProjectGroup()) {
        // The open group is itself still being constructed, so it cannot be closed to make room.
        if (main.GetProjectGroup()->InConstructor())
            throw EInvalidProjectGroup("Unknown Project Type");
        if (!CloseForNewGroup())
            throw EAbort();
    }
    // Groups have no owner, and in this mode projects stay outside the group; owner is left as the
    // caller set it.
    if (project.GetIsProjectGroup() || main.GetProjectCreateMode() == TProjectCreateMode::NoAddToGroup)
        return false;

    if (TProjectGroup* group = main.GetProjectGroup()) {
        // An unnamed project has no file name to check against the group's other projects yet.
        if (project.RequiresProjectGroup() && !project.GetFileName().empty())
            group->CheckOwnedProjectName(project, project.GetFileName());
        owner = group;
        return false;
    }
    // Constructing this group comes back through this function for the group itself, which leaves
    // at the test for groups above. The result true tells the caller that the owner was made just
    // now, as opposed to found.
    owner = NewProjectGroup(NewProjectGroupName(ExtractFileDir(project.GetFileName())));
    // Without this, a mode of CreateNewGroup would persist: the second project of a series would
    // close the group that the first one had just started. Now it joins that group.
    main.SetProjectCreateMode(TProjectCreateMode::AddToGroup);
    return true;
}

class TProjectGroupFileOpenHandler : public TFileOpenHandler {
public:
    void GetFilters(TFilterList& list, bool) override {
        for (const char* filter : {MSBuildGroupFilter, XmlGroupFilter, "Old Quorvel Project Group(*.qpg)|*.qpg"})
            list.AddFilter(filter, 0, this, true);
    }
    bool CanOpen(int, const std::string& fileName) override {
        return IndexText(ExtractFileExt(fileName), {MSBuildGroupExt, XmlGroupExt, WorkspaceExt}) >= 0;
    }
    TDocModule* FileOpen(int, const std::string& fileName, bool show) override {
        return OpenAndShow(fileName, {}, show);
    }
};

class TProjectGroupFormHandler : public TModuleFormHandler {
public:
    std::string GetHandlerName() override { return GroupHandlerName; }
    bool CanHandleModule(TDocModule& module) override { return module.GetIsProjectGroup(); }
    TDocModule* CreateModule(TDocModule*, const std::string& fileName, const std::string& fileSystem) override {
        return OpenAndShow(fileName, fileSystem, true);
    }
    // Files that are not projects are ignored here.
    void OpenModule(const std::string& fileName, bool isProject) override {
        if (isProject)
            OpenAndShow(fileName, {}, true);
    }
};

class TClosedProjectGroup : public TClosedFile {
public:
    static bool CanHandleModule(TDocModule& module) { return module.GetIsProjectGroup(); }
    // Nothing is put back into a group that is reopened.
    void RestoreModule(TDocModule&) override {}
};

class TProjectGroupPersonalityTrait : public IProjectCreationTrait, public IDefaultOptionsTrait {
public:
    TDocModule* CreateProjectModule(const Ref<IInterface>& creator, std::string_view,
                                    const Ref<IXMLDocument>&) override {
        // A creator that offers no group names still gets a group, under a generated name.
        auto names = Supports<IProjectGroupCreator>(creator);
        return names ? NewProjectGroup(names->GetFileName(), names->GetFileSystem()) : NewProjectGroup();
    }
    TDocModule* LoadProjectModule(std::string_view fileName, std::string_view fileSystem, std::string_view,
                                  const Ref<IXMLDocument>& doc) override {
        // The document passed in belongs to the older file, so it is set aside and the newer file
        // is loaded in its place.
        if (std::string newest = NewestForm(fileName); newest != fileName)
            return OpenProjectGroup(newest);
        return OpenXmlProjectGroup(std::string(fileName), fileSystem, doc);
    }

    // Needs DefaultProject, which is set when the trait is registered and cleared in
    // DoneProjectGroups.
    Ref<ICustomProjectOptions> GetDefaultProjectOptions() override { return DefaultProject->GetProjectOptions(); }
    void DefaultProjectNotify() override {}
};

// Registered by address, so it has to outlive its registration; a static object does.
TProjectGroupFileOpenHandler OpenHandler;
TEventBase::THandlerId ActiveProjectListener;

/// The main group keeps the list of open projects.
class TOpenProjectsKeeper : public IOpenProjectsKeeper {
public:
    bool CheckForProjectGroup(TBaseProject& project, TBaseProject*& owner) override {
        return AutoCreateProjectGroup(project, owner);
    }
    // True means that the project has been listed as unbound; in the other modes nothing is
    // recorded.
    bool ListOutsideGroup(TBaseProject& project) override {
        if (MainProjectGroup().GetProjectCreateMode() != TProjectCreateMode::NoAddToGroup)
            return false;
        MainProjectGroup().AddUnboundProject(project);
        return true;
    }
    void ProjectHidden(TBaseProject& project) override { MainProjectGroup().RemoveUnboundProject(project); }
    void ProjectDestroyed(TBaseProject& project) override { MainProjectGroup().ProjectDestroyed(project); }
};

TOTAExtensionSlot KeeperSlot;

}  // namespace

TProjectGroup* OpenProjectGroup(std::string_view fileName, std::string_view fileSystem) {
    // A .groupproj name is already the newest form and is taken as it stands.
    const std::string name = HasExtension(fileName, MSBuildGroupExt) ? std::string(fileName) : NewestForm(fileName);
    // This comes before the test for the file, since an open group may never have been saved and
    // would otherwise be reported as missing.
    if (TProjectGroup* open = FindOpenGroup(name))
        return open;
    if (fileSystem.empty() && !FileExists(name))
        throw EProjectLoadException(Format("The project \"%s\" does not exist.", name));
    if (HasExtension(name, MSBuildGroupExt))
        return OpenMSBuildProjectGroup(name);
    if (HasExtension(name, WorkspaceExt))
        return OpenMakeFileGroup(name);
    // The remaining names say nothing certain about the format, so the root element decides.
    const Ref<IXMLDocument> doc = LoadProjectGroupDocument(name, fileSystem);
    // A save keeps the extension that the user typed, so a group written as MSBuild can bear any name.
    if (fileSystem.empty() && IsMSBuildDocument(*doc))
        return OpenMSBuildProjectGroup(name);
    return OpenXmlProjectGroup(name, fileSystem, doc);
}

TProjectGroup* NewProjectGroup(std::string_view fileName, std::string_view fileSystem) {
    // A relative name is taken from the start-up directory.
    std::string name = fileName.empty() ? NewProjectGroupName() : ExpandFileName(fileName, StartupDir);
    // The extension follows the format that will be written: Demo.orvogroup becomes Demo.groupproj
    // when MSBuild groups are in use.
    if (UseMSBuildGroup())
        name = ChangeFileExt(name, MSBuildGroupExt);
    return NewModule<TProjectGroup>(
        TProjectOrigin{.FileName = name, .FileSystem = std::string(fileSystem), .SupportMSBuild = UseMSBuildGroup()});
}

TProjectGroup* CreateProjectGroup(std::string_view fileName, std::string_view fileSystem, bool openExisting) {
    if (openExisting && fileName.empty())
        throw Exception("Must supply a name if opening an existing project group");
    return openExisting ? OpenProjectGroup(fileName, fileSystem) : NewProjectGroup(fileName, fileSystem);
}

bool CanChangeProjects() {
    // With no host present, nothing forbids the change.
    return !QuorvelIDE || QuorvelIDE->CanChangeProjects();
}

namespace {

/// Asks about every change and saves what the user wants saved; false when the user cancels or a save fails.
bool SaveBeforeClosingAll() {
    TProjectGroupWrapper& main = MainProjectGroup();
    // Projects outside the group are saved first, and a refusal there ends the matter before the
    // group is asked about.
    if (!CanChangeProjects() || !main.SaveUnboundProjects())
        return false;
    return main.HasProjectGroup() ? main.Save(false, false) : SaveFilesInNoProject();
}

bool CloseAllSaved(const std::function<void()>& beforeClosing) {
    TProjectGroupWrapper& main = MainProjectGroup();
    // The desktop is saved while the modules it describes are still open.
    if (const auto desktops = Service<IProjectDesktops>())
        desktops->AutoSave();
    if (beforeClosing)
        beforeClosing();
    TBatchOpenClose batch;
    // A group that stays open stops the teardown here, with the unbound projects still in place.
    if (!main.CloseProjectGroup())
        return false;
    main.CloseUnboundProjects();
    FreeModules(false);
    // Modules under construction do not count as left open: this close can be started by a project
    // that is just being made, and that project must not make its own close fail.
    const bool allClosed = std::ranges::none_of(ModuleList(), [](TDocModule* module) {
        return module->GetIsFileModule() && !module->IsClosed && !module->InConstructor();
    });
    if (allClosed && EditWindows)
        EditWindows->CloseMiscEditViews();
    return allClosed;
}

}  // namespace

bool CloseAllDocuments(const std::function<void()>& beforeClosing) {
    // The teardown runs only after the saving step succeeds, so cancelling leaves everything open.
    return AskBeforeClosing(SaveBeforeClosingAll) && CloseAllSaved(beforeClosing);
}

void CloseAllDocumentsOnceSaved(std::function<void()> beforeClosing, std::function<void()> closed) {
    // Both callbacks are moved into the closure because it may run after this call returns. An
    // empty closed is allowed.
    CloseOnceSaved(SaveBeforeClosingAll, [beforeClosing = std::move(beforeClosing), closed = std::move(closed)] {
        if (CloseAllSaved(beforeClosing) && closed)
            closed();
    });
}

std::string MakeUniqueFileName(std::string_view pattern, const TStrings& otherExtensions) {
    // Open documents count as well as files, since a new document holds its name before it reaches
    // the disk.
    auto isTaken = [](const std::string& name) { return FindDocModule(name) || FileExists(name); };
    auto isFree = [&](const std::string& name) {
        return !isTaken(name) && std::ranges::none_of(otherExtensions, [&](const auto& other) {
            return isTaken(ChangeFileExt(name, other));
        });
    };
    const std::string path = ExtractFilePath(pattern);
    std::string file = ExtractFileName(pattern);
    // A plain name is used unchanged if free. Otherwise the number goes before the extension: a
    // taken Demo.txt leads to Demo1.txt, then Demo2.txt.
    if (!ContainsStr(file, "%d")) {
        if (isFree(path + file))
            return path + file;
        file = ExtractFileStem(file) + "%d" + ExtractFileExt(file);
    }
    // Only the file's own name is searched for the placeholder, so a directory containing "%d"
    // keeps it. The lowest free number from 1 wins: if ProjectGroup1 and ProjectGroup3 are taken,
    // the result is ProjectGroup2.
    for (int number = 1;; ++number)
        if (std::string name = path + ReplaceStr(file, "%d", std::to_string(number)); isFree(name))
            return name;
}

std::string NewProjectGroupName(std::string_view directory) {
    return MakeUniqueFileName(Concat({IncludeTrailingPathDelimiter(directory.empty() ? StartupDir : directory),
                                      "ProjectGroup%d", UseMSBuildGroup() ? MSBuildGroupExt : XmlGroupExt}));
}

void RegisterProjectGroupPersonalityTrait() {
    // One object serves both traits.
    auto trait = New<TProjectGroupPersonalityTrait>();
    PersonalityServices()->AddPersonalityTrait<IProjectCreationTrait>(sDefaultPersonality, trait);
    PersonalityServices()->AddPersonalityTrait<IDefaultOptionsTrait>(sDefaultPersonality, trait);
    DefaultProject = LoadDefaultProject();
}

void InitProjectGroups() {
    InitProjectGroupChanges();
    KeeperSlot.Add(New<TOpenProjectsKeeper>());
    RegisterClosedFileType<TClosedProjectGroup>(GroupHandlerName);
    RegisterDesktopFormHandler(std::make_unique<TProjectGroupFormHandler>());
    RegisterOpenHandler(&OpenHandler);
    // A file that belongs to no project yields no personality, leaving the choice to the caller.
    SetProjectPersonalityOf([](std::string_view fileName) -> std::optional<std::string> {
        const auto project = MainProjectGroup().FindProjectOfFile(fileName);
        return project ? std::optional(project->GetPersonality()) : std::nullopt;
    });
    ActiveProjectListener = Service<IProjectGroupChanges>()->EvActiveProjectChanged.Add([] {
        // There may be no active project; listeners are then notified with an empty file name.
        TBaseProject* active = MainProjectGroup().GetActiveProjectObject();
        FileNotification(TOTAFileNotification::ActiveProjectChanged, active ? active->GetFileName() : "");
    });
}

void DoneProjectGroups() {
    // The listener goes before DoneProjectGroupChanges runs, and the service may already be absent
    // at shutdown.
    if (const auto changes = Service<IProjectGroupChanges>())
        changes->EvActiveProjectChanged.Remove(ActiveProjectListener);
    SetProjectPersonalityOf(nullptr);
    UnregisterOpenHandler(&OpenHandler);
    UnregisterDesktopFormHandler(GroupHandlerName);
    UnregisterClosedFileType(GroupHandlerName);
    DefaultProject = nullptr;
    KeeperSlot.Remove();
    DoneProjectGroupChanges();
}

}  // namespace tavrin
