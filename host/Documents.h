#pragma once

#include <string_view>

#include "base/Object.h"

namespace tavrin {
class TDocModule;
}

namespace host {

/// While it lives, the parser runs, the reopen lists are kept in the settings, and files that were changed elsewhere
/// are noticed when the user comes back. No document outlives it.
class TDocumentKeeper : public virtual TObject {
public:
    TDocumentKeeper();
    ~TDocumentKeeper() override;
};

/// The document that the user works on, which Save and Close act on; null when none is open.
tavrin::TDocModule* CurrentDocument();

/// A project starts a new group. With an empty name it asks which files.
void OpenFile(std::string_view fileName);
/// Arranges the windows and opens the files of the command line, of which several projects make one group.
/// With no file named and no project restored, it creates the user's default application. A command line that a
/// debugger takes names no files.
void LoadStartupDesktop(bool commandLineHasFiles = true);
/// Whether the files that LoadStartupDesktop opens are still on their way: a large one, or one that opens with a form,
/// is read or readied first while the window goes on, and until they have opened there may be no active project to
/// run or build.
bool StartupDesktopPending();

}  // namespace host
