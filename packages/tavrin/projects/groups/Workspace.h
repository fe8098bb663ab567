#pragma once

#include "base/Errors.h"
#include "base/Interfaces.h"
#include "base/Text.h"

inline namespace tessel {
struct IXMLDocument;
}

/// The oldest project groups, which are make files: the macro PROJECTS lists the targets, and each has a rule that
/// names the project's file and the commands that build it.
namespace tavrin {

struct IModule;

struct EInvalidWorkspace : Exception {
    using Exception::Exception;
};

struct TWorkspaceProject {
    /// Of its target.
    std::string Name;
    /// Absolute.
    std::string FileName;
    std::string Commands;
};

/// Reads and edits such a file. Whatever needs its contents throws EInvalidWorkspace when it is not a group. Target
/// names ignore case, and are also found without their extension.
struct IWorkspaceUpdater : virtual IInterface {
    /// Its text was changed by somebody else.
    virtual void Modified() = 0;
    virtual bool SourceIsValid() = 0;
    /// The text is written once, by the last EndUpdate.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;

    /// In build order.
    virtual std::vector<TWorkspaceProject> GetProjects() = 0;
    /// -1 when there is none.
    virtual int GetProjectIndex(std::string_view name) = 0;

    virtual void AddProject(TWorkspaceProject project) = 0;
    /// These three do nothing when there is no such project.
    virtual void RemoveProject(std::string_view name) = 0;
    virtual void RenameProject(std::string_view oldName, std::string_view newName, std::string_view newFileName) = 0;
    virtual void SetProjectIndex(int oldIndex, int newIndex) = 0;
    /// Makes the projects' file names relative to the name that the file is about to get.
    virtual void RenameWorkspace(std::string_view newFileName) = 0;
};

Ref<IWorkspaceUpdater> CreateWorkspaceUpdater(const Ref<IModule>& module);

/// The group as a document of the older XML form.
Ref<IXMLDocument> ConvertLegacyProjectGroup(std::string_view fileName);
Ref<IXMLDocument> ConvertLegacyProjectGroup(std::string_view fileName, std::string text);

}  // namespace tavrin
