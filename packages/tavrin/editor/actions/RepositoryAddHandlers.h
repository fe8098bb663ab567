#pragma once

#include "base/Interfaces.h"

/// What stands behind the editor's "Add to Repository".
namespace tavrin {

class TDocModule;

struct IAddModuleToRepository : virtual IInterface {
    virtual bool CanAdd(TDocModule& module) = 0;
    virtual void Add(TDocModule& module) = 0;
};

/// Answers the index to unregister it by.
int RegisterRepositoryAddHandler(Ref<IAddModuleToRepository> handler);
void UnregisterRepositoryAddHandler(int index);

bool CanAddToRepository(TDocModule* module);
/// Runs every handler that can add it, the newest first.
void AddToRepository(TDocModule* module);

}  // namespace tavrin
