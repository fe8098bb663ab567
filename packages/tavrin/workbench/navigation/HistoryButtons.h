#pragma once

namespace tavrin {

/// Gives the main window Back and Forward: in View > History, and on the "Browser" toolbar with their lists of places.
void InitHistoryButtons();

}  // namespace tavrin
