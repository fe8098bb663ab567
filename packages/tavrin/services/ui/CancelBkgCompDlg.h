#pragma once

namespace tavrin {

/// Asks whether to stop the background compile, and on Yes waits for its end. Answers whether it has ended.
bool AskToCancelBackgroundCompile();

}  // namespace tavrin
