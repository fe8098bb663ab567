/*
 * Holds one list of handlers that these functions share: registering yields the index that
 * unregistering takes, and both the query and the command go by each handler's `CanAdd`.
 */
#include "tavrin/editor/actions/RepositoryAddHandlers.h"

#include "base/NotifierList.h"

namespace tavrin {
namespace {

TNotifierList<IAddModuleToRepository> Handlers;

}  // namespace

int RegisterRepositoryAddHandler(Ref<IAddModuleToRepository> handler) {
    return Handlers.Add(std::move(handler));
}

void UnregisterRepositoryAddHandler(int index) {
    Handlers.Remove(index);
}

bool CanAddToRepository(TDocModule* module) {
    return module &&
           std::ranges::any_of(Handlers.Items(), [&](const auto& handler) { return handler->CanAdd(*module); });
}

void AddToRepository(TDocModule* module) {
    // With three slots the index runs 2, 1, 0. A slot may come back empty, hence the test before
    // `CanAdd`; a null module ends the loop at once.
    for (int index = Handlers.SlotCount() - 1; module && index >= 0; --index)
        if (const auto handler = Handlers.At(index); handler && handler->CanAdd(*module))
            handler->Add(*module);
}

}  // namespace tavrin
