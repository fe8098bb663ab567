/*
 * Carries out what the user does to files and folders of the disk in the project tree: open,
 * rename, delete, drag, and take into or out of the project. File nodes work on the disk
 * themselves or through the open document, whereas folder nodes pass the work to the project's
 * folder manager and then look at the disk to see what came of it. Folder nodes also keep a mark
 * for being in the project, which spreads upwards when set and downwards when cleared. Methods
 * that may cost the node its place in the tree hold a reference to it until they return.
 */
#include "tavrin/project-manager/disk/FileSysContainers.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Scope.h"
#include "plugin-api/Services.h"
#include "tavrin/project-manager/disk/DirectoryScan.h"
#include "tavrin/project-manager/disk/FolderContent.h"
#include "tavrin/project-manager/menus/LocalMenus.h"
#include "tavrin/project-manager/menus/StandardMenus.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/project-manager/nodes/ContainerItemHash.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/groups/ProjectLists.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/FileUtils.h"
#include "ui/Dialogs.h"

namespace tavrin {

Ref<TObject> TFileSysContainer::CreateContainerSelection() {
    // The selection that the base class makes goes first; the wrapper serves nodes for which it
    // has none.
    if (auto entry = TStdFileContainer::CreateContainerSelection())
        return entry;
    return New<TFileSysContainerWrapper>(FProject, FFileName);
}

// TFileSysFileContainer

int TFileSysFileContainer::GetIndex(bool) {
    return piBlankFile;
}

bool TFileSysFileContainer::IsFileEntry() {
    return IsFileEntryContainer(GetParent());
}

// A node can outlive its file, so opening and renaming ask here first. Deleting does not, as a
// missing file then only leaves the node to be removed.
void TFileSysFileContainer::CheckExists() const {
    if (!FileExists(FFileName))
        throw ENonAIRException(Format("File '%0:s' could not be opened.", FFileName));
}

bool TFileSysFileContainer::OpenItem() {
    CheckExists();
    CallDefaultOpenProc(FFileName, true);
    return true;
}

// The order matters: the user is asked, an open document is closed, the file is deleted, the
// deletion is announced, and last the node goes. Refusing the question or failing to delete leaves
// the method early, so the node stays with its file.
void TFileSysFileContainer::DeleteItem(bool ask) {
    // Removing the node from its parent may drop the last other reference to it, while its name is
    // still in use.
    const Ref self = this;
    TFileSysContainer::DeleteItem(ask);
    if (FileExists(FFileName)) {
        if (ask && !Confirm(Format("Permanently delete '%0:s'?", FFileName)))
            return;
        if (TDocModule* module = FindDocModule(FFileName))
            module->Close(true);
        if (!DeleteFile(FFileName))
            throw ENonAIRException(Format("Unable to delete file '%0:s'.", FFileName));
        SendServiceEvent(&IModuleEvents::EvFileDeleted, this, FFileName);
    }
    // Also reached when the file was already gone, which clears away a stale node.
    if (auto parent = Supports<IChildManager>(GetParent()))
        parent->RemoveProjectItem(FFileName);
}

// The new name may be a bare one from the name editor or a full path from a drop on a folder, in
// which case the file moves.
void TFileSysFileContainer::RenameFile(const std::string& newName) {
    const Ref self = this;
    const std::string oldName = FFileName;
    std::string fullName = QualifyPath(oldName, newName);
    CheckExists();
    if (SameFileName(oldName, fullName))
        return;

    TProjectManagerUpdate update;
    // The reference is weak because the document may go away during its own rename. Both that and
    // a document still under the old name end the method, with the node unchanged.
    if (const TWeak module = FindDocModule(oldName)) {
        // The document may complete the name, and the user may back out.
        TFileSysContainer::RenameFile(newName);
        if (!module || module->ModuleIs(oldName))
            return;
        // If the user typed "b" and the document made it "b.cpp", the node must take the
        // document's name and not the typed one.
        if (!module->ModuleIs(fullName))
            fullName = module->GetFileName();
    } else {
        // Without an open document the file is renamed directly, and the event is sent only once
        // that has succeeded.
        CheckedRenameFile(oldName, fullName);
        SendServiceEvent(&IModuleEvents::EvFileRenamed, this, oldName, fullName);
    }
    SetFileName(fullName);
}

void TFileSysFileContainer::IncludeInProject() {
    const Ref self = this;
    const std::string directory = ExtractFileDir(FFileName), base = ExtractFileDir(FProject->GetProjectFileName());
    // For a project in "/p", the file "/p/src/a.cpp" is added under the folder "/p/src". One that
    // lies in "/p" itself, or outside it, is added with an empty folder path. The scope puts the
    // earlier path back afterwards.
    TScopedFolderPath folder(FProject, IsInDirectory(directory, base) && directory != base ? directory : "");
    FProject->AddProjectFile(FFileName, {});
}

bool TFileSysFileContainer::CommandHandler(std::string_view verb, bool multiSelect) {
    if (verb == "Delete")
        DeleteItem(true);
    else if (verb == "AddItemToProject")
        IncludeInProject();
    else if (verb != "RemoveItem")
        TFileSysContainer::CommandHandler(verb, multiSelect);
    return true;
}

void TFileSysFileContainer::GetProjectManagerMenus(TOTALocalMenus& menus, bool) {
    menus.insert(menus.end(), {PMMOpen, PMMSave, PMMSaveAs, PMMDelete, PMMRename, PMMAddItemToProject});
}

bool TFileSysFileContainer::CanHandleCommand(TProjectEditCommand command, const Ref<IInterface>&, bool) {
    return command == TProjectEditCommand::Delete;
}

void TFileSysFileContainer::HandleCommand(TProjectEditCommand command, const Ref<IInterface>&, bool) {
    // Also as one of several nodes: the question about those speaks of the project, not of the disk.
    if (command == TProjectEditCommand::Delete)
        DeleteItem(true);
}

// TFileSysFolderContainer

TFileSysFolderContainer::TFileSysFolderContainer(const TNodeInfo& info)
    : TFileSysContainer(info), FInProject(FindFileEntry(FFileName)) {
    // By now the mark tells whether the project has an entry for the folder itself. A child can
    // still bring the folder in later, through InsertChild.
    FContainerFlags |= TContainerFlag::CannotOpen;
}

// Setting the mark climbs from parent to parent and stops at a folder that already has it, or at a
// node that is no folder. Clearing it goes down through the child folders in the same way. The
// early return on an unchanged value is what ends the climb.
void TFileSysFolderContainer::SetInProject(bool value) {
    if (std::exchange(FInProject, value) == value)
        return;
    const auto children = GetBuiltChildren();
    for (const auto& node : value ? TGraphLocations{GetParent()} : TGraphLocations(children.begin(), children.end()))
        if (auto folder = Supports<IFileSysFolderContainer>(node))
            folder->SetInProject(value);
}

int TFileSysFolderContainer::GetIndex(bool expanded) {
    if (FInProject)
        return expanded ? piOpenFolder : piClosedFolder;
    return expanded ? piBlankOpenFolder : piBlankClosedFolder;
}

// The disk is asked on each call, so the overlay follows the folder without any state to keep up
// to date.
int TFileSysFolderContainer::GetOverlayIndex() {
    return DirectoryExists(FFileName) ? -1 : piNotExistOverlay;
}

void TFileSysFolderContainer::InsertChild(const TItemContainer& item, int index) {
    TFileSysContainer::InsertChild(item, index);
    auto file = Supports<ICustomProjectFileItemContainer>(item);
    if (FInProject || !file)
        return;
    auto folder = Supports<IFileSysFolderContainer>(item);
    // A child folder counts as outside by its own mark, and a plain disk file always does. Other
    // file nodes go on to the entry lookup, which must also succeed before this folder and those
    // above it are marked.
    const bool outside = folder ? !folder->GetInProject() : bool(Supports<IFileSysFileContainer>(item));
    if (!outside && FindFileEntry(file->GetFileName()))
        SetInProject(true);
}

// Folders rank 0 and the rest 1, so a folder "z" stands before a file "a" (0 - 1 is negative).
// Within one kind the text decides.
int TFileSysFolderContainer::CompareIStringObjectAndFolder(const TSortItem& a, const TSortItem& b) {
    auto rank = [](const TSortItem& item) { return Supports<IFileSysFolderContainer>(item.Node) ? 0 : 1; };
    const int byKind = rank(a) - rank(b);
    return byKind != 0 ? byKind : CompareText(a.Text, b.Text);
}

// The project's work on it. That may replace or rename this node, so it is given a copy of the name. The project
// also does the work on the disk, so what the disk shows afterwards tells whether the folder moved or went, which is
// announced to the rest of the IDE.

void TFileSysFolderContainer::RenameFile(const std::string& newName) {
    auto manager = FolderManager();
    if (!manager)
        return;
    const Ref self = this;
    const std::string oldName = GetFileName(), fullName = QualifyPath(oldName, newName);
    manager->RenameFolder(oldName, newName);
    // The manager gives no result, so the event needs both signs: the old folder is gone and the
    // new one is there. A new name that counts as the same file name sends nothing.
    if (!SameFileName(oldName, fullName) && !DirectoryExists(oldName) && DirectoryExists(fullName))
        SendServiceEvent(&IModuleEvents::EvFolderRenamed, this, oldName, fullName);
}

void TFileSysFolderContainer::IncludeInProject() {
    auto manager = FolderManager();
    if (FInProject || !manager)
        return;
    const Ref self = this;
    // Set up before the mark, so that an exception in any later step clears it again; only the end
    // of the method dismisses it.
    TFinally undo([this] { SetInProject(false); });
    // The mark comes before the manager's work, so this folder already counts as part of the
    // project while it is added. A folder missing from the disk stays unmarked.
    SetInProject(DirectoryExists(FFileName));
    manager->AddFolder(GetFileName());
    AddFolderContent(this, FProject);
    undo.Dismiss();
}

// The folder is made on the disk before the project hears of it, and the name editor opens last,
// as it needs the node that the project's work brings.
void TFileSysFolderContainer::NewFolder() {
    const Ref self = this;
    const std::string name = NewFolderName(FFileName);
    ForceDirectories(name);
    FProject->AddProjectFile(name, {});
    SelectAndRenameNewFolder(*this, name);
}

void TFileSysFolderContainer::DoRemoveFolder(bool prompt) {
    const Ref self = this;
    const std::string name = FFileName;
    auto manager = FolderManager();
    // A false answer means that nothing was removed, so the tree is left alone.
    if (!manager || !manager->RemoveFolder(name, prompt))
        return;
    // A node that the project has marked as outside it stays, as a folder of the disk.
    if (auto parent = Supports<IChildManager>(GetParent()))
        parent->RemoveProjectItemFilter(name, [](const TItemContainer& item) {
            auto folder = Supports<IFileSysFolderContainer>(item);
            return !folder || folder->GetInProject();
        });
}

void TFileSysFolderContainer::DoDeleteFolder() {
    auto manager = FolderManager();
    if (!manager)
        return;
    const Ref self = this;
    const std::string name = GetFileName();
    // Noted beforehand, because a folder that was missing from the start must not be announced as
    // deleted.
    const bool existed = DirectoryExists(name);
    // It always prompts: the question about several nodes does not say that they leave the disk.
    manager->DeleteFolder(name, true);
    if (existed && !DirectoryExists(name))
        SendServiceEvent(&IModuleEvents::EvFolderDeleted, this, name);
}

void TFileSysFolderContainer::DoAddToProject() {
    if (auto manager = FolderManager()) {
        TScopedFolderPath folder(FProject, FFileName);
        manager->AddFilesToFolder(GetFileName());
    }
}

// Dropping

void TFileSysFolderContainer::DropFiles(const TStrings& files) {
    auto manager = FolderManager();
    TBaseProject* project = ProjectOf(FProject);
    if (!manager || !project)
        return;
    // The files go to this node's project, which need not be the active one. The active project is
    // restored even when the drop throws, and only after the folder path has been put back, since
    // locals are destroyed in reverse order.
    MainProjectGroup().SaveActiveProject(*project);
    TFinally restore([] { MainProjectGroup().RestoreActiveProject(); });
    TScopedFolderPath folder(FProject, FFileName);
    manager->DropFilesOnFolder(GetFileName(), files);
}

// Where the node would lie after a move here: "/p/a.cpp" on the folder "/p/src" gives
// "/p/src/a.cpp".
std::string TFileSysFolderContainer::NameInside(ICustomProjectFileItemContainer& node) const {
    return JoinDirName(FFileName, ExtractFileName(node.GetFileName()));
}

bool TFileSysFolderContainer::CanAcceptContainers(TNodeDrop& drop) {
    auto source = drop.Nodes.empty() ? nullptr : Supports<ICustomProjectFileItemContainer>(drop.Nodes.front());
    if (!source || Supports<IProjectContainer>(source))
        return false;
    const bool own = SameProject(source, this);
    // The effect is set for the caller to show and for AcceptContainers to act on. A node of
    // another project is copied, and needs no further test.
    drop.Effect = own ? TDropEffect::Move : TDropEffect::Copy;
    if (!own)
        return true;
    auto renamer = Supports<IInplaceRename>(source);
    // A folder must not be moved into itself: "/p/a" dropped on "/p/a/b" would become "/p/a/b/a",
    // which lies inside "/p/a", so it is refused.
    return renamer && renamer->CanInplaceRename() && !IsInDirectory(NameInside(*source), source->GetFileName());
}

void TFileSysFolderContainer::AcceptContainers(TNodeDrop drop) {
    // Besides refusing, this call sets the effect in the local copy of the drop, which the next
    // steps read.
    if (!CanAcceptContainers(drop))
        return;
    auto source = As<ICustomProjectFileItemContainer>(drop.Nodes.front());
    if (drop.Effect == TDropEffect::Copy)
        return DropFiles({source->GetFileName()});
    TProjectManagerUpdate update;
    // Renaming to a full path in this folder is what moves the node, so files and folders each use
    // their own rename.
    As<IInplaceRename>(source)->RenameFile(NameInside(*source));
}

// Commands

bool TFileSysFolderContainer::CommandHandler(std::string_view verb, bool multiSelect) {
    // Removal of one folder prompts, while removal as part of a selection does not. Apart from
    // renaming, no verb reaches the base class, and the answer is true even for those not handled.
    if (verb == "RemoveItem")
        DoRemoveFolder(!multiSelect);
    else if (verb == "Rename")
        TFileSysContainer::CommandHandler(verb, multiSelect);
    else if (verb == "Add")
        DoAddToProject();
    else if (verb == "Delete")
        DoDeleteFolder();
    else if (verb == "AddItemToProject")
        IncludeInProject();
    return true;
}

void TFileSysFolderContainer::GetProjectManagerMenus(TOTALocalMenus& menus, bool) {
    if (FInProject)
        menus.insert(menus.end(), {PMMAdd, PMMNewMenu});
    // The last command depends on the mark: a folder in the project can be removed from it, one
    // outside can be added.
    menus.insert(menus.end(), {PMMDelete, PMMRename, FInProject ? PMMRemoveItem : PMMAddItemToProject});
}

void TFileSysFolderContainer::GetLocalCommands(TMenu& menu, const Ref<IInterface>& node,
                                               const TInterfaceArray& selection) {
    TFileSysContainer::GetLocalCommands(menu, node, selection);
    // The item is looked up by its caption once the base class has filled the menu, and nothing
    // happens when it is not there. The callback holds a reference, so the folder node lives as
    // long as the menu may still call it.
    if (TIDEMenuItem* item = FindLocalCommand(PMMNewMenu->GetCaption(), menu); item)
        FillNewItemsMenu(FindUpwards<IProjectContainer>(this), item->SubMenu(),
                         {.FolderPath = IncludeTrailingPathDelimiter(FFileName)},
                         [self = Ref(this)] { self->NewFolder(); });
}

// Here the edit command takes the folder out of the project only, unlike the verb of the same
// name, which deletes it from the disk. A folder outside the project therefore does not accept it.
bool TFileSysFolderContainer::CanHandleCommand(TProjectEditCommand command, const Ref<IInterface>&, bool) {
    return command == TProjectEditCommand::Delete && FInProject;
}

void TFileSysFolderContainer::HandleCommand(TProjectEditCommand command, const Ref<IInterface>& node,
                                            bool multiSelect) {
    if (CanHandleCommand(command, node, multiSelect))
        DoRemoveFolder(!multiSelect);
}

// The child is selected before its editor opens. A missing child ends the work quietly, and a
// missing selection service or rename handler just skips its own step.
void SelectAndRenameNewFolder(IChildManager& parent, std::string_view name) {
    auto child = parent.FindChild(name);
    if (!child)
        return;
    if (const auto selection = Service<IProjectManagerSelection>())
        selection->SetActiveContainer(child);
    auto renamer = Supports<IInplaceRename>(child);
    if (const TRenameEvent edit = renamer ? renamer->GetOnRename() : nullptr)
        edit();
}

// TFileSysContainerWrapper

TFileSysContainerWrapper::TFileSysContainerWrapper(const Ref<ICustomProjectGroupProject>& project, std::string fileName)
    : FProject(project), FFileName(std::move(fileName)) {}

// The full path has no setter and so is read-only. The accessors capture the wrapper by its bare
// pointer, so the list must not be used after the wrapper is gone.
std::vector<TFileEntryProperty> TFileSysContainerWrapper::Properties() {
    return {
        {"FileName", "File Name", [this] { return GetFileName(); }, [this](auto name) { SetFileName(name); }},
        {"FullPath", "Full Path", [this] { return GetPath(); }},
    };
}

std::string TFileSysContainerWrapper::GetFileName() const {
    return ExtractFileName(FFileName);
}

std::string TFileSysContainerWrapper::GetPath() const {
    return ExtractFilePath(FFileName);
}

// The stored path changes only when the project reports success or nothing is left under the old
// name; "/p/a" renamed to "b" then becomes "/p/b". Otherwise the old name stays, so a refused
// rename shows no change.
void TFileSysContainerWrapper::SetFileName(std::string_view name) {
    auto renamer = Supports<IProjectInplaceRename>(FProject);
    if (!renamer)
        return;
    TProjectManagerUpdate update;
    // A folder's node may be replaced rather than renamed, so the disk is asked too.
    if (renamer->InplaceRename(FFileName, name) || !GetFileInfo(FFileName))
        FFileName = QualifyPath(FFileName, name);
}

}  // namespace tavrin
