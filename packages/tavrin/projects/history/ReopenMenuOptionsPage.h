#pragma once

namespace tavrin {

/// Shows the "Reopen Menu" page in a dialog of its own.
void ShowReopenMenuProperties();

void InitReopenMenuOptionsPage();
void DoneReopenMenuOptionsPage();

}  // namespace tavrin
