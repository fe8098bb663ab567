/*
 * Saves and restores the compiler's state of each open project along with the desktop. Saving
 * writes a symbol file beside the project and then records its name and a modified flag in the
 * desktop, in a section named after the project file. Loading reads that record, gives the file to
 * the project's compiler and marks the project as compiled. Projects are handled one by one under
 * Guarded, so a failure in one does not stop the rest.
 */
#include "pellam/personality/registration/DesktopSymbols.h"

#include "base/Files.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "pellam/personality/compiler/PasNativeCompilerAdapter.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

using enum TProjectState;

constexpr char SymbolFileKey[] = "SymbolFile", ModSinceCompileKey[] = "ModSinceCompile";
constexpr int ReadingSymbolsHelp = 4521;

/// The project's compiler, at the project's state. Nothing for a project of another kind.
Ref<ICompiler> SelectCompiler(TBaseProject& project) {
    auto* pascal = dynamic_cast<TBaseSarvikProject*>(&project);
    const auto compiler = pascal ? pascal->Compiler() : nullptr;
    // The compiler is brought to the project's state before either caller saves or loads through
    // it.
    if (compiler)
        compiler->SetCompState(project.GetCompState());
    return compiler;
}

void SaveSymbols(TBaseProject& project, TCustomIniFile& desktop) {
    const TProjectStates state = project.GetProjectState();
    // Only a named project whose compiled state still stands is saved; one that is being debugged
    // is left alone.
    if (project.IsUnnamed || !state.Has(Compiled) || state.Has(KibbitzedSinceCompile) || state.Has(Debugging))
        return;
    const auto compiler = SelectCompiler(project);
    if (!compiler)
        return;
    const std::string symbolFile = ChangeFileExt(project.GetFileName(), ".ssm");
    // If saving throws, the half-written file is deleted on the way out. Dismiss keeps a complete
    // file, and the desktop keys are written after it, so they do not name a file that failed.
    TFinally dropPartialFile([&] { DeleteFile(symbolFile); });
    compiler->SaveCompState(symbolFile);
    dropPartialFile.Dismiss();
    desktop.WriteString(project.GetFileName(), SymbolFileKey, symbolFile);
    desktop.WriteBool(project.GetFileName(), ModSinceCompileKey, state.Has(ModSinceCompile));
}

void LoadSymbols(TBaseProject& project, const TCustomIniFile& desktop) {
    const std::string symbolFile = desktop.ReadString(project.GetFileName(), SymbolFileKey);
    // With no recorded file the compiler is not even asked for, so its state stays untouched.
    const auto compiler = symbolFile.empty() ? nullptr : SelectCompiler(project);
    if (!compiler)
        return;
    try {
        // Unreadable symbols are reported here and the project is not marked as compiled. Other
        // exceptions pass on to the Guarded call.
        compiler->LoadCompState(symbolFile, {});
    } catch (const EReadingSymbols& error) {
        return ShowError(error.Message(), ReadingSymbolsHelp);
    }
    TProjectStates state = project.GetProjectState() | Compiled;
    // A missing flag counts as modified, the cautious reading.
    if (desktop.ReadBool(project.GetFileName(), ModSinceCompileKey, true))
        state.Set(ModSinceCompile, true);
    project.SetProjectState(state);
}

}  // namespace

void SaveDesktopSymbols(TCustomIniFile& desktop, bool isProject) {
    if (isProject && EnvironmentOptions().AutoSaveSymbols.Value() && MainProjectGroup().HasProjectGroup())
        for (TBaseProject* project : OpenProjects())
            Guarded([&] { SaveSymbols(*project, desktop); });
}

void LoadDesktopSymbols(const TCustomIniFile& desktop) {
    // A project that is already compiled is skipped, as older symbols would replace its present
    // state.
    for (TBaseProject* project : OpenProjects())
        if (!project->GetProjectState().Has(Compiled))
            Guarded([&] { LoadSymbols(*project, desktop); });
}

}  // namespace pellam
