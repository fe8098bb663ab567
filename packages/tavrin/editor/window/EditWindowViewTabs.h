#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tavrin/editor/window/EditWindowPages.h"
#include "tavrin/editor/window/EditWindowSubViews.h"

inline namespace kiriv {
class TTabSet;
}

namespace tavrin {

class TCustomEditView;

/// The view tabs of an edit window, in its status bar: the selected page's own views, then the registered sub-views
/// that handle its module, with the one that shows. A view tab shows in the window's editor panel; it is the window
/// that says which page is selected.
class TEditWindowViewTabs {
public:
    /// A tab of the page's own, with the page's code for it, or else a sub-view's.
    struct TViewTab : TEditWindowSubViews::TView {
        std::string Text;
        int Code = 0;
    };

    /// What they take of the window that they are in. The reference outlives them.
    struct THost {
        /// The selected page is the one whose view tabs they are.
        const TEditWindowPages& Pages;
        std::function<void(TCustomEditView* page)> ConfigureStatusBar;
        std::function<void(QWidget* control)> ShowInEditorPanel;
        std::function<void()> FocusCurrentEditor;
        std::function<void()> SearchPanelClose;
        /// A view tab has shown, a sub-view's frame or else one of the page's own.
        std::function<void(bool showsFrame)> Announce;
    };

    explicit TEditWindowViewTabs(THost host) : FHost(std::move(host)) {}

    void Place(TTabSet& viewBar, QStackedWidget& editorPanel);
    /// Lets go of the tabs and of the sub-views' frames, as the window goes.
    void Clear();

    int Count() const { return static_cast<int>(FTabs.size()); }
    /// -1 while none shows.
    int Index() const { return FIndex; }
    /// Nothing beyond the tabs.
    TViewTab At(int index) const;
    TViewTab Shown() const { return At(FIndex); }
    /// While a view tab is being shown, what its page asks to have selected is ignored.
    bool Selecting() const { return FSelecting; }

    /// The tabs of the page that the window has just selected, with the one named by the identifier, else the one it
    /// showed last, else the first; nothing shows yet.
    void Choose(TCustomEditView& page, std::string_view viewIdentifier);
    /// Shows the chosen one.
    void Show();
    /// Hides the one that shows as its page is left, and remembers it for the page; afterwards none is chosen.
    void LeavePage();
    void Unchoose() { FIndex = -1; }
    void Select(int index);
    void Cycle(int step);
    /// The page's tabs may have changed; the one that showed stays if it is still there.
    void UpdateViewInfo(TCustomEditView& page);
    /// Takes up the page's tabs, or none without a page; nothing shows in their place yet.
    void UpdateNames();
    void SaveCurrent();

    std::string IndexToIdentifier(int index) const;
    std::optional<int> IdentifierToIndex(std::string_view identifier) const;
    Ref<IInterface> StructureContext(int index) const;
    std::string StructureType(int index) const;
    /// The sub-view's frame, or else the page's own view object.
    QWidget* ViewObjectOf(const TEditWindowSubViews::TView& view) const;
    /// The window closes: each sub-view of the page hears of it.
    void NotifyViewClosed();

    // Sub-views
    const TEditWindowSubViews& SubViews() const { return FSubViews; }
    void Register(const Ref<INTACustomEditorSubView>& subView);
    void Unregister(const Ref<INTACustomEditorSubView>& subView);
    /// Whether the page, and every sub-view of its module, can show in two windows.
    bool CanClone(TCustomEditView& page) const;

private:
    void UpdateBar();
    void SwitchTo(int index);
    void ShowSubView(const TViewTab& tab);
    void Hide(const TViewTab& tab);

    THost FHost;
    TTabSet* FViewBar = nullptr;
    TEditWindowSubViews FSubViews;
    std::vector<TViewTab> FTabs;
    int FIndex = -1;
    bool FSelecting = false;
};

}  // namespace tavrin
