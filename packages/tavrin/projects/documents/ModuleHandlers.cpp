/*
 * Keeps the members that attach handlers to documents, sorted by priority, and runs them in that
 * order on a given document.
 */
#include "tavrin/projects/documents/ModuleHandlers.h"

#include <algorithm>

#include "base/Errors.h"

namespace tavrin {

TModuleHandlerGauntlet ModuleHandlerGauntlet;

int TModuleHandlerGauntlet::Add(std::unique_ptr<TModuleHandlerGauntletMember> member, int priority) {
    // Inserting past equal priorities keeps the order of adding: 20 added to 10, 20, 30 lands at
    // position 2.
    auto place = std::ranges::upper_bound(FItems, priority, {}, &TGauntletItem::Priority);
    place = FItems.insert(place, {priority, std::move(member)});
    return static_cast<int>(place - FItems.begin());
}

std::unique_ptr<TModuleHandlerGauntletMember> TModuleHandlerGauntlet::Remove(
    const TModuleHandlerGauntletMember* member) {
    auto item = std::ranges::find(FItems, member, [](const TGauntletItem& each) { return each.Member.get(); });
    if (item == FItems.end())
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the member the caller is to own.
    auto removed = std::move(item->Member);
    FItems.erase(item);
    return removed;
}

void TModuleHandlerGauntlet::RunGauntlet(TDocModule& module) {
    // By index: a member may load a package that adds another.
    for (size_t index = 0; index < FItems.size(); ++index) {
        try {
            // A member that fails with an ordinary error does not keep later ones from attaching.
            FItems[index].Member->AttachHandler(module);
        } catch (const EAbort&) {
            throw;
        } catch (...) {
            HandleException();
        }
    }
}

}  // namespace tavrin
