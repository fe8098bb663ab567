#pragma once

namespace tavrin {

/// Asks whether to stop the background compile, and on Yes waits for its end. Answers whether it has ended.
bool AskToCancelBackgroundCompile();
/// Only asks: whether the user lets the background compile be stopped.
bool ConfirmCancelBackgroundCompile();

}  // namespace tavrin
