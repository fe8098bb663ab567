#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Interfaces.h"

class QWidget;

/// What buffers and pages ask of the edit windows. They know nothing else of them, and work without any.
namespace tavrin {

class TCustomEditView;
struct IEditControl;
enum class TWindowCommand;

enum class TWindowRaise {
    /// Visible and not minimized; the focus stays where it is.
    Show,
    /// Also in front and active.
    Activate,
};

struct IEditWindow : virtual IInterface {
    // File tabs
    /// The top-level pages, in the order of their tabs.
    virtual std::vector<TCustomEditView*> Pages() = 0;
    /// The top-level page of the selected tab, or null.
    virtual TCustomEditView* SelectedPage() = 0;
    virtual void InsertView(TCustomEditView& page, std::string_view viewIdentifier) = 0;
    /// Called while the page is still whole. A page without a tab is ignored.
    virtual void RemoveView(TCustomEditView& page) = 0;
    /// Selects the tab of the page or of its parent, and the view tab with the identifier or else the page's own.
    virtual bool SelectEditView(TCustomEditView& page, std::string_view viewIdentifier) = 0;
    /// The page's tab text or caption has changed.
    virtual void UpdateNames(TCustomEditView& page) = 0;
    /// The page's view tabs have changed.
    virtual void UpdateViewInfo(TCustomEditView& page) = 0;
    /// An image on a tab has changed.
    virtual void RepaintTabs() = 0;

    // View tabs
    virtual int ViewTabCount() = 0;
    virtual std::string ViewIndexToViewIdentifier(int index) = 0;
    virtual std::optional<int> ViewIdentifierToIndex(std::string_view identifier) = 0;
    virtual void SelectViewTab(int index) = 0;

    // The editor control
    /// Made on first use.
    virtual IEditControl& GetEditControl() = 0;
    /// Makes the control the one that the window shows and focuses.
    virtual void SetActiveEditorControl(QWidget* control) = 0;
    virtual void SearchPanelClose() = 0;

    // Commands
    virtual void WindowCommand(TWindowCommand command, int parameter = 0) = 0;
    /// Runs it from the event loop, unless another is waiting.
    virtual void PostWindowCommand(TWindowCommand command, int parameter = 0) = 0;

    virtual void Raise(TWindowRaise how) = 0;
    /// Shows the window right behind the form, which stays active. The form may be null.
    virtual void ShowBehind(QWidget* form) = 0;
};

struct IEditWindows : virtual IInterface {
    /// The one activated last first.
    virtual std::vector<IEditWindow*> Windows() = 0;
    /// The first of them, made if there is none.
    virtual IEditWindow& NeedTopWindow() = 0;
    /// Shows the page, or else the top one, in a new window too. A page that cannot be cloned moves there, unless it
    /// is the only one of its window, which aborts. Null when there is no page.
    virtual IEditWindow* OpenNewWindow(TCustomEditView* page) = 0;
    /// For Close All: closes every page that agrees.
    virtual void CloseMiscEditViews() = 0;
    /// Every window goes to its first view tab.
    virtual void SwitchToEditorViews() = 0;
};

/// Set by the unit of the edit window. While it is empty, pages are opened without a window.
inline Ref<IEditWindows> EditWindows;

}  // namespace tavrin
