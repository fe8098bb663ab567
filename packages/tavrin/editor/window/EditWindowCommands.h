#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "plugin-api/EditHandler.h"
#include "tavrin/editor-core/views/CustomEditView.h"

inline namespace dravel {
class TDesktopForm;
}

namespace tavrin {

class TEditWindow;
class TEditWindowBars;
class TEditWindowDocks;
class TEditWindowEditor;
class TEditWindowPages;
class TEditWindowViewTabs;

/// The window commands of an edit window and its edit actions. A command goes first to the handlers of the windows'
/// events, then to the page that shows, then to the window, and last to the main menu; an edit action goes to the
/// docked form that has the focus, else to the view tab that shows.
class TEditWindowCommands {
public:
    /// What it takes of the window that it is in. The references outlive it.
    struct THost {
        /// Named only to the handlers of the windows' events.
        TEditWindow& Window;
        /// Receives posted commands.
        TDesktopForm& Form;
        TEditWindowPages& Pages;
        TEditWindowViewTabs& ViewTabs;
        const TEditWindowBars& Bars;
        const TEditWindowDocks& Docks;
        /// Holds the control whose caret names the symbol to browse.
        const TEditWindowEditor& Editor;
        /// Lets the user pick a page from a list.
        std::function<void()> ModuleSelect;
    };

    explicit TEditWindowCommands(THost host) : FHost(std::move(host)) {}
    ~TEditWindowCommands();

    void Run(TWindowCommand command, int parameter = 0);
    /// Runs it from the event loop, after the commands posted before it by any edit window.
    void Post(TWindowCommand command, int parameter = 0);
    /// Runs the commands that the edit windows have posted and that still wait, in the order posted, up to one that
    /// opens a modal dialog, which waits for the event loop; those that they post as they run come later. For a command
    /// run at once, as by a menu item's key, that must go after the keys pressed before it. Answers whether none waits
    /// before it.
    static bool RunWaiting();
    /// Runs the call after the commands that wait: at once where RunWaiting leaves none, else from the event loop in
    /// their turn.
    static void RunAfterWaiting(std::function<void()> call);

    TEditState EditState() const;
    bool EditAction(TEditAction action) const;

private:
    bool RunOwn(TWindowCommand command);
    /// Browses the symbol at the caret through code insight; where it does not read the file's language, the status
    /// bar says so.
    void BrowseSymbolAtCursor();

    THost FHost;
};

}  // namespace tavrin
