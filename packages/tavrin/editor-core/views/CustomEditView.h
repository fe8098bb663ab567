#pragma once

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/Interfaces.h"
#include "base/Text.h"
#include "plugin-api/EditHandler.h"
#include "tavrin/services/ui/ProjectImages.h"

class QWidget;

inline namespace tessel {
class TCustomIniFile;
class TMenu;
}  // namespace tessel

namespace tavrin {

struct IEditWindow;

/// What keys and plug-ins ask of an edit window. The values are stored in command maps.
enum class TWindowCommand {
    ClosePage = 0,
    OpenFile = 1,
    PrevPage = 2,
    NextPage = 3,
    MakeProject = 4,
    OpenFileAtCursor = 5,
    RunProgram = 6,
    TerminateProgram = 7,
    RunToHere = 8,
    Step = 9,
    Trace = 10,
    ZoomWindow = 14,
    NextWindow = 15,
    Modify = 16,
    AddWatchAtCursor = 17,
    InspectAtCursor = 18,
    ViewCurUnit = 36,
    ViewCurForm = 37,
    ViewUnit = 38,
    ViewForm = 39,
    Quit = 40,
    WindowList = 41,
    NextError = 44,
    PrevError = 45,
    SwapSourceFormView = 46,
    SwapCPPHeader = 47,
    BrowseSymbolAtCursor = 48,
    TraceToSource = 52,
    AddWatch = 58,
    ViewExplorer = 59,
    SaveAll = 60,
    PrevBufferView = 61,
    NextBufferView = 62,
    ModuleSelect = 65,
    CloseAllOtherPages = 67,
};

/// A view tab that a page has of its own.
struct TViewTabName {
    std::string Text;
    /// For SelectView: 0 for the page itself, `ChildViewCode(i)` for a child.
    int Code = 0;
};

/// Both ways between a child's index and its negative code.
constexpr int ChildViewCode(int value) {
    return -1 - value;
}

/// A saved child index that leaves it to the saved identifier.
inline constexpr int ViewSavedByIdentifier = std::numeric_limits<int>::max();

/// How a page wants one panel of its window's status bar.
struct TViewStatusPanel {
    int Width = 0;
    bool Centered = false;
    /// The name of the window's control that fills it; empty for a text.
    std::string Control;

    bool operator==(const TViewStatusPanel&) const = default;
};

enum class TPageMenu { Local, ModuleTab, Other };

/// A page of an edit window: what stands behind a file tab, or behind a view tab as the child of such a page.
///
/// `NewEditView<T>` makes one, and it lives until `Free`, which its parent or its buffer may call: hold it in a TWeak.
/// A child has no tab and is always in its parent's window.
class TCustomEditView : public virtual TObject {
public:
    /// Takes the page out of its window and ends it. Does nothing while it is being freed.
    void Free() noexcept;
    bool IsDestroying() const { return FDestroying; }

    // Its place
    IEditWindow* GetOwner() const { return FOwner.Get(); }
    /// Only notes the window, also in the children; the tab is the caller's business.
    virtual void SetOwner(IEditWindow* window);
    TCustomEditView* GetViewOwner() const { return FViewOwner; }
    void SetViewOwner(TCustomEditView* parent);
    TCustomEditView& TopLevelView() { return FViewOwner ? *FViewOwner : *this; }
    const std::vector<TCustomEditView*>& ChildViews() const { return FChildViews; }
    /// Frees the children, except the free agents, which are only let go.
    void ClearChildViews();
    virtual bool IsFreeAgent() { return false; }
    /// Itself, or the child that shows now.
    virtual TCustomEditView* GetCurrentEditView() { return this; }

    // What it shows
    virtual std::string GetCaption() = 0;
    virtual std::string GetTabText() = 0;
    virtual std::string GetTabHintText() { return {}; }
    virtual std::string GetFileName() { return {}; }
    virtual Ref<IInterface> GetModule() { return {}; }
    virtual bool GetIsReadOnly() { return false; }
    virtual bool GetModified() { return false; }
    virtual int GetImageIndex() { return -1; }
    virtual int GetOverlayImageIndex() { return FOpenedDuringDebug ? OpenedDuringDebugOverlay : -1; }
    virtual Ref<IInterface> GetStructureContext() { return {}; }
    virtual std::string GetStructureType() { return {}; }
    virtual QWidget* GetViewObject() { return nullptr; }
    virtual bool SameEditBuffer(TCustomEditView&) { return false; }
    /// The window asks a child's parent instead.
    virtual std::vector<TViewStatusPanel> GetStatusPanels() { return {}; }
    bool OpenedDuringDebug() const { return FOpenedDuringDebug; }
    void SetOpenedDuringDebug(bool value);

    // View tabs
    virtual std::vector<TViewTabName> GetViewTabNames() { return {{"Code", 0}}; }
    virtual std::string GetDefaultEditViewName() { return {}; }
    /// The window shows the view tab with this code.
    virtual void SelectView(int code) = 0;
    virtual void DeselectView();
    virtual int GetSavedChildIndex() = 0;
    virtual std::string GetSavedViewIdentifier() { return {}; }
    virtual void SaveChildIndexAndViewIdentifier(int /*index*/, std::string_view /*identifier*/) {}
    /// The window became active, at this view tab.
    virtual void ActivateModule(int /*index*/, int /*code*/) {}
    virtual void ActivateSource() {}
    virtual void MarkReadOnly() {}
    virtual void ClearReadOnly() {}

    // Commands
    virtual TEditState GetEditState() { return {}; }
    virtual bool EditAction(TEditAction) { return false; }
    /// Answers whether it took the command.
    virtual bool WindowCommand(TWindowCommand, int /*parameter*/) { return false; }
    /// Puts the page's own items at the top of the menu, in place of those of the last time.
    virtual void FillPopupMenu(TMenu& menu, TPageMenu kind);
    virtual bool GetCanCloneView() { return true; }
    virtual TCustomEditView* CloneEditView(IEditWindow& window) = 0;

    // Closing and state
    /// Before its window closes; false keeps the window open.
    virtual bool Save() { return true; }
    /// As the user asks for it: it may ask about changes, and stay.
    virtual void TryCloseView();
    virtual void Close() { Free(); }
    /// Whether Close All takes this page too.
    virtual bool CloseAllCalled() { return true; }
    /// Around a reload of what it shows.
    virtual void SaveState() {}
    virtual void RestoreState() {}
    virtual void SaveViewState(TCustomIniFile& /*desktop*/, std::string_view /*section*/) {}

    /// Among the pages of one buffer, from 1; 0 for the only one.
    int ViewNum = 0;

protected:
    TCustomEditView(IEditWindow* window, TCustomEditView* parent);
    ~TCustomEditView() override = default;

    /// These two put the page into its window or parent and take it out, so it must be whole for both.
    void AfterConstruction() override;
    void BeforeDestruction() override;
    virtual bool CanInsertInOwner() { return GetOwner() && !FViewOwner; }

private:
    TWeak<IEditWindow> FOwner;
    TCustomEditView* FViewOwner;
    std::vector<TCustomEditView*> FChildViews;
    bool FOpenedDuringDebug = false;
    bool FDestroying = false;
};

/// A top-level page that is given a window gets its tab there.
template <std::derived_from<TCustomEditView> T, class... TArgs>
T* NewEditView(TArgs&&... args) {
    return NewOwned<T>(std::forward<TArgs>(args)...).release();
}

/// Makes a page in the window from its section of a desktop, if that is still possible.
using TLoadViewState = std::function<void(const TCustomIniFile& desktop, std::string_view section, IEditWindow&)>;

/// The classes of pages, by the names that desktops store. Names ignore case.
class TEditViewManager {
public:
    void RegisterEditView(std::string_view className, TLoadViewState load);
    void UnregisterEditView(std::string_view className);
    /// Empty when no class has the name.
    TLoadViewState FindEditViewType(std::string_view className) const;

private:
    std::vector<std::pair<std::string, TLoadViewState>> FViewList;
};

TEditViewManager& EditViewManager();

}  // namespace tavrin
