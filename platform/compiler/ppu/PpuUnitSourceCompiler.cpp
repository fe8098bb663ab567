#include "compiler/ppu/PpuUnitSource.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "compiler/ppu/PpuUnitStore.h"

// What the compiler tells of itself: its unit folders, its version and its sources, asked once and kept in the cache
// folder under the compiler's file, and the source file of one of its own units.
namespace ormic::ppu {

namespace {

constexpr std::string_view UnitPathLine = "Using unit path: ";
constexpr std::string_view ProgramKey = "program\t", SourcesKey = "sources\t", FolderKey = "unit-folder\t",
                           VersionKey = "version\t";

/// A file's name, time and size, and its number and the time its entry last changed: a file copied over another with
/// its time, or unpacked in its place, keeps the time and often the size. Empty when there is no such file.
std::string ReplacedStamp(const std::string& file) {
    struct stat info{};
    if (::stat(file.c_str(), &info) != 0)
        return {};
    return Format("%s\t%d\t%d\t%d\t%d", file, int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec,
                  int64_t{info.st_size}, static_cast<int64_t>(info.st_ino),
                  int64_t{info.st_ctim.tv_sec} * 1'000'000'000 + info.st_ctim.tv_nsec);
}

/// The compiler proper that the fpc driver runs, beside the driver's own file.
#if defined(__x86_64__)
constexpr char NativeCompiler[] = "ppcx64";
#elif defined(__aarch64__)
constexpr char NativeCompiler[] = "ppca64";
#elif defined(__i386__)
constexpr char NativeCompiler[] = "ppc386";
#else
constexpr char NativeCompiler[] = "";
#endif

/// The compiler's file with its time and size, which tell a compiler that was replaced, the same of the compiler
/// proper that the driver runs, which a switch between installed versions replaces alone, and those of the
/// configuration files that it reads its unit folders from; empty when there is no compiler.
std::string CompilerStamp(const std::string& compiler) {
    const std::string program = FindProgram(compiler);
    if (program.empty())
        return {};
    const std::string real = RealPath(program);
    std::string text = ReplacedStamp(real);
    if (text.empty())
        return {};
    if (const std::string proper = JoinPath(ExtractFileDir(real), NativeCompiler);
        *NativeCompiler && FileExists(proper))
        text += "\t" + ReplacedStamp(RealPath(proper));
    TStrings configurations = {JoinPath(HomeDirectory(), ".fpc.cfg"),
                               JoinPath(ExtractFileDir(ExtractFileDir(real)), "etc/fpc.cfg"), "/etc/fpc.cfg"};
    if (const std::string folder = GetEnvironmentVariable("PPC_CONFIG_PATH"); !folder.empty())
        configurations.insert(configurations.begin(), JoinPath(folder, "fpc.cfg"));
    for (const std::string& file : configurations) {
        const auto configuration = StampOf(file);
        text +=
            "\t" + (configuration ? std::to_string(configuration->Modified) + ":" + std::to_string(configuration->Size)
                                  : std::string("-"));
    }
    return text;
}

}  // namespace

TStrings AskCompilerUnitPath(const std::string& compiler) {
    if (FindProgram(compiler).empty() && compiler.find('/') == compiler.npos)
        return {};
    // The compiler tells its search path as it starts, even for a source that is not there.
    const TTempDirectory directory;
    TProcessOptions options;
    options.Arguments = {compiler, "-va", directory / "none.pas"};
    options.Directory = directory.Path();
    TStrings folders;
    try {
        RunProcess(options, [&](std::string_view line) {
            const size_t at = line.find(UnitPathLine);
            if (at == line.npos)
                return;
            std::string folder = ExcludeTrailingPathDelimiter(TrimRight(line.substr(at + UnitPathLine.size())));
            if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
                folders.push_back(std::move(folder));
        });
    } catch (const EOSError&) {
        return {};
    }
    return folders;
}

std::string CompiledUnitsCacheFolder() {
    return JoinPath(CacheDirectory(), "Olvanta/compiled-units");
}

std::string CompilerVersion(const std::string& compiler, const std::string& cacheFolder) {
    if (FindProgram(compiler).empty())
        return {};
    // The debugger's declared names and the compiled units ask it in each session, as a program starts under the
    // debugger or a unit is first read: a run of the compiler beside the start that the user waits for.
    const std::string stamp = cacheFolder.empty() ? std::string() : CompilerStamp(compiler);
    const bool keep = !stamp.empty() && stamp.find('\n') == stamp.npos;
    const std::string kept =
        keep ? JoinPath(cacheFolder, "version-" + IntToHex(std::hash<std::string>{}(stamp), 16) + ".txt")
             : std::string();
    if (keep && FileExists(kept))
        try {
            const TStrings lines = SplitLines(ReadFile(kept));
            if (lines.size() >= 2 && lines[0] == std::string(ProgramKey) + stamp && lines[1].starts_with(VersionKey))
                return lines[1].substr(VersionKey.size());
        } catch (const std::exception&) {
            // Asked again below.
        }
    TProcessOptions options;
    options.Arguments = {compiler, "-iV"};
    std::string version;
    try {
        const TProcessResult result = RunProcess(options);
        if (result.ExitCode != 0)
            return {};
        version = Trim(result.Output);
    } catch (const EOSError&) {
        return {};
    }
    if (version.find('\n') != version.npos)
        return {};
    if (keep && !version.empty())
        KeepStored(kept, std::string(ProgramKey) + stamp + "\n" + std::string(VersionKey) + version + "\n");
    return version;
}

std::string FindCompilerSources(const std::string& compiler, const std::string& cacheFolder) {
    const std::string program = FindProgram(compiler);
    if (program.empty())
        return {};
    const std::string version = CompilerVersion(compiler, cacheFolder);
    if (version.empty() || version.find('/') != version.npos)
        return {};
    // The program is PREFIX/bin/fpc, or a link to it.
    const std::string prefix = ExtractFileDir(ExtractFileDir(RealPath(program)));
    const std::string sources = JoinPath(prefix, "share/fpcsrc/" + version);
    return DirectoryExists(sources) ? sources : std::string();
}

namespace {

/// How well the folders of a source suit the target that the unit was compiled for: the lower the better. The
/// compiler's sources hold a file of one name for each system and processor ("rtl/unix/classes.pp",
/// "rtl/win/classes.pp"); the compiler takes the target's own, then the shared ones.
size_t TargetRank(const std::filesystem::path& relative, const std::vector<std::string>& preferred) {
    size_t rank = preferred.size();
    for (const auto& part : relative.parent_path())
        for (size_t i = 0; i < preferred.size(); ++i)
            if (SameText(part.string(), preferred[i]))
                rank = std::min(rank, i);
    return rank;
}

}  // namespace

std::string FindInCompilerSources(const std::string& sources, const std::string& folder, const std::string& fileName,
                                  TSourceTreeFiles& files) {
    if (sources.empty() || fileName.find('/') != fileName.npos)
        return {};
    const std::string part = ExtractFileName(folder);
    const std::string tree = SameText(part, "rtl") ? JoinPath(sources, "rtl") : JoinPath(sources, "packages/" + part);
    const std::string target = ExtractFileName(ExtractFileDir(folder));
    const size_t dash = target.find('-');
    const std::string cpu = target.substr(0, dash), system = dash == target.npos ? "" : target.substr(dash + 1);
    const std::vector<std::string> preferred{system, "unix", cpu, "inc", "objpas", "src"};

    auto [treeFiles, added] = files.try_emplace(tree);
    if (added) {
        std::error_code error;
        for (auto entry = std::filesystem::recursive_directory_iterator(
                 tree, std::filesystem::directory_options::skip_permission_denied, error);
             !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
            const std::string name = entry->path().filename().string();
            if (entry->is_directory(error) && (name == "tests" || name == "examples"))
                entry.disable_recursion_pending();
            else if (entry->is_regular_file(error))
                treeFiles->second.emplace(LowerCase(name), entry->path().string());
        }
    }
    std::string best;
    size_t bestRank = 0;
    const auto [first, last] = treeFiles->second.equal_range(LowerCase(fileName));
    for (auto candidate = first; candidate != last; ++candidate) {
        const size_t rank = TargetRank(std::filesystem::path(candidate->second).lexically_relative(tree), preferred);
        if (best.empty() || rank < bestRank || (rank == bestRank && candidate->second < best)) {
            best = candidate->second;
            bestRank = rank;
        }
    }
    return best;
}

TCompilerFacts AskCompilerFacts(const std::string& compiler, const std::string& cacheFolder,
                                const std::optional<TStrings>& unitPath, const std::optional<std::string>& sources) {
    TCompilerFacts facts;
    // Asking the compiler takes two runs of it at every start; what it said is kept under its file's time.
    const std::string stamp = CompilerStamp(compiler);
    const bool keep = !cacheFolder.empty() && !stamp.empty() && stamp.find('\n') == stamp.npos && !unitPath && !sources;
    const std::string kept =
        keep ? JoinPath(cacheFolder, "compiler-" + IntToHex(std::hash<std::string>{}(stamp), 16) + ".txt")
             : std::string();
    if (keep && FileExists(kept))
        try {
            const TStrings lines = SplitLines(ReadFile(kept));
            if (!lines.empty() && lines.front() == std::string(ProgramKey) + stamp) {
                for (const std::string& line : lines)
                    if (line.starts_with(SourcesKey))
                        facts.Sources = line.substr(SourcesKey.size());
                    else if (line.starts_with(FolderKey))
                        facts.UnitPath.push_back(line.substr(FolderKey.size()));
                return facts;
            }
        } catch (const std::exception&) {
            // Asked again below.
        }
    facts.UnitPath = unitPath ? *unitPath : AskCompilerUnitPath(compiler);
    facts.Sources = sources ? *sources : FindCompilerSources(compiler, keep ? cacheFolder : std::string());
    // A compiler that could not be run says nothing worth keeping: it is asked again next time.
    if (!keep || facts.UnitPath.empty())
        return facts;
    std::string text = std::string(ProgramKey) + stamp + "\n" + std::string(SourcesKey) + facts.Sources + "\n";
    for (const std::string& folder : facts.UnitPath)
        text += std::string(FolderKey) + folder + "\n";
    KeepStored(kept, text);
    return facts;
}

const TCompilerFacts& TPpuUnitSource::CompilerFacts() {
    std::call_once(FFactsAsked, [this] {
        FFacts = AskCompilerFacts(FOptions.Compiler, FOptions.CacheFolder, FOptions.CompilerUnitPath,
                                  FOptions.CompilerSources);
    });
    return FFacts;
}

std::string TPpuUnitSource::FindCompilerSource(const std::string& ppuFile, const std::string& fileName) {
    std::call_once(FSourcesAsked, [this] {
        FCompilerSources = FOptions.CompilerSources ? *FOptions.CompilerSources : CompilerFacts().Sources;
    });
    if (FCompilerSources.empty() || fileName.find('/') != fileName.npos)
        return {};
    // Only the compiler's own units come from its sources: ".../units/x86_64-linux/fcl-base/fpjson.ppu".
    const std::string folder = ExtractFileDir(ppuFile);
    const TStrings& own = CompilerUnitPath();
    if (std::find(own.begin(), own.end(), folder) == own.end())
        return {};
    std::lock_guard lock(FSourceMutex);
    return FindInCompilerSources(FCompilerSources, folder, fileName, FSourceFiles);
}

}  // namespace ormic::ppu
