#pragma once

#include "pellam/Pellam.h"
#include "base/Interfaces.h"

namespace tavrin {
class TDocModule;
class TSourceModule;
}  // namespace tavrin

namespace pellam {

class TPascalCodeMgrModHandler;

/// The notifiers through which a unit's handler hears of its own module and of the module of its ancestor form.
class THandlerNotifiers {
public:
    explicit THandlerNotifiers(TPascalCodeMgrModHandler& handler) : FHandler(handler) {}

    /// Registers with the module once; nothing without a module.
    void WatchModule(TSourceModule* module);
    bool WatchesAncestor() const { return FAncestor != nullptr; }
    void WatchAncestor(TDocModule& ancestor);
    /// The ancestor's module is going away: its notifier tells the handler nothing more.
    void ForgetAncestor();
    /// Lets go of both notifiers; the module's is told that the handler goes.
    void Detach(TSourceModule* module);

private:
    TPascalCodeMgrModHandler& FHandler;
    int FModuleIndex = -1;
    Ref<IInterface> FModule;
    Ref<IInterface> FAncestor;
};

}  // namespace pellam
