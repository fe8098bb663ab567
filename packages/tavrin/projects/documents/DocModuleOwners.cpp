/*
 * Tracks the owners of a document and its node in the project tree. Dead owners stay in the vector
 * as empty weak references, which List skips. Container fetches the node on demand, and Add drops
 * it when an owner arrives while none is alive.
 */
#include <algorithm>
#include <utility>

#include "plugin-api/Services.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ProjectTree.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {

void TModuleOwners::Add(TDocModule* owner) {
    if (!owner || owner == &FModule || Has(owner))
        return;
    if (List().empty())
        FContainer = nullptr;
    FOwners.push_back(owner);
}

bool TModuleOwners::Remove(const TDocModule* owner) {
    return owner && std::erase_if(FOwners, [=](const TWeak<TDocModule>& each) { return each.Get() == owner; }) > 0;
}

TDocModules TModuleOwners::List() const {
    TDocModules owners;
    for (const auto& owner : FOwners)
        if (owner)
            owners.push_back(owner.Get());
    return owners;
}

bool TModuleOwners::Has(const TDocModule* owner) const {
    return owner && std::ranges::any_of(FOwners, [=](const TWeak<TDocModule>& each) { return each.Get() == owner; });
}

void TModuleOwners::AttachOnce() {
    // Set before the loop, so a call made during it returns at once.
    if (std::exchange(FAttached, true))
        return;
    for (TDocModule* project : GetProjectList())
        project->AttachToModule(FModule);
}

Ref<IInterface> TModuleOwners::Container() {
    // An empty result is not remembered: the next call asks the tree again.
    if (!FContainer)
        if (auto tree = Service<IProjectTree>())
            FContainer = tree->FindContainer(FModule.GetFileName());
    return FContainer.Get();
}

}  // namespace tavrin
