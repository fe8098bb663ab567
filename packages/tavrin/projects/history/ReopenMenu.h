#pragma once

#include <string>

inline namespace tessel {
class TMenu;
}

namespace tavrin {

class TClosedFileList;

/// Reopens what the entry of the list names, as its item in File > Reopen does: a project once a build has stopped
/// and the programs being debugged have ended, and should it start a new group while a save of the open one is on its
/// way, once that group has closed; the window goes on meanwhile. Nothing, if the entry has gone by then.
void ReopenForTheUser(TClosedFileList& list, const std::string& fileName);

/// Replaces the menu's items by one for each closed project and file.
void AppendClosedFiles(TMenu& menu, bool showAccelerators);

/// Makes the menu a reopen menu, with a last item that edits the lists. It is filled each time it opens.
void AttachReopenMenu(TMenu& menu);

}  // namespace tavrin
