/*
 * Builds an edit window from its parts, wires their events together and takes the window down
 * again. The list of windows ties this together: a window joins at the back once it is built,
 * activation brings it to the front, and the front one counts as the top window. Parts are built
 * before they are subscribed to, and Leave runs once, from Free or else from the destructor.
 * Closing frees a window unless it has number 0, which stays and can open again.
 */
#include "tavrin/editor/window/EditWindow.h"

#include <QStackedWidget>

#include "base/Format.h"
#include "base/Scope.h"
#include "plugin-api/DockForm.h"
#include "tavrin/editor/control/EditEventHandler.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorInsightCommands.h"
#include "tavrin/editor/window/EditorStatusBar.h"
#include "tavrin/editor/window/FileTabs.h"
#include "ui/Application.h"
#include "ui/DesktopWindows.h"
#include "ui/Menus.h"
#include "ui/docking/DockModel.h"

namespace tavrin {
namespace {

constexpr int EditWindowHelpContext = 1380;

std::vector<TEditWindow*> Windows;

}  // namespace

const std::vector<TEditWindow*>& EditWindowList() {
    return Windows;
}

TEditWindow* FindTopEditWindow() {
    return Windows.empty() ? nullptr : Windows.front();
}

// Life

TEditWindow& TEditWindow::Create() {
    // The notice goes out after the constructor has finished, so its receivers find the window
    // numbered and on the list.
    auto* window = new TEditWindow;
    Guarded([&] { EditWindowEvents.Notification.Send(*window, TOperation::Insert); });
    return *window;
}

TEditWindow::TEditWindow()
    : FActivation({.Window = *this,
                   .Windows = Windows,
                   .Pages = FPages,
                   .ViewTabs = FViewTabs,
                   .UpdateDocks = [this] { FDocks.Update(false); },
                   .IsDocked = [this] { return IsDocked(); },
                   .IsActiveWindow = [this] { return isActiveWindow(); },
                   .Contains = [this](QWidget* widget) { return Of(widget) == this; }}) {
    BuildForm();
    // The editor panel is built in BuildForm, so the menus cannot be made before it.
    FMenus.Create(FEditor.Panel());
    Subscribe();
    Renumber();
    Windows.push_back(this);
    FNotifications.TakeRegisteredSubViews();
}

void TEditWindow::BuildForm() {
    FFileTabs = new TFileTabs;
    QStackedWidget& editorPanel = FEditor.Build();
    FCodePanel = Panel(Tight(Column{Stretch(&editorPanel)}));
    SetComponentName(FCodePanel, "CodePanel");
    FStatusBar = new TEditorStatusBar;
    FDockArea = Named<TDockArea>("EditorDockArea", Panel(Tight(Column{FFileTabs, Stretch(FCodePanel), FStatusBar})));
    SetBody(Column{FDockArea}, TMargins::None);
    // Hidden until ConfigureStatusBar is given a page.
    FStatusBar->hide();
    FViewTabs.Place(*FStatusBar->ViewBar, editorPanel);
    FBars.Place(*FStatusBar, *FCodePanel, editorPanel);
    FDocks.Place(*FDockArea);
    FDesktop.Place(*FDockArea);
    FPages.Place(*FFileTabs);
    FDragDrop.Place(*FFileTabs);
    resize(FDockArea->sizeHint());
    setAcceptDrops(true);
    SetHelpContext(this, EditWindowHelpContext);
}

void TEditWindow::Subscribe() {
    TTabSet& strip = *FFileTabs->Strip;
    strip.OnChange.Add(this, [this](int index) { FPages.SelectAt(index); });
    strip.OnCloseTab.Add(this, [this](int index) {
        if (TCustomEditView* page = FFileTabs->Page(index))
            page->TryCloseView();
    });
    strip.OnContextMenu.Add(this, [this](int tab, QPoint position) { FMenus.PopUpModuleMenu(tab, position); });
    strip.OnDragOut.Add(this, [this](int index) { FDragDrop.DragPage(index); });
    FFileTabs->OnSelectedClick.Add(this, [this] { FEditor.Focus(); });
    FFileTabs->OnDropDown.Add(this, &TEditWindow::ModuleSelect);
    FStatusBar->ViewBar->OnChange.Add(this, &TEditWindow::SelectViewTab);
    // A click on the tab that is already current comes here too, so it also puts the focus back
    // into the editor.
    Connect(FStatusBar->ViewBar, &QTabBar::tabBarClicked, this, [this](int) { FEditor.Focus(); });

    Activated.Add(this, [this] { FActivation.Activate(false); });
    Shown.Add(this, [this] { FEditor.UpdateStatus(); });
    Closed.Add(this, &TEditWindow::WindowClosed);
    OpenChanged.Add(this, &TEditWindow::OpenStateChanged);
    Application().FocusChanged.Add(this, [this](QWidget* focused) { FActivation.FocusChanged(focused); });

    FNotifications.Listen();
}

// Takes the lowest number that no other listed window has. When number 1 of 0, 1 and 2 has gone, 2
// finds 0 taken and becomes 1, while 0 keeps its number.
void TEditWindow::Renumber() {
    int id = 0;
    while (
        std::ranges::any_of(Windows, [&](TEditWindow* other) { return other != this && other->FEditWindowId == id; }))
        ++id;
    FEditWindowId = id;
    SetComponentName(this, Format("EditWindow_%d", id));
    SetDeskSection(Format("EditWindow%d", id));
    for (TDockableForm* form : FDocks.Owned())
        form->SetDeskSection(FDocks.Section(*form));
}

void TEditWindow::Free() {
    if (FFreed)
        return;
    Leave();
    // Deferred, because WindowClosed calls Free from the window's own Closed event, which is still
    // running on this object.
    deleteLater();
}

/// Afterwards nothing else in the IDE knows of the window.
void TEditWindow::Leave() {
    // Set before anything else: a second Free returns on it, OpenStateChanged ignores the hiding
    // below, and FPages can ask for it while the pages go.
    FFreed = true;
    Guarded([&] { EditWindowEvents.Notification.Send(*this, TOperation::Remove); });
    Guarded([&] { FSelection.Leave(); });
    hide();
    std::erase(Windows, this);
    // The owner is cleared before the page closes, so that code asking Of(page) meanwhile gets
    // null and not a window that is half gone.
    while (TCustomEditView* page = FPages.TakeLast()) {
        page->SetOwner(nullptr);
        Guarded([&] { page->Close(); });
    }
    Expire();
    FBars.Leave();
    FHandlers.Clear();
    FViewTabs.Clear();
    for (TDockableForm* form : FDocks.Owned())
        delete form;

    // The work area keeps the place of number 0.
    auto update = Updating(DockManager());
    // Both values are read before the section is renamed. If 0 and 1 are open and 0 leaves the
    // work area, "EditWindow0" is put back there as a tab, and 1 then becomes 0 and takes over
    // that section.
    const bool keepsPlace = FEditWindowId == 0 && IsInWorkArea();
    const std::string section = DeskSection();
    DockManager().Remove(section);
    // The object may live on until the event loop deletes it. Its address gives it a section of
    // its own and leaves the numbered one to the window that takes the number next.
    SetDeskSection(Format("Closed Edit Window %x", reinterpret_cast<uintptr_t>(this)));
    SetComponentName(this, {});
    if (keepsPlace)
        MainWorkForm->WorkArea().Insert({section}, TDockSide::Tab);
    for (TEditWindow* window : Windows)
        window->Renumber();
}

TEditWindow::~TEditWindow() {
    if (!FFreed)
        Leave();
    // Children may still report to the members, which QWidget's destructor would outlive.
    delete FDockArea;
}

// The widget itself counts. The walk does not stop at top-level windows, so a dialog whose parent
// lies in an edit window belongs to that one.
TEditWindow* TEditWindow::Of(QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        if (auto* window = dynamic_cast<TEditWindow*>(widget))
            return window;
    return nullptr;
}

// Closing

bool TEditWindow::CloseQuery() {
    // Held weakly, since saving one page may destroy another; those that have gone are skipped.
    // The first page that refuses ends the query, and pages saved before it stay saved.
    const std::vector<TCustomEditView*> pages = Pages();
    for (const auto& page : std::vector<TWeak<TCustomEditView>>(pages.begin(), pages.end()))
        if (page && !page->Save())
            return false;
    CancelCodeInsight();
    return true;
}

// Number 0 keeps its pages and moves to the back of the list, the others keeping their order:
// windows 0, 2, 1 become 2, 1, 0.
void TEditWindow::WindowClosed() {
    FViewTabs.NotifyViewClosed();
    if (FEditWindowId != 0)
        return Free();
    FPages.WantSelected();
    FSelection.Leave();
    FHandlers.ClearEditors(false);
    // Files that are opened from now on go to a window that shows.
    std::ranges::stable_partition(Windows, [this](TEditWindow* window) { return window != this; });
}

void TEditWindow::OpenStateChanged() {
    if (FFreed)
        return;
    // The page is selected before the event goes out, so that receivers already find it.
    if (IsOpen())
        FPages.SelectWanted();
    EditWindowEvents.Show.Send(*this, IsOpen(), IsOpen() && LoadedFromDesktop());
}

// Activation

void TEditWindow::Raise(TWindowRaise how) {
    if (how == TWindowRaise::Activate)
        ActivateForm(false);
    else
        Reveal();
}

// The window is revealed first and the form raised after it, so that the form ends up in front
// with the focus. Without a form the window is just revealed.
void TEditWindow::ShowBehind(QWidget* form) {
    Reveal();
    if (!form)
        return;
    RaiseWithOwned(*form->window());
    form->window()->activateWindow();
    (form->focusWidget() ? form->focusWidget() : form)->setFocus();
}

void TEditWindow::ActivateForm(bool showCode) {
    Reveal();
    // Asked of the window manager without waiting for the X server: a stop shown from the debugger brings the
    // window to the front, and the main thread goes on at once.
    ActivateOwnWindow(*window());
    if (showCode)
        SelectViewTab(0);
    // A user who is typing in the search bar keeps the focus there.
    if (!FBars.SearchBoxHasFocus())
        FEditor.Focus();
    FActivation.Activate(false);
}

// Without a selected page the old caption stays.
void TEditWindow::UpdateCaption() {
    if (TCustomEditView* page = FPages.Selected())
        SetCaption(page->GetCaption());
}

// The middle of the window

IEditControl& TEditWindow::GetEditControl() {
    // The handler is attached only when NeedControl answers true; otherwise the call just returns
    // the control.
    if (FEditor.NeedControl()) {
        const auto handler = New<TEditEventHandler>(this);
        handler->SetEditControl(FEditor.Control());
        AddCustomEditEventHandler(handler);
    }
    return *FEditor.Control();
}

QWidget* TEditWindow::EditorPanel() const {
    return &FEditor.Panel();
}

// Event handlers

void TEditWindow::AddCustomEditEventHandler(Ref<TCustomEditEventHandler> handler) {
    if (FHandlers.Has(handler))
        return;
    // A handler serves one window at a time, so it is taken from the others before it is added
    // here.
    for (TEditWindow* window : Windows)
        window->FHandlers.Remove(handler);
    FHandlers.Add(std::move(handler));
}

TCustomEditEventHandler& TEditWindow::GetCustomEditEventHandler(const QWidget* control) const {
    return FHandlers.For(control);
}

TCustomEditEventHandler& TEditWindow::GetEditEventHandler() const {
    return FHandlers.ForFocus(focusWidget(), FEditor.Shown());
}

}  // namespace tavrin
