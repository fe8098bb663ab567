#pragma once

#include <string>
#include <vector>

#include "tavrin/services/files/Recovery.h"

inline namespace tessel {
class TCustomIniFile;
}

namespace tavrin {
class TDocModule;
class TEditBuffer;
}  // namespace tavrin

// The desktop as the user left it, as the recovery set keeps it and brings it back: the breakpoints, watches and
// bookmarks in the form of the desktop file that keeps them, and where each editor's page stood, which view tab it
// showed and which page was in front.

namespace host {

/// The user's own desktop file, which keeps the bookmarks, breakpoints and watches of work without a project.
std::string UserDeskFile();
/// The desktop file that keeps the breakpoints, watches and bookmarks as they are now: that of the group if it was
/// ever saved, else of its active project, else the user's. A project that was never saved comes back where it is to
/// be saved, and its desktop file beside it keeps them then.
std::string DebugDeskFile();

/// The breakpoints, watches and bookmarks as the desktop file of the group or project keeps them. Only they: what else
/// the desktop's procedures keep, such as the compiler's symbols, is written to files of its own. Without a group or
/// project, the bookmarks alone, as the user's desktop keeps them.
std::string DebugState();
/// The bookmarks become those kept, in place of those the desktop set. A file that no view shows any more, such as
/// one opened after the desktop was written, opens again.
void LoadBookmarks(const TCustomIniFile& state);

/// The view tab that a page shows, or shows again when the user turns to it, by its identifier, and whether that page
/// is in front; nothing where no page shows it.
struct TShownPage {
    std::string View;
    bool Front = false;
};

/// Where the page of the text that was activated last stands, which view tab it shows and whether it is in front;
/// nothing for a text that no page shows.
tavrin::TRecoveryPlace PlaceInEditor(tavrin::TEditBuffer& buffer);
/// The same of the page of the module's own file, for its form.
TShownPage ShownPage(tavrin::TDocModule& module);

/// Turns the pages of the units back to the view tabs that they showed, and brings the page that was in front forward
/// again, or else leaves in front the one that is: a page behind it keeps its tab for when the user turns to it, and
/// stays behind; one in front of another window is turned there. Each page is turned once, to its form's tab where
/// the form is back, else to its text's; a unit whose form did not come back shows it as it does.
void ShowPagesAsLeft(const std::vector<tavrin::TRecoveryCopy>& copies, const std::vector<tavrin::TRecoveryCopy>& back);

}  // namespace host
