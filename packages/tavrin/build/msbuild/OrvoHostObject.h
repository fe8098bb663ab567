#pragma once

#include "base/DateTime.h"
#include "tavrin/build/Compiler.h"

namespace tavrin {

/// What a task can ask of the IDE, on the thread that builds. A personality derives one for each task that needs
/// more, and registers it with the option manager.
class TOrvoHostObject : public virtual IInterface {
public:
    explicit TOrvoHostObject(std::string projectFullPath = {}) : FProjectFullPath(std::move(projectFullPath)) {}

    const std::string& GetProjectFullPath() const { return FProjectFullPath; }
    /// The text of an open project, unsaved changes included. Throws for any other file.
    std::string GetProjectContent(std::string_view fileName) const;

    /// That of the editor's text if the file is open; NoTime when there is none.
    TTimeStamp GetFileTime(std::string_view fileName) const;
    void ClearFileAgeCache() const;
    /// A copy of the file's unsaved text for the caller to delete; empty when it has none.
    std::string CreateTemporaryFile(std::string_view fileName) const;
    void DeleteTemporaryFile(std::string_view fileName) const;

    /// In the message view, if the user wants command lines shown.
    void ShowCommandLine(std::string_view toolDesc, std::string_view commandLine, std::string_view fileName) const;
    void ShowException(const std::exception& error) const;
    /// Answers whether the build may go on.
    bool UpdateProgressDialog(TProgKind kind, std::string_view fileName, int line, int total) const;
    void IncErrorCount() const;
    void IncWarningCount() const;
    void IncHintCount() const;

    /// These two go to the project's IProjectBuildStatus, if it has one. `build` comes with the task's own opinion.
    virtual void ShouldBuild(std::string_view projectFile, std::string_view fileName, bool& build);
    virtual void PostCompile(std::string_view projectFile, std::string_view fileName, bool succeeded);

private:
    std::string FProjectFullPath;
};

/// Cuts a command line into pieces for the message view, each after a blank or ";".
TStrings WrapCommandLine(std::string_view commandLine);

}  // namespace tavrin
