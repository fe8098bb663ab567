#pragma once

#include "base/Interfaces.h"

inline namespace dravel {

/// The one object that answers for every service of the IDE.
struct IQuorvelIDEServices : virtual IInterface {
    /// For a service that is known only at run time; otherwise call Service.
    virtual Ref<TObject> GetService(TInterfaceId service) = 0;
    bool SupportsService(TInterfaceId service) { return GetService(service) != nullptr; }
};

/// Empty before the IDE has started and after it has ended.
extern Ref<IQuorvelIDEServices> QuorvelIDEServices;

/// The service I, or nothing when nobody offers it: `Service<IOTAModuleServices>()->CloseAll();`
template <class I>
Ref<I> Service() {
    return Supports<I>(QuorvelIDEServices);
}

}  // namespace dravel
