/*
 * Keeps the registered debuggers in order, each with its notifier slot, and the active one. The
 * look-ups walk from the front, so the earliest registration wins. Remove only names a successor
 * and leaves none active if the active one goes: the caller has to pass the successor to Activate.
 */
#include "tavrin/debugger/RegisteredDebuggers.h"

namespace tavrin {

void TRegisteredDebuggers::Add(const Ref<IOTADebugger>& debugger, Ref<IOTADebuggerNotifier> notifier) {
    if (Has(debugger))
        return;
    auto slot = std::make_unique<TNotifierSlot<IOTADebugger>>();
    slot->Add(debugger, std::move(notifier));
    FList.push_back({debugger, std::move(slot)});
}

Ref<IOTADebugger> TRegisteredDebuggers::Remove(const Ref<IOTADebugger>& debugger) {
    Ref<IOTADebugger> successor;
    if (auto found = std::ranges::find(FList, debugger, &TRegistration::Debugger); found != FList.end()) {
        found->Notifier->Remove();
        found = FList.erase(found);
        // After the erase, found stands on the element that followed. Taking B from A, B, C leaves
        // it on C, so A is answered; taking A leaves it at the front, so B is.
        if (!FList.empty())
            successor = (found == FList.begin() ? found : found - 1)->Debugger;
    }
    if (debugger && debugger == FCurrent)
        FCurrent = nullptr;
    return successor;
}

bool TRegisteredDebuggers::Has(const Ref<IOTADebugger>& debugger) const {
    return std::ranges::count(FList, debugger, &TRegistration::Debugger) > 0;
}

std::vector<Ref<IOTADebugger>> TRegisteredDebuggers::All() const {
    std::vector<Ref<IOTADebugger>> debuggers;
    std::ranges::transform(FList, std::back_inserter(debuggers), &TRegistration::Debugger);
    return debuggers;
}

Ref<IOTADebugger> TRegisteredDebuggers::Find(std::string_view name) const {
    for (const TRegistration& registered : FList)
        if (registered.Debugger->GetDebuggerName() == name)
            return registered.Debugger;
    return nullptr;
}

Ref<IOTADebugger> TRegisteredDebuggers::FindForPlatform(std::string_view platform) const {
    for (const TRegistration& registered : FList)
        if (const auto served = Supports<IOTADebuggerPlatform>(registered.Debugger);
            served && served->GetPlatform() == platform)
            return registered.Debugger;
    return nullptr;
}

bool TRegisteredDebuggers::Activate(const Ref<IOTADebugger>& debugger) {
    const Ref<IOTADebugger> next = Has(debugger) ? debugger : nullptr;
    if (next == FCurrent)
        return false;
    // FCurrent already holds the new debugger, or null, when the old one hears of its
    // deactivation, so Current gives the new answer from within that call.
    if (const auto previous = std::exchange(FCurrent, next))
        previous->Deactivated();
    if (next)
        next->Activated();
    return true;
}

}  // namespace tavrin
