#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>

#include "base/Errors.h"
#include "base/IniFile.h"
#include "base/Scope.h"
#include "pellory/PelloryFrame.h"
#include "pellory/PelloryOptions.h"
#include "plugin-api/MainWindowServices.h"
#include "plugin-api/Services.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/ui/WorkForm.h"
#include "tavrin/workbench/desktop/DesktopStates.h"
#include "ui/Actions.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Menus.h"

namespace pellory {
namespace {

constexpr char ToolbarName[] = "ComponentToolBar";

QPointer<TComponentToolbarFrame> Frame;
QPointer<QToolBar> Toolbar;
QPointer<TAction> ViewAction;
uint64_t CreatedHandler = 0, DestroyedHandler = 0;
int ToolbarNotifierIndex = -1;
std::optional<TObject> DesktopListener;
/// The last switch of desktops showed the toolbar, and the next one to a docked layout hides it again.
bool DesktopSwitchMadeMeVisible = false;
/// The toolbar is being shown or hidden for a desktop, not by the user.
bool Switching = false;

/// The toolbar starts hidden in most layouts, and its frame, with a tab and a button for every page and component of
/// the palette, is made as it first shows or when the options or a caller first ask for it: made with the main window,
/// it cost every start its widgets and a fill of its tabs that nobody saw.
TComponentToolbarFrame* MakeFrame() {
    if (Frame || !Toolbar)
        return Frame;
    Frame = new TComponentToolbarFrame(Toolbar);
    Toolbar->addWidget(Frame);
    Frame->Start();
    return Frame;
}

/// Makes the frame as the toolbar shows, before its first paint.
class TFirstShow : public QObject {
public:
    explicit TFirstShow(QToolBar& toolbar) : QObject(&toolbar) { toolbar.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            Guarded(MakeFrame);
            deleteLater();
        }
        return false;
    }
};

/// Whether the toolbar shows by itself in a layout without docked tool windows at the bottom; the frame keeps the
/// setting once it is made.
bool AutoShowInUndocked() {
    if (Frame)
        return Frame->GetAutoShowInUndocked();
    return !tavrin::HasAppIniFile() ||
           tavrin::AppIniFile().ReadBool(ComponentToolbarSection, AutoShowInUndockedValue, true);
}

/// A layout in which no tool window docks at the bottom of the main window, where the toolbar would be missed.
bool IsUndockedLayout() {
    const auto* area = tavrin::MainWorkForm.Get();
    if (!area)
        return false;
    return std::ranges::all_of(std::initializer_list{TDockEdge::Bottom, TDockEdge::BottomCenter},
                               [&](TDockEdge edge) { return area->Panel(edge).OpenClients().empty(); });
}

void ShowForDesktop(bool show) {
    const TScopedValue switching(Switching, true);
    Toolbar->setVisible(show);
    DesktopSwitchMadeMeVisible = show;
}

void DesktopSelectionChanged() {
    if (!Toolbar || !AutoShowInUndocked())
        return;
    const bool undocked = IsUndockedLayout();
    if (undocked && Toolbar->isHidden())
        ShowForDesktop(true);
    else if (!undocked && DesktopSwitchMadeMeVisible && !Toolbar->isHidden())
        ShowForDesktop(false);
}

/// Hidden by the user in a layout that would show it: the user does not want it shown by itself any more.
void ToolbarVisibilityChanged(bool visible) {
    if (visible || Switching || !Frame || !Toolbar || !Toolbar->isHidden() || tavrin::DesktopStates().Loading())
        return;
    const QWidget* window = Toolbar->window();
    if (window && window->isVisible() && IsUndockedLayout()) {
        Frame->SetAutoShowInUndocked(false);
        DesktopSwitchMadeMeVisible = false;
    }
}

/// Reading the toolbars back puts them as they were saved; one that a desktop switch showed stays shown.
class TToolbarNotifier : public INTAToolbarNotifier {
public:
    void ToolbarLoaded(QToolBar& toolbar) override {
        if (&toolbar == Toolbar && DesktopSwitchMadeMeVisible && toolbar.isHidden())
            ShowForDesktop(true);
    }
};

/// After the Tool Palette's item, else after the Project Manager's, else first in the Views menu; placed again, it
/// moves. The action joins the IDE's list only the first time.
void PlaceViewItem(TAction* action) {
    const auto services = Service<INTAServices>();
    if (!services || !ViewAction)
        return;
    for (const char* anchor : {"ViewToolPaletteItem", "ViewPrjMgrItem"})
        if (FindMenuItem(services->GetMainMenu(), anchor)) {
            services->AddActionMenu(anchor, action, ViewAction);
            return;
        }
    services->AddActionMenu("ViewsMenu", action, ViewAction, TOTAMenuPlace::FirstChild);
}

void MainIDEFormInitialized() {
    const auto services = Service<INTAServices>();
    if (!services || Frame)
        return;
    Toolbar = services->NewToolbar(ToolbarName, "Component");
    if (!Toolbar)
        return;
    // A row of its own below the others, which it fills: beside them its tabs and buttons would squeeze every other
    // toolbar down to its overflow arrow.
    if (auto* window = qobject_cast<QMainWindow*>(Toolbar->parentWidget())) {
        window->addToolBarBreak(Qt::TopToolBarArea);
        window->addToolBar(Qt::TopToolBarArea, Toolbar);
    }
    if (Toolbar->isVisible())
        MakeFrame();
    else
        new TFirstShow(*Toolbar);
    RegisterComponentToolbarOptions();
    Connect(Toolbar.data(), &QToolBar::visibilityChanged, Toolbar.data(), ToolbarVisibilityChanged);
    ToolbarNotifierIndex = services->RegisterToolbarNotifier(New<TToolbarNotifier>());
    DesktopListener.emplace();
    tavrin::DesktopStates().EvSelectionChanged.Add(&*DesktopListener, DesktopSelectionChanged);

    ViewAction = new TAction(nullptr, {.Name = "actnViewComponentToolbar",
                                       .Caption = "Component Toolbar",
                                       .Category = "View",
                                       .Hint = "View Component Toolbar",
                                       .Execute =
                                           [] {
                                               if (Frame)
                                                   Frame->FilterEdit->setFocus();
                                           },
                                       .Visible = [] { return Toolbar && Toolbar->isVisible(); }});
    SetMenuItemName(ViewAction, "ComponentToolbarItem");
    PlaceViewItem(ViewAction);
    // At start this runs before the views add their items (the last handler added hears first), so the Tool Palette's
    // item is not there yet: once every item is in the menu, the window shows, and the item moves after it.
    tavrin::MainFormShown().Add(&*DesktopListener, [] { PlaceViewItem(nullptr); });
}

void MainIDEFormDestroyed() {
    DesktopListener.reset();
    if (ToolbarNotifierIndex >= 0)
        if (const auto services = Service<INTAServices>())
            Guarded([&] { services->UnregisterToolbarNotifier(ToolbarNotifierIndex); });
    ToolbarNotifierIndex = -1;
    delete ViewAction.data();
    if (Frame)
        Frame->Clear();
    UnregisterComponentToolbarOptions();
    delete Frame.data();
}

}  // namespace

TComponentToolbarFrame* ComponentToolbarFrame() {
    return MakeFrame();
}

QToolBar* ComponentToolbar() {
    return Toolbar;
}

void IDERegisterComponentToolbar() {
    if (CreatedHandler)
        return;
    CreatedHandler = tavrin::MainFormCreated().Add(MainIDEFormInitialized);
    DestroyedHandler = tavrin::MainFormDestroyed().Add(MainIDEFormDestroyed);
    // A package loaded after the main window appeared places the toolbar at once.
    if (tavrin::QuorvelIDE)
        MainIDEFormInitialized();
}

void DoneComponentToolbar() {
    if (CreatedHandler) {
        tavrin::MainFormCreated().Remove(CreatedHandler);
        tavrin::MainFormDestroyed().Remove(DestroyedHandler);
    }
    CreatedHandler = DestroyedHandler = 0;
    MainIDEFormDestroyed();
}

}  // namespace pellory
