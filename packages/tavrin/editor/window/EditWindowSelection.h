#pragma once

#include <functional>
#include <string_view>

namespace tavrin {

class TCustomEditView;
class TEditWindowPages;
class TEditWindowViewTabs;

/// Showing the page of an edit window that is selected, at one of its view tabs, and leaving it again when another
/// is selected or the window closes. Asking for a page goes through the pages, which show it once no batch runs.
class TEditWindowSelection {
public:
    /// What it takes of its window. The references outlive it.
    struct THost {
        TEditWindowPages& Pages;
        TEditWindowViewTabs& ViewTabs;
        /// Takes up the caption of the selected page.
        std::function<void()> UpdateCaption;
        /// The docked forms take up the page that shows.
        std::function<void()> UpdateDocks;
    };

    explicit TEditWindowSelection(THost host) : FHost(std::move(host)) {}

    /// Leaves the page that shows, and shows this one, which is to be the selected one, at the view that the
    /// identifier names.
    void Show(TCustomEditView& page, std::string_view viewIdentifier);
    /// Hides the selected page, which is no longer selected afterwards.
    void Leave();
    /// Asks for the page, or the page that it is a child of, at the view that the identifier names: the child's own
    /// file without one. False when the page is not in the window.
    bool Select(TCustomEditView& page, std::string_view viewIdentifier);
    /// The page, or the page it is a child of, has a new name or new view tabs.
    void UpdateNames(TCustomEditView& page);

private:
    THost FHost;
};

}  // namespace tavrin
