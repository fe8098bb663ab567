#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "plugin-api/Debugger.h"
#include "plugin-api/NotifierSlot.h"

namespace tavrin {

/// The debuggers that are registered, in the order of their registration, each with the notifier that the debugger
/// manager put on it, and the active one among them: that is registered, or null.
class TRegisteredDebuggers {
public:
    /// Takes no debugger twice; the notifier goes onto the debugger while it is registered.
    void Add(const Ref<IOTADebugger>& debugger, Ref<IOTADebuggerNotifier> notifier);
    /// Takes the notifier off it. Answers the one that may take over from it: the one before it, else the one after
    /// it. The active one stops being so without hearing of it.
    Ref<IOTADebugger> Remove(const Ref<IOTADebugger>& debugger);
    bool Has(const Ref<IOTADebugger>& debugger) const;
    bool Empty() const { return FList.empty(); }
    std::vector<Ref<IOTADebugger>> All() const;

    /// The first whose name is exactly this, or null.
    Ref<IOTADebugger> Find(std::string_view name) const;
    /// The first that debugs for the platform, or null.
    Ref<IOTADebugger> FindForPlatform(std::string_view platform) const;

    const Ref<IOTADebugger>& Current() const { return FCurrent; }
    /// One that is not registered stands for none. The one active before is deactivated, then the new one activated.
    /// Answers whether the active one changed.
    bool Activate(const Ref<IOTADebugger>& debugger);

private:
    struct TRegistration {
        Ref<IOTADebugger> Debugger;
        std::unique_ptr<TNotifierSlot<IOTADebugger>> Notifier;
    };

    std::vector<TRegistration> FList;
    Ref<IOTADebugger> FCurrent;
};

}  // namespace tavrin
