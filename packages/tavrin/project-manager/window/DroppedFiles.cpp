/*
 * Routes files dropped or pasted on a project manager node to whatever takes them. DropFilesOn
 * asks the node itself first, then the project it belongs to, and last the project manager. For a
 * project, ProcessDroppedFiles sorts the files by extension into a group, projects and others, and
 * passes them on to helpers that ask the user before adding.
 */
#include "tavrin/project-manager/window/DroppedFiles.h"

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/project-manager/nodes/ProjectContainer.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/groups/ProjectLists.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/files/FileNames.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

/// A build is stopped first, and the programs being debugged are ended, asking the user about either; the projects
/// are added once they have, the window going on meanwhile.
void AddProjectsToGroup(const TStrings& projects) {
    if (!Confirm("Would you like to add the selected\r\nproject(s) to the project group?"))
        return;
    // Static, because its address is handed on and must stay valid after this function has
    // returned. The list of projects is captured by copy for the same reason.
    static const bool waiter = false;
    ChangeProjectsThen(
        [projects] {
            for (const auto& project : projects) {
                MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::AddToGroup);
                CallDefaultOpenProc(project, true);
            }
        },
        &waiter);
}

// Takes the regular files directly in the folder and does not descend into subfolders. The try
// stands inside the loop so that one refused file does not end the rest.
void AddFolder(TBaseProject& project, const std::string& folder) {
    for (const TFileInfo& entry : ListDirectory(folder)) {
        try {
            if (entry.IsRegular)
                project.AddProjectFile(JoinPath(folder, entry.Name), {});
        } catch (const Exception&) {
            // A folder may hold anything, and the user has not asked for this file by name.
        }
    }
}

void AddFilesToProject(TBaseProject& project, const TStrings& files) {
    if (!Confirm(Format("Would you like to add the selected\r\nfile(s) to project \"%s\"?",
                        ExtractModuleName(project.GetFileName()))))
        return;
    for (const auto& file : files) {
        if (DirectoryExists(file))
            AddFolder(project, file);
        else
            project.AddProjectFile(file, {});
    }
}

/// Opening a group closes the target.
void ProcessDroppedFiles(const TStrings& files, TWeak<TBaseProject> target) {
    // Holds one group only: of several group files dropped together, the last in the list is
    // opened.
    std::string group;
    TStrings projects, others;
    for (const auto& file : files) {
        const std::string extension = ExtractFileExt(file);
        if (IsProjectGroupFileExt(extension))
            group = file;
        else
            (IsProjectFileExt(extension) ? projects : others).push_back(file);
    }

    TProjectManagerUpdate update;
    if (!group.empty() && Confirm("Would you like to open the selected Project Group"))
        CallDefaultOpenProc(group, true);
    // Projects take precedence: one project dropped with two units adds the project and passes
    // over the units. The weak target is tested only here, after a group may have been opened and
    // the target closed with it.
    if (!projects.empty())
        AddProjectsToGroup(projects);
    else if (target && !others.empty())
        AddFilesToProject(*target, others);
}

}  // namespace

void DropFilesOn(const Ref<IInterface>& node, const TStrings& files) {
    if (auto taker = Supports<IFileDropContainer>(node))
        taker->DropFiles(files);
    else if (TBaseProject* project = ProjectFromContainer(node))
        ProcessDroppedFiles(files, project);
    else
        As<IFileDropContainer>(ProjectManager)->DropFiles(files);
}

void PasteFileOn(const Ref<IInterface>& node, const std::string& text) {
    auto project = FindUpwards<IProjectContainer>(node);
    // A relative path is ignored, since what it names would depend on the current directory.
    if (!project || !IsAbsolutePath(text) || !FileExists(text))
        return;
    ProjectManager->ViewActivateTarget(project);
    project->AddProjectFiles({text});
}

}  // namespace tavrin
