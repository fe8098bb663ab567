#pragma once

#include "base/Interfaces.h"

inline namespace tessel {
class TCustomIniFile;
}

/// What desktops ask of the edit windows, beyond IEditWindow.
namespace tavrin {

struct IEditWindow;

/// An edit window has this, and is a TDesktopForm. The windows' sections are "EditWindow0" onwards, without gaps.
struct IDesktopEditWindow : virtual IInterface {
    /// Around the adding of many pages.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    /// Has the selected page remember which of its view tabs shows.
    virtual void SaveCurrentViewTab() = 0;
    /// Loads the tool windows that belong to this window.
    virtual void LoadDesktopFormInstances(const TCustomIniFile& desktop) = 0;
    /// Destroys a window that has no page.
    virtual void Free() = 0;
};

/// The object in EditWindows has this.
struct IDesktopEditWindows : virtual IInterface {
    /// A further window, without pages and not shown yet.
    virtual IEditWindow& NewWindow() = 0;
};

}  // namespace tavrin
