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
    void UpdateCaption();
    /// Making it the first of the list, and its module the IDE's.
    TEditWindowActivation& Activation() { return FActivation; }

    // File tabs
    std::vector<TCustomEditView*> Pages() override { return FPages.All(); }
    TCustomEditView* SelectedPage() override { return FPages.Selected(); }
    /// The pages in their file tabs, which is selected, what each shows now, and closing them.
    TEditWindowPages& PageTabs() { return FPages; }

    void InsertView(TCustomEditView& page, std::string_view viewIdentifier) override {
        FPages.Insert(page, viewIdentifier);
    }
    void RemoveView(TCustomEditView& page) override { FPages.Remove(page); }
    bool SelectEditView(TCustomEditView& page, std::string_view viewIdentifier) override {
        return FSelection.Select(page, viewIdentifier);
    }
    /// Between these new tabs go to the end and none is selected. The last end selects one if none is.
    void BeginUpdate() override { FPages.BeginUpdate(); }
    void EndUpdate() override { FPages.EndUpdate(); }
    void UpdateNames(TCustomEditView& page) override { FSelection.UpdateNames(page); }
    void RepaintTabs() override { FPages.RepaintTabs(); }
    /// Takes a page from another window, and selects it at that position.
    void MovePageHere(TCustomEditView& page, int position);
    /// Lets the user pick a page from a list.
    void ModuleSelect();

    // View tabs
    int ViewTabCount() override { return FViewTabs.Count(); }
    void SelectViewTab(int index) override { FViewTabs.Select(index); }
    void UpdateViewInfo(TCustomEditView& page) override { FViewTabs.UpdateViewInfo(page); }
    std::string ViewIndexToViewIdentifier(int index) override { return FViewTabs.IndexToIdentifier(index); }
    std::optional<int> ViewIdentifierToIndex(std::string_view identifier) override {
        return FViewTabs.IdentifierToIndex(identifier);
    }
    void SaveCurrentViewTab() override { FViewTabs.SaveCurrent(); }
    /// The view tabs of the selected page, the sub-views behind them, and what each tab's structure is.
    TEditWindowViewTabs& ViewTabs() { return FViewTabs; }

    // The middle of the window: TEditWindowEditor
    IEditControl& GetEditControl() override;
    /// The control is taken into the editor panel if it is not there yet.
    void SetActiveEditorControl(QWidget* control) override { FEditor.SetActive(control); }
    /// The editor panel, the control or frame that it shows, and the focus.
    TEditWindowEditor& Editor() { return FEditor; }
    QWidget* EditorPanel() const;
    TEditorStatusBar& StatusBar() const { return *FStatusBar; }
    /// The status bar's panels and the search bar.
    TEditWindowBars& Bars() { return FBars; }
    void SearchPanelClose() override { FBars.SearchPanelClose(); }
    /// The local menu of the editor and of the file tabs.
    const TEditWindowMenus& Menus() const { return FMenus; }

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
    /// The forms docked in it, and making and showing them.
    TEditWindowDocks& Docks() { return FDocks; }

    // Desktops: TEditWindowDesktop
    void SaveWindowState(TCustomIniFile& desktop, bool isProject) override;
    void LoadWindowState(const TCustomIniFile& desktop) override;
    void LoadDesktopFormInstances(const TCustomIniFile& desktop) override;
    /// What a desktop keeps of it, and whether the desktop loaded last had it in the main window.
    const TEditWindowDesktop& Desktop() const { return FDesktop; }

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
                             .HasPage = [this] { return FPages.CurrentEditView() != nullptr; },
                             .FocusEditor = [this] { FEditor.Focus(); }}};
    TEditWindowDesktop FDesktop{*this, FDocks};
    TEditWindowMenus FMenus{*this, FPages, FViewTabs};
    TEditWindowBars FBars{FPages, [this] { ActivateForm(false); },
                          [this] { return FViewTabs.Shown().Frame != nullptr; }};
    TEditWindowHandlers FHandlers{this};
    TEditWindowDragDrop FDragDrop{
        {.Window = *this,
         .PageCount = [this] { return FPages.Count(); },
         .MovePageHere = [this](TCustomEditView& page, int position) { MovePageHere(page, position); },
         .ActivateForm = [this](bool showCode) { ActivateForm(showCode); },
         .WindowActivate = [this](bool force) { FActivation.Activate(force); }}};
    TEditWindowEditor FEditor{*this, FBars, FMenus, FDragDrop};

    TEditWindowPages FPages{
        {.IsFreed = [this] { return FFreed; },
         .ShowPage = [this](TCustomEditView& page,
                            std::string_view viewIdentifier) { FSelection.Show(page, viewIdentifier); },
         .LeavePage = [this] { FSelection.Leave(); },
         .PageRemoving = [this] { PageRemoving(); },
         .LastPageRemoved = [this] { LastPageRemoved(); }}};
    TEditWindowViewTabs FViewTabs{
        {.Pages = FPages,
         .ConfigureStatusBar = [this](TCustomEditView* page) { FBars.ConfigureStatusBar(page); },
         .ShowInEditorPanel = [this](QWidget* control) { FEditor.Show(control); },
         .FocusCurrentEditor = [this] { FEditor.Focus(); },
         .SearchPanelClose = [this] { SearchPanelClose(); },
         .Announce = [this](bool showsFrame) { FActivation.Announce(showsFrame); }}};
    TEditWindowCommands FCommands{{.Window = *this,
                                   .Form = *this,
                                   .Pages = FPages,
                                   .ViewTabs = FViewTabs,
                                   .Bars = FBars,
                                   .Docks = FDocks,
                                   .Editor = FEditor,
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
