/*
 * Keeps the modules in one ordered list, whose front is the active one, and answers lookups on it.
 * Modules join at the back and come forward through BringModuleToFront; TModuleListAbsence takes
 * one out for a while and puts it back. A name index shortens repeated calls of FindDocModule, and
 * whatever takes a module out of the list also drops its index entries, since a lookup calls into
 * the module it finds there.
 */
#include "tavrin/projects/documents/DocModule.h"

#include <algorithm>
#include <unordered_map>

#include "base/Text.h"
#include "tavrin/projects/documents/ModuleEvents.h"

namespace tavrin {
namespace {

TDocModules Modules;
/// Remembers what FindDocModule found. An entry may be out of date, so each is checked before it is believed.
std::unordered_map<std::string, TDocModule*> ModuleNameIndex;

}  // namespace

const TDocModules& ModuleList() {
    return Modules;
}

std::vector<TWeak<TDocModule>> ModuleSnapshot() {
    return {Modules.begin(), Modules.end()};
}

namespace {

// Waits for one module per call: its callback starts the next, so `then` runs after the last, or
// at once when none is left. The references are weak, so a module freed during the wait is
// skipped.
void AfterPendingEditsFrom(std::vector<TWeak<TDocModule>> modules, size_t next, std::function<void()> then) {
    while (next < modules.size() && !modules[next])
        ++next;
    if (next == modules.size())
        return then();
    TDocModule& module = *modules[next];
    module.AfterPendingEdits([modules = std::move(modules), next, then = std::move(then)]() mutable {
        AfterPendingEditsFrom(std::move(modules), next + 1, std::move(then));
    });
}

}  // namespace

void AfterEveryPendingEdit(std::function<void()> then) {
    AfterPendingEditsFrom(ModuleSnapshot(), 0, std::move(then));
}

TDocModules GetProjectList() {
    TDocModules projects;
    for (TDocModule* module : Modules)
        if (module->GetIsProject() && !module->GetIsProjectGroup())
            projects.push_back(module);
    return projects;
}

TDocModule* ActiveModule() {
    return Modules.empty() ? nullptr : Modules.front();
}

TDocModule* FindDocModule(std::string_view fileName, const TDocModule* owner) {
    if (fileName.empty())
        return nullptr;
    auto matches = [&](TDocModule* module) {
        return module->ModuleIs(fileName) && (!owner || module->IsOwnedBy(owner));
    };
    std::string key(fileName);
    if (auto known = ModuleNameIndex.find(key); known != ModuleNameIndex.end()) {
        // The module may have been renamed since, or lack the owner asked for now; the entry then
        // gives way to what the search finds.
        if (matches(known->second))
            return known->second;
        ModuleNameIndex.erase(known);
    }
    auto found = std::ranges::find_if(Modules, matches);
    // Only a hit is stored, so a name that was not found is searched for again next time.
    return found == Modules.end() ? nullptr : ModuleNameIndex[key] = *found;
}

TModuleListAbsence::TModuleListAbsence(TDocModule& module) : FModule(&module) {
    const auto found = std::ranges::find(Modules, &module);
    if (found == Modules.end()) {
        FModule = nullptr;
        return;
    }
    FPosition = static_cast<size_t>(found - Modules.begin());
    Modules.erase(found);
    std::erase_if(ModuleNameIndex, [&](const auto& entry) { return entry.second == &module; });
}

void TModuleListAbsence::Restore() {
    // Emptied first, so a second call does nothing.
    TDocModule* module = std::exchange(FModule, nullptr).Get();
    if (!module || module->IsBeingFreed() || std::ranges::find(Modules, module) != Modules.end())
        return;
    // The list may have shrunk meanwhile: position 4 with 2 modules left becomes 2, the end.
    Modules.insert(Modules.begin() + static_cast<std::ptrdiff_t>(std::min(FPosition, Modules.size())), module);
    // What showed the list meanwhile (the title, after an error shown in the absence) names this module again.
    UpdateModuleDisplay();
}

TDocModule* FindFormModule(std::string_view formName) {
    if (formName.empty())
        return nullptr;
    auto found =
        std::ranges::find_if(Modules, [&](TDocModule* module) { return SameText(module->GetFormName(), formName); });
    return found == Modules.end() ? nullptr : *found;
}

void JoinModuleList(TDocModule& module) {
    Modules.push_back(&module);
}

void LeaveModuleList(TDocModule& module) {
    std::erase(Modules, &module);
    std::erase_if(ModuleNameIndex, [&](const auto& entry) { return entry.second == &module; });
}

TListPlace BringModuleToFront(TDocModule& module) {
    const auto place = std::ranges::find(Modules, &module);
    if (place == Modules.end())
        return TListPlace::None;
    if (place == Modules.begin())
        return TListPlace::Front;
    // Only the modules ahead of it shift: A, B, C, D with C brought forward becomes C, A, B, D.
    std::rotate(Modules.begin(), place, place + 1);
    return TListPlace::Behind;
}

}  // namespace tavrin
