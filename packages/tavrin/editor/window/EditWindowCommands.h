#pragma once

#include "plugin-api/EditHandler.h"
#include "tavrin/editor-core/views/CustomEditView.h"

inline namespace dravel {
class TDesktopForm;
}

namespace tavrin {

class TEditWindow;
class TEditWindowBars;
class TEditWindowDocks;
class TEditWindowPages;
class TEditWindowViewTabs;

/// What the commands ask of the window that they are in, beyond its parts.
struct ICommandsWindow {
    virtual ~ICommandsWindow() = default;
    /// Lets the user pick a page from a list.
    virtual void ModuleSelect() = 0;
};

/// The window commands of an edit window and its edit actions. A command goes first to the handlers of the windows'
/// events, then to the page that shows, then to the window, and last to the main menu; an edit action goes to the
/// docked form that has the focus, else to the view tab that shows.
class TEditWindowCommands {
public:
    /// The window it names only to the handlers of its events; the form receives posted commands.
    TEditWindowCommands(TEditWindow& window, ICommandsWindow& commandsWindow, TDesktopForm& form,
                        TEditWindowPages& pages, TEditWindowViewTabs& viewTabs, const TEditWindowBars& bars,
                        const TEditWindowDocks& docks)
        : FWindow(window),
          FCommandsWindow(commandsWindow),
          FForm(form),
          FPages(pages),
          FViewTabs(viewTabs),
          FBars(bars),
          FDocks(docks) {}

    void Run(TWindowCommand command, int parameter = 0);
    /// Runs it from the event loop, unless another is waiting.
    void Post(TWindowCommand command, int parameter = 0);

    TEditState EditState() const;
    bool EditAction(TEditAction action) const;

private:
    bool RunOwn(TWindowCommand command);

    TEditWindow& FWindow;
    ICommandsWindow& FCommandsWindow;
    TDesktopForm& FForm;
    TEditWindowPages& FPages;
    TEditWindowViewTabs& FViewTabs;
    const TEditWindowBars& FBars;
    const TEditWindowDocks& FDocks;
    bool FPosted = false;
};

}  // namespace tavrin
