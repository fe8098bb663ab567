/*
 * Lets documents go in groups by walking the module graph with Reach. CanFree follows the
 * dependents to see whether one is still open; Walk follows the dependencies and frees, or makes
 * dormant, those that allow it. GoDormant hides the form and starts such a walk when nothing open
 * stands in the way. Side files are deleted separately, by extension.
 */
#include <algorithm>
#include <unordered_set>

#include "base/Files.h"
#include "base/Paths.h"
#include "tavrin/projects/documents/DocModule.h"

namespace tavrin {
namespace {

/// The modules that can be reached from `start` through modules that `enter` accepts, depth first and each once.
template <class FNext, class FEnter>
TDocModules Reach(TDocModule* start, FNext next, FEnter enter) {
    const TDocModules& open = ModuleList();
    TDocModules reached, pending{start};
    std::unordered_set<TDocModule*> seen;
    while (!pending.empty()) {
        TDocModule* module = pending.back();
        pending.pop_back();
        // Membership in the list is tested before the pointer is used, and the seen set ends
        // cycles.
        if (std::ranges::find(open, module) == open.end() || !seen.insert(module).second || !enter(module))
            continue;
        reached.push_back(module);
        TDocModules more = (module->*next)();
        // Pushed in reverse, as the last is popped first: for A, B the stack gets B, A, and A is
        // visited next.
        pending.insert(pending.end(), more.rbegin(), more.rend());
    }
    return reached;
}

}  // namespace

bool TModuleRelease::CanFree() const {
    TDocModule* self = &FModule;
    // Closed dependents are walked through as well, so an open one behind them still counts.
    TDocModules dependents = Reach(self, &TDocModule::GetDependentModules, [](TDocModule*) { return true; });
    return std::ranges::all_of(dependents, [self](TDocModule* module) { return module == self || module->IsClosed; });
}

bool TModuleRelease::GoDormant() {
    if (FModule.IsDormant || FModule.GetFormName().empty())
        return true;
    if (FGoingDormant || !FModule.Update())
        return false;
    FModule.HideForm();
    // Set before the walk, which enters only modules that have this flag, the starting one
    // included.
    FGoingDormant = true;
    if (CanFree())
        Walk(TWalkAction::GoDormant);
    return true;
}

void TModuleRelease::Walk(TWalkAction action) {
    TDocModules reached = Reach(&FModule, &TDocModule::GetModuleDependencies, [=](TDocModule* module) {
        return action == TWalkAction::Free ? module->IsClosed : module->FRelease.FGoingDormant;
    });
    // Letting one go may free others, so the references are weak and each module is asked anew.
    for (const auto& module : std::vector<TWeak<TDocModule>>(reached.begin(), reached.end())) {
        if (!module || !module->GetCanFree())
            continue;
        if (action == TWalkAction::Free)
            module->Free();
        else if (module->FRelease.FGoingDormant)
            module->MakeFormDormant();
    }
}

void TModuleRelease::AddCleanupExtensions(const TStrings& extensions) {
    FCleanupExtensions.insert(FCleanupExtensions.end(), extensions.begin(), extensions.end());
}

void TModuleRelease::DeleteSideFiles() {
    std::string fileName = FModule.GetFileName();
    if (fileName.empty())
        return;
    for (const auto& extension : FCleanupExtensions)
        DeleteFile(ChangeFileExt(fileName, extension));
}

}  // namespace tavrin
