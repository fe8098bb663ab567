#include "pellam/personality/registration/PackageDirectories.h"

#include <QWidget>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/Platforms.h"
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
constexpr char CheckSection[] = "Globals", CheckValue[] = "AlwaysCheckPathOnStartup";
constexpr size_t PromptWidth = 120;

bool OnSearchPath(std::string_view path, std::string_view directory) {
    return DirInPath(ReplaceStr(path, std::string(1, SearchPathSeparator), ";"), directory);
}

std::string InFront(std::string_view directory, std::string_view path) {
    return path.empty() ? std::string(directory) : Concat({directory, std::string(1, SearchPathSeparator), path});
}

/// Breaks only after a separator, so that no directory is cut in two.
std::string WrapPath(std::string_view path) {
    std::string wrapped;
    size_t lineStart = 0;
    for (const std::string& entry : Split(path, std::string(1, SearchPathSeparator))) {
        const bool first = wrapped.empty();
        const std::string piece = first ? entry : SearchPathSeparator + entry;
        if (!first && wrapped.size() - lineStart + piece.size() > PromptWidth) {
            wrapped += SearchPathSeparator;
            wrapped += '\n';
            lineStart = wrapped.size();
            wrapped += entry;
        } else {
            wrapped += piece;
        }
    }
    return wrapped;
}

bool PromptAddToPath(std::string_view name, std::string_view path, std::string_view directory) {
    TMessageBox box{.Text = PathPrompt(name, path, directory),
                    .Type = TMsgDlgType::Confirmation,
                    .Buttons = Yes | No,
                    .CheckBoxCaption = "Always perform this check on startup",
                    .Checked = true,
                    .Prepare = [](QWidget& window) {
                        if (auto* check = window.findChild<QWidget*>("CheckBox"))
                            check->setObjectName("AlwaysCheckOption");
                    }};
    const bool yes = box.Show() == Yes;
    AppIniFile().WriteBool(CheckSection, CheckValue, box.Checked);
    return yes;
}

}  // namespace

std::string PathPrompt(std::string_view personalityName, std::string_view path, std::string_view directory) {
    return Format(
               "Your current %s Package Output Directory is not part of your system path.  In order to use runtime "
               "packages that are built into this directory, this directory needs to be on your path. %s\n\n"
               "Directory to be added: %s\n\nCurrent Path: %s%s",
               personalityName, "Would you like to add it now?", directory, WrapPath(path),
               "\n\nSelecting 'Yes' will cause a user-specific 'PATH' environment variable to be created or updated.") +
           "\n";
}

void CommonCreateDirectories(std::string_view personality, bool checkPath, TCompilerEnvOption option) {
    const auto options = GetCompilerEnvOptions(personality);
    if (!options)
        return;
    const std::string name = GetPersonalityName(personality);
    const std::string directory = ExpandRootMacro(options->GetValue(option, cWin32Platform));
    if (TrimView(directory).empty())
        return;
    try {
        ForceDirectories(directory);
    } catch (const std::exception&) {
        ShowError(
            Format("An error occurred when creating the %s Package Output Directory: '%s'.  Please make sure "
                   "the specified directory is correct.",
                   name, directory));
        return;
    }
    const std::string path = GetEnvironmentVariable(PathVariable);
    if (!checkPath || OnSearchPath(path, directory))
        return;
    // The PATH of later sessions is the one that the settings keep; a shell profile is the user's own.
    if (AppIniFile().ReadBool(CheckSection, CheckValue, true)) {
        const std::string kept = AppIniFile().ReadString(EnvironmentVariablesSection, PathVariable, "");
        if (!OnSearchPath(kept, directory) && PromptAddToPath(name, path, directory))
            AppIniFile().WriteString(EnvironmentVariablesSection, PathVariable,
                                     InFront(directory, kept.empty() ? path : kept));
    }
    EnvironmentList().AddVariable(PathVariable, InFront(directory, path), vutUpdate, true);
}

}  // namespace pellam
