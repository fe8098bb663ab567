#pragma once

#include <functional>
#include <vector>

class QWidget;

namespace tavrin {

class TEditWindow;
class TEditWindowPages;
class TEditWindowViewTabs;

/// Which edit window the user works in: the first of the list, which a window becomes when it is activated or the
/// focus comes into it. Only that one tells the IDE which module the user works on.
class TEditWindowActivation {
public:
    /// What it takes of its window. The references outlive it.
    struct THost {
        /// Stands for the window in the list and in the windows' events.
        TEditWindow& Window;
        /// The one activated last first.
        std::vector<TEditWindow*>& Windows;
        TEditWindowPages& Pages;
        const TEditWindowViewTabs& ViewTabs;
        /// The docked forms take up the page that shows.
        std::function<void()> UpdateDocks;
        std::function<bool()> IsDocked;
        std::function<bool()> IsActiveWindow;
        /// Whether the widget lies in the window.
        std::function<bool(QWidget* widget)> Contains;
    };

    explicit TEditWindowActivation(THost host) : FHost(std::move(host)) {}

    /// Makes the window the first of the list. `force` has a docked window announce that too.
    void Activate(bool force);
    /// A docked window is never the active one; the focus coming in stands for that.
    void FocusChanged(QWidget* focused);
    /// The selected page's module hears that it is the one the user works on, at its view tab.
    void ActivateModule();
    /// A view tab has shown, a sub-view's frame or else one of the page's own.
    void Announce(bool showsFrame);

private:
    bool IsFirst() const;

    THost FHost;
    bool FHasFocus = false;
};

}  // namespace tavrin
