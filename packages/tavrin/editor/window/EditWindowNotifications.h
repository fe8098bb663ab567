#pragma once

#include <functional>

inline namespace tessel {
class TObject;
}

namespace tavrin {

class TEditWindowEditor;
class TEditWindowPages;
class TEditWindowViewTabs;

/// What an edit window hears from the rest of the IDE: sub-views that come and go, changed editor options, modules
/// modified or saved in any window, and the debugger done with the files it opened. The window's own controls it
/// wires itself.
class TEditWindowNotifications {
public:
    /// What it takes of the window that hears them. The references outlive it.
    struct THost {
        /// Stands for the window in the events; they stop when it goes.
        const TObject& Receiver;
        TEditWindowPages& Pages;
        TEditWindowViewTabs& ViewTabs;
        TEditWindowEditor& Editor;
        /// Takes up the caption of the selected page.
        std::function<void()> UpdateCaption;
    };

    explicit TEditWindowNotifications(THost host) : FHost(std::move(host)) {}

    void Listen();
    /// Gives the view tabs the sub-views registered before the window was made.
    void TakeRegisteredSubViews();

private:
    /// The change may come from another window.
    void UpdateModifiedMarks();

    THost FHost;
};

}  // namespace tavrin
