#pragma once

#include "base/FlagSet.h"

namespace tavrin {

enum class TCancelMode { MouseMove, Esc };

/// Cancels a compile that runs for code insight as soon as the user moves on. It sees the input that the event loop
/// handles meanwhile, and the pointer also whenever the main thread asks Canceled.
class TKibitzingMonitor {
public:
    /// Sets something's cancel state, 1 for cancelled, and answers the previous one.
    using TSetCancelStateProc = int (*)(int newState);

    /// These two bracket the compile, on the main thread. They nest, and the outermost decides what cancels.
    static void Start(TFlagSet<TCancelMode> mode);
    static void Finished();
    /// On any thread.
    static bool Canceled();

    /// It is called with 1 on a cancel, and with its previous state when the compile has finished.
    static void RegisterCancelState(TSetCancelStateProc proc);
    static void UnregisterCancelState(TSetCancelStateProc proc);
    /// False when the setting "DisableKibitzMonitor" has switched all this off.
    static bool UserCanCancelKibitzing();
};

}  // namespace tavrin
