/*
 * Keeps a process-wide table of tasks by name and carries out one task for one project element.
 * Execute runs the task, which reads its parameters, properties and items through the context,
 * logs, runs commands and leaves outputs there; FindOutput then hands those outputs to the engine.
 * Text is escaped on the project's side and unescaped on the task's, so values are converted as
 * they cross the context in either direction. Failure is gathered in FFailed, whether it comes
 * from a logged error, an exception or a failed nested build.
 */
#include "msbuild/Task.h"

#include "base/Format.h"
#include "base/Process.h"
#include "msbuild/Condition.h"
#include "msbuild/Expander.h"

namespace msbuild {
namespace {

// Guards RegisteredTasks; the three functions below take it for their whole body.
std::mutex TasksLock;
TTextMap<TTask> RegisteredTasks;

}  // namespace

std::optional<TTask> FindRegisteredTask(std::string_view name) {
    std::scoped_lock lock(TasksLock);
    // The task is copied out under the lock, so it can run without the lock and outlast being
    // replaced or unregistered meanwhile.
    if (auto found = RegisteredTasks.find(name); found != RegisteredTasks.end())
        return found->second;
    return std::nullopt;
}

void RegisterTask(std::string_view name, TTask task) {
    std::scoped_lock lock(TasksLock);
    RegisteredTasks[std::string(name)] = std::move(task);
}

void UnregisterTask(std::string_view name) {
    std::scoped_lock lock(TasksLock);
    RegisteredTasks.erase(std::string(name));
}

bool TTaskContext::Execute(const std::optional<TTask>& task) {
    const TElement& element = FElement.Element();
    try {
        // Fail must not return here, since the code below dereferences task.
        if (!task)
            element.Fail(Format("The task \"%s\" is not known.", element.Name));
        // An unlisted parameter only draws a warning; the task still runs.
        for (const std::string& name : ParameterNames())
            if (!task->Parameters.empty() && IndexText(name, task->Parameters) < 0)
                Log(TMessageKind::Warning, Format("The task \"%s\" ignores the parameter \"%s\".", element.Name, name));
        // EAbort is caught first and passed on, so that cancelling is not logged as a task error
        // by the broader handlers below. EProjectError keeps its own location, while other
        // exceptions get the element's from Log.
        task->Run(*this);
    } catch (const EAbort&) {
        throw;
    } catch (const EProjectError& error) {
        Log({TMessageKind::Error, error.Reason, error.Location});
    } catch (const std::exception& error) {
        Log(TMessageKind::Error, error.what());
    }
    // False even when FContinueOnError turned the logged errors into warnings.
    return !FFailed;
}

TStrings TTaskContext::ParameterNames() const {
    TStrings names;
    for (const auto& attribute : FElement.Element().Attributes)
        if (attribute.Name != "Condition" && attribute.Name != "ContinueOnError")
            names.push_back(attribute.Name);
    return names;
}

// A missing parameter and an empty one look alike here; ParameterNames tells them apart.
std::string_view TTaskContext::Written(std::string_view parameter) const {
    for (const auto& attribute : FElement.Element().Attributes)
        if (SameText(attribute.Name, parameter))
            return attribute.Value;
    return {};
}

std::string TTaskContext::Text(std::string_view parameter) const {
    return Expand(Written(parameter));
}

std::string TTaskContext::EscapedText(std::string_view parameter) const {
    return FElement.Expand(Written(parameter));
}

std::string TTaskContext::RequiredText(std::string_view parameter) const {
    std::string text = Text(parameter);
    // Blanks alone count as no value, but text that passes is returned untrimmed.
    if (TrimView(text).empty())
        throw Exception(Format("The task \"%s\" needs a value for \"%s\".", FElement.Element().Name, parameter));
    return text;
}

bool TTaskContext::Flag(std::string_view parameter, bool fallback) const {
    std::string text = Trim(Text(parameter));
    // The fallback becomes a filled optional, so a fallback of false is returned and does not
    // reach the throw. Only text that ParseBoolean rejects does.
    if (auto value = text.empty() ? fallback : ParseBoolean(text))
        return *value;
    throw Exception(Format("The parameter \"%s\" must be true or false, not \"%s\".", parameter, text));
}

TStrings TTaskContext::List(std::string_view parameter) const {
    return FElement.ExpandNames(Written(parameter));
}

TItems TTaskContext::Items(std::string_view parameter) const {
    // Unescaping waits until the list is split, so an escaped semicolon does not separate:
    // "a%3Bb;c" gives the items "a;b" and "c".
    TItems items = FElement.ExpandList(Written(parameter));
    for (TItem& item : items)
        item = Unescape(std::move(item));
    return items;
}

TStrings TTaskContext::Paths(std::string_view parameter) const {
    TStrings paths = List(parameter);
    for (std::string& path : paths)
        path = ResolvePath(path);
    return paths;
}

void TTaskContext::SetOutput(std::string_view name, TItems items) {
    // FOutputs holds escaped items, the same form in which FindOutput answers parameters.
    for (TItem& item : items)
        item = Escape(std::move(item));
    FOutputs[std::string(name)] = std::move(items);
}

void TTaskContext::SetOutput(std::string_view name, std::string_view text) {
    // Empty text gives a list of no items, not one item with an empty name.
    SetOutput(name, text.empty() ? TItems() : TItems{{std::string(text)}});
}

std::optional<TItems> TTaskContext::FindOutput(std::string_view name) const {
    if (auto found = FOutputs.find(name); found != FOutputs.end())
        return found->second;
    // An output the task set wins over a parameter of the same name. ParameterNames leaves out
    // Condition and ContinueOnError, so these cannot be read as outputs.
    if (IndexText(name, ParameterNames()) < 0)
        return std::nullopt;
    TItems entries;
    for (std::string& entry : SplitList(EscapedText(name)))
        entries.push_back({std::move(entry)});
    return entries;
}

const std::string& TTaskContext::ProjectFile() const {
    return FProject.State().FileName;
}

const std::string& TTaskContext::ProjectDirectory() const {
    return FProject.State().Directory;
}

std::string TTaskContext::ResolvePath(std::string_view path) const {
    return msbuild::ResolvePath(path, ProjectDirectory());
}

std::string TTaskContext::Expand(std::string_view text) const {
    return Unescape(FElement.Expand(text));
}

std::optional<std::string> TTaskContext::Property(std::string_view name) const {
    const TProperties& properties = FProject.State().Properties;
    const auto found = properties.find(name);
    return found == properties.end() ? std::nullopt : std::optional(Unescape(found->second));
}

std::string TTaskContext::WrittenProperty(std::string_view name) const {
    const TProperties& written = FProject.State().Written;
    // Falls back to the evaluated value when no written form is kept, and to empty text when the
    // property is not set at all.
    if (const auto found = written.find(name); found != written.end())
        return Unescape(found->second);
    return Property(name).value_or("");
}

std::optional<TItems> TTaskContext::CallTargets(const TStrings& targets) {
    return Adopt(FProject.Run(targets, FElement.Element().Location));
}

std::optional<TItems> TTaskContext::BuildProject(std::string_view fileName, const TStrings& targets,
                                                 TProperties properties) {
    const TProperties& inherited = FProject.State().GlobalProperties;
    // insert leaves existing keys alone, so the caller's values win: Config=Release passed over an
    // inherited Config=Debug stays Release, and an inherited Platform is added.
    properties.insert(inherited.begin(), inherited.end());
    return Adopt(FProject.Build(ResolvePath(fileName), targets, properties, FElement.Element().Location));
}

// Marks the task failed when a nested run gave nothing; otherwise unescapes the items for the
// task. SetOutput escapes them again if the task passes them on.
std::optional<TItems> TTaskContext::Adopt(std::optional<TItems> outputs) {
    if (!outputs)
        SetFailed();
    else
        for (TItem& item : *outputs)
            item = Unescape(std::move(item));
    return outputs;
}

Ref<IInterface> TTaskContext::HostObject() const {
    const auto& objects = FProject.Host().HostObjects;
    auto found = objects.find(FElement.Element().Name);
    return found == objects.end() ? nullptr : found->second;
}

bool TTaskContext::Cancelled() const {
    return FProject.Cancelled();
}

void TTaskContext::Log(TMessage message) {
    if (message.Kind == TMessageKind::Error) {
        // Comes before the downgrade, so the task counts as failed even if the user sees just a
        // warning.
        SetFailed();
        if (FContinueOnError)
            message.Kind = TMessageKind::Warning;
    }
    // Tests the kind after the downgrade; a location that already names a file is kept.
    if (message.Kind <= TMessageKind::Warning && message.Location.File.empty())
        message.Location = FElement.Element().Location;
    FProject.Log(message);
}

int TTaskContext::RunCommand(std::string_view command, std::string_view directory) {
    Log(TMessageKind::Normal, TrimView(command));
    // The shell would take a carriage return as part of a word, so line breaks become plain "\n".
    TProcessOptions options{.Arguments = {"/bin/sh", "-c", AdjustLineBreaks(command, "\n")},
                            .Directory = directory.empty() ? ProjectDirectory() : ResolvePath(directory)};
    // Output lines are logged as High messages, so they do not fail the task, and neither does a
    // nonzero exit code by itself: the calling task must judge it.
    auto result = RunProcess(
        options, [this](std::string_view line) { Log(TMessageKind::High, line); }, [this] { return Cancelled(); });
    // Execute lets this exception through, so it ends the build and not just the task.
    if (result.Cancelled)
        throw EAbort();
    return result.ExitCode;
}

}  // namespace msbuild
