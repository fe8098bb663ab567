#pragma once

#include <functional>

#include "pellam/Pellam.h"
#include "base/Interfaces.h"
#include "base/Text.h"
#include "plugin-api/Modules.h"
#include "plugin-api/NotifierSlot.h"

namespace tavrin {
class TDocModule;
class TSourceModule;
}  // namespace tavrin

namespace pellam {

/// What the notifiers pass on to the unit's handler. Each call is there; the handler outlives the notifiers' use of
/// them, since it detaches them before it goes.
struct THandlerNotifierCalls {
    /// The files that saving the module under that name would overwrite, beside the unit itself.
    std::function<TStrings(std::string_view saveFileName)> OverwriteFiles;
    /// The ancestor form's module is going away.
    std::function<void()> AncestorDestroyed;
    /// The ancestor form's module changed.
    std::function<void()> AncestorModified;
};

/// The notifiers through which a unit's handler hears of its own module and of the module of its ancestor form.
class THandlerNotifiers {
public:
    explicit THandlerNotifiers(THandlerNotifierCalls calls) : FCalls(std::move(calls)) {}
    ~THandlerNotifiers();

    /// Registers with the module once; nothing without a module.
    void WatchModule(TSourceModule* module);
    bool WatchesAncestor() const { return FAncestor != nullptr; }
    void WatchAncestor(TDocModule& ancestor);
    /// The ancestor's module is going away: its notifier tells the handler nothing more.
    void ForgetAncestor();
    /// Lets go of both notifiers; the module's is told that the handler goes. Its end does the same.
    void Detach();

private:
    THandlerNotifierCalls FCalls;
    TNotifierSlot<IOTAModule> FModuleSlot;
    Ref<IInterface> FModule;
    Ref<IInterface> FAncestor;
};

}  // namespace pellam
