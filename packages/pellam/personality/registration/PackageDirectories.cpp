#include "pellam/personality/registration/PackageDirectories.h"

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/Platforms.h"
#include "plugin-api/Services.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/services/startup/EnvironmentList.h"
#include "tavrin/services/utils/IDEInfo.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

constexpr char PathVariable[] = "PATH";
constexpr char SearchPathSeparator = ':';

std::string InFront(std::string_view directory, std::string_view path) {
    return path.empty() ? std::string(directory) : Concat({directory, std::string(1, SearchPathSeparator), path});
}

/// Earlier versions offered to keep the directory on PATH by storing the whole PATH of that day, with the directory
/// in front, as the user's override: a program installed later was never found. Such a copy goes, and this session
/// takes the PATH that it inherited.
void DropFrozenPath(std::string_view directory) {
    const std::string kept = AppIniFile().ReadString(EnvironmentVariablesSection, PathVariable, "");
    if (kept != directory && !kept.starts_with(Concat({directory, std::string(1, SearchPathSeparator)})))
        return;
    AppIniFile().DeleteKey(EnvironmentVariablesSection, PathVariable);
    AppIniFile().UpdateFileAside();
    if (const auto environment = Service<TEnvironmentList>())
        SetEnvironmentVariable(PathVariable, environment->Value(PathVariable));
}

}  // namespace

void CommonCreateDirectories(std::string_view personality, TCompilerEnvOption option) {
    const auto options = GetCompilerEnvOptions(personality);
    if (!options)
        return;
    const std::string directory = ExpandRootMacro(options->GetValue(option, cLinux64Platform));
    if (TrimView(directory).empty())
        return;
    try {
        ForceDirectories(directory);
    } catch (const std::exception&) {
        ShowError(
            Format("An error occurred when creating the %s Package Output Directory: '%s'.  Please make sure "
                   "the specified directory is correct.",
                   GetPersonalityName(personality), directory));
        return;
    }
    DropFrozenPath(directory);
    // Programs link a package's units in, so none needs the directory on PATH; tools that the user keeps there may.
    // This session has it in front, and no setting keeps a copy of PATH.
    const std::string path = GetEnvironmentVariable(PathVariable);
    const auto environment = Service<TEnvironmentList>();
    if (environment && !DirInPath(ReplaceStr(path, std::string(1, SearchPathSeparator), ";"), directory))
        environment->AddVariable(PathVariable, InFront(directory, path), vutUpdate, true);
}

}  // namespace pellam
