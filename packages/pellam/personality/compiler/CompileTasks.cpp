/*
 * Runs the Pascal compiler and the resource compiler as tasks of the build engine. PrepareOrmic
 * turns the project's properties into a command line and the name of the target; RunOrmic takes
 * such a line as input, adds what concerns the single run and passes it to a host object. RunQrcc
 * compiles resource scripts, and writes one itself for loose items. All three collect arguments in
 * a TCommandLine, and what belongs to the IDE's option services is read inside Synchronize.
 */
#include "pellam/personality/compiler/CompileTasks.h"

#include <array>

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "compiler/Options.h"
#include "compiler/Ormic.h"
#include "msbuild/Task.h"
#include "pellam/personality/compiler/PasCppComInOut.h"
#include "pellam/personality/compiler/TaskHosts.h"
#include "pellam/personality/options/ApplicationOptions.h"
#include "plugin-api/Personalities.h"
#include "tavrin/build/compiling/ComInOut.h"
#include "tavrin/build/options/OptionManager.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"

namespace pellam {
namespace {

using msbuild::TTaskContext;

/// A tool's command line, from the properties of the project that is being built.
class TCommandLine {
public:
    explicit TCommandLine(const TTaskContext& task) : FTask(task) {}

    std::string Property(std::string_view name) const { return FTask.Expand(Concat({"$(", name, ")"})); }
    // An unset property, or one that is no boolean, counts as false.
    bool IsSet(std::string_view name) const { return TryStrToBool(Property(name)).value_or(false); }

    // An empty value adds nothing, so callers can pass unset properties without leaving a bare
    // switch such as "--suffix=" on the line.
    void Add(std::string_view lead, std::string_view value) {
        if (!value.empty())
            Arguments.push_back(Concat({lead, value}));
    }
    // Each item becomes an argument of its own: "-d" with "A;B" gives "-dA" and "-dB".
    void AddEach(std::string_view lead, std::string_view list) {
        for (const auto& item : SplitList(list))
            Add(lead, item);
    }
    void AddDirectories(std::string_view lead, std::string_view list) {
        for (const auto& directory : SplitList(list))
            Add(lead, FTask.ResolvePath(directory));
    }

    /// The switches that the description of a task gives for its options.
    void AddOptionsOf(std::string_view taskName) {
        // The options belong to the option manager, so they are walked on the main thread. The
        // task must be registered there beforehand, as its pointer is used untested.
        Synchronize([&] {
            for (const auto& option : CollectOptions(*Service<TOptionManager>()->GetTask(taskName)))
                AddOption(*option);
        });
    }

    std::string Text() const { return ormic::JoinArguments(Arguments); }

    TStrings Arguments;

private:
    void AddSwitches(std::string_view switches) {
        // One text may hold several switches, separated by spaces, and each has to be an argument
        // of its own.
        std::ranges::move(SplitList(switches, ' '), std::back_inserter(Arguments));
    }

    // There are three sorts of option: without an argument it is a plain on or off switch, with an
    // enumeration the chosen value brings its own switches, and otherwise the value follows the
    // option's text.
    void AddOption(IOTAProjectOption& option) {
        std::string value = Trim(Property(option.Name()));
        // A blank property counts as unset, so the default of the option takes its place.
        if (value.empty())
            value = option.DefaultValue();
        const auto argument = option.Argument();
        if (!argument)
            return AddSwitches(TryStrToBool(value).value_or(false) ? option.EnabledText() : option.DisabledText());
        if (const auto enumeration = Supports<IOTAEnumerationArgument>(argument)) {
            // A warning that is on, as it is by itself, would only lengthen the line.
            if (option.Parent() && SameText(value, "true") && SameText(value, option.DefaultValue()))
                return;
            // Case does not matter in the comparison, and a value that is not in the enumeration
            // adds nothing.
            for (const auto& item : enumeration->Values())
                if (SameText(item.Value, value))
                    AddSwitches(item.EnabledText);
            return;
        }
        // Without a text of its own the option has no switch, and its bare value would be read as
        // some other argument.
        if (option.EnabledText().empty())
            return;
        const std::string lead = option.EnabledText() + argument->Separator();
        switch (argument->GetType()) {
            case TOTAOptionArgumentType::Directory:
            case TOTAOptionArgumentType::DirectoryList: return AddDirectories(lead, value);
            case TOTAOptionArgumentType::StringList: return AddEach(lead, value);
            default: return Add(lead, value);
        }
    }

    // Only a reference, so the command line must not outlive the task's context.
    const TTaskContext& FTask;
};

std::string PlatformOf(const TTaskContext& task) {
    return task.Expand("$(Platform)");
}

/// Those of the compiler's environment for the platform being built, read in one visit to the main thread.
template <size_t N>
std::array<std::string, N> CompilerEnvironment(const TTaskContext& task, const TCompilerEnvOption (&options)[N]) {
    // The values stay empty where there is no environment for the personality, and callers then
    // add no argument from them or only the rest of a list.
    std::array<std::string, N> values;
    const std::string platform = PlatformOf(task);
    Synchronize([&] {
        if (const auto environment = GetCompilerEnvOptions(sSarvikPersonality))
            for (size_t i = 0; i < N; ++i)
                values[i] = environment->GetValue(options[i], platform);
    });
    // The values may contain macros, which are expanded with the properties of this build.
    for (auto& value : values)
        value = task.Expand(value);
    return values;
}

// The host object of the build is used if it is of the wanted type. Otherwise a new one is made
// for the project file, so callers need no null test.
template <class T>
Ref<T> HostOf(const TTaskContext& task) {
    const auto host = Supports<T>(task.HostObject());
    return host ? host : New<T>(task.ProjectFile());
}

// The Pascal compiler

/// Of two directories for the same output the later counts, and of two search paths the earlier.
void PrepareOrmic(TTaskContext& task) {
    using enum TCompilerEnvOption;
    TCommandLine line(task);
    // The names on the left follow the order of the options on the right. All are strings, so the
    // compiler would not notice if the two orders drifted apart.
    const auto [packageSymbols, packageOutput, libraryPath, namespaces] =
        CompilerEnvironment(task, {PackageImportDir, PackageOutputDir, LibraryPath, Namespaces});
    // The environment's directories are only defaults, so they must precede the project's own
    // options, which then override them.
    line.AddDirectories("--package-dir=", packageOutput);
    line.AddDirectories("--symbol-dir=", packageSymbols);
    line.AddDirectories("-R", line.Property("QRCC_OutputDir"));
    line.AddOptionsOf(OrmicTaskName);
    // The search path comes after the project's options for the opposite reason: placed before
    // them, a library unit would hide a project unit of the same name.
    line.AddDirectories("-Fu", libraryPath + ";" + packageSymbols);
    line.AddEach("-FN", namespaces);

    // Either property turns runtime packages on; without them the package list is left out even if
    // it is filled.
    if (line.IsSet("UsePackages") || line.IsSet("ORMIC_EnabledPackages"))
        line.Add("-LU", line.Property("ORMIC_UsePackage"));
    // Where the project sets none, the common targets have put the macro of that name.
    if (const std::string name = line.Property("OutputName"); name != "$(OUTPUTNAME)")
        line.Add("--name=", name);
    // Pushed directly and not through Add, so that a prefix defined as empty still reaches the
    // compiler as "--prefix=".
    if (line.IsSet("DllPrefixDefined"))
        line.Arguments.push_back("--prefix=" + line.Property("DllPrefix"));
    line.Add("--suffix=", line.Property("DllSuffix"));
    line.Add("--extension=", line.Property(TargetExtensionOption));
    line.Add("--version=", line.Property("DllVersion"));
    // The free switches go last, after everything that was derived from properties.
    std::ranges::move(ormic::SplitArguments(line.Property("ORMIC_AdditionalSwitches")),
                      std::back_inserter(line.Arguments));

    task.SetOutput("CommandLine", line.Text());
    // The target's name is worked out from the finished line, since the output directory, name,
    // prefix, suffix and extension in it all bear on the result.
    task.SetOutput("Output",
                   ormic::TargetName(line.Text(), task.ResolvePath(task.Text("Source")), GetOrmicCallbacks()));
}

void RunOrmic(TTaskContext& task) {
    TCommandLine more(task);
    // A set, so that many files from one folder add that folder once.
    std::set<std::string> directories;
    for (const auto& file : task.Paths("Beside"))
        directories.insert(ExtractFileDir(file));
    for (const auto& directory : directories)
        more.Add("-Fu", directory);
    if (task.Flag("Rebuild"))
        more.Arguments.push_back("-B");
    // These arguments follow the prepared line, so the folders beside the source are searched
    // after those already on it. Trim removes the blank that is left when either part is empty.
    const std::string options = Trim(task.Text("CommandLine") + " " + more.Text());
    const std::string source = task.ResolvePath(task.RequiredText("Source"));
    // Clean wins over SyntaxCheck when both are set, and with neither the run links.
    const TOrmicMode mode = task.Flag("Clean")         ? TOrmicMode::Clean
                            : task.Flag("SyntaxCheck") ? TOrmicMode::SyntaxCheck
                                                       : TOrmicMode::Link;

    const auto host = HostOf<TSarvikMsBuildHost>(task);
    if (mode != TOrmicMode::Clean)
        host->ShowCommandLine("ormic", options, ExtractFileName(source));
    if (!host->OrmicCompile(sSarvikPersonality, PlatformOf(task), options, source, mode))
        task.SetFailed();
}

// The resource compiler

std::string ScriptFor(const TTaskContext& task, const msbuild::TItems& items) {
    // One line for each item: name, type, file. An item "logo.png" without metadata gives "logo"
    // in quotes, then RCDATA, then the quoted full path, while a numeric name such as 101 stays
    // bare and so remains a number.
    std::string script;
    for (auto [file, metadata] : items) {
        const std::string id = metadata["ResourceId"].empty() ? ExtractFileStem(file) : metadata["ResourceId"];
        const std::string type = metadata["ResourceType"].empty() ? "RCDATA" : metadata["ResourceType"];
        // In quotes a name cannot be taken for a conditional symbol.
        script += Format("%s %s %s\n", TryStrToInt(id) ? id : QuotedStr(id, '"'),
                         IsValidIdent(type) || TryStrToInt(type) ? type : QuotedStr(type, '"'),
                         QuotedStr(task.ResolvePath(file), '"'));
    }
    // The byte order mark tells the reader that the script is UTF-8, which matters for names and
    // paths outside ASCII.
    return Concat({Preamble(TEncoding::Utf8), script});
}

void RunQrcc(TTaskContext& task) {
    TCommandLine line(task);
    line.AddOptionsOf(QrccTaskName);
    // The current folder comes first, then the project's unit folders, and the library path
    // follows in the next line.
    line.AddDirectories("-i", ".;" + line.Property("ORMIC_UnitSearchPath"));
    line.AddDirectories("-i", CompilerEnvironment(task, {TCompilerEnvOption::LibraryPath})[0]);
    line.AddEach("-d", line.Property("ORMIC_Define"));

    const auto host = HostOf<TQRCCTaskHost>(task);
    // Either removes an output or compiles it. A failure marks the task as failed but does not
    // stop the outputs that follow.
    const auto make = [&](const std::string& output, const std::string& script) {
        if (task.Flag("Clean") ? !DeleteFile(output) : !host->Compile(output, script, line.Text()))
            task.SetFailed();
    };
    // Without an OutputDir the results go to what "." resolves to for the task.
    const std::string directory = task.ResolvePath(task.Text("OutputDir").empty() ? "." : task.Text("OutputDir"));
    for (const auto& script : task.Paths("Scripts"))
        make(JoinPath(directory, ExtractFileStem(script) + ".res"), script);

    // All loose items share one resource, named after ItemsOf, which is required only when there
    // are items. An ItemsOf of "App.pas" gives "App.sres", made from the script "App.sres.rc".
    if (const auto items = task.Items("Items"); !items.empty()) {
        const std::string output = ChangeFileExt(task.ResolvePath(task.RequiredText("ItemsOf")), ".sres");
        BFILECREATEV(output + ".rc")->Write(ScriptFor(task, items));
        make(output, output + ".rc");
    }
}

}  // namespace

// Each list names the inputs that its function reads from the task, so a function that comes to
// read another needs it added here. The name OrmicCommandLine is written out, while the other two
// share constants with the option manager's lookups.
void RegisterCompileTasks() {
    msbuild::RegisterTask("OrmicCommandLine", {PrepareOrmic, {"Source"}});
    msbuild::RegisterTask(OrmicTaskName,
                          {RunOrmic, {"Source", "CommandLine", "Beside", "Rebuild", "SyntaxCheck", "Clean"}});
    msbuild::RegisterTask(QrccTaskName, {RunQrcc, {"Scripts", "OutputDir", "Items", "ItemsOf", "Clean"}});
}

}  // namespace pellam
