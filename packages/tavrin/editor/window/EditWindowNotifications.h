#pragma once

inline namespace tessel {
class TObject;
}

namespace tavrin {

class TEditWindowEditor;
class TEditWindowPages;
class TEditWindowViewTabs;

/// What the notifications ask of the window that hears them, beyond its parts.
struct INotifiedWindow {
    virtual ~INotifiedWindow() = default;
    /// Takes up the caption of the selected page.
    virtual void UpdateCaption() = 0;
};

/// What an edit window hears from the rest of the IDE: sub-views that come and go, changed editor options, modules
/// modified or saved in any window, and the debugger done with the files it opened. The window's own controls it
/// wires itself.
class TEditWindowNotifications {
public:
    /// The receiver stands for the window in the events; they stop when it goes.
    TEditWindowNotifications(const TObject& receiver, INotifiedWindow& window, TEditWindowPages& pages,
                             TEditWindowViewTabs& viewTabs, TEditWindowEditor& editor)
        : FReceiver(receiver), FWindow(window), FPages(pages), FViewTabs(viewTabs), FEditor(editor) {}

    void Listen();
    /// Gives the view tabs the sub-views registered before the window was made.
    void TakeRegisteredSubViews();

private:
    /// The change may come from another window.
    void UpdateModifiedMarks();

    const TObject& FReceiver;
    INotifiedWindow& FWindow;
    TEditWindowPages& FPages;
    TEditWindowViewTabs& FViewTabs;
    TEditWindowEditor& FEditor;
};

}  // namespace tavrin
