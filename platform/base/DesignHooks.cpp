/*
 * Keeps the one set of hooks, made on the first call.
 */
#include "base/DesignHooks.h"

namespace design {

TDesignHooks& DesignHooks() {
    static TDesignHooks hooks;
    return hooks;
}

}  // namespace design
