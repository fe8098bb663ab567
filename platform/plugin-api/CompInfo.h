#pragma once

#include <string>
#include <vector>

#include "base/Interfaces.h"

inline namespace dravel {

/// A component on a form, as the designer knows it.
struct ICompInfo : virtual IInterface {
    struct TEventBinding {
        std::string EventName;
        /// Empty when the event has none.
        std::string HandlerName;
    };

    virtual std::string GetClassName() = 0;
    virtual std::vector<TEventBinding> GetEvents() = 0;
};

}  // namespace dravel
