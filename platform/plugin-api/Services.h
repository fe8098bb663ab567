#pragma once

#include "base/Interfaces.h"

inline namespace dravel {

/// The one object that answers for every service of the IDE.
struct IQuorvelIDEServices : virtual IInterface {
    /// For a service that is known only at run time; otherwise call Service.
    virtual Ref<TObject> GetService(TInterfaceId service) = 0;
    bool SupportsService(TInterfaceId service) { return GetService(service) != nullptr; }
    /// What Service finds: the object's own interface or one of its delegates', as Supports finds it. The IDE's object
    /// answers from what it found before, so that a look-up does not cast it to every interface asked for.
    virtual Ref<TObject> FindService(TInterfaceId service) { return QueryInterface(this, service); }
};

/// Empty before the IDE has started and after it has ended.
extern Ref<IQuorvelIDEServices> QuorvelIDEServices;

/// The service I, or nothing when nobody offers it: `Service<IOTAModuleServices>()->CloseAll();`
template <class I>
Ref<I> Service() {
    IQuorvelIDEServices* services = QuorvelIDEServices.Get();
    return services ? dynamic_cast<I*>(services->FindService(TInterfaceId::Of<I>()).Get()) : nullptr;
}

}  // namespace dravel
