#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "base/Interfaces.h"

namespace tavrin {

class TCustomEditView;
class TFileTabs;

/// The pages of an edit window, in the order of their file tabs, with the one that is selected and the one that is
/// wanted. The two differ only during a batch or an update, when a page is asked for but not shown yet.
class TEditWindowPages {
public:
    /// What they ask of the window that they are in, which shows the selected one.
    struct THost {
        /// Once the window has gone it selects no page.
        std::function<bool()> IsFreed;
        /// Shows the page, which is to be the selected one, at the view that the identifier names.
        std::function<void(TCustomEditView& page, std::string_view viewIdentifier)> ShowPage;
        /// Hides the selected page as it stops being so.
        std::function<void()> LeavePage;
        /// A page is about to go: the forms that the window shows for it follow.
        std::function<void()> PageRemoving;
        std::function<void()> LastPageRemoved;
    };

    explicit TEditWindowPages(THost host) : FHost(std::move(host)) {}

    void Place(TFileTabs& fileTabs) { FFileTabs = &fileTabs; }

    int Count() const;
    std::vector<TCustomEditView*> All() const;
    /// Null and -1 when there is no such page.
    TCustomEditView* At(int index) const;
    int IndexOf(const TCustomEditView* page) const;
    TCustomEditView* Selected() const { return FSelected.Get(); }
    /// The index of the selected tab, or -1.
    int SelectedIndex() const { return IndexOf(Selected()); }
    /// What the page shows now, which may be a child of it. Null without such a tab.
    TCustomEditView* EditView(int index) const;
    TCustomEditView* CurrentEditView() const;
    Ref<IInterface> CurrentModule() const;

    /// After the wanted one, or at the end during an update.
    void Insert(TCustomEditView& page, std::string_view viewIdentifier);
    /// Takes it at the position, and asks for it.
    void InsertAt(TCustomEditView& page, int position);
    void Remove(TCustomEditView& page);
    /// Takes the last tab away, and answers its page; null when there is none.
    TCustomEditView* TakeLast();
    /// Within the strip.
    void Move(TCustomEditView& page, int position);

    /// Between these new tabs go to the end and none is selected. The last end selects one if none is.
    void BeginUpdate() { ++FUpdating; }
    void EndUpdate();

    /// Makes it the wanted one, and shows it unless a batch or an update is running; then its view is kept for later.
    void Request(TCustomEditView* page, std::string_view viewIdentifier);
    /// An index beyond the tabs stands for the last.
    void SelectAt(int index, std::string_view viewIdentifier = {});
    /// Selects the page that was asked for during a batch, else the first.
    void SelectWanted();
    void Cycle(int step);
    /// Shows the page as the selected one, or none.
    void SetSelected(TCustomEditView* page);
    /// The window closes: the selected page is the one to show when it opens again.
    void WantSelected() { FWanted = FSelected; }

    /// Takes up the text and the image of the tab's page.
    void Refresh(int index);
    void RepaintTabs();

    /// The page that shows now, which may ask the user first.
    void CloseCurrent();
    /// From the last tab to the first, as one batch.
    void Close(const std::function<bool(TCustomEditView&)>& wanted);
    /// All but the selected one.
    void CloseOthers();
    /// Those that the debugger opened; the selected one only with `all`.
    void CloseOpenedDuringDebug(bool all);

private:
    THost FHost;
    TFileTabs* FFileTabs = nullptr;
    TWeak<TCustomEditView> FSelected, FWanted;
    int FUpdating = 0;
};

}  // namespace tavrin
