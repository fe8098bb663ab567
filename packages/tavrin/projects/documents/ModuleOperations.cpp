/*
 * Saves, closes, updates and puts to sleep the open documents together, and finds free names for
 * new ones. Sweeps that act on modules walk a ModuleSnapshot, whose entries can turn null while
 * the sweep runs and are tested before use; plain queries walk ModuleList itself. A sweep that a
 * module can refuse is an all_of: it stops at the first false and undoes nothing done before.
 * Naming counts upwards until the open modules, the disk and the projects all leave the name free.
 */
#include "tavrin/projects/documents/ModuleOperations.h"

#include <algorithm>
#include <ranges>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/views/EditWindowIntf.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/source/ModulesIntf.h"
#include "tavrin/services/AppStrs.h"

namespace tavrin {
namespace {

constexpr int InvalidIdentHelpContext = 5135;
constexpr int ReservedWordHelpContext = 5140;
// Also used by MakeUniqueModuleName, whose plain Exception carries no help context.
constexpr std::string_view InvalidIdentMessage = "'%s' is not a valid identifier";

// False for a module that is gone as well, so callers that walk a snapshot need no null test of
// their own.
bool IsPlainFile(const TWeak<TDocModule>& module) {
    return module && !module->GetIsProject() && !module->GetIsProjectGroup();
}

template <class F>
bool AnyProject(F test) {
    return std::ranges::any_of(GetProjectList(), [&](TDocModule* module) {
        auto project = Supports<ICustomProject>(module);
        return project && test(*project);
    });
}

// A project's options have a modified flag apart from the module's own, so both must be asked.
// Anything but a TBaseProject answers false.
bool HasModifiedOptions(TDocModule* module) {
    auto* project = dynamic_cast<TBaseProject*>(module);
    return project && project->Target().GetOptionsModified();
}

/// A group of one project is not worth a file.
bool IsGroupOfSeveral(TDocModule* module) {
    return module->GetIsProjectGroup() && std::ranges::count_if(ProjectList(), [=](TBaseProject* project) {
                                              return project->Membership().Owner() == module;
                                          }) > 1;
}

// Without an active project this is the start-up directory. A project that offers
// IProjectDirectory decides for itself; for any other it is the folder of the project file.
std::string NewModuleDirectory(bool useProjectDir) {
    TDocModule* project = useProjectDir ? ActiveProjectModule() : nullptr;
    if (!project)
        return StartupDir;
    auto directory = Supports<IProjectDirectory>(project);
    return directory ? directory->GetNewFileDirectory() : ExtractFileDir(project->GetFileName());
}

// "Form" becomes "Form%d", while "Form%dA" stays. An empty pattern stays empty, which
// MakeUniqueModuleName relies on to tell that no second name is wanted.
std::string WithPlaceForNumber(std::string pattern) {
    return pattern.empty() || ContainsStr(pattern, "%d") ? pattern : pattern + "%d";
}

// A module can be open under a name that is not on the disk yet, so both are asked.
bool IsFreeFileName(std::string_view fileName) {
    return !FindDocModule(fileName) && !FileExists(fileName);
}

}  // namespace

TDocModule* ActiveProjectModule() {
    return MainProjectGroup().GetActiveProjectObject();
}

void FreeModules(bool all) {
    // Closing one module can release another, or take away its last owner.
    for (size_t before = 0; before != ModuleList().size();) {
        // Passes repeat until one closes nothing: with 5 modules, a pass that leaves 3 calls for
        // another, and if that leaves 3 too the loop ends. A module that stays open therefore
        // cannot keep it running.
        before = ModuleList().size();
        for (const auto& module : ModuleSnapshot() | std::views::reverse)
            if (IsPlainFile(module) && !module->IsOwned() && (all || module->GetIsFileModule()))
                module->Close(true);
    }
}

void DoneDocModules() {
    Guarded([] { FreeModules(true); });
    // The group goes first, and takes its projects along.
    for (const auto& module : ModuleSnapshot())
        if (module && module->GetIsProjectGroup())
            module->Free();
    for (const auto& module : ModuleSnapshot())
        if (module && module->GetIsProject())
            module->Free();
    // Whatever is left, such as files that FreeModules passed over because they still had an
    // owner.
    for (const auto& module : ModuleSnapshot())
        if (module)
            module->Free();
}

bool SaveModifiedModules() {
    const auto events = Service<IModuleEvents>();
    if (events)
        events->EvSavingModifiedModules.Send(GetProjectList());
    // Runs on success, on cancel and on an exception alike, so the second event does not tell that
    // everything was saved. The project list is fetched anew, as saving may have changed it.
    TFinally done([&events] {
        if (events)
            events->EvSavedModifiedModules.Send(GetProjectList());
    });
    // The test is made when a module's turn comes, so one that was saved along with an earlier
    // module is not saved again. A module that is gone counts as saved.
    auto saveEach = [](auto needsSave) {
        return std::ranges::all_of(ModuleSnapshot(), [&](const TWeak<TDocModule>& module) {
            return !module || !needsSave(module.Get()) || module->Save(false, true);
        });
    };
    auto changedFile = [](TDocModule* module) {
        return IsPlainFile(module) && module->GetModified() &&
               !AnyProject([&](ICustomProject& project) { return project.IsModuleOwned(module->GetModuleIntf()); });
    };
    // Changed options alone are enough to have the project saved.
    auto changedProject = [](TDocModule* module) {
        return module->GetIsProject() && !module->GetIsProjectGroup() &&
               (module->GetModified() || HasModifiedOptions(module));
    };
    auto changedGroup = [](TDocModule* module) { return module->GetModified() && IsGroupOfSeveral(module); };
    // Once more for the files: a project saves those that it owns only when it has changes itself.
    auto leftOver = [](TDocModule* module) {
        return IsPlainFile(module) && module->GetModified() && module->IsOwned();
    };
    // The order matters: owned files are left to their projects first, and only then picked up. If
    // an unchanged project owns a changed unit, the first two steps skip both and the third saves
    // the unit. A cancel in one step keeps the later ones from starting.
    return saveEach(changedFile) && saveEach(changedProject) && saveEach(leftOver) && saveEach(changedGroup);
}

// Has to agree with what SaveModifiedModules saves: a changed group of a single project counts in
// neither.
bool AnyModuleModified() {
    return std::ranges::any_of(ModuleList(), [](TDocModule* module) {
        if (module->GetIsProjectGroup())
            return module->GetModified() && IsGroupOfSeveral(module);
        return module->GetModified() || HasModifiedOptions(module);
    });
}

bool UpdateModules() {
    return std::ranges::all_of(ModuleSnapshot(), [](const auto& module) { return !module || module->Update(); });
}

void KibbitzUpdateModules() {
    for (const auto& module : ModuleSnapshot())
        if (module)
            module->KibbitzUpdate();
}

// A module without a form counts as dormant, so this is true when only text files are open.
bool AllModulesDormant() {
    return std::ranges::all_of(ModuleList(),
                               [](TDocModule* module) { return module->IsDormant || !module->HasForm(); });
}

bool MakeModulesDormant() {
    // Only a designer shows components: while no form is awake, the views that the user chose stay.
    if (EditWindows && !AllModulesDormant())
        EditWindows->SwitchToEditorViews();
    // After a refusal the modules before it stay dormant.
    return std::ranges::all_of(ModuleSnapshot(), [](const auto& module) { return !module || module->GoDormant(); });
}

void ToggleForm() {
    TDocModule* module = ActiveModule();
    if (!module)
        return;
    if (module->Views().ExternalViewerActive())
        module->ShowEditor(true);
    else
        module->ShowExternalViewer();
}

TUniqueModuleName MakeUniqueModuleName(TModuleNamePattern pattern) {
    // The number's place is taken out before the test: "Unit%d" is checked as "Unit".
    if (pattern.CheckIdent && !pattern.Template.empty() && !IsValidIdent(ReplaceStr(pattern.Template, "%d", "")))
        throw Exception(Format(InvalidIdentMessage, pattern.Template));

    // The directory is kept apart: a "%d" in it is no place for the number.
    std::string directory = ExtractFilePath(pattern.Template), name = ExtractFileName(pattern.Template);
    if (name.empty())
        name = "Unit%d";
    if (directory.empty()) {
        directory = NewModuleDirectory(pattern.UseProjectDir);
        // The place for the number is added before the extension, so "Main" with ".txt" gives
        // "Main%d.txt".
        name = WithPlaceForNumber(name) + (pattern.Ext.empty() ? UnitSourceExt() : pattern.Ext);
    } else if (!ContainsStr(name, "%d")) {
        name = ExtractFileStem(name) + "%d" + ExtractFileExt(name);
    }

    // By now the name contains "%d" in either branch, so each round tries another file name.
    // Without it, a name that is taken would keep the loop going for ever.
    const TDocModules projects = GetProjectList();
    for (int counter = pattern.Numbered ? 1 : 0;; ++counter) {
        // Zero stands for no number: an unnumbered pattern tries "Unit", then "Unit1", "Unit2".
        std::string number = counter > 0 ? std::to_string(counter) : "";
        TUniqueModuleName result{JoinPath(directory, ReplaceStr(name, "%d", number)),
                                 ReplaceStr(WithPlaceForNumber(pattern.ModuleName), "%d", number)};
        auto isFreeWith = [&](const std::string& extension) {
            return IsFreeFileName(ChangeFileExt(result.FileName, extension));
        };
        // One number must suit every name at once. If "Unit1" is free but "Form1" is taken in a
        // project, both move on to 2.
        if (IsUniqueProjectName(projects, result.FileName) && IsFreeFileName(result.FileName) &&
            (result.ModuleName.empty() || IsUniqueProjectName(projects, result.ModuleName)) &&
            std::ranges::all_of(pattern.OtherExts, isFreeWith))
            return result;
    }
}

bool IsUniqueProjectName(const TDocModules& projects, std::string_view name) {
    // Groups and modules that are no ICustomProject have no say, so an empty list makes any name
    // unique.
    return std::ranges::all_of(projects, [&](TDocModule* module) {
        auto project = module->GetIsProjectGroup() ? nullptr : Supports<ICustomProject>(module);
        return !project || project->IsUniqueName(name);
    });
}

void ValidateIdent(std::string_view ident, bool allowDots) {
    if (!IsValidIdent(ident, allowDots))
        throw EModuleError(Format(InvalidIdentMessage, ident), InvalidIdentHelpContext);
    // Reached only by well-formed names; a reserved word has the form of an identifier and needs
    // this test of its own.
    if (IsReservedWord(ident))
        throw EModuleError(Format("'%s' is a reserved word", ident), ReservedWordHelpContext);
}

}  // namespace tavrin
