#include <cerrno>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/Exceptions.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/NodeIntf.h"
#include "tavrin/projects/documents/ProjectTree.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/project/ProjectEvents.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/FileUtils.h"

namespace tavrin {

// The open modules

void TProjectMembers::AttachToModule(TDocModule& module) {
    if (FProject.FileInProject(module.GetFileName()))
        module.AddOwner(&FProject);
}

void TProjectMembers::AttachToModules() {
    for (const auto& module : ModuleSnapshot())
        if (module)
            AttachToModule(*module);
}

// The news of a change to the list

void TProjectMembers::NotifyModuleAdded(TCustomFileEntry& entry) {
    FProject.FNodes.ItemAdded(entry);
    SendServiceEvent(&IProjectEvents::EvProjectModuleAdded, &FProject, entry);
    FProject.GetProjectIntf()->NotifyModuleAdded(entry.FileName());
    FProject.FTransactions.Added(entry.FileName());
}

void TProjectMembers::NotifyModuleRemoved(const std::string& fileName) {
    if (!FProject.FClosing.ProjectIsClosing()) {
        if (FileExists(fileName))
            FProject.FTransactions.Deleted(fileName);
        FProject.FNodes.ItemRemoved(fileName);
    }
    SendServiceEvent(&IProjectEvents::EvProjectModuleRemoved, &FProject, fileName);
    FProject.GetProjectIntf()->NotifyModuleRemoved(fileName);
}

void TProjectMembers::NotifyModuleRenamed(const TModuleRename& rename) {
    FProject.FNodes.ItemRenamed(rename);
    SendServiceEvent(&IProjectEvents::EvProjectModuleRenamed, &FProject, rename);
    if (!SameFileName(rename.FileName, rename.NewSourceName))
        FProject.GetProjectIntf()->NotifyModuleRenamed(rename.FileName, rename.NewSourceName);
}

// Renaming one of them

bool TProjectMembers::InplaceRename(std::string_view fileName, std::string_view newFileName) {
    if (SameFileName(fileName, newFileName))
        return false;
    const std::string name(fileName);
    if (const auto tree = Service<IProjectTree>())
        for (const auto& project : FProject.FNodes.Alive()) {
            auto node = Supports<ICustomProjectFileItemContainer>(tree->FindContainer(name, project));
            if (auto renamer = Supports<IInplaceRename>(node)) {
                if (renamer->CanInplaceRename())
                    renamer->RenameFile(std::string(newFileName));
                return node->GetFileName() != name;
            }
        }
    TDocModule* module = FProject.FileInProject(fileName) ? OpenProjectFile(fileName, false, &FProject) : nullptr;
    if (!module)
        return false;
    std::string oldName = module->GetFileName();
    module->RenameModule(newFileName);
    return module->GetFileName() != oldName;
}

void TProjectMembers::Rename(const std::string& fileName, const std::string& newFileName) {
    if (fileName == newFileName)
        return;
    FProject.FTransactions.Renamed(fileName, newFileName);
    if (TDocModule* module = FindDocModule(fileName))
        for (const auto& companion : module->GetAssociatedFiles())
            if (companion != fileName && ChangeCompoundFileExt(companion, "") == ChangeCompoundFileExt(fileName, ""))
                FProject.FTransactions.Renamed(companion,
                                               ChangeCompoundFileExt(newFileName, ExtractCompoundFileExt(companion)));
    FProject.FTransactions.Changed();

    // The list may hold copies.
    for (const auto& listed : FProject.GetProjectFileEntries()) {
        Ref child = SameFileName(listed->Parent, fileName) ? FProject.FindFileEntry(listed->FileName()) : nullptr;
        if (!child)
            continue;
        child->Parent = newFileName;
        if (SameFileName(ExtractModuleName(child->FileName()), ExtractModuleName(fileName)))
            Guarded([&] { RenameChild(std::string(child->FileName()), newFileName); });
    }
}

namespace {

/// Moves the file or, where it cannot be moved (its folder cannot be changed, or a move across disks could not
/// delete it), copies it and leaves the old one as it was. Answers whether it moved. A name that is taken is a
/// user's file: it is refused, never copied over.
bool MoveOrCopyFile(const std::string& oldName, const std::string& newName) {
    const auto refuse = [&](int error) { return ENonAIRException(RenameRefusal(oldName, newName, error)); };
    if (FileExists(newName))
        throw refuse(EEXIST);
    try {
        RenameFile(oldName, newName);
        return true;
    } catch (const EOSError& error) {
        if (error.ErrorCode() == EEXIST)
            throw refuse(EEXIST);
    }
    try {
        // Across disks the copy stands already when only the old file could not be deleted.
        if (!FileExists(newName))
            CopyFile(oldName, newName);
    } catch (const EOSError& error) {
        throw refuse(error.ErrorCode());
    }
    return false;
}

}  // namespace

void TProjectMembers::RenameChild(const std::string& oldName, const std::string& newParent) {
    std::string newName = ChangeCompoundFileExt(newParent, ExtractCompoundFileExt(oldName));
    TDocModule* module = FindDocModule(oldName, &FProject);
    const bool open = module && SameFileName(module->GetFileName(), oldName);
    // The file moves first: if the name is taken, the child stays as it is. One that is not open and cannot move
    // is copied, and the project goes on with the copy.
    if (FileExists(oldName)) {
        if (open) {
            CheckedRenameFile(oldName, newName);
            SendServiceEvent(&IModuleEvents::EvFileRenamed, &FProject, oldName, newName);
        } else if (const auto events = Service<IModuleEvents>(); MoveOrCopyFile(oldName, newName)) {
            if (events)
                events->EvFileRenamed.Send(&FProject, oldName, newName);
        } else if (events) {
            events->EvFileCopied.Send(&FProject, oldName, newName);
        }
    }
    if (open) {
        module->DoRename(newName);
        module->Save(false, true);
    } else {
        FProject.RenameModule(oldName, newName, ExtractModuleName(newName));
    }
}

}  // namespace tavrin
