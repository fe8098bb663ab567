#pragma once

namespace tavrin {

/// Asks whether to stop the background compile; on Yes, stays open as "Cancelling..." until the compile thread's end
/// is posted. Answers whether it has ended. For a plug-in's synchronous cancel: the IDE's own commands go on from
/// CancelBackgroundCompileThen.
bool AskToCancelBackgroundCompile();
/// Only asks: whether the user lets the background compile be stopped.
bool ConfirmCancelBackgroundCompile();

}  // namespace tavrin
