#pragma once

#include "plugin-api/Services.h"

inline namespace dravel {

/// How a package offers a service of its own: `Service<IServiceRegistry>()->AddService(New<TMyService>())`.
struct IServiceRegistry : virtual IInterface {
    /// Offers the object's interfaces through Service until RemoveService is called with the index answered. Of two
    /// that offer one, the earlier answers.
    virtual int AddService(Ref<IInterface> service) = 0;
    virtual void RemoveService(int index) = 0;
};

}  // namespace dravel
