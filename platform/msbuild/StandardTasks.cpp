#include "msbuild/StandardTasks.h"

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"

namespace msbuild {
namespace {

TItems AsItems(const TStrings& names) {
    TItems items;
    for (const std::string& name : names)
        items.push_back({name});
    return items;
}

// Messages

void Message(TTaskContext& task) {
    std::string importance = task.Text("Importance");
    auto kind = SameText(importance, "high")  ? TMessageKind::High
                : SameText(importance, "low") ? TMessageKind::Low
                                              : TMessageKind::Normal;
    if (std::string text = task.Text("Text"); !text.empty())
        task.Log(kind, text);
}

template <TMessageKind Kind>
void Complain(TTaskContext& task) {
    task.Log({Kind, task.Text("Text"), {task.ResolvePath(task.Text("File"))}, task.Text("Code")});
}

// Running things

void Exec(TTaskContext& task) {
    std::string command = task.RequiredText("Command");
    int exitCode = task.RunCommand(command, task.Text("WorkingDirectory"));
    task.SetOutput("ExitCode", std::to_string(exitCode));
    if (exitCode != 0 && !task.Flag("IgnoreExitCode"))
        throw Exception(Format("The command \"%s\" exited with code %d.", TrimView(command), exitCode));
}

void CallTarget(TTaskContext& task) {
    task.SetOutput("TargetOutputs", task.CallTargets(task.List("Targets")).value_or(TItems()));
}

void MSBuild(TTaskContext& task) {
    TItems outputs;
    for (TItem& project : task.Items("Projects")) {
        std::string own = project.Metadata["Properties"];
        auto properties = ParseProperties(Concat(
            {own.empty() ? task.EscapedText("Properties") : own, ";", project.Metadata["AdditionalProperties"]}));
        if (task.Flag("SkipNonexistentProjects") && !FileExists(task.ResolvePath(project.Include)))
            continue;
        if (auto built = task.BuildProject(project.Include, task.List("Targets"), properties))
            std::ranges::move(*built, std::back_inserter(outputs));
        else if (task.Flag("StopOnFirstFailure"))
            break;
    }
    task.SetOutput("TargetOutputs", std::move(outputs));
}

// Properties and items

void CreateProperty(TTaskContext& task) {
    task.SetOutput("Value", AsItems(task.List("Value")));
}

void CreateItem(TTaskContext& task) {
    auto patterns = [&](std::string_view parameter) {
        // Escaped anew, but with the wildcards at work.
        TItems items = task.Items(parameter);
        for (TItem& item : items) {
            item = Escape(std::move(item));
            item.Include = ReplaceStr(ReplaceStr(item.Include, Escape("*"), "*"), Escape("?"), "?");
        }
        return items;
    };
    TItems items;
    for (TItem& pattern : patterns("Include"))
        std::ranges::move(ExpandWildcards(std::move(pattern), task.ProjectDirectory()), std::back_inserter(items));
    RemoveMatching(items, patterns("Exclude"), task.ProjectDirectory());

    TProperties additional = ParseProperties(task.EscapedText("AdditionalMetadata"));
    for (TItem& item : items) {
        for (const auto& [name, value] : additional)
            item.Metadata[name] = value;
        item = Unescape(std::move(item));
    }
    task.SetOutput("Include", std::move(items));
}

// Files

/// What is to be deleted or replaced is taken as it is spelled, never for a file that differs in case.
TStrings ExactPaths(TTaskContext& task, std::string_view parameter) {
    TStrings paths = task.List(parameter);
    for (std::string& path : paths)
        path = ExpandFileName(path, task.ProjectDirectory());
    return paths;
}

/// Where Copy and Move put each of the sources.
TStrings Destinations(TTaskContext& task, const TStrings& sources) {
    TStrings destinations = ExactPaths(task, "DestinationFiles");
    if (std::string folder = task.ResolvePath(task.Text("DestinationFolder")); !folder.empty())
        for (const std::string& source : sources)
            destinations.push_back(JoinPath(folder, ExtractFileName(source)));
    if (destinations.size() != sources.size())
        throw Exception("Give either \"DestinationFolder\", or one of \"DestinationFiles\" for each source file.");
    return destinations;
}

bool SameSizeAndAge(const std::string& a, const std::string& b) {
    auto first = GetFileInfo(a), second = GetFileInfo(b);
    return first && second && first->Size == second->Size && first->Modified == second->Modified;
}

void Transfer(TTaskContext& task, void (*transfer)(std::string_view, std::string_view, TOverwrite),
              std::string_view verb, std::string_view output) {
    TStrings sources = task.Paths("SourceFiles"), destinations = Destinations(task, sources);
    for (size_t index = 0; index < sources.size() && !task.Cancelled(); ++index) {
        const std::string &from = sources[index], &to = destinations[index];
        if (RealPath(from) == RealPath(to) || (task.Flag("SkipUnchangedFiles") && SameSizeAndAge(from, to)))
            continue;
        task.Log(TMessageKind::Normal, Format("%s \"%s\" to \"%s\".", verb, from, to));
        ForceDirectories(ExtractFileDir(to));
        transfer(from, to, TOverwrite::Yes);
    }
    task.SetOutput("DestinationFiles", AsItems(destinations));
    task.SetOutput(output, AsItems(destinations));
}

void Copy(TTaskContext& task) {
    Transfer(task, CopyFile, "Copying", "CopiedFiles");
}

void Move(TTaskContext& task) {
    Transfer(task, RenameFile, "Moving", "MovedFiles");
}

void Delete(TTaskContext& task) {
    TStrings deleted;
    for (const std::string& file : ExactPaths(task, "Files")) {
        if (!FileExists(file))
            continue;
        task.Log(TMessageKind::Normal, Format("Deleting \"%s\".", file));
        if (DeleteFile(file))
            deleted.push_back(file);
        else
            task.Log(task.Flag("TreatErrorsAsWarnings") ? TMessageKind::Warning : TMessageKind::Error,
                     Format("Unable to delete \"%s\".", file));
    }
    task.SetOutput("DeletedFiles", AsItems(deleted));
}

void MakeDir(TTaskContext& task) {
    for (const std::string& directory : task.Paths("Directories"))
        ForceDirectories(directory);
}

void RemoveDir(TTaskContext& task) {
    for (const std::string& directory : ExactPaths(task, "Directories")) {
        // This is what "$(Output)\" comes to when the property is not defined.
        if (IsInDirectory(RealPath(task.ProjectDirectory()), RealPath(directory)))
            throw Exception(Format("The folder \"%s\" holds the project and is not removed.", directory));
        if (DirectoryExists(directory) && !DeleteTree(ExcludeTrailingPathDelimiter(directory)))
            throw Exception(Format("Unable to remove \"%s\".", directory));
    }
}

void Touch(TTaskContext& task) {
    for (const std::string& file : task.Paths("Files")) {
        if (task.Flag("AlwaysCreate") && !FileExists(file))
            WriteFile(file, "");
        FileSetAge(file, Now());
    }
}

void WriteLinesToFile(TTaskContext& task) {
    std::string file = ExpandFileName(task.RequiredText("File"), task.ProjectDirectory());
    std::string text = !task.Flag("Overwrite") && FileExists(file) ? ReadFile(file) : "";
    for (const std::string& line : task.List("Lines"))
        text += line + "\n";
    ForceDirectories(ExtractFileDir(file));
    WriteFile(file, text);
}

void ReadLinesFromFile(TTaskContext& task) {
    std::string file = task.ResolvePath(task.RequiredText("File"));
    task.SetOutput("Lines", FileExists(file) ? AsItems(SplitList(DecodeText(ReadFile(file)), '\n')) : TItems());
}

/// The tasks that every project can use.
const TTextMap<TTask>& StandardTasks() {
    static const TTextMap<TTask> tasks = {
        {"Message", {Message, {"Text", "Importance"}}},
        {"Warning", {Complain<TMessageKind::Warning>, {"Text", "Code", "File"}}},
        {"Error", {Complain<TMessageKind::Error>, {"Text", "Code", "File"}}},
        {"Exec", {Exec, {"Command", "WorkingDirectory", "IgnoreExitCode", "Outputs"}}},
        {"CallTarget", {CallTarget, {"Targets"}}},
        {"MSBuild", {MSBuild, {"Projects", "Targets", "Properties", "StopOnFirstFailure", "SkipNonexistentProjects"}}},
        {"CreateProperty", {CreateProperty, {"Value"}}},
        {"CreateItem", {CreateItem, {"Include", "Exclude", "AdditionalMetadata"}}},
        {"Copy", {Copy, {"SourceFiles", "DestinationFiles", "DestinationFolder", "SkipUnchangedFiles"}}},
        {"Move", {Move, {"SourceFiles", "DestinationFiles", "DestinationFolder"}}},
        {"Delete", {Delete, {"Files", "TreatErrorsAsWarnings"}}},
        {"MakeDir", {MakeDir, {"Directories"}}},
        {"RemoveDir", {RemoveDir, {"Directories"}}},
        {"Touch", {Touch, {"Files", "AlwaysCreate"}}},
        {"WriteLinesToFile", {WriteLinesToFile, {"File", "Lines", "Overwrite"}}},
        {"ReadLinesFromFile", {ReadLinesFromFile, {"File"}}},
    };
    return tasks;
}

}  // namespace

std::optional<TTask> FindTask(std::string_view name) {
    if (auto registered = FindRegisteredTask(name))
        return registered;
    const auto& tasks = StandardTasks();
    if (auto found = tasks.find(name); found != tasks.end())
        return found->second;
    return std::nullopt;
}

}  // namespace msbuild
