/*
 * Renames a project and keeps the log of what happened to its files. TBaseProject::Rename logs the
 * change, takes over the new name and then leaves the rest to TDocModule, while RenameProjectThen
 * clears the way by dealing with running programs or a background compile first.
 * TProjectTransactions writes the log entries, and its Changed announces them to the project's
 * listeners.
 */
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
    // A name that is not listed gives an empty string, not an error.
    TCustomFileEntry* entry = FindFileEntry(name);
    return entry ? entry->FileName() : "";
}

void TBaseProject::RenameModule(const std::string& fileName, const std::string& newFileName, const std::string&) {
    FMembers.Rename(fileName, newFileName);
}

TProjectTransactions::TProjectTransactions(TBaseProject& project)
    : FProject(project), FList(std::make_unique<TTransactionList>()) {}

// Defined here, where TTransactionList is a complete type, because unique_ptr needs that to delete
// the list.
TProjectTransactions::~TProjectTransactions() = default;

void TProjectTransactions::Added(const std::string& fileName) {
    FList->Add(fileName, {}, Now(), TOTATransactionType::Add);
}

void TProjectTransactions::Deleted(const std::string& fileName) {
    FList->Add(fileName, {}, Now(), TOTATransactionType::Delete);
    Changed();
}

// Leaves Changed to the caller, so that TProjectMembers::Rename can log a file and its companions
// and announce them once.
void TProjectTransactions::Renamed(const std::string& oldName, const std::string& newName) {
    FList->Add(newName, oldName, Now(), TOTATransactionType::Rename);
}

void TProjectTransactions::Changed() {
    // Makes sure that the local document has its Transactions node before the listeners hear of
    // the change.
    FProject.LocalFile().Document()->FindOrAddRoot(ProjectRootName)->FindOrAddChild("Transactions");
    SendServiceEvent(&IProjectEvents::EvTransactionListChanged, &FProject, *FList);
}

// Renaming the project, which is TProjectRenaming's work

void TBaseProject::BeforeRename(const std::string& newFileName) {
    FRenaming.BeforeRename(newFileName);
}

void RenameProjectThen(TBaseProject& project, std::function<void()> rename) {
    // Static, so that its address is the same on every call; the address is what is passed on, not
    // the value.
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
        // Logged before FProjectFileName is overwritten below, while the old name is still at
        // hand.
        FTransactions.Renamed(FProjectFileName, newFileName);
        FTransactions.Changed();
        // The local file's name follows the project's, so it has to be written again under the new
        // one at the next save.
        FLocalFile.Forget();
    }
    FProjectFileName = newFileName;
    if (FMSProjectFile)
        FMSProjectFile->SetFileName(FProjectFileName);
    // Comes last, when the project and its MSBuild file already carry the new name.
    TDocModule::Rename(FProjectFileName);
}

void TBaseProject::AfterRename(const std::string& oldFileName, const std::string&) {
    FRenaming.AfterRename(oldFileName);
}

void TBaseProject::RenameFiles(const std::string& oldFileName, const std::string& newFileName) {
    TDocModule::RenameFiles(oldFileName, newFileName);
    // The local file goes along with the project file: when Demo.proj becomes Test.proj,
    // Demo.proj.local becomes Test.proj.local.
    MoveFilesTogether({{oldFileName, newFileName}, {oldFileName + ".local", newFileName + ".local"}});
}

}  // namespace tavrin
