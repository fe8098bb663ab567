#include "pellam/packages/modules/HandlerNotifiers.h"

#include "plugin-api/ModuleNotifiers.h"
#include "plugin-api/Modules.h"
#include "plugin-api/NotifierSlot.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/source/SourceModule.h"

namespace pellam {
namespace {

/// What the handler's module hears, passed on to the handler.
class TModuleNotifier : public IOTAModuleNotifier {
public:
    explicit TModuleNotifier(const THandlerNotifierCalls& calls) : FCalls(&calls) {}

    TStrings GetOverwriteFiles(std::string_view saveFileName) override {
        return FCalls ? FCalls->OverwriteFiles(saveFileName) : TStrings{};
    }
    void Destroyed() override { FCalls = nullptr; }

private:
    const THandlerNotifierCalls* FCalls;
};

/// Watches the module of the ancestor form: when it goes, the descendant keeps its form and forgets the link.
class TAncestorModuleNotifier : public IOTAModuleNotifier {
public:
    TAncestorModuleNotifier(const THandlerNotifierCalls& calls, const Ref<IOTAModule>& ancestor)
        : FCalls(&calls), FAncestor(ancestor.Get()) {}

    void Register() {
        FSlot.Add(FAncestor.Lock(), Ref<IOTAModuleNotifier>(this));
        FRegistered = FSlot.Added();
    }
    /// Lets go of the ancestor's module; answers whether it was registered there.
    bool Unregister() {
        FSlot.Remove();
        return std::exchange(FRegistered, false);
    }

    void Destroyed() override {
        if (FCalls && Unregister())
            FCalls->AncestorDestroyed();
    }
    /// What the ancestor form changed, the descendant takes over where it did not change it itself.
    void Modified() override {
        if (FCalls)
            FCalls->AncestorModified();
    }

    void Forget() { FCalls = nullptr; }

private:
    const THandlerNotifierCalls* FCalls;
    TWeak<IOTAModule> FAncestor;
    // Held by the ancestor's module, which the slot holds weakly: no cycle.
    TNotifierSlot<IOTAModule> FSlot;
    bool FRegistered = false;
};

}  // namespace

THandlerNotifiers::~THandlerNotifiers() {
    // A handler that goes without being detached leaves no notifier behind that would call it.
    Detach();
}

void THandlerNotifiers::WatchModule(TSourceModule* module) {
    if (FModuleSlot.Added() || !module)
        return;
    if (const auto otaModule = Supports<IOTAModule>(module->GetModuleIntf())) {
        const auto notifier = New<TModuleNotifier>(FCalls);
        FModule = notifier;
        FModuleSlot.Add(otaModule, notifier);
    }
}

void THandlerNotifiers::WatchAncestor(TDocModule& ancestor) {
    const auto otaModule = Supports<IOTAModule>(ancestor.GetModuleIntf());
    if (!otaModule)
        return;
    auto notifier = New<TAncestorModuleNotifier>(FCalls, otaModule);
    notifier->Register();
    FAncestor = notifier;
}

void THandlerNotifiers::ForgetAncestor() {
    if (const auto notifier = Supports<TAncestorModuleNotifier>(std::exchange(FAncestor, {})))
        notifier->Forget();
}

void THandlerNotifiers::Detach() {
    if (const auto notifier = Supports<TAncestorModuleNotifier>(std::exchange(FAncestor, {}))) {
        notifier->Unregister();
        notifier->Forget();
    }
    const auto notifier = std::exchange(FModule, {});
    if (const auto told = Supports<IOTANotifier>(notifier))
        told->Destroyed();
    FModuleSlot.Remove();
}

}  // namespace pellam
