/*
 * Answers questions from code models about the IDE's state and its open projects, and carries out
 * small requests for them. Projects are looked up by file name among the loaded modules. The
 * functions that work on a project run inside Guarded, so a failure there leaves the caller with
 * what was set before.
 */
#include "pellam/personality/compiler/PasCodeDomExports.h"


#include "base/Paths.h"
#include "compiler/Options.h"
#include "pellam/personality/compiler/BasePasComIntf.h"
#include "pellam/personality/insight/PasSymbolList.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "plugin-api/CodeInsight.h"
#include "plugin-api/Services.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/projects/documents/ShowSource.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/groups/GroupServices.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/BackgroundCompile.h"

namespace pellam {
namespace {

Ref<ICustomProject> OpenProjectNamed(std::string_view fileName) {
    for (TDocModule* module : ModuleList())
        if (module->GetFileName() == fileName)
            return Supports<ICustomProject>(module->GetModuleIntf());
    return nullptr;
}

// Turns the project's file list into extra switches. For a package, listed files with the package
// extension are named by their stems, so a.scp and b.scp give "-LUa;b;". The directories of all
// files go, in one identical list, to -U, -I and -R.
TStrings SwitchesForFiles(const Ref<ICustomProject>& project) {
    const auto source = Supports<IProject>(project);
    const bool isPackage = source && source->GetModuleTarget() == TModuleTarget::Package;
    const char* packageExtension = SameText(project->GetPersonality(), sDotNetPersonality) ? ".scpil" : ".scp";

    std::string packages, directories;
    // Starts with the empty path, so a file without a directory adds nothing. A directory is added
    // only the first time it is seen, which keeps the order of the file list.
    std::set<std::string> seen{""};
    for (const auto& file : project->GetProjectFileList()) {
        if (isPackage && HasExtension(file, packageExtension))
            packages += ExtractFileStem(file) + ";";
        if (seen.insert(ExtractFilePath(file)).second)
            directories += ExtractFilePath(file) + ";";
    }
    TStrings switches;
    if (!packages.empty())
        switches.push_back("-LU" + packages);
    if (!directories.empty())
        for (const char* lead : {"-U", "-I", "-R"})
            switches.push_back(lead + directories);
    return switches;
}

}  // namespace

int IsDebuggerRunning() {
    return DebugMgr ? DebugMgr->GetProcessCount() : 0;
}

bool IsBackgroundCompileActive() {
    return GetBackgroundCompileActive();
}

// Each step may come up empty, with no services, no current manager or a symbol list of another
// kind, and then the answer is false.
bool IsCodeInsightActive() {
    const auto services = Service<IOTACodeInsightServices>();
    const auto manager = services ? services->GetCurrentCodeInsightManager() : nullptr;
    const auto list = manager ? Supports<IPascalSymbolList>(manager->GetSymbolList()) : nullptr;
    return list && list->IsActive();
}

void ShowFileInEditor(const char* fileName, int line, bool addToHistory) try {
    // The name is tried as given first. Only when that finds nothing is its directory dropped and
    // the bare file name looked up.
    std::string found = FindFileName(fileName);
    if (found.empty())
        found = AddFileNamePath(ExtractFileName(fileName));
    ShowInEditor(found, line, 1, addToHistory ? TShowModes(smHistory) : TShowModes());
} catch (const std::exception&) {
    // The caller has no way to hear of it, and the user did not ask.
}

void SetKibitzedSinceCompiled(const char* projectFileName) {
    Guarded([&] {
        // The flag is added to the state the project already has. The compiler adapter reads it
        // later to decide whether cached packages must go before a build.
        if (const auto project = OpenProjectNamed(projectFileName))
            project->SetProjectState(project->GetProjectState() | TProjectState::KibbitzedSinceCompile);
    });
}

void GetCompilerOptions(const char* projectFileName, std::string& options, int& compState) {
    // Both results get their "no project" values before the lookup, so they hold even when nothing
    // matches or the lookup fails.
    options.clear();
    compState = -1;
    Guarded([&] {
        if (const auto project = OpenProjectNamed(projectFileName)) {
            compState = project->GetCompState();
            options = Trim(GetCompilerCommandLine(project) + " " + ormic::JoinArguments(SwitchesForFiles(project)));
        }
    });
}

}  // namespace pellam
