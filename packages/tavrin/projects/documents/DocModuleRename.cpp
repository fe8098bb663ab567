/*
 * Gives a document a new file name in two stages: the module first takes the name and tells its
 * listeners, then its handlers move the files on disk. A typed name is completed and checked
 * before anything changes, and a failure while the files move puts the old name back. Renaming in
 * the owning projects and moving a set of files as one are separate steps here, each with its own
 * rule for partial failure.
 */
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/ModuleHandlers.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/FileUtils.h"
#include "ui/Dialogs.h"

namespace tavrin {

void TModuleRenaming::Rename(std::string_view newFileName) {
    std::string oldName = FModule.GetFileName();
    auto newName = Expand(oldName, newFileName);
    if (!newName)
        return;
    bool wasUnnamed = FModule.IsUnnamed;
    FModule.DoRename(*newName);
    // If moving the files throws, the name is taken back through DoRename, so listeners hear of
    // the return too. The flag is restored after that call, because DoRename clears it.
    TFinally undo([&] {
        FModule.DoRename(oldName);
        FModule.IsUnnamed = wasUnnamed;
    });
    FModule.RenameFiles(oldName, *newName);
    undo.Dismiss();
}

std::optional<std::string> TModuleRenaming::Expand(std::string_view oldFileName, std::string_view newFileName) {
    if (ExtractFileName(ChangeCompoundFileExt(newFileName, "")).empty())
        throw EModuleError("You must enter a name");
    std::string oldExtension = ExtractCompoundFileExt(oldFileName);
    std::string name = QualifyPath(oldFileName, newFileName);
    // With old name Unit1.pas, typing Main gives Main.pas; typing Main.txt keeps .txt and leads to
    // the question below, unless the module overrides the extension.
    if (ExtractFileExt(name).empty() || FModule.OverrideExtension())
        name = ChangeCompoundFileExt(name, oldExtension);

    if (!SameExt(ExtractCompoundFileExt(name), oldExtension) &&
        !Confirm("Changing the file extension can have unintended side-effects.  Do you wish to continue?"))
        return std::nullopt;
    if (SameFileName(name, oldFileName))
        return std::nullopt;
    for (TDocModule* owner : FModule.Owners().List())
        if (auto project = Supports<ICustomProject>(owner); project && project->FileInProject(name))
            throw Exception(
                Format("Unable to rename '%s' to '%s': the project already holds '%s'.", oldFileName, name, name));
    return name;
}

void TModuleRenaming::InOwners(const std::string& newFileName) {
    if (FModule.GetModuleName().empty())
        return;
    std::string oldName = FModule.GetFileName();
    bool listed = false, renamed = false;
    // Looks projects up by the module's current name, so this must run before DoRename. Each
    // listing project is tried even after another fails; one success is enough to go on.
    for (const auto& project : FModule.GetModuleIntf()->GetOwnerProjects()) {
        if (!project->FileInProject(oldName))
            continue;
        listed = true;
        renamed |= Guarded([&] { project->RenameModule(oldName, newFileName, ExtractModuleName(newFileName)); });
    }
    if (listed && !renamed)
        throw EAbort();
}

void MoveFilesTogether(const std::vector<std::pair<std::string, std::string>>& moves) {
    std::vector<std::pair<std::string, std::string>> done;
    TFinally undo([&] {
        for (const auto& [from, to] : done)
            RenameFile(to, from);
    });
    for (const auto& [from, to] : moves) {
        if (from != to && FileExists(from)) {
            CheckedRenameFile(from, to);
            // Recorded only after the move succeeded, so a rollback leaves skipped and failed
            // pairs alone.
            done.emplace_back(from, to);
        }
    }
    undo.Dismiss();
}

void TDocModule::DoRename(const std::string& newFileName) {
    // Copied first, since the notifications after the rename still need the old name.
    std::string oldName = GetFileName();
    GetModuleIntf()->NotifyBeforeRename(oldName, newFileName);
    BeforeRename(newFileName);
    Rename(newFileName);
    AfterRename(oldName, newFileName);
    GetModuleIntf()->NotifyAfterRename(oldName, newFileName);
}

void TDocModule::Rename(const std::string& newFileName) {
    IsUnnamed = false;
    GetModuleIntf()->NotifyRenamed(newFileName);
}

void TDocModule::RenameFiles(const std::string& oldFileName, const std::string& newFileName) {
    GetModuleIntf()->TellHandlers(&IInternalModule::RenameFiles, oldFileName, newFileName);
}

}  // namespace tavrin
