#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/WritesAside.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/ModuleHandlers.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/FileUtils.h"
#include "tavrin/services/startup/ModuleDirectoryServices.h"
#include "tavrin/services/ui/UIUtils.h"
#include "ui/Dialogs.h"

namespace tavrin {

std::string SaveFilter;
bool NoCancelOnSave = false;
bool SessionEnding = false;
bool SavesWaitForTheDisk = false;
bool RemovalsLeaveSavesOnTheirWay = false;

// Saving

bool TDocModule::AllowSave() {
    return GetModuleIntf()->AllowSave();
}

std::string TDocModule::GetSaveFilter() {
    return SaveFilter;
}

TModalResult AskToSave(std::string_view question) {
    if (SessionEnding)
        return No;
    return MessageDlg(question, TMsgDlgType::Confirmation, NoCancelOnSave ? Yes | No : Yes | No | Cancel);
}

std::string SaveQuestion(TDocModule& module) {
    std::string names = ExtractFileName(module.GetFileName());
    // A form viewed as text holds its unit in memory, where no page shows it: the answer saves or drops the unit's
    // edits as well, so the question names the unit too.
    if (const auto kept = Supports<IModuleKeptSources>(&module))
        for (const auto& [name, text] : kept->GetKeptSources())
            if (!SameFileName(name, module.GetFileName()))
                names += " and " + ExtractFileName(name);
    return Format("Save changes to %s?", names);
}

bool TModuleSaves::Save(bool changeName, bool forceSave) {
    // A Save All saves a project's files with the project, and then once more those that still show as modified;
    // a close goes on once they are on the disk.
    if (!changeName && OnItsWay()) {
        if (SavesWaitForTheDisk)
            Settle();
        return true;
    }
    // A document closed while an earlier save was on its way stays until that is on the disk; the user answered
    // for its edits when it closed, and a Close All or the IDE's close does not ask again.
    if (!forceSave && !changeName && FModule.IsClosed && FModule.FClosing.FreedOnceSaved())
        return true;
    // A run under way in the text would go on changing it behind the question, which would then be asked again
    // about what the run left.
    FModule.EndPendingEdits();
    // The plug-ins are asked once, and only by a save that has something to write: a question that fails is told
    // each time it is asked.
    const bool writes = forceSave || FModule.GetModified();
    if (writes && !FModule.AllowSave())
        return true;
    if (writes && !FModule.UpdateBeforeSave())
        return false;
    if (!forceSave) {
        if (!FModule.GetModified())
            return true;
        TModalResult answer = Declined() ? No : AskToSave(SaveQuestion(FModule));
        if (answer != Yes)
            return answer == No;
    }

    std::optional<std::string> newName;
    if (changeName || FModule.MustPromptForSaveName()) {
        if (!CancelBackgroundCompile(true))
            return false;
        newName = AskFileName();
        if (!newName)
            return false;
    }
    std::string oldName = FModule.GetFileName();
    Begin(oldName);
    Write(newName);

    // A save whose files are still on their way to the disk is told done when they are there.
    if (WentAside())
        return true;
    bool wasModified = FModule.GetModified();
    SetModified(false);
    if (wasModified)
        UpdateModuleDisplay();
    SendServiceEvent(&IModuleEvents::EvModuleSaved, &FModule, oldName, FModule.GetFileName());
    return true;
}

TStrings TDocModule::GetOverwriteFiles(std::string_view fileName) {
    std::string name(fileName);
    if (ExtractFileExt(name).empty())
        name += ExtractFileExt(GetFileName());
    TStrings files = GetModuleIntf()->GetOverwriteFiles(name);
    files.insert(files.begin(), name);
    return files;
}

bool TDocModule::CheckOverwrite(std::string_view fileName, std::string_view dialogTitle) {
    TStrings files = GetOverwriteFiles(fileName);
    // Saved in the place of a file that another document holds, this would leave two documents of one file, and the
    // other's edits would replace this one's file as soon as they were saved.
    for (const std::string& file : files)
        if (TDocModule* other = FindDocModule(file);
            other && other != this && (!other->IsClosed || other->GetModified())) {
            ShowError(Format("%s is open in the IDE. Close it first, or save under another name.", file));
            return false;
        }
    return DoOverwriteCheck(files, dialogTitle);
}

std::string TDocModule::GetSaveFileDirectory() {
    TDocModules owners = FOwners.List();
    if (!IsUnnamed || !std::ranges::all_of(owners, &TDocModule::IsUnnamed))
        return ExtractFilePath(GetSaveFileName());
    if (!GetIsProject() && !owners.empty() && owners.front()->GetIsProject())
        return owners.front()->GetSaveFileDirectory();
    return DirectoryServices ? DirectoryServices->GetSaveFileDirectory() : ExtractFilePath(GetSaveFileName());
}

}  // namespace tavrin
