#pragma once

#include "plugin-api/EditorSubViews.h"
#include "tavrin/editor-core/views/DesktopEditWindows.h"
#include "tavrin/editor-core/views/EditWindowIntf.h"
#include "tavrin/editor/window/EditWindowActivation.h"
#include "tavrin/editor/window/EditWindowBars.h"
#include "tavrin/editor/window/EditWindowCommands.h"
#include "tavrin/editor/window/EditWindowDesktop.h"
#include "tavrin/editor/window/EditWindowDocks.h"
#include "tavrin/editor/window/EditWindowDragDrop.h"
#include "tavrin/editor/window/EditWindowEditor.h"
#include "tavrin/editor/window/EditWindowEvents.h"
#include "tavrin/editor/window/EditWindowHandlers.h"
#include "tavrin/editor/window/EditWindowMenus.h"
#include "tavrin/editor/window/EditWindowNotifications.h"
#include "tavrin/editor/window/EditWindowPages.h"
#include "tavrin/editor/window/EditWindowSelection.h"
#include "tavrin/editor/window/EditWindowViewTabs.h"
#include "tavrin/services/ui/WorkForm.h"

inline namespace tessel {
class TActionList;
class TMenu;
}  // namespace tessel

namespace tavrin {

class TCustomEditEventHandler;
class TEditorDockableForm;
class TEditorStatusBar;
class TFileTabs;

/// Shows pages: a file tab for each at the top, the view tabs of the selected one in the status bar, and dock panels
/// all round. Make one with `Create`; it lives until `Free`, which closing does to all but number 0.
///
/// Number 0 starts in the main window's work area, the others float. A window shows once it is raised.
class TEditWindow : public TWorkForm, public IEditWindow, public IDesktopEditWindow {
public:
    static TEditWindow& Create();
    /// Closes its pages and takes it off the list at once; the widget goes when the event loop next runs.
    void Free() override;
    ~TEditWindow() override;

    /// The window that the widget is in, or null.
    static TEditWindow* Of(QWidget* widget);
    static TEditWindow* Of(const TCustomEditView& page) { return dynamic_cast<TEditWindow*>(page.GetOwner()); }

    /// From 0, without gaps, so it may change when another window goes. Its section is "EditWindow" and the number.
    int EditWindowId() const { return FEditWindowId; }

    // Activation
    void Raise(TWindowRaise how) override;
    void ShowBehind(QWidget* form) override;
    /// With `showCode` it also goes to the first view tab.
    void ActivateForm(bool showCode);
    /// Makes it the first of the list. `force` has a docked window announce that too.
    void WindowActivate(bool force) { FActivation.Activate(force); }
    void ActivateModule() { FActivation.ActivateModule(); }
    void UpdateCaption();
    void FocusCurrentEditor() { FEditor.Focus(); }

    // File tabs: TEditWindowPages
    std::vector<TCustomEditView*> Pages() override { return FPages.All(); }
    int PageCount() const { return FPages.Count(); }
    TCustomEditView* SelectedPage() override { return FPages.Selected(); }
    /// The index of the selected tab, or -1.
    int CurEditView() const { return FPages.SelectedIndex(); }
    /// What a page shows now, which may be a child of it. Null without such a tab.
    TCustomEditView* GetEditView(int index) const { return FPages.EditView(index); }
    TCustomEditView* GetCurrentEditView() const { return FPages.CurrentEditView(); }
    Ref<IInterface> CurrentModule() const { return FPages.CurrentModule(); }

    void InsertView(TCustomEditView& page, std::string_view viewIdentifier) override {
        FPages.Insert(page, viewIdentifier);
    }
    void RemoveView(TCustomEditView& page) override { FPages.Remove(page); }
    /// An index beyond the tabs stands for the last.
    void SelectBuffer(int index, std::string_view viewIdentifier = {}) { FPages.SelectAt(index, viewIdentifier); }
    bool SelectEditView(TCustomEditView& page, std::string_view viewIdentifier) override {
        return FSelection.Select(page, viewIdentifier);
    }
    /// Selects the page that was asked for during a batch.
    void SelectLastBuffer() { FPages.SelectWanted(); }
    void NextEditView() { FPages.Cycle(1); }
    void PrevEditView() { FPages.Cycle(-1); }
    /// Between these new tabs go to the end and none is selected. The last end selects one if none is.
    void BeginUpdate() override { FPages.BeginUpdate(); }
    void EndUpdate() override { FPages.EndUpdate(); }
    void UpdateNames(TCustomEditView& page) override { FSelection.UpdateNames(page); }
    void RepaintTabs() override { FPages.RepaintTabs(); }
    /// Takes a page from another window, and selects it at that position.
    void MovePageHere(TCustomEditView& page, int position);
    /// Lets the user pick a page from a list.
    void ModuleSelect();

    void ClosePage() { FPages.CloseCurrent(); }
    void CloseAllOtherPages() { FPages.CloseOthers(); }
    /// Closes the pages that the debugger opened; the selected one only with `all`.
    void CloseDebuggingPages(bool all) { FPages.CloseOpenedDuringDebug(all); }

    // View tabs: TEditWindowViewTabs
    int ViewTabCount() override { return FViewTabs.Count(); }
    /// -1 while none shows.
    int ViewTabIndex() const { return FViewTabs.Index(); }
    void SelectViewTab(int index) override { FViewTabs.Select(index); }
    void SwitchToEditorView() { SelectViewTab(0); }
    void NextBufferView() { FViewTabs.Cycle(1); }
    void PrevBufferView() { FViewTabs.Cycle(-1); }
    void UpdateViewInfo(TCustomEditView& page) override { FViewTabs.UpdateViewInfo(page); }
    std::string ViewIndexToViewIdentifier(int index) override { return FViewTabs.IndexToIdentifier(index); }
    std::optional<int> ViewIdentifierToIndex(std::string_view identifier) override {
        return FViewTabs.IdentifierToIndex(identifier);
    }
    std::string ActiveViewIdentifier() { return ViewIndexToViewIdentifier(FViewTabs.Index()); }
    void SaveCurrentViewTab() override { FViewTabs.SaveCurrent(); }
    Ref<IInterface> GetStructureContext(int viewIndex) { return FViewTabs.StructureContext(viewIndex); }
    std::string GetStructureType(int viewIndex) { return FViewTabs.StructureType(viewIndex); }

    // Sub-views. Each of the look-ups answers nothing for a tab or frame that is no sub-view's.
    int EditorViewCount() const { return FViewTabs.SubViews().Count(); }
    Ref<INTACustomEditorSubView> ViewIndexToEditorView(int index) const { return FViewTabs.At(index).SubView; }
    QWidget* ViewIndexToFrame(int index) const { return FViewTabs.At(index).Frame; }
    Ref<INTACustomEditorSubView> FrameToEditorView(const QWidget* frame) const {
        return FViewTabs.SubViews().FrameToEditorView(frame);
    }
    /// Whether the page, and every sub-view of its module, can show in two windows.
    bool CanCloneView(TCustomEditView& page) const { return FViewTabs.CanClone(page); }

    // The middle of the window: TEditWindowEditor
    IEditControl& GetEditControl() override;
    /// The control is taken into the editor panel if it is not there yet.
    void SetActiveEditorControl(QWidget* control) override { FEditor.SetActive(control); }
    QWidget* CurrentEditor() const { return FEditor.Active(); }
    QWidget* EditorPanel() const;
    TEditorStatusBar& StatusBar() const { return *FStatusBar; }
    /// Gives the status bar the panels that the page wants now.
    void ConfigureStatusBar(TCustomEditView* page) { FBars.ConfigureStatusBar(page); }
    TMenu& GetEditorLocalMenu() const { return FMenus.LocalMenu(); }
    void SearchPanelClose() override { FBars.SearchPanelClose(); }

    // Commands: TEditWindowCommands
    void WindowCommand(TWindowCommand command, int parameter = 0) override { FCommands.Run(command, parameter); }
    void PostWindowCommand(TWindowCommand command, int parameter = 0) override { FCommands.Post(command, parameter); }
    TEditState GetEditState() override { return FCommands.EditState(); }
    bool EditAction(TEditAction action) override { return FCommands.EditAction(action); }

    /// Takes the handler from any other window.
    void AddCustomEditEventHandler(Ref<TCustomEditEventHandler> handler);
    /// The first that serves the control, or else one that does nothing.
    TCustomEditEventHandler& GetCustomEditEventHandler(const QWidget* control) const;
    /// The same for the control that has the focus in this window, or had it last.
    TCustomEditEventHandler& GetEditEventHandler() const;

    // Docked forms
    TDockArea& DockArea() const { return *FDockArea; }
    TEditorDockableForm& CreateDockableForm(std::string_view name) { return FDocks.Create(name); }
    void ShowDockableFormFrame(std::string_view formName, std::string_view caption, QWidget* frame) {
        FDocks.ShowFrame(formName, caption, frame);
    }
    TDockableForm* GetActiveDockableForm() const { return FDocks.Active(); }

    // Desktops: TEditWindowDesktop
    void SaveWindowState(TCustomIniFile& desktop, bool isProject) override;
    void LoadWindowState(const TCustomIniFile& desktop) override;
    void LoadDesktopFormInstances(const TCustomIniFile& desktop) override;
    /// Whether the desktop loaded last had it in the main window.
    bool WasDocked() const { return FDesktop.WasDocked(); }

protected:
    bool CloseQuery() override;
    void dragEnterEvent(QDragEnterEvent* event) override { FDragDrop.Enter(*event); }
    void dragMoveEvent(QDragMoveEvent* event) override { FDragDrop.Move(*event); }
    void dropEvent(QDropEvent* event) override { FDragDrop.Drop(*event); }

private:
    TEditWindow();
    void BuildForm();
    void Subscribe();
    void Renumber();
    void Leave();
    void WindowClosed();
    void OpenStateChanged();

    /// A page is about to go: the forms that the window shows for it follow.
    void PageRemoving();
    void LastPageRemoved();

    int FEditWindowId = -1;
    TFileTabs* FFileTabs = nullptr;
    /// A column that holds the editor panel; the search bar goes above or below that.
    QWidget* FCodePanel = nullptr;
    TEditorStatusBar* FStatusBar = nullptr;
    TDockArea* FDockArea = nullptr;
    TEditWindowDocks FDocks{{.Window = *this,
                             .Form = *this,
                             .ActivateForm = [this](bool showCode) { ActivateForm(showCode); },
                             .HasPage = [this] { return GetCurrentEditView() != nullptr; },
                             .FocusEditor = [this] { FocusCurrentEditor(); }}};
    TEditWindowDesktop FDesktop{*this, FDocks};
    TEditWindowMenus FMenus{*this, FPages, FViewTabs};
    TEditWindowBars FBars{FPages, [this] { ActivateForm(false); },
                          [this] { return FViewTabs.Shown().Frame != nullptr; }};
    TEditWindowHandlers FHandlers{this};
    TEditWindowDragDrop FDragDrop{
        {.Window = *this,
         .PageCount = [this] { return PageCount(); },
         .MovePageHere = [this](TCustomEditView& page, int position) { MovePageHere(page, position); },
         .ActivateForm = [this](bool showCode) { ActivateForm(showCode); },
         .WindowActivate = [this](bool force) { WindowActivate(force); }}};
    TEditWindowEditor FEditor{*this, FBars, FMenus, FDragDrop};

    TEditWindowPages FPages{
        {.IsFreed = [this] { return FFreed; },
         .ShowPage = [this](TCustomEditView& page,
                            std::string_view viewIdentifier) { FSelection.Show(page, viewIdentifier); },
         .LeavePage = [this] { FSelection.Leave(); },
         .PageRemoving = [this] { PageRemoving(); },
         .LastPageRemoved = [this] { LastPageRemoved(); }}};
    TEditWindowViewTabs FViewTabs{{.Pages = FPages,
                                   .ConfigureStatusBar = [this](TCustomEditView* page) { ConfigureStatusBar(page); },
                                   .ShowInEditorPanel = [this](QWidget* control) { FEditor.Show(control); },
                                   .FocusCurrentEditor = [this] { FocusCurrentEditor(); },
                                   .SearchPanelClose = [this] { SearchPanelClose(); },
                                   .Announce = [this](bool showsFrame) { FActivation.Announce(showsFrame); }}};
    TEditWindowCommands FCommands{{.Window = *this,
                                   .Form = *this,
                                   .Pages = FPages,
                                   .ViewTabs = FViewTabs,
                                   .Bars = FBars,
                                   .Docks = FDocks,
                                   .ModuleSelect = [this] { ModuleSelect(); }}};
    TEditWindowNotifications FNotifications{
        {.Receiver = *this, .Pages = FPages, .ViewTabs = FViewTabs, .Editor = FEditor, .UpdateCaption = [this] {
             UpdateCaption();
         }}};
    TEditWindowSelection FSelection{{.Pages = FPages,
                                     .ViewTabs = FViewTabs,
                                     .UpdateCaption = [this] { UpdateCaption(); },
                                     .UpdateDocks = [this] { FDocks.Update(false); }}};
    /// Made with the window, which hands it the list of windows.
    TEditWindowActivation FActivation;

    bool FFreed = false;
};

}  // namespace tavrin
