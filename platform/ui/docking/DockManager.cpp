/*
 * Knows the dock sites and clients, finds them by name, and carries out what captions, tabs and
 * menus ask. Changes mark the state as stale, and Refresh brings it up to date: it finds a place
 * for each client, lets the sites announce their change, then arranges them. Updates can be
 * nested, and the work waits for the outermost to end. Drags are handed to BeginDockDrag as a plan
 * of callbacks, which look forms up by name again when they run.
 */
#include "ui/docking/DockManager.h"

#include "base/Scope.h"
#include "ui/Application.h"
#include "ui/docking/DockDrag.h"
#include "ui/docking/DockHost.h"

inline namespace tessel {
namespace {

/// Showing a form runs its handlers, which may make or destroy others.
template <class T>
void ForEachLiving(const std::vector<T*>& objects, const auto& visit) {
    // Works on a copy of the list, so objects that register meanwhile are not visited in this
    // pass.
    for (const auto& object : std::vector<TWeak<T>>(objects.begin(), objects.end()))
        if (object)
            visit(*object);
}

/// Captions and tab rows count as the middle of their group.
constexpr int ChromeHeight = 26;
// Where the mouse sits in a window that is pulled out: a press at (500, 300) puts its corner at
// (440, 286).
constexpr QPoint CaptionGrip{60, 14};

// The nearest edge wins if it is within a quarter of the size; the middle means a tab. In a group
// of 400 by 300 at the origin, (40, 150) is 0.1 from the left and gives Left, while (200, 150)
// gives Tab. The position must lie in the group, which also rules out a division by zero.
TDockSide SideAt(const TDockArrangement::TGroup& group, QPoint position) {
    const QRect& bounds = group.Bounds;
    const bool onTabs = group.Names.size() > 1 && position.y() > bounds.bottom() - ChromeHeight;
    if (position.y() < bounds.top() + ChromeHeight || onTabs)
        return TDockSide::Tab;
    const double x = double(position.x() - bounds.x()) / bounds.width();
    const double y = double(position.y() - bounds.y()) / bounds.height();
    const auto [distance, side] = std::min(
        {std::pair(x, TDockSide::Left), {1 - x, TDockSide::Right}, {y, TDockSide::Top}, {1 - y, TDockSide::Bottom}});
    return distance < 0.25 ? side : TDockSide::Tab;
}

/// The window with sites under a screen position; a host above the others, and those above the main window.
QWidget* WindowAt(QPoint position, const QWidget* moving) {
    QWidget* found = nullptr;
    auto height = [](QWidget* window) {
        // Ranks the main window 0, other windows 1 and hosts 2. Between equals, the first in the
        // list of sites stays.
        return dynamic_cast<TDockHost*>(window) ? 2 : window != Application().MainForm();
    };
    for (TDockSite* site : DockManager().Sites())
        if (QWidget* window = site->window(); window != moving && window->isVisible() && !window->isMinimized())
            if (window->geometry().contains(position) && (!found || height(window) > height(found)))
                found = window;
    return found;
}

/// Where dragged forms go in the group of a site under a position in the site's coordinates.
TDockDropTarget TargetIn(TDockSite& site, QPoint position, const TStrings& names) {
    for (const auto& group : site.Groups()) {
        if (!group.Bounds.contains(position))
            continue;
        auto stays = std::ranges::find_if(group.Names, [&](auto& name) { return IndexText(name, names) < 0; });
        // All the group's forms are being dragged, so a drop here leaves them where they are. It
        // still counts as a target, or they would float.
        if (stays == group.Names.end())
            return {&site, group.Bounds, [] {}};
        if (TDockClient* other = DockManager().FindClient(*stays); !other || !other->Dockable())
            return {};
        const TDockSide side = SideAt(group, position);
        QRect room = group.Bounds;
        // The preview covers half the group, 200 of 400 for Left. For Tab the size has no effect,
        // as CutOff takes everything.
        const int half = (side == TDockSide::Left || side == TDockSide::Right ? room.width() : room.height()) / 2;
        // The site is held by reference; TDockDrag calls the drop only while the target's widget,
        // here the site, exists.
        return {&site, CutOff(room, side, half),
                [&site, side, anchor = *stays, names] { site.Insert(names, side, anchor); }};
    }
    return {};
}

/// Where dragged forms go when released at a screen position: into a group, or else at an edge of an area.
TDockDropTarget TargetAt(QPoint position, const TStrings& names, const QWidget* moving) {
    QWidget* window = WindowAt(position, moving);
    TDockDropTarget atEdge, inGroup;
    for (TDockSite* site : DockManager().Sites()) {
        if (site->window() != window)
            continue;
        IDockArea* area = site->Area();
        // An editor window that fills the main window leaves the edges to that.
        if (area && area->Widget().isVisible() && (!atEdge.Widget || area->Widget().isAncestorOf(atEdge.Widget)))
            if (auto edge = area->EdgeAt(area->Widget().mapFromGlobal(position)))
                atEdge = {&area->Widget(), area->PreviewBounds(*edge),
                          [area, edge = *edge, names] { area->Dock(names, edge); }};
        if (!inGroup.Widget && site->isVisible() && !site->IsWorkArea())
            inGroup = TargetIn(*site, site->mapFromGlobal(position), names);
    }
    return inGroup.Widget ? inGroup : atEdge;
}

}  // namespace

std::vector<TDockHost*> TDockManager::Hosts() const {
    std::vector<TDockHost*> hosts;
    // A host whose layout is empty is about to delete itself, so it is left out.
    for (TDockSite* site : FSites)
        if (site->Host() && !site->Layout().Names().empty())
            hosts.push_back(site->Host());
    return hosts;
}

TDockClient* TDockManager::FindClient(std::string_view name) const {
    auto found =
        std::ranges::find_if(FClients, [&](TDockClient* client) { return SameText(client->DockName(), name); });
    return found == FClients.end() ? nullptr : *found;
}

TDockSite* TDockManager::SiteOf(std::string_view name) const {
    auto found = std::ranges::find_if(FSites, [&](TDockSite* site) { return site->Layout().Contains(name); });
    return found == FSites.end() ? nullptr : *found;
}

void TDockManager::Float(const TStrings& names, const QRect& bounds) {
    auto update = Updating(*this);
    TStrings tools;
    for (const auto& name : names) {
        Remove(name);
        // A name without a client goes with the tool windows, so that a form not made yet still
        // gets a place in the new host. Other windows need no host and just take the bounds.
        if (TDockClient* client = FindClient(name); !client || client->IsToolWindow())
            tools.push_back(name);
        else
            client->SetFloatingBounds(bounds);
    }
    if (!tools.empty())
        TDockHost::Create(bounds).Site().Insert(tools, TDockSide::Tab);
    Refresh();
}

void TDockManager::Remove(std::string_view name) {
    if (TDockSite* site = SiteOf(name))
        site->Remove(name);
}

void TDockManager::SetAutoHidden(const TStrings& names, bool hidden) {
    auto update = Updating(*this);
    for (const auto& name : names)
        if (TDockSite* site = SiteOf(name))
            site->SetAutoHidden(name, hidden);
}

void TDockManager::EndUpdate() {
    // Changes inside an update merely set the flag; the last one to end does the work for them
    // all.
    if (--FUpdateCount == 0 && FStale)
        Refresh();
}

void TDockManager::Refresh() {
    FStale = true;
    if (FUpdateCount > 0 || !HasApplication())
        return;
    // While this runs, the count makes a nested Refresh only mark the state as stale. The loop
    // then goes round again, instead of recursing into half-arranged sites.
    TScopedValue busy(FUpdateCount, 1);
    while (std::exchange(FStale, false))
        RefreshOnce();
}

void TDockManager::RefreshOnce() {
    ForEachLiving(FClients, [this](TDockClient& client) { FindPlace(client); });
    // The frames come first, so that a form first shows at its final size and inside a visible window.
    ForEachLiving(FSites, [](TDockSite& site) { site.Changed.Send(); });
    ForEachLiving(FSites, [](TDockSite& site) { site.Arrange(); });
}

// Settles where a client belongs. One that is closed, or is no tool window, stands by itself
// unless it has a site; an open tool window tries its default edge in the main window, and floats
// if that fails.
void TDockManager::FindPlace(TDockClient& client) {
    if (TDockSite* site = client.Site(); site && !site->Accepts(client))
        site->Remove(client.DockName());
    // Asked afresh, as the client may just have lost its site.
    if (client.Site())
        return;
    if (!client.IsToolWindow() || !client.IsOpen())
        return client.Place(nullptr, client.IsOpen());
    if (!client.DefaultEdge || !client.DockInMainWindow(*client.DefaultEdge))
        client.Undock();
}

void TDockManager::BeginDrag(const TStrings& names, const std::string& current, QPoint pressed) {
    TDockClient* client = FindClient(current);
    TDockSite* site = client ? client->Site() : nullptr;
    if (!site)
        return;
    TDockDragPlan plan;
    // When the dragged forms are all that is open in the host, the window itself moves. With two
    // open and one dragged, it stays and a rubber band shows the way.
    if (site->Host() && site->OpenClients().size() == names.size())
        plan.MovingWindow = site->Host();
    plan.Floating = plan.MovingWindow ? plan.MovingWindow->geometry()
                                      : QRect(pressed - CaptionGrip, client->FloatingBounds().size());
    plan.TargetAt = [names, mayDock = client->Dockable(), moving = plan.MovingWindow](QPoint position,
                                                                                       Qt::KeyboardModifiers keys) {
        // Control inverts the setting: with AutoDragDocking on it prevents docking, with it off it
        // allows it. A form that is not dockable floats either way.
        const bool docks = mayDock && DockManager().AutoDragDocking != keys.testFlag(Qt::ControlModifier);
        return docks ? TargetAt(position, names, moving) : TDockDropTarget();
    };
    plan.Float = [names](const QRect& bounds) { DockManager().Float(names, bounds); };
    plan.Dropped = [current] {
        // The drop may have destroyed the form, so it is looked up again.
        if (TDockClient* client = DockManager().FindClient(current))
            client->Show();
    };
    BeginDockDrag(std::move(plan), pressed);
}

TForm* TDockManager::Form(std::string_view name) const {
    return FindClient(name);
}

bool TDockManager::CanAutoHide(std::string_view name) const {
    TDockClient* client = FindClient(name);
    return client && client->CanAutoHide();
}

bool TDockManager::IsAutoHidden(std::string_view name) const {
    TDockClient* client = FindClient(name);
    return client && client->IsAutoHidden();
}

void TDockManager::TogglePin(const TStrings& names, std::string_view current) {
    // The whole group follows the current form's state, so a mixed group comes out uniform.
    if (TDockClient* client = FindClient(current); client && client->Site())
        SetAutoHidden(names, !client->IsAutoHidden());
}

void TDockManager::PressCaption(const TStrings& names, const std::string& current, QPoint pressed) {
    if (TDockClient* client = FindClient(current)) {
        // Showing a form runs handlers, so BeginDrag gets names and finds the client and its site
        // itself.
        client->Show();
        BeginDrag(names, current, pressed);
    }
}

void TDockManager::PressTab(const std::string& name, QPoint pressed) {
    TDockClient* client = FindClient(name);
    if (!client)
        return;
    client->Show();
    // A tab drags its own form alone, where a caption takes the names it is given. Windows that
    // are no tool windows are just brought up.
    if (client->IsToolWindow())
        BeginDrag({client->DockName()}, client->DockName(), pressed);
}

void TDockManager::ToggleDocked(std::string_view name) {
    TDockClient* client = FindClient(name);
    if (!client)
        return;
    if (client->IsDocked())
        client->Undock();
    else
        client->DockInMainWindow(client->DefaultEdge.value_or(TDockEdge::Right));
    client->Show();
}

void TDockManager::ShowMenu(std::string_view name, QPoint position) {
    if (TDockClient* client = FindClient(name))
        client->ShowDockMenu(position);
}

void TDockManager::Reveal(std::string_view name) {
    if (TDockClient* client = FindClient(name))
        client->Reveal();
}

TDockManager& DockManager() {
    static auto& manager = *new TDockManager;  // Forms may outlive static objects.
    return manager;
}

}  // namespace tessel
