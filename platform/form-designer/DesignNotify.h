#pragma once

#include "base/Errors.h"
#include "plugin-api/DesignIntf.h"

namespace designer {

/// Calls every registered design notification, each in its own guard: one that fails does not keep the others
/// from hearing.
template <class F>
void Notify(F&& call) {
    for (const auto& notification : DesignNotifications())
        Guarded([&] { call(*notification); });
}

}  // namespace designer
