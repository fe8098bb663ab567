#include <algorithm>
#include <cerrno>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "plugin-api/Exceptions.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/NodeIntf.h"
#include "tavrin/projects/documents/ProjectTree.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/files/TransactionList.h"
#include "tavrin/projects/groups/GroupEvents.h"
#include "tavrin/projects/project/ProjectEvents.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/FileUtils.h"

namespace tavrin {

// The files that it lists

std::string TBaseProject::GetModuleFileName(std::string_view name) {
    TCustomFileEntry* entry = FindFileEntry(name);
    return entry ? entry->FileName() : "";
}

void TBaseProject::AttachToModule(TDocModule& module) {
    if (FileInProject(module.GetFileName()))
        module.AddOwner(this);
}

void TBaseProject::AttachToModules() {
    for (const auto& module : ModuleSnapshot())
        if (module)
            AttachToModule(*module);
}

void TBaseProject::NotifyModuleAdded(TCustomFileEntry& entry) {
    FNodes.ItemAdded(entry);
    SendServiceEvent(&IProjectEvents::EvProjectModuleAdded, this, entry);
    GetProjectIntf()->NotifyModuleAdded(entry.FileName());
    FTransactions.Added(entry.FileName());
}

void TBaseProject::NotifyModuleRemoved(const std::string& fileName) {
    if (!FProjectIsClosing) {
        if (FileExists(fileName))
            FTransactions.Deleted(fileName);
        FNodes.ItemRemoved(fileName);
    }
    SendServiceEvent(&IProjectEvents::EvProjectModuleRemoved, this, fileName);
    GetProjectIntf()->NotifyModuleRemoved(fileName);
}

void TBaseProject::NotifyModuleRenamed(const TModuleRename& rename) {
    FNodes.ItemRenamed(rename);
    SendServiceEvent(&IProjectEvents::EvProjectModuleRenamed, this, rename);
    if (!SameFileName(rename.FileName, rename.NewSourceName))
        GetProjectIntf()->NotifyModuleRenamed(rename.FileName, rename.NewSourceName);
}

TProjectTransactions::TProjectTransactions(TBaseProject& project)
    : FProject(project), FList(std::make_unique<TTransactionList>()) {}

TProjectTransactions::~TProjectTransactions() = default;

void TProjectTransactions::Added(const std::string& fileName) {
    FList->Add(fileName, {}, Now(), TOTATransactionType::Add);
}

void TProjectTransactions::Deleted(const std::string& fileName) {
    FList->Add(fileName, {}, Now(), TOTATransactionType::Delete);
    Changed();
}

void TProjectTransactions::Renamed(const std::string& oldName, const std::string& newName) {
    FList->Add(newName, oldName, Now(), TOTATransactionType::Rename);
}

void TProjectTransactions::Changed() {
    FProject.GetLocalProjectDocument()->FindOrAddRoot(ProjectRootName)->FindOrAddChild("Transactions");
    SendServiceEvent(&IProjectEvents::EvTransactionListChanged, &FProject, *FList);
}

// Renaming one of them

bool TBaseProject::InplaceRename(std::string_view fileName, std::string_view newFileName) {
    if (SameFileName(fileName, newFileName))
        return false;
    const std::string name(fileName);
    if (const auto tree = Service<IProjectTree>())
        for (const auto& project : FNodes.Alive()) {
            auto node = Supports<ICustomProjectFileItemContainer>(tree->FindContainer(name, project));
            if (auto renamer = Supports<IInplaceRename>(node)) {
                if (renamer->CanInplaceRename())
                    renamer->RenameFile(std::string(newFileName));
                return node->GetFileName() != name;
            }
        }
    TDocModule* module = FileInProject(fileName) ? OpenProjectFile(fileName, false, this) : nullptr;
    if (!module)
        return false;
    std::string oldName = module->GetFileName();
    module->RenameModule(newFileName);
    return module->GetFileName() != oldName;
}

void TBaseProject::RenameModule(const std::string& fileName, const std::string& newFileName, const std::string&) {
    if (fileName == newFileName)
        return;
    FTransactions.Renamed(fileName, newFileName);
    if (TDocModule* module = FindDocModule(fileName))
        for (const auto& companion : module->GetAssociatedFiles())
            if (companion != fileName && ChangeCompoundFileExt(companion, "") == ChangeCompoundFileExt(fileName, ""))
                FTransactions.Renamed(companion, ChangeCompoundFileExt(newFileName, ExtractCompoundFileExt(companion)));
    FTransactions.Changed();

    // The list may hold copies.
    for (const auto& listed : GetProjectFileEntries()) {
        Ref child = SameFileName(listed->Parent, fileName) ? FindFileEntry(listed->FileName()) : nullptr;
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
    const auto refuse = [&] { return ENonAIRException(Format("Unable to rename '%s' to '%s'", oldName, newName)); };
    if (FileExists(newName))
        throw refuse();
    try {
        RenameFile(oldName, newName);
        return true;
    } catch (const EOSError& error) {
        if (error.ErrorCode() == EEXIST)
            throw refuse();
    }
    try {
        // Across disks the copy stands already when only the old file could not be deleted.
        if (!FileExists(newName))
            CopyFile(oldName, newName);
    } catch (const EOSError&) {
        throw refuse();
    }
    return false;
}

}  // namespace

void TBaseProject::RenameChild(const std::string& oldName, const std::string& newParent) {
    std::string newName = ChangeCompoundFileExt(newParent, ExtractCompoundFileExt(oldName));
    TDocModule* module = FindDocModule(oldName, this);
    const bool open = module && SameFileName(module->GetFileName(), oldName);
    // The file moves first: if the name is taken, the child stays as it is. One that is not open and cannot move
    // is copied, and the project goes on with the copy.
    if (FileExists(oldName)) {
        if (open) {
            CheckedRenameFile(oldName, newName);
            SendServiceEvent(&IModuleEvents::EvFileRenamed, this, oldName, newName);
        } else if (const auto events = Service<IModuleEvents>(); MoveOrCopyFile(oldName, newName)) {
            if (events)
                events->EvFileRenamed.Send(this, oldName, newName);
        } else if (events) {
            events->EvFileCopied.Send(this, oldName, newName);
        }
    }
    if (open) {
        module->DoRename(newName);
        module->Save(false, true);
    } else {
        RenameModule(oldName, newName, ExtractModuleName(newName));
    }
}

// Renaming the project

void TBaseProject::BeforeRename(const std::string& newFileName) {
    std::string newName = ExtractModuleName(newFileName);
    auto hasNewName = [&](TBaseProject* other) {
        return other != this && other->GetOwnerProject() == GetOwnerProject() &&
               SameText(other->GetModuleName(), newName);
    };
    if (FOwnerProject && !SameText(newName, GetModuleName()) && std::ranges::any_of(ProjectList(), hasNewName))
        throw Exception("Project name must be unique in Project Group");
    if (FOwnerProject)
        FOwnerProject->CheckOwnedProjectName(*this, newFileName);
    if (const auto events = Service<IProjectEvents>(); events && GetOptions())
        events->EvProjectRenaming.Send(this, GetTargetName(), newFileName);
}

void RenameProjectThen(TBaseProject& project, std::function<void()> rename) {
    static const bool waiter = false;
    if (project.GetProjectState().Has(TProjectState::Debugging))
        return ChangeProjectsThen(std::move(rename), &waiter);
    CancelBackgroundCompileThen(std::move(rename), &waiter, true);
}

void TBaseProject::Rename(const std::string& newFileName) {
    // A plug-in's rename: the IDE's own commands have ended the programs already, through RenameProjectThen.
    if (GetProjectState().Has(TProjectState::Debugging) && QuorvelIDE && !QuorvelIDE->CanChangeProjects())
        throw EAbort();
    if (newFileName != FProjectFileName) {
        FTransactions.Renamed(FProjectFileName, newFileName);
        FTransactions.Changed();
        FLocalFile.Forget();
    }
    FProjectFileName = newFileName;
    if (FMSProjectFile)
        FMSProjectFile->SetFileName(FProjectFileName);
    TDocModule::Rename(FProjectFileName);
}

void TBaseProject::AfterRename(const std::string& oldFileName, const std::string&) {
    FNodes.ProjectRenamed(GetFileName());
    if (!GetOptions())
        return;
    std::string targetName = GetTargetName();
    if (FOwnerProject)
        FOwnerProject->RenameOwnedProject(oldFileName, targetName, GetProjectGroupSourceName());
    SendServiceEvent(&IProjectEvents::EvProjectRenamed, this, oldFileName, targetName);
}

void TBaseProject::ProjectTargetNameChanged() {
    AfterRename(GetFileName(), GetFileName());
}

void TBaseProject::RenameFiles(const std::string& oldFileName, const std::string& newFileName) {
    TDocModule::RenameFiles(oldFileName, newFileName);
    MoveFilesTogether({{oldFileName, newFileName}, {oldFileName + ".local", newFileName + ".local"}});
}

void TBaseProject::RenameInPlace(std::string_view name) {
    TGroupUpdate update;
    bool wasUnnamed = IsUnnamed;
    RenameModule(ExtractFileName(name));
    IsUnnamed = wasUnnamed;
    if (!IsUnnamed)
        Save(false, true);
}

}  // namespace tavrin
