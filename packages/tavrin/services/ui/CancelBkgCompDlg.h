#pragma once

#include <functional>

namespace tavrin {

/// How the dialog reaches the background compile that it offers to stop.
struct TBackgroundCompileStop {
    /// Whether the compile still runs in the background.
    std::function<bool()> Running;
    /// Stops it, and calls `ended` on the main thread once its thread has ended. The dialog is the waiter.
    std::function<void(std::function<void()> ended, const void* waiter)> StopThen;
};

/// Asks whether to stop the background compile; on Yes, stays open as "Cancelling..." until the compile thread's end
/// is posted. Answers whether it has ended. For a plug-in's synchronous cancel: the IDE's own commands go on from
/// CancelBackgroundCompileThen.
bool AskToCancelBackgroundCompile(TBackgroundCompileStop compile);
/// Only asks: whether the user lets the background compile be stopped.
bool ConfirmCancelBackgroundCompile();

}  // namespace tavrin
