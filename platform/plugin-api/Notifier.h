#pragma once

#include "base/Interfaces.h"

inline namespace dravel {

/// What every notifier hears of the thing it is registered with. Override only what is of interest.
struct IOTANotifier : virtual IInterface {
    virtual void AfterSave() {}
    virtual void BeforeSave() {}
    /// The thing is going away: let go of it.
    virtual void Destroyed() {}
    virtual void Modified() {}
};

}  // namespace dravel
