#pragma once

#include "msbuild/BuildHost.h"

namespace msbuild {

class TExpander;
struct TTask;

/// What a task asks of the project whose target runs it, in the build that the project is a part of. The targets
/// runner is one; it stays for as long as the task runs.
struct ITaskProject {
    virtual const TProjectState& State() const = 0;
    virtual const TBuildHost& Host() const = 0;
    /// Runs the project's own targets. Both answer the targets' outputs, and nothing after a failure, which they
    /// have logged.
    virtual std::optional<TItems> Run(const TStrings& targets, const TLocation& caller) = 0;
    /// Builds a project of the same build, which runs no target twice.
    virtual std::optional<TItems> Build(const std::string& fileName, const TStrings& targets,
                                        const TProperties& globals, const TLocation& caller) = 0;

    void Log(const TMessage& message) const {
        if (Host().OnMessage)
            Host().OnMessage(message);
    }
    bool Cancelled() const { return Host().Cancelled && Host().Cancelled(); }

protected:
    ~ITaskProject() = default;
};

/// What a task sees of the build while it runs. All text is unescaped, and parameter names ignore case.
class TTaskContext {
public:
    TTaskContext(ITaskProject& project, const TExpander& element, bool continueOnError)
        : FProject(project), FElement(element), FContinueOnError(continueOnError) {}

    // Parameters. A missing one is empty.

    TStrings ParameterNames() const;
    std::string Text(std::string_view parameter) const;
    /// The parameter with its escapes still in it, for text that is to be read as a project's again.
    std::string EscapedText(std::string_view parameter) const;
    /// Throws when it is empty.
    std::string RequiredText(std::string_view parameter) const;
    /// Throws when it is not Boolean.
    bool Flag(std::string_view parameter, bool fallback = false) const;
    /// The entries of a list: as they are written, as items, and as absolute paths.
    TStrings List(std::string_view parameter) const;
    TItems Items(std::string_view parameter) const;
    TStrings Paths(std::string_view parameter) const;
    /// For "Output" elements, which can also read every parameter.
    void SetOutput(std::string_view name, TItems items);
    void SetOutput(std::string_view name, std::string_view text);

    // The project

    const std::string& ProjectFile() const;
    const std::string& ProjectDirectory() const;
    std::string ResolvePath(std::string_view path) const;
    /// As if a project had said it: `Expand("$(Config)")`.
    std::string Expand(std::string_view text) const;
    /// Nothing when the project has not set it.
    std::optional<std::string> Property(std::string_view name) const;
    /// What the project wrote for it, its references left as they stand, for a task that fills them in itself.
    std::string WrittenProperty(std::string_view name) const;
    /// Both answer the targets' outputs, and nothing after a failure, which then counts as the task's. The other
    /// project gets this one's global properties, and these, escaped, on top of them.
    std::optional<TItems> CallTargets(const TStrings& targets);
    std::optional<TItems> BuildProject(std::string_view fileName, const TStrings& targets, TProperties properties);

    // The host

    /// What the host registered under the task's name, or nothing.
    Ref<IInterface> HostObject() const;
    bool Cancelled() const;
    /// An error fails the task. An error or warning without a file gets the task's place.
    void Log(TMessage message);
    void Log(TMessageKind kind, std::string_view text) { Log({kind, std::string(text)}); }
    /// Fails the task, which has told the user why in some way of its own.
    void SetFailed() { FFailed = true; }
    /// Runs a user's command in /bin/sh, without input, and logs its output. Answers the exit code.
    int RunCommand(std::string_view command, std::string_view directory = {});

    // For the engine

    /// Runs the task that the element names; without one it fails as a task that is not known.
    bool Execute(const std::optional<TTask>& task);
    std::optional<TItems> FindOutput(std::string_view name) const;

private:
    std::string_view Written(std::string_view parameter) const;
    std::optional<TItems> Adopt(std::optional<TItems> outputs);

    ITaskProject& FProject;
    const TExpander& FElement;
    bool FContinueOnError;
    bool FFailed = false;
    TTextMap<TItems> FOutputs;
};

struct TTask {
    /// It fails by throwing or by logging an error. EAbort cancels the build.
    std::function<void(TTaskContext&)> Run;
    /// Any other parameter draws a warning. A task that lists none takes all.
    TStrings Parameters;
};

/// Makes a task known to all builds, in the place of any of that name. Safe on any thread.
void RegisterTask(std::string_view name, TTask task);
void UnregisterTask(std::string_view name);
/// The task that RegisterTask made known by that name, or none. Safe on any thread.
std::optional<TTask> FindRegisteredTask(std::string_view name);

}  // namespace msbuild
