/*
 * Implements the tree nodes of a project's files and of the directories that group them. A node
 * finds its file entry by FFileName each time it needs one, and whatever changes its names takes
 * it out of the project's index first and puts it back afterwards. Menu commands arrive as verbs
 * in CommandHandler, which opens, saves, removes or deletes through the project, while renaming
 * takes one of several routes, depending on whether the file is open as a document and whether it
 * is text. Directory nodes reuse the file node and narrow what it allows.
 */
#include "tavrin/project-manager/nodes/FileContainers.h"

#include <QDesktopServices>
#include <QUrl>

#include "base/Files.h"
#include "base/Scope.h"
#include "controls/VirtualTree.h"
#include "plugin-api/Services.h"
#include "tavrin/project-manager/menus/MenuObjects.h"
#include "tavrin/project-manager/menus/StandardMenus.h"
#include "tavrin/project-manager/model/ProjectItemSort.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/project-manager/nodes/ContainerItemHash.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/groups/ProjectLists.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/ReadAhead.h"
#include "tavrin/services/files/FileUtils.h"
#include "ui/QtText.h"

namespace tavrin {

// TStdFileContainer

TStdFileContainer::TStdFileContainer(const TNodeInfo& info) : TStdContainer(info), FFileName(info.Ident) {
    if (FDisplayName.empty())
        FDisplayName = ExtractFileName(FFileName);
}

// The node must leave the index while it still has its old names, and return once both are new.
// ItemChanged comes last, when the display name is right too. A DisplayName given at construction
// is replaced here.
void TStdFileContainer::SetFileName(const std::string& fileName) {
    RemoveFromItemHash(this);
    FIdent = FFileName = fileName;
    FDisplayName = ExtractFileName(FFileName);
    AddToItemHash(this);
    FModelContainer->ItemChanged(this);
}

// A file name wins, and the module name is then ignored. A module name alone changes only FIdent:
// the file name and the text shown stay. With both empty nothing happens.
void TStdFileContainer::ChangeNames(const std::string& fileName, const std::string& moduleName) {
    if (!fileName.empty()) {
        SetFileName(fileName);
    } else if (!moduleName.empty()) {
        RemoveFromItemHash(this);
        FIdent = moduleName;
        AddToItemHash(this);
    }
}

void TStdFileContainer::SetTextColor(TColor color) {
    // The exchange stores the colour and yields the old one, so setting the same colour again
    // causes no update.
    if (std::exchange(FColor, color) != color)
        FModelContainer->ItemChanged(this);
}

int TStdFileContainer::GetOverlayIndex() {
    return FProject && FProject->NodeIsOverridden(FFileName) ? piLocalOptionsOverlay : -1;
}

TCompareItems TStdFileContainer::GetCompareProc() {
    return CompareProcOf(FProject);
}

// The file

bool TStdFileContainer::OpenItem() {
    // True here means that nothing is left to do, as for directory nodes, which carry CannotOpen.
    if (FContainerFlags.Has(TContainerFlag::CannotOpen) || FFileName.empty())
        return true;
    const std::string fileName = FFileName;
    // A document that is already loaded needs neither the project nor the test for binary files.
    if (TDocModule* module = FindDocModule(fileName)) {
        module->OpenName(fileName);
        return true;
    }
    const bool binary = IsBinaryFile(fileName);
    // A binary that can be executed stops here: passing it to the desktop could run it.
    if (!ProjectOf(FProject) || (binary && IsExecutableFile(fileName)))
        return true;
    // If the desktop does not take the file, the project opens it below like a text.
    if (binary && QDesktopServices::openUrl(QUrl::fromLocalFile(ToQt(fileName))))
        return false;
    // A unit that opens with its form may wait for what shows the form to be mapped off the main thread, and a large
    // file to be read, as the File menu's Open does.
    ReadAheadThenOpen({fileName}, [owner = TWeak<ICustomProjectGroupProject>(FProject), fileName] {
        // The project may have been closed by the time this runs. The strong reference keeps it
        // alive until the opening is over; the node itself is not captured, so it may be gone.
        const Ref<ICustomProjectGroupProject> still(owner.Get());
        TBaseProject* project = ProjectOf(still);
        if (!project)
            return;
        MainProjectGroup().SaveActiveProject(*project);
        // Set up right after the save, so that the active project is restored even when OpenModule
        // throws.
        TFinally restore([] { MainProjectGroup().RestoreActiveProject(); });
        still->OpenModule(fileName, true);
    });
    return !binary;
}

bool TStdFileContainer::CanDelete() {
    auto project = Supports<IProjectDeleteItem>(FProject);
    return project && project->CanDeleteProjectItem(this);
}

void TStdFileContainer::DeleteItem(bool ask) {
    if (auto project = Supports<IProjectDeleteItem>(FProject))
        project->DeleteProjectItem(this, ask);
}

// Renaming

bool TStdFileContainer::CanInplaceRename() {
    // An item that belongs to another, as a form does to its unit, can be renamed only if its
    // parent has allowed it. While projects are busy, none can.
    return (!FHasParent || FParentAllowsInPlaceRename) && !ProjectsAreBusy();
}

// Tries four routes in turn: the document if it is open, the node's own smart rename if it has
// one, a rename on the disk for a binary file in a project, and otherwise a document opened just
// for the rename and put away afterwards.
void TStdFileContainer::RenameFile(const std::string& newName) {
    // The project may replace this node when it hears of the new name.
    const Ref self = this;
    const std::string oldName = GetPathName();
    // The new name may lie in a directory that does not exist yet, so it is made before any route
    // needs it.
    ForceDirectories(ExtractFileDir(QualifyPath(oldName, newName)));
    if (TDocModule* module = FindDocModule(oldName))
        return RenameDocument(*module, newName);
    if (auto smart = Supports<ISmartInplaceRename>(this))
        return smart->RenameFile(newName);
    if (IsBinaryFile(oldName) && CustomProject())
        return RenameBinaryFile(newName);

    // Held weakly because the module may end during the rename; putAway tests it again before
    // touching it.
    TWeak<TDocModule> opened;
    if (!Guarded([&] { opened = CallDefaultOpenProc(oldName, false); }) || !opened)
        return;
    // One that the rename leaves unsaved stays open in the editor; a unit's form is not put up in a window of its
    // own, as showing the module would do before its edit window holds the form.
    TFinally putAway([&] {
        if (opened && opened->GetModified())
            opened->ShowEditor(false);
        else if (opened)
            opened->Close(true);
    });
    RenameDocument(*opened, newName);
}

void TStdFileContainer::RenameDocument(TDocModule& module, const std::string& newName) {
    const std::string oldName = GetPathName();
    // The module was found by this node's file but is named after another one, as a unit is when
    // the node is its form. RenameModule would rename the unit, so the source module is told which
    // file is meant.
    if (auto* source = dynamic_cast<TSourceModule*>(&module); source && !SameFileName(module.GetFileName(), oldName))
        return source->RenameFile(oldName, newName);

    // A module that had no name of its own yet stays unnamed and is not saved. Any other is saved
    // only if its file name really changed, so a rename that failed writes nothing.
    const bool unnamed = module.IsUnnamed;
    const std::string before = module.GetFileName();
    Guarded([&] { module.RenameModule(newName); });
    if (unnamed)
        module.IsUnnamed = true;
    else if (module.GetFileName() != before)
        module.Save(false, true);
}

/// Opened and saved as a text, it would not keep its bytes.
void TStdFileContainer::RenameBinaryFile(const std::string& newName) {
    const std::string oldName = GetPathName();
    std::string fullName = QualifyPath(oldName, newName);
    // A name typed without an extension keeps the old one: `icon.png` renamed to `logo` becomes
    // `logo.png`.
    if (ExtractFileExt(fullName).empty())
        fullName += ExtractFileExt(oldName);
    if (SameFileName(oldName, fullName))
        return;
    CheckValidFileName(ExtractFileName(fullName));
    // The file is renamed before anyone is told, so that listeners and projects find it under the
    // name they are given.
    CheckedRenameFile(oldName, fullName);
    SendServiceEvent(&IModuleEvents::EvFileRenamed, this, oldName, fullName);
    // Several open projects may list the same file, so each one that does is updated, not just the
    // node's own.
    for (const auto& project : InterfacesOf<ICustomProject>(OpenProjects()))
        if (project->FileInProject(oldName))
            project->RenameModule(oldName, fullName, ExtractModuleName(fullName));
}

// Dropping

void TStdFileContainer::Reparented(const Ref<IInterface>& newParent) {
    TStdContainer::Reparented(newParent);
    auto parent = Supports<ICustomProjectItemContainer>(newParent);
    TCustomFileEntry* entry = GetFileEntry();
    // Without a new parent or an entry there is nothing to record the place in.
    if (!parent || !entry)
        return;
    // These a file finds by itself.
    const bool implied = Supports<IDirectoryContainer>(parent) || Supports<IContainerCategory>(parent) ||
                         Supports<ICustomProjectContainer>(parent);
    // Under a virtual folder both fields get the folder's ident; under another file only Parent
    // does. Both are written on each move, so dragging a file from a virtual folder to its
    // directory clears them.
    entry->Parent = implied ? "" : parent->GetIdent();
    entry->VirtualFolderId = Supports<IVirtualFolderContainer>(parent) ? parent->GetIdent() : "";
}

// A file takes no children by dropping, so a node of the same project dropped onto it is placed in
// front of it instead. The first node decides for the whole drop; one from another project keeps
// its mode.
void TStdFileContainer::TurnOntoIntoAbove(TNodeDrop& drop) {
    if (drop.Mode == TDropMode::OnNode && !drop.Nodes.empty() && SameProject(drop.Nodes.front(), this))
        drop.Mode = TDropMode::Above;
}

bool TStdFileContainer::CanAcceptContainers(TNodeDrop& drop) {
    TurnOntoIntoAbove(drop);
    return TStdContainer::CanAcceptContainers(drop);
}

void TStdFileContainer::AcceptContainers(TNodeDrop drop) {
    // This drop is a copy of its own, so the change that CanAcceptContainers made to another one
    // has to be made again.
    TurnOntoIntoAbove(drop);
    TStdContainer::AcceptContainers(std::move(drop));
}

// Commands

bool TStdFileContainer::CommandHandler(std::string_view verb, bool multiSelect) {
    if (verb == "Open")
        OpenItem();
    else if (verb == "RemoveItem")
        RemoveItem(false);
    else if ((verb == "Save" || verb == "SaveAs") && FProject)
        SaveProjectItem(FProject, GetFileName(), verb == "SaveAs");
    else if (verb == "Rename" && FOnRename)
        FOnRename();
    else if (verb == "Delete")
        DeleteItem(!multiSelect);
    else
        return TStdContainer::CommandHandler(verb, multiSelect);
    return true;
}

bool TStdFileContainer::CanHandleCommand(TProjectEditCommand command, const Ref<IInterface>&, bool) {
    return command == TProjectEditCommand::Delete && !FHasParent;
}

// Removes the node that was passed, provided the project lets go of this node's file. As with the
// Delete verb, only a single selection is asked about.
void TStdFileContainer::HandleCommand(TProjectEditCommand command, const Ref<IInterface>& node, bool multiSelect) {
    auto item = Supports<ICustomProjectItemContainer>(node);
    if (item && command == TProjectEditCommand::Delete && !FHasParent && FProject &&
        FProject->CanRemoveModule(FFileName))
        item->RemoveItem(!multiSelect);
}

void TStdFileContainer::GetProjectManagerMenus(TOTALocalMenus& menus, bool) {
    if (TCustomFileEntry* entry = GetFileEntry(); entry && !entry->BuildToolName().empty())
        menus.push_back(PMMBuildFile);
    AddSeparator(menus, 2000000);
    menus.push_back(PMMOpen);
    if (FileExists(FFileName))
        menus.push_back(PMMExplore);
    AddSeparator(menus, 5000000);
    if (CanInplaceRename())
        menus.push_back(PMMRename);
    // An item that belongs to another can be saved, but is not offered Save As, Delete or Remove,
    // which are for its owner.
    if (FHasParent) {
        menus.push_back(PMMSave);
        return;
    }
    if (!FContainerFlags.Has(TContainerFlag::CannotOpen))
        menus.insert(menus.end(), {PMMSave, PMMSaveAs});
    if (CanDelete())
        menus.push_back(PMMDelete);
    menus.push_back(PMMRemoveItem);
}

void TStdFileContainer::NotifyMenuCreation(TStrings& idents) {
    TStdContainer::NotifyMenuCreation(idents);
    idents.push_back("FileContainer");
}

void TStdFileContainer::GetCustomCommands(TMenu& menu, QAction* anchor, const Ref<IInterface>& node) {
    AddToolsMenu(menu, anchor);
    TCustomFileEntry* entry = GetFileEntry();
    // A custom menu can thus be tied to the creator that made the entry, to file nodes in general,
    // or to this one node by its ident.
    ModifyCustomMenu(menu, anchor, node, {entry ? entry->ContainerId : "", "FileContainer", FIdent});
}

// TStdDirectoryContainer

TStdDirectoryContainer::TStdDirectoryContainer(const TNodeInfo& info) : TStdFileContainer(info) {
    // Added to the flags from the node info rather than replacing them. CannotOpen makes the
    // inherited OpenItem return at once.
    FContainerFlags |= {TContainerFlag::CannotOpen, TContainerFlag::DropTarget};
}

bool TStdDirectoryContainer::ContainsPath(std::string_view path) {
    // The directory does not contain itself: `/src` holds `/src/a.pas` but not `/src`.
    return IsInDirectory(FIdent, path) && !SamePath(FIdent, path);
}

// Once empty, the node asks its parent to remove it in turn. If the parent is a directory node
// that this empties, it does the same, so a chain of empty directories goes from the bottom up.
// This must stay the last step, as the node may not outlive it.
void TStdDirectoryContainer::RemoveProjectItem(const std::string& fileName) {
    TStdFileContainer::RemoveProjectItem(fileName);
    if (auto parent = Supports<IChildManager>(GetParent()); parent && !HasChildren())
        parent->RemoveProjectItem(GetFileName());
}

bool TStdDirectoryContainer::CanParent(const Ref<IGraphLocation>& item) {
    // Children can only be rearranged among themselves: what a directory holds follows from the
    // files' paths, not from dragging.
    return Supports<ICustomProjectFileItemContainer>(item) && item->GetParent() == this && DefaultCanParent(this, item);
}

bool TStdDirectoryContainer::CanAcceptContainers(TNodeDrop& drop) {
    // Nodes of another project may be dropped here, as copies, but not a project itself. The first
    // node decides.
    drop.Effect = TDropEffect::Copy;
    return !drop.Nodes.empty() && !SameProject(drop.Nodes.front(), this) &&
           !Supports<ICustomProjectContainer>(drop.Nodes.front());
}

void TStdDirectoryContainer::GetProjectManagerMenus(TOTALocalMenus& menus, bool) {
    AddMenu(menus, PMMRename, false);
    menus.push_back(PMMExplore);
}

bool TStdDirectoryContainer::CanHandleCommand(TProjectEditCommand command, const Ref<IInterface>&, bool) {
    return command == TProjectEditCommand::Delete;
}

void TStdDirectoryContainer::NotifyMenuCreation(TStrings& idents) {
    // The inherited call adds "FileContainer" as well, so menu extensions for files are also asked
    // about directories.
    TStdFileContainer::NotifyMenuCreation(idents);
    idents.push_back("DirectoryContainer");
}

void TStdDirectoryContainer::GetCustomCommands(TMenu& menu, QAction* anchor, const Ref<IInterface>& node) {
    AddToolsMenu(menu, anchor);
    ModifyCustomMenu(menu, anchor, node, {"DirectoryContainer", FIdent});
}

}  // namespace tavrin
