#include "compiler/Compilation.h"

#include <filesystem>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "compiler/FpcOutput.h"
#include "compiler/LinkedFile.h"
#include "compiler/Stage.h"

namespace ormic {
namespace {

constexpr char Fpc[] = "fpc";
constexpr char sNoCompiler[] =
    "The Pascal compiler was not found. Install Free Pascal, and make sure that \"fpc\" is on the PATH.";

/// A program with windows: it names Tessel's Forms, or links a form file.
bool HasForms(const TSourceSet& sources) {
    return sources.LinksForms || IndexText("Forms", sources.MainUnits) >= 0;
}

std::string WithDot(const std::string& text) {
    return text.empty() || text[0] == '.' ? text : "." + text;
}

void AddSection(const std::string& fileName, std::string_view section, std::string_view contents) {
    const std::string contentsFile = fileName + ".section";
    WriteFile(contentsFile, contents);
    const auto result = RunProcess({{"objcopy", "--add-section", Concat({section, "=", contentsFile}), fileName}});
    if (result.ExitCode != 0)
        throw Exception(Trim(result.Output));
}

void MakeExecutable(const std::string& fileName) {
    using std::filesystem::perms;
    // Whoever may read it may run it, so the user's mask has had its say.
    const perms readable =
        std::filesystem::status(fileName).permissions() & (perms::owner_read | perms::group_read | perms::others_read);
    std::error_code unsupported;
    std::filesystem::permissions(fileName, perms(unsigned(readable) >> 2), std::filesystem::perm_options::add,
                                 unsupported);
}

/// Of all that reaches fpc or names the output, so that a changed option makes another file. Building all makes
/// the same file as making what changed, so a Build leaves the output up to date for the next Make.
THash OptionsHash(const TOptions& options) {
    std::string text;
    const auto add = [&](const auto&... lists) { ((text += Join(lists, "\n") + "\n\f"), ...); };
    add(options.Switches, options.UnitPath, options.IncludePath, options.ResourcePath, options.ObjectPath,
        options.Namespaces, options.Packages);
    for (const auto& part : {options.Prefix, options.Suffix, options.Version, options.Extension})
        text += part ? *part + "\n" : "\f";
    return std::hash<std::string>()(
        Concat({text, options.OutputDir, "\n", options.PackageOutputDir, "\n", options.Name}));
}

}  // namespace

TStrings InstalledUnitFolders() {
    const std::string libraries = JoinPath(InstallDirectory(), "lib");
    return {JoinPath(libraries, "tessel"), JoinPath(libraries, "pagewell"), JoinPath(libraries, "datavell")};
}

std::string FindTarget(const TSourceSet& sources, const TOptions& options) {
    const TMainFileKind kind = sources.Kind;
    if (kind == TMainFileKind::Unit)
        return {};
    // A program has no extension, a library is "lib<name>.so", as the system expects.
    std::string extension = WithDot(options.Extension.value_or(sources.OutputDirective("EXTENSION")));
    if (extension.empty() && kind != TMainFileKind::Program)
        extension = kind == TMainFileKind::Library ? ".so" : ".qpl";
    const bool prefixed = sources.OutputDirectives.contains("LIBPREFIX");
    const std::string defaultPrefix = kind == TMainFileKind::Library && !prefixed ? "lib" : "";

    const std::string stem = ExtractFileStem(sources.MainSource);
    std::string name = stem + extension;
    if (kind != TMainFileKind::Program)
        name = !options.Name.empty()
                   ? options.Name
                   : Concat({options.Prefix.value_or(prefixed ? sources.OutputDirective("LIBPREFIX") : defaultPrefix),
                             stem, options.Suffix.value_or(sources.OutputDirective("LIBSUFFIX")), extension,
                             WithDot(options.Version.value_or(sources.OutputDirective("LIBVERSION")))});
    const std::string& directory = kind == TMainFileKind::Package ? options.PackageOutputDir : options.OutputDir;
    return JoinPath(directory.empty() ? ExtractFileDir(sources.MainSource) : directory, ExtractFileName(name));
}

TCompilation::TCompilation(std::string_view options, std::string_view fileName, const TCallbacks& callbacks,
                           const TGathered* before)
    : FCallbacks(callbacks),
      FOptions(options, ExtractFileDir(ExpandFileName(fileName))),
      FGathered{.Options = std::string(options)} {
    const std::string mainSource = ExpandFileName(fileName);
    if (before && before->Sources && before->Sources->MainSource == mainSource && before->Options == options &&
        before->Sources->Unchanged(callbacks))
        FGathered.Sources = before->Sources;
    else
        FGathered.Sources = std::make_shared<const TSourceSet>(mainSource, FOptions, callbacks);
    FTarget = FindTarget(*FGathered.Sources, FOptions);
}

std::string TCompilation::SymbolFile() const {
    return JoinPath(FOptions.SymbolOutputDir.empty() ? ExtractFileDir(FTarget) : FOptions.SymbolOutputDir,
                    ExtractFileStem(Sources().MainSource) + PackageSymbolExtension);
}

THash TCompilation::Hash() const {
    // Another fpc, or the same one updated, may make another file of the same sources.
    const std::string compiler = FindProgram(Fpc);
    const std::string places = Concat({FTarget, "\n", FOptions.UnitOutputDir, "\n", FOptions.SymbolOutputDir, "\n",
                                       compiler, "\n", std::to_string(compiler.empty() ? 0 : FileAge(compiler))});
    return Sources().Hash ^ std::hash<std::string>()(places) ^ (OptionsHash(FOptions) * 0x9E3779B97F4A7C15ull);
}

std::string MadeFileOf(const std::string& target, const TOptions& options) {
    if (target.empty())
        return {};
    const std::string name = ExtractFileName(target) + ".made";
    return options.UnitOutputDir.empty() ? JoinPath(ExtractFileDir(target), "." + name)
                                         : JoinPath(options.UnitOutputDir, name);
}

std::string TCompilation::MadeFile() const {
    return MadeFileOf(FTarget, FOptions);
}

TCompResult TCompilation::ExpectedResult() const {
    TCompResult result{.ExeFileName = FTarget, .MainFile = Sources().Kind};
    for (const auto& argument : FOptions.Switches)
        if (argument.starts_with("-Cs"))
            result.StackSize = result.MaxStackSize = StrToIntDef(argument.substr(3), 0);
    return result;
}

TStrings TCompilation::Arguments(const TStage& stage, const std::string& unitDirectory) const {
    TStrings arguments{Fpc, "-Sd"};
    const auto add = [&](std::string_view name, const auto& values) {
        for (const auto& value : values)
            arguments.push_back(Concat({name, value}));
    };
    add("", FOptions.Switches);
    add("", TFpcOutput::Switches);
    if (FOptions.Build)
        arguments.push_back("-B");
    // Compiled units are shared between a program and a library only if all are fit for the latter.
    arguments.push_back("-Cg");

    std::set<std::string> staged;
    for (const auto& [unit, fileName] : Sources().Units)
        staged.insert(stage.RelativeName(ExtractFileDir(fileName)));
    const TStrings home{ExtractFileDir(Sources().MainSource)};
    add("-Fu", staged);
    add("-Fu", home);
    add("-Fu", FOptions.UnitPath);
    // Programs with windows stand on Tessel, web applications on Pagewell, database programs on Datavell: their
    // compiled units, and the bridge they
    // link and find at run time, are where the IDE is installed. They come after the program's own paths, which may
    // hold units of the same names.
    const std::string libraries = JoinPath(InstallDirectory(), "lib");
    for (const auto& folder : InstalledUnitFolders())
        arguments.push_back("-Fu" + folder);
    arguments.push_back("-Fl" + libraries);
    arguments.push_back("-k-rpath=" + libraries);
#ifdef LINTERA_SANITIZE
    // The bridge of this build is checked, and needs the checks' runtime, which our own programs carry and a Pascal
    // program does not: a program that links the bridge links the runtime's shared form too, from beside the bridge,
    // ahead of every other library, as the runtime asks. fpc substitutes libraries only for a program that links the
    // C library, as every one with a thread manager does; one without links, though it cannot start. A library is
    // left as it is: the IDE that loads one has the runtime already, and a program that loads one has it from the
    // bridge.
    if (Sources().Kind == TMainFileKind::Program) {
        arguments.push_back("-XLAtesselqt=tesselqt,clang_rt.asan-x86_64");
        arguments.push_back("-XLOclang_rt.asan-x86_64=100000");
        arguments.push_back("-k--allow-shlib-undefined");
    }
#endif
    add("-Fi", FOptions.IncludePath);
    add("-Fo", FOptions.ObjectPath);
    add("-Fl", FOptions.ObjectPath);
    add("-Fl", home);
    if (HasForms(Sources())) {
        // fpc hands form files to our resource tool, which passes resource scripts on to fpc's own; the units that
        // a program with windows needs, threads and text, come first. fpc refuses a unit named twice, so one that the
        // main source names already is left to it.
        arguments.push_back("-FC" + JoinPath(InstallDirectory(), "bin/sfmres"));
        TStrings first;
        for (const char* unit : {"cthreads", "cwstring"})
            if (IndexText(unit, Sources().MainUnits) < 0)
                first.emplace_back(unit);
        if (!first.empty())
            arguments.push_back("-Fa" + Join(first, ","));
    }

    arguments.push_back("-FU" + unitDirectory);
    arguments.push_back("./" + stage.RelativeName(Sources().MainSource));
    return arguments;
}

std::optional<TCompilation::TOutcome> TCompilation::Run(TStage& stage, bool link) const {
    for (const auto& error : Sources().Errors)
        FCallbacks.Msg(error);
    if (!Sources().Errors.empty())
        return {};
    if (FindProgram(Fpc).empty())
        throw Exception(sNoCompiler);
    link = link && !FTarget.empty();
    if (link && Sources().Kind == TMainFileKind::Package && !FCallbacks.ImplicitPackageBuild(ExtractFileName(FTarget)))
        throw Exception(Format("The package '%s' is in use", ExtractFileName(FTarget)));

    stage.Fill(Sources());
    const bool keepUnits = !FOptions.UnitOutputDir.empty() && (link || FTarget.empty());
    const std::string units = keepUnits ? FOptions.UnitOutputDir : stage.Scratch(link ? "units" : "checked");
    ForceDirectories(units);
    // A folder that cannot be made fails the build before the compile that it would end, and at its stage.
    if (link)
        ForceDirectories(ExtractFileDir(FTarget));
    // However the compile ends, with none of the copies that fpc makes of them among the units.
    const TFinally withoutCopies([&] {
        for (const auto& resource : Sources().MainResources)
            DeleteFile(JoinPath(units, ExtractFileName(resource)));
    });
    // fpc would go on linking what they once were.
    for (const auto& unit : Sources().LostUnits)
        DeleteFile(FindPathIgnoringCase(JoinPath(units, unit + ".ppu")));
    DeleteTree(stage.Scratch("output"));
    const std::string linked = JoinPath(stage.Scratch("output"), ExtractFileName(FTarget));

    TStrings arguments = Arguments(stage, units);
    arguments.push_back("-FE" + stage.Scratch("output"));
    arguments.push_back(link ? "-o" + linked : "-Cn");
    TFpcOutput output(Sources(), stage, FCallbacks);
    const auto result = RunProcess(
        {arguments, stage.WorkingDirectory()}, [&](std::string_view line) { output.ReadLine(line); },
        [&] { return output.Cancelled(); });
    if (!output.Finish(result.ExitCode))
        return {};
    if (link)
        Deliver(linked);
    return TOutcome{output.TotalLines(), output.OtherSources()};
}

std::string TCompilation::PackageInformation() const {
    constexpr int NeverBuild = 1, DesignOnly = 2, RunOnly = 4;
    // A unit that the package holds without naming it.
    constexpr int ImplicitUnitFlag = 0x10;
    // The mark of the packages this IDE builds, which it checks before it installs one.
    constexpr int ProducedHere = 3 << 26;
    const int flags = ProducedHere | (SameText(Sources().OutputDirective("IMPLICITBUILD"), "OFF") ? NeverBuild : 0) |
                      (Sources().OutputDirectives.contains("DESIGNONLY") ? DesignOnly : 0) |
                      (Sources().OutputDirectives.contains("RUNONLY") ? RunOnly : 0);
    std::string text = Format("Description=%s\nFlags=%d\nSymbols=%s\n", Sources().OutputDirective("DESCRIPTION"), flags,
                              ExtractFileStem(Sources().MainSource));
    for (const auto& package : Sources().Packages)
        text += Format("Requires=%s\n", package);
    for (const auto& unit : Sources().MainUnits)
        text += Format("Contains=%s\n", unit);
    for (const auto& unit : Sources().ImplicitUnits)
        text += Format("Contains=%s,%d\n", unit, ImplicitUnitFlag);
    return text;
}

void TCompilation::Deliver(const std::string& linked) const {
    ForceDirectories(ExtractFileDir(FTarget));
    if (Sources().Kind == TMainFileKind::Package) {
        AddSection(linked, ".package_info", PackageInformation());
        std::string symbols;
        for (const auto& [unit, fileName] : Sources().Units)
            symbols += Format("%s=%s\n", unit, fileName);
        ForceDirectories(ExtractFileDir(SymbolFile()));
        FCallbacks.WriteFile(SymbolFile(), symbols);
    }
    for (const auto& map : ListDirectory(ExtractFileDir(linked), "*.map"))
        WriteFile(ChangeFileExt(FTarget, ".map"), ReadFile(JoinPath(ExtractFileDir(linked), map.Name)));

    // The linked file is the stage's scratch, made again by the next build: it becomes the program itself.
    MoveProgramFile(linked, FTarget, NameRealDirectories);
    MakeExecutable(FTarget);
}

void TCompilation::Clean() const {
    TStrings files;
    if (!FTarget.empty())
        files = {FTarget, ChangeFileExt(FTarget, ".map"), MadeFile()};
    if (Sources().Kind == TMainFileKind::Package)
        files.push_back(SymbolFile());
    if (!FOptions.UnitOutputDir.empty())
        for (const auto& [name, file] : Sources().Files) {
            const std::string copy = JoinPath(FOptions.UnitOutputDir, ExtractFileName(name));
            if (file.Lines == 0)
                files.push_back(copy);
            else
                for (const char* extension : {".ppu", ".o", ".or", ".rsj"})
                    files.push_back(ChangeFileExt(copy, extension));
        }
    for (const auto& file : files)
        if (!DeleteFile(file))
            throw Exception(Format("Cannot delete '%s'", file));
}

}  // namespace ormic
