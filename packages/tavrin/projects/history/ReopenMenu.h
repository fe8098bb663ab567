#pragma once

inline namespace tessel {
class TMenu;
}

namespace tavrin {

/// Replaces the menu's items by one for each closed project and file.
void AppendClosedFiles(TMenu& menu, bool showAccelerators);

/// Makes the menu a reopen menu, with a last item that edits the lists. It is filled each time it opens.
void AttachReopenMenu(TMenu& menu);

}  // namespace tavrin
