#include "tavrin/build/msbuild/CommonTasks.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "msbuild/Task.h"
#include "tavrin/build/events/UserCommands.h"
#include "tavrin/build/tools/CustomTools.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/services/BackgroundCompile.h"

namespace tavrin {
namespace {

using msbuild::TItem;
using msbuild::TTaskContext;

/// Where the task "KibitzResult" hands its value over on this thread: the innermost living `TKibitzResult`'s. A plain
/// pointer, as a thread's first touch of a thread-local with a destructor in a loaded library waits for the loader,
/// which a worker that maps a package holds, and code insight asks on the main thread.
thread_local std::string* HandedOver = nullptr;

// The macros that the common targets leave in a command

using TMacroValues = TTextMap<std::string>;

TMacroValues FileMacroValues(std::string_view input, std::string_view output) {
    TMacroValues values{{"SAVE", ""}, {"LOCALCOMMAND", ""}};
    for (const auto& [prefix, path] : {std::pair<std::string, std::string_view>{"INPUT", input}, {"OUTPUT", output}}) {
        values[prefix + "PATH"] = path;
        values[prefix + "DIR"] = ExtractFilePath(path);
        values[prefix + "NAME"] = ExtractFileStem(path);
        values[prefix + "FILENAME"] = ExtractFileName(path);
        values[prefix + "EXT"] = ExtractFileExt(path);
    }
    return values;
}

TStrings CommandLines(std::string_view text, const TMacroLookup& valueOf) {
    TStrings lines = SplitLines(text);
    for (std::string& line : lines)
        line = FillInShellWords(line, valueOf);
    return lines;
}

/// Those values, else the project's properties. The engine would have put the properties in unquoted, so commands
/// are read as the project wrote them and filled in here.
TMacroLookup ProjectMacros(const TTaskContext& task, TMacroValues values) {
    return [&task, values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        if (const auto found = values.find(name); found != values.end())
            return found->second;
        return IsValidIdent(name) ? task.Property(name) : std::nullopt;
    };
}

std::string EventCommands(const TTaskContext& task) {
    const std::string event = task.Text("Event");
    return event.empty() ? task.Text("Commands") : task.WrittenProperty(event);
}

void WrittenProperty(TTaskContext& task) {
    task.SetOutput("Text", task.WrittenProperty(task.RequiredText("Name")));
}

void FileMacros(TTaskContext& task) {
    const std::string path = task.ResolvePath(task.Text("Path"));
    task.SetOutput("FullPath", path);
    task.SetOutput("Dir", ExtractFilePath(path));
    task.SetOutput("Name", ExtractFileStem(path));
    task.SetOutput("FileName", ExtractFileName(path));
    task.SetOutput("Ext", ExtractFileExt(path));
    task.SetOutput("Time", std::to_string(FileAge(path)));
}

void BuildEvent(TTaskContext& task) {
    const std::string ignoreExitCode = task.Text("IgnoreExitCode");
    const TMacroLookup valueOf =
        ProjectMacros(task, FileMacroValues(task.ProjectFile(), task.ResolvePath(task.Text("Output"))));
    if (!RunUserCommands({.Title = task.Text("Title") + " " + ExtractFileName(task.ProjectFile()),
                          .Lines = CommandLines(EventCommands(task), valueOf),
                          .Directory = task.ProjectDirectory(),
                          .FailureIsError = ignoreExitCode.empty() || ignoreExitCode == "false"}))
        task.SetFailed();
}

// Custom tools

/// One file, and the tool that is named for it.
class TToolRun {
public:
    TToolRun(TTaskContext& task, TItem file)
        : FTask(task), FInput(task.ResolvePath(file.Include)), FToolName(file.Metadata["ToolName"]) {
        auto described = task.BuildProject(task.ProjectFile(), {"_DescribeCustomTool"},
                                           {{"_ToolName", msbuild::Escape(CustomToolKey(FToolName))}});
        if (!described || described->empty())
            return;
        auto& tool = described->front().Metadata;
        FCommand = ReplaceText(tool["Command"], "$(LOCALCOMMAND)", file.Metadata["LocalCommand"]);
        for (std::string name : SplitList(AdjustLineBreaks(tool["Files"], ";"))) {
            for (const auto& [macro, value] : FileMacroValues(FInput, FInput))
                name = ReplaceText(name, "$(" + macro + ")", value);
            FOutputs.push_back(ExpandFileName(name, task.ProjectDirectory()));
        }
    }

    bool Make(bool force) {
        if (TrimView(FCommand).empty())
            throw Exception(Format("The build tool \"%s\" of %s is not defined. See Tools > Build Tools.", FToolName,
                                   ExtractFileName(FInput)));
        if (ContainsText(FCommand, "$(SAVE)"))
            CallMainThread([this] {
                if (TDocModule* module = FindDocModule(FInput); module && module->GetModified())
                    module->Save(false, true);
            });
        if (!force && IsUpToDate())
            return true;
        TMacroValues values = FileMacroValues(FInput, FOutputs.empty() ? FInput : FOutputs.front());
        for (const char* name : {"DEFINES", "INCLUDEPATH"})
            values[name] = FTask.Expand(Format("$(%s)", name));
        return RunUserCommands({.Title = FToolName + " " + ExtractFileName(FInput),
                                .Lines = CommandLines(FCommand, ProjectMacros(FTask, std::move(values))),
                                .Directory = FTask.ProjectDirectory()});
    }

    void Clean() {
        for (const std::string& output : FOutputs)
            if (RealPath(output) != RealPath(FInput) && FileExists(output) && !DeleteFile(output))
                FTask.Log(msbuild::TMessageKind::Warning, Format("Unable to delete \"%s\".", output));
    }

private:
    bool IsUpToDate() const {
        auto isNewer = [age = FileAge(FInput)](const std::string& output) { return FileAge(output) > age; };
        return !FOutputs.empty() && std::ranges::all_of(FOutputs, isNewer);
    }

    TTaskContext& FTask;
    std::string FInput, FToolName, FCommand;
    TStrings FOutputs;
};

void UserTask(TTaskContext& task) {
    const std::string only = task.ResolvePath(task.Text("Only"));
    task.SetOutput("Handled", "");
    for (const TItem& file : task.Items("Files")) {
        if (!only.empty() && !SameFileName(only, task.ResolvePath(file.Include)))
            continue;
        task.SetOutput("Handled", "true");
        TToolRun run(task, file);
        if (task.Flag("Clean"))
            run.Clean();
        else if (!run.Make(task.Flag("Force")))
            return task.SetFailed();
    }
}

// Groups and questions

void BuildGroup(TTaskContext& task) {
    for (TItem& project : task.Items("Projects")) {
        if (!TryStrToBool(project.Metadata["Enabled"]).value_or(false))
            continue;
        for (const std::string& configuration : SplitList(project.Metadata["Configurations"]))
            for (const std::string& platform : SplitList(project.Metadata["Platforms"]))
                if (!task.BuildProject(
                        project.Include, task.List("Targets"),
                        {{"Config", msbuild::Escape(configuration)}, {"Platform", msbuild::Escape(platform)}}))
                    return;
    }
}

void KibitzResult(TTaskContext& task) {
    const std::string item = task.Text("Item"), metadata = task.Text("Metadata");
    std::string value = task.Expand(item.empty()       ? Format("$(%s)", task.RequiredText("Property"))
                                    : metadata.empty() ? Format("@(%s)", item)
                                                       : Format("@(%s->'%%(%s)')", item, metadata));
    if (HandedOver)
        *HandedOver = std::move(value);
}

std::vector<std::pair<const char*, msbuild::TTask>> CommonTasks() {
    return {
        {"FileMacros", {FileMacros, {"Path"}}},
        {"WrittenProperty", {WrittenProperty, {"Name"}}},
        {"BuildEvent", {BuildEvent, {"Title", "Event", "Commands", "Output", "IgnoreExitCode"}}},
        {"UserTask", {UserTask, {"Files", "Only", "Force", "Clean"}}},
        {"BuildGroup", {BuildGroup, {"Projects", "Targets"}}},
        {"KibitzResult", {KibitzResult, {"Property", "Item", "Metadata"}}},
    };
}

}  // namespace

void RegisterCommonTasks() {
    for (auto& [name, task] : CommonTasks())
        msbuild::RegisterTask(name, std::move(task));
}

void UnregisterCommonTasks() {
    for (const auto& [name, task] : CommonTasks())
        msbuild::UnregisterTask(name);
}

TKibitzResult::TKibitzResult() : FOuter(std::exchange(HandedOver, &FValue)) {}

TKibitzResult::~TKibitzResult() {
    HandedOver = FOuter;
}

const std::string& TKibitzResult::Value() const {
    return FValue;
}

}  // namespace tavrin
