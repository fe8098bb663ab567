#pragma once

#include <utility>

#include "plugin-api/Services.h"

inline namespace dravel {

/// How a package offers a service of its own: `Service<IServiceRegistry>()->AddService(New<TMyService>())`.
struct IServiceRegistry : virtual IInterface {
    /// Offers the object's interfaces through Service until RemoveService is called with the index answered. Of two
    /// that offer one, the earlier answers.
    virtual int AddService(Ref<IInterface> service) = 0;
    virtual void RemoveService(int index) = 0;
};

/// One object of a package offered through the registry from Add to Remove, as the package's init and done routines
/// do. Adding again first removes what was added; removing what was never added, or removing twice, does nothing.
/// Without the registry nothing is offered.
class TServiceRegistrySlot {
public:
    void Add(Ref<IInterface> service) {
        Remove();
        if (const auto registry = Service<IServiceRegistry>())
            FIndex = registry->AddService(std::move(service));
    }
    void Remove() {
        if (FIndex < 0)
            return;
        if (const auto registry = Service<IServiceRegistry>())
            registry->RemoveService(FIndex);
        FIndex = -1;
    }
    /// Whether an object is offered: for a package whose init routine may run twice and keeps what it offered first.
    bool Added() const { return FIndex >= 0; }

private:
    int FIndex = -1;
};

}  // namespace dravel
