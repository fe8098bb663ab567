#include "nimbrel/DeployPaths.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ranges>
#include <vector>

#include "base/Environment.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Settings.h"
#include "nimbrel/DeployResStrs.h"
#include "plugin-api/GeneralServices.h"
#include "plugin-api/Services.h"

namespace nimbrel {
namespace {

bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

/// The parts of a path between separators, with "." and ".." resolved; refuses one that climbs above its start.
std::vector<std::string> ResolvedParts(std::string_view path, std::string_view whole) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsPathDelimiter(path[end]))
            ++end;
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (parts.empty())
                throw EDeployPathError(Format(sDestinationOutsideMachine, whole));
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            if (std::ranges::any_of(part, IsControl))
                throw EDeployPathError(Format(sDestinationOutsideMachine, whole));
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

/// Where a path leads once every symbolic link on it is followed, also one whose target does not exist: its target's
/// text is read against the link's folder. Nothing when the links go round in a circle.
std::optional<std::filesystem::path> WhereLinksLead(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    constexpr int MaxLinks = 40;
    std::vector<fs::path> pending(path.begin(), path.end());
    std::ranges::reverse(pending);
    fs::path reached;
    int links = 0;
    while (!pending.empty()) {
        const fs::path part = std::move(pending.back());
        pending.pop_back();
        if (part.empty())
            continue;
        const fs::path next = (reached / part).lexically_normal();
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(next, error))) {
            reached = next;
            continue;
        }
        if (++links > MaxLinks)
            return std::nullopt;
        const fs::path link = fs::read_symlink(next, error);
        if (error)
            return std::nullopt;
        // The link's target takes its place, and is walked in turn, as the system would.
        const fs::path linkTarget = link.is_absolute() ? link : reached / link;
        reached.clear();
        for (auto part = std::prev(linkTarget.end());; --part) {
            pending.push_back(*part);
            if (part == linkTarget.begin())
                break;
        }
    }
    return reached.lexically_normal();
}

}  // namespace

std::string MountRoot() {
    const auto services = Service<IOTAServices>();
    const std::string configured =
        services ? TRegistryIniFile(services->GetBaseRegistryKey()).ReadString(StorageSectionKey, "MountRoot") : "";
    return ExcludeTrailingPathDelimiter(configured.empty() ? JoinPath(DataDirectory(), "Skyferry/machines")
                                                           : ExpandFileName(configured, HomeDirectory()));
}

void CheckMachineName(std::string_view machine) {
    if (machine.empty() || machine == "." || machine == ".." || std::ranges::any_of(machine, IsPathDelimiter) ||
        std::ranges::any_of(machine, IsControl))
        throw EDeployPathError(Format(sInvalidMachineName, machine));
}

std::string MachineRoot(std::string_view machine) {
    return Concat({"//", machine, "/"});
}

std::string RemoteFileName(std::string_view machine, std::string_view destination, std::string_view sourceFile) {
    std::string folder(destination);
    while (!folder.empty() && IsPathDelimiter(folder.front()))
        folder.erase(0, 1);
    folder = NativePath(folder);
    return MachineRoot(machine) + (folder.empty() ? "" : IncludeTrailingPathDelimiter(folder)) +
           ExtractFileName(sourceFile);
}

std::string LocalPathOf(std::string_view remoteName, std::string_view mountRoot) {
    if (remoteName.size() < 3 || !IsPathDelimiter(remoteName[0]) || !IsPathDelimiter(remoteName[1]))
        throw EDeployPathError(Format(sNotARemoteName, remoteName));
    const std::string_view rest = remoteName.substr(2);
    size_t end = 0;
    while (end < rest.size() && !IsPathDelimiter(rest[end]))
        ++end;
    const std::string_view machine = rest.substr(0, end);
    CheckMachineName(machine);
    std::string path = JoinPath(ExcludeTrailingPathDelimiter(mountRoot), machine);
    for (const auto& part : ResolvedParts(rest.substr(end), remoteName))
        path = JoinPath(path, part);
    return path;
}

void CheckStaysInside(std::string_view localPath, std::string_view machineFolder) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root = fs::weakly_canonical(fs::path(machineFolder), error);
    const std::optional<fs::path> target = WhereLinksLead(fs::path(localPath).lexically_normal());
    if (error || !target || !IsInDirectory(target->string(), root.string()))
        throw EDeployPathError(Format(sDestinationOutsideMachine, localPath));
}

}  // namespace nimbrel
