#include "tavrin/projects/documents/OpenCommands.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/groups/GroupOpening.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/ReadAhead.h"
#include "tavrin/services/startup/ModuleDirectoryServices.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

int FileOpenFilterIndex = 1, ProjectOpenFilterIndex = 1;

/// The file that the user meant by what they typed.
std::string CompleteTypedName(std::string name, std::string_view masks) {
    if (!FileExists(name) && ExtractFileExt(name).empty())
        name = FileSearchExt(name, masks);
    if (name.ends_with('.'))
        name.pop_back();
    return CorrectFileNameCase(name);
}

bool ClashesWithGroup(std::string_view fileName) {
    const bool addingToGroup = MainProjectGroup().GetProjectCreateMode() == TProjectCreateMode::AddToGroup;
    return addingToGroup && std::ranges::any_of(GetProjectList(), [&](TDocModule* project) {
               return SameText(project->GetModuleName(), ExtractModuleName(fileName));
           });
}

/// Opens a file that the user asked for. Should it start a new group while a save of the open one is on its way, it
/// opens once that group has closed; within a command that opens more files, that command runs again then.
void OpenForTheUser(const TFilterList& filters, const std::string& fileName, int dialogFilterIndex) {
    if (TOpenOnceClosed::Current()) {
        filters.OpenFile(fileName, true, nullptr, dialogFilterIndex);
        return;
    }
    const TOpenOnceClosed command([fileName, dialogFilterIndex, projectOnly = filters.ProjectOnly(),
                                   mode = MainProjectGroup().GetProjectCreateMode()] {
        MainProjectGroup().SetProjectCreateMode(mode);
        if (!ShowIfOpen(fileName))
            OpenForTheUser(GetOpenFilterList(projectOnly), fileName, dialogFilterIndex);
    });
    filters.OpenFile(fileName, true, nullptr, dialogFilterIndex);
}

/// The files chosen in the Open dialog, one after the other. Should one of them have to wait for the open group to
/// close, those left open with it then.
void OpenChosenFiles(const TStrings& chosen, TProjectCreateMode mode, int filterIndex) {
    const TOpenOnceClosed command([chosen, mode, filterIndex] { OpenChosenFiles(chosen, mode, filterIndex); });
    MainProjectGroup().SetProjectCreateMode(mode);
    const TFilterList filters = GetOpenFilterList(false);
    for (const auto& name : chosen) {
        if (command.Stopped())
            return;
        Guarded([&] {
            if (!ShowIfOpen(name))
                OpenOnceTheBuildHasStopped(filters, name, filterIndex);
        });
    }
}

/// Shows a project chosen that is open already, as a project or as a project's member. A source open by itself, such
/// as a program opened as a file, is not shown but opened as its project, which takes over its editor.
bool ShowIfOpenAsProject(std::string_view fileName) {
    if (TDocModule* module = FindDocModule(fileName);
        module && !Supports<ICustomProject>(module) && module->Owners().Count() == 0)
        return false;
    return ShowIfOpen(fileName);
}

/// The projects chosen in the Open Project dialog, as OpenChosenFiles opens files.
void OpenChosenProjects(const TStrings& names, TProjectCreateMode mode, int filterIndex) {
    const TOpenOnceClosed command([names, mode, filterIndex] { OpenChosenProjects(names, mode, filterIndex); });
    MainProjectGroup().SetProjectCreateMode(mode);
    const TFilterList filters = GetOpenFilterList(true);
    for (const auto& name : names) {
        if (command.Stopped())
            return;
        if (ClashesWithGroup(name))
            ShowError(
                Format("Cannot add project \"%s\" to the project group.\nA project with the same base name "
                       "already exists.",
                       name));
        else if (!ShowIfOpenAsProject(name))
            Guarded([&] { filters.OpenFile(name, true, nullptr, filterIndex); });
    }
}

}  // namespace

void OpenOnceTheBuildHasStopped(const TFilterList& filters, const std::string& fileName, int dialogFilterIndex) {
    TFileOpenHandler* handler = filters.HandlerFor(fileName, dialogFilterIndex);
    if (!GetBackgroundCompileActive() || !handler || !handler->StopsBackgroundCompile(fileName)) {
        OpenForTheUser(filters, fileName, dialogFilterIndex);
        return;
    }
    static const bool waiter = false;
    // The handlers may have changed by then: the list is asked again. So may the group's mode, by what went on
    // before this once the build had ended (a project opened in a new group makes the next one join it).
    CancelBackgroundCompileThen(
        [fileName, dialogFilterIndex, projectOnly = filters.ProjectOnly(),
         mode = MainProjectGroup().GetProjectCreateMode()] {
            MainProjectGroup().SetProjectCreateMode(mode);
            if (!ShowIfOpen(fileName))
                OpenForTheUser(GetOpenFilterList(projectOnly), fileName, dialogFilterIndex);
        },
        &waiter, true);
}

void ShowOrOpenOnceTheBuildHasStopped(std::string_view fileName) {
    if (const std::string name = CorrectFileNameCase(fileName); !ShowIfOpen(name))
        OpenOnceTheBuildHasStopped(GetOpenFilterList(false), name);
}

bool ShowIfOpen(std::string_view fileName) {
    TDocModule* module = FindDocModule(fileName);
    if (!module)
        return false;
    if (auto project = Supports<ICustomProject>(module); project && SameFileName(module->GetFileName(), fileName)) {
        MainProjectGroup().ActivateCustomProject(project);
        project->DisplayProject();
    } else {
        module->OpenName(fileName);
        module->ShowName(fileName);
    }
    return true;
}

void FileOpenDialog() {
    const TFilterList filters = GetOpenFilterList(false);
    TFileDialog dialog{.Title = "Open",
                       .Filter = filters.GetFilterString(),
                       .FilterIndex = FileOpenFilterIndex,
                       .InitialDir = DirectoryServices->GetOpenFileDirectory()};
    const TStrings chosen = dialog.OpenMany();
    if (chosen.empty())
        return;
    FileOpenFilterIndex = dialog.FilterIndex;
    DirectoryServices->SetOpenFileDirectory(ExtractFilePath(chosen.front()));
    // The group may be told otherwise before a large file is read.
    const TProjectCreateMode mode = MainProjectGroup().GetProjectCreateMode();
    // Chosen while a close waits for the disk, the files open once it has closed what it was chosen for.
    AfterClosesThatWait([chosen, mode, filterIndex = dialog.FilterIndex] {
        ReadAheadThenOpenFiles(chosen, [chosen, mode, filterIndex] { OpenChosenFiles(chosen, mode, filterIndex); });
    });
}

void ProjectOpenDialog() {
    const TFilterList filters = GetOpenFilterList(true);
    TFileDialog dialog{.Title = "Open Project",
                       .Filter = filters.GetFilterString(),
                       .FilterIndex = ProjectOpenFilterIndex,
                       .InitialDir = DirectoryServices->GetOpenProjectDirectory(),
                       .FileMustExist = false};
    const TStrings chosen = dialog.OpenMany();
    if (chosen.empty())
        return;
    ProjectOpenFilterIndex = dialog.FilterIndex;
    DirectoryServices->SetOpenProjectDirectory(ExtractFilePath(chosen.front()));

    TStrings names;
    for (const auto& typed : chosen)
        names.push_back(CompleteTypedName(typed, ExtractExtList(dialog.Filter, dialog.FilterIndex)));
    const TProjectCreateMode mode = MainProjectGroup().GetProjectCreateMode();
    auto open = [names, mode, filterIndex = dialog.FilterIndex] { OpenChosenProjects(names, mode, filterIndex); };
    // A build in the background is stopped first, if the user agrees, and so are the programs being debugged, and the
    // projects open once they have ended: the window goes on meanwhile, and projects chosen again meanwhile take the
    // place of these.
    static const bool waiter = false;
    ChangeProjectsThen([names, open = std::move(open)] { ReadAheadThenOpenFiles(names, open); }, &waiter);
}

}  // namespace tavrin
