#include "drossel/engine/SourceLocations.h"

#include <map>
#include <tuple>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "drossel/engine/VornDebugOpts.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/DebugParamOptions.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectModule.h"

namespace drossel {

namespace {

/// The files chosen for file indexes, per process and link unit; an empty name stands for "ignore". A process's
/// entries go with it: a kernel session that starts again numbers its processes from the start again.
std::map<std::tuple<uint32_t, uint32_t, uint32_t>, std::string>& Cache() {
    static std::map<std::tuple<uint32_t, uint32_t, uint32_t>, std::string> cache;
    return cache;
}

/// Directories that the user added while no project could take them.
std::string& GlobalNoProjectPath() {
    static std::string path;
    return path;
}

/// The debug source path: the manager's, then the global options', then the process's own.
TStrings SourceDirectories(TProcess& process) {
    std::string path = DebuggerManagerServices ? DebuggerManagerServices->GetDebugSourcePath() : std::string();
    if (TVornDebugOptions* options = GlobalVornDebuggerOptions())
        path += ";" + options->DebugSourcePath();
    path += ";" + process.FDebugSourcePath + ";" + GlobalNoProjectPath();
    TStrings directories;
    for (auto& directory : SplitList(path))
        if (!Trim(directory).empty())
            directories.push_back(Trim(directory));
    return directories;
}

/// On disk or open in the IDE: a new file that was never saved is still the program's source.
bool SourceExists(std::string_view fileName) {
    return FileExists(fileName) || (DebuggerManagerServices && DebuggerManagerServices->DebugFileExists(fileName));
}

std::string SearchAlong(const TStrings& directories, std::string_view name, std::string_view base) {
    for (const auto& directory : directories) {
        const std::string candidate = ExpandFileName(JoinPath(directory, name), base);
        if (SourceExists(candidate))
            return candidate;
    }
    return {};
}

/// The last file of the list with that bare name.
std::string SearchFiles(const TStrings& files, std::string_view bareName) {
    std::string found;
    for (const auto& file : files)
        if (SameFileName(ExtractFileName(file), bareName) && SourceExists(file))
            found = file;
    return found;
}

/// The files of the active project first, then those of every other open project.
std::string SearchProjects(std::string_view bareName) {
    const auto& group = tavrin::MainProjectGroup();
    tavrin::TBaseProject* active = group.GetActiveProjectObject();
    if (active)
        if (std::string found = SearchFiles(active->GetProjectFileList(), bareName); !found.empty())
            return found;
    tavrin::TProjects others = group.GetItems();
    const tavrin::TProjects unbound = group.GetUnboundProjects();
    others.insert(others.end(), unbound.begin(), unbound.end());
    for (tavrin::TBaseProject* project : others)
        if (project && project != active)
            if (std::string found = SearchFiles(project->GetProjectFileList(), bareName); !found.empty())
                return found;
    return {};
}

/// Puts a directory on the process's and the project's source path.
void AddSourceDirectory(TProcess& process, std::string_view directory) {
    process.FDebugSourcePath += (process.FDebugSourcePath.empty() ? "" : ";") + std::string(directory);
    const auto project = tavrin::MainProjectGroup().GetActiveProject();
    const auto options = project ? tavrin::GetDebugParamOptionsFromProject(*project) : nullptr;
    if (options)
        return AddProjectSourceDirectory(*project, *options, directory);
    std::string& global = GlobalNoProjectPath();
    global += (global.empty() ? "" : ";") + std::string(directory);
}

}  // namespace

void AddProjectSourceDirectory(tavrin::ICustomProject& project, tavrin::IDebugParamOptions& options,
                               std::string_view directory) {
    const bool wasModified = project.GetProjectState().Has(tavrin::TProjectState::ModSinceCompile);
    const std::string path = options.GetDebugSourcePath();
    options.SetDebugSourcePath(path.empty() ? std::string(directory) : path + ";" + std::string(directory));
    // A place to look for sources changes nothing that is built: whether the project needs a build stays as it was.
    auto state = project.GetProjectState();
    if (state.Has(tavrin::TProjectState::ModSinceCompile) != wasModified) {
        state.Set(tavrin::TProjectState::ModSinceCompile, wasModified);
        project.SetProjectState(state);
    }
}

void ForgetSourceFiles(uint32_t processId) {
    std::erase_if(Cache(), [processId](const auto& entry) { return std::get<0>(entry.first) == processId; });
}

std::string FindSourceFile(TProcess& process, const vorn::TCodePos& pos) {
    if (pos.FileIndex == 0)
        return {};
    const auto key = std::make_tuple(process.FProcessId, pos.SymtabNo, pos.FileIndex);
    if (const auto cached = Cache().find(key); cached != Cache().end())
        return cached->second;
    const std::string name = process.FileNameOf(pos);
    if (name.empty())
        return {};
    const std::string base = !process.FProjectCurrentDir.empty() ? process.FProjectCurrentDir : std::string();
    std::string found = ExpandFileName(name, base);
    if (!SourceExists(found)) {
        const TStrings directories = SourceDirectories(process);
        found = SearchAlong(directories, name, base);
        if (found.empty())
            found = SearchAlong(directories, ExtractFileName(name), base);
        if (found.empty())
            found = SearchProjects(ExtractFileName(name));
    }
    if (const auto query = found.empty() ? Service<ISourceFileQuery>() : nullptr) {
        const auto answer = query->AskForSourceFile(name);
        if (!answer)
            return {};  // Asked again on the next stop.
        found = answer->Path;
        if (!found.empty() && answer->AddDirectory)
            AddSourceDirectory(process, ExtractFileDir(found));
    }
    Cache()[key] = found;
    return found;
}

namespace {

/// The position of a file and line in one link unit: by the kernel's own name first, then by the bare name.
vorn::TCodePos PositionIn(TLinkUnit& unit, std::string_view fileName, int line) {
    if (!unit.GetHasDebug())
        return {};
    uint32_t index = unit.GetFileIndex(fileName);
    if (index == 0)
        index = unit.GetFileIndex(ExtractFileName(fileName));
    if (index == 0)
        return {};
    return {index, static_cast<uint32_t>(std::max(line, 0)), unit.GetId()};
}

}  // namespace

vorn::TCodePos CodePosInProcess(TProcess& process, std::string_view fileName, int line) {
    if (fileName.empty())
        return {};
    // The link unit of the current stop most likely holds the file: the program's own sources.
    TLinkUnit* tried = nullptr;
    // The stop's place is only a hint, taken where it reads without waiting: the units are looked through anyway.
    if (IsPausedState(process.GetProcessState()) && process.CodePosReady()) {
        if (const vorn::TCodePos current = process.GetCodePos(); current.FileIndex != 0)
            if ((tried = process.FindLinkUnit(current.SymtabNo)))
                if (const vorn::TCodePos pos = PositionIn(*tried, fileName, line); pos.FileIndex != 0)
                    return pos;
    }
    for (const auto& unit : process.LinkUnits())
        if (unit.Get() != tried)
            if (const vorn::TCodePos pos = PositionIn(*unit, fileName, line); pos.FileIndex != 0)
                return pos;
    return {};
}

std::optional<vorn::TProcAddr> FindSymbolAddress(TProcess& process, std::string_view name) {
    for (const auto& unit : process.LinkUnits()) {
        std::vector<vorn::TFuncEntry> entries;
        if (!vorn::IsOk(unit->VornLinkUnit().GetFuncEntries(entries)))
            continue;
        for (const auto& entry : entries)
            if (entry.Name == name && vorn::IsValidAddr(entry.Address))
                return entry.Address;
    }
    return std::nullopt;
}

namespace {

/// The program's main block comes first: the C entry points of the runtime have no source.
constexpr std::string_view MainRoutines[] = {"PASCALMAIN", "WinMain", "main", "wWinMain", "wmain"};

}  // namespace

std::span<const std::string_view> MainRoutineNames() {
    return MainRoutines;
}

std::optional<vorn::TProcAddr> GetMainAddress(TProcess& process) {
    for (std::string_view name : MainRoutines)
        if (const auto addr = FindSymbolAddress(process, name); addr && process.FindSourceLine(*addr).FileIndex != 0)
            return addr;
    return std::nullopt;
}

vorn::TCodePos GetMainSourcePos(TProcess& process) {
    const auto addr = GetMainAddress(process);
    return addr ? process.FindSourceLine(*addr) : vorn::TCodePos{};
}

}  // namespace drossel
