/*
 * Gives dock forms their places: in a site of the main window, in a floating host, or as windows
 * of their own. Forms and sites are linked by dock name and not by pointer, so a layout can hold a
 * name whose form does not exist yet. A change edits the layout of a site and then asks the
 * manager for a Refresh, which finds places for the forms, lets the hosts adapt their windows, and
 * has the sites arrange their widgets. Requests made during such a pass or inside an update only
 * mark the state stale and are served later. Dragging works out a target under the mouse and ends
 * in the same layout changes.
 */
#include "ui/docking/DockModel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Scope.h"
#include "base/StringList.h"
#include "base/Threads.h"
#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/docking/DockChrome.h"
#include "ui/docking/DockDrag.h"

inline namespace tessel {
namespace {

constexpr QSize UsualToolSize{280, 320};

// Placeholder for a form that has not been named: "Unnamed Window 1", then 2, and so on through
// the process. Such a name means nothing to a later form, so the destructor of the client removes
// it from the layouts.
std::string UnusedName() {
    static int count = 0;
    return Format("Unnamed Window %d", ++count);
}

/// The outermost area of the main form, or null.
IDockArea* MainArea() {
    // Areas can nest, and the sites come in order of creation, so an area replaces the one found
    // so far if it contains it. With B inside A, A wins in either order. Sites in floating hosts
    // drop out because their window is not the main form.
    IDockArea* outermost = nullptr;
    for (TDockSite* site : DockManager().Sites())
        if (IDockArea* area = site->Area(); area && area->Widget().window() == Application().MainForm())
            if (!outermost || area->Widget().isAncestorOf(&outermost->Widget()))
                outermost = area;
    return outermost;
}

// Bounds the plain list of names that LoadState falls back on when the layout text cannot be
// parsed.
constexpr size_t MaxListedClients = 256;

/// The widget at that index of the pool, made if need be.
template <class T, class... TArgs>
T& Pooled(std::vector<T*>& pool, size_t index, QWidget* parent, TArgs&... args) {
    // The pool only grows, and its widgets belong to the parent. Asking for index 3 of a pool of
    // two makes two more. The extra arguments matter only when a widget is made.
    while (pool.size() <= index)
        pool.push_back(new T(parent, args...));
    return *pool[index];
}

template <class T>
void HideFrom(const std::vector<T*>& pool, size_t first) {
    // Hides the surplus left by an earlier, larger arrangement and keeps it for reuse. If the pool
    // is no longer than first, nothing happens.
    for (size_t index = first; index < pool.size(); ++index)
        pool[index]->hide();
}

constexpr int BorderWidth = 4, CornerLength = 16;
/// A host of several groups has a bar to move it by, as each caption moves only its own group.
constexpr int GripHeight = 12;

Qt::CursorShape CursorFor(Qt::Edges edges) {
    // Opposite corners share a diagonal: left with top gives true == true and right with bottom
    // false == false, both the falling one, while left with bottom differs and gives the rising
    // one. No edge at all gives the move cursor, as a press there moves the host.
    const bool sideways = edges & (Qt::LeftEdge | Qt::RightEdge), upright = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (sideways && upright)
        return edges.testFlag(Qt::LeftEdge) == edges.testFlag(Qt::TopEdge) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    return sideways ? Qt::SizeHorCursor : upright ? Qt::SizeVerCursor : Qt::SizeAllCursor;
}

/// Showing a form runs its handlers, which may make or destroy others.
template <class T>
void ForEachLiving(const std::vector<T*>& objects, const auto& visit) {
    // The list is copied into weak references before the first visit, so an object destroyed on
    // the way is skipped, and one that is added is not visited in this round.
    for (const auto& object : std::vector<TWeak<T>>(objects.begin(), objects.end()))
        if (object)
            visit(*object);
}

/// Captions and tab rows count as the middle of their group.
constexpr int ChromeHeight = 26;
// Where the pointer sits in a window torn off by dragging: a press at (500, 300) puts its top left
// corner at (440, 286).
constexpr QPoint CaptionGrip{60, 14};

// Picks the nearest edge if it is within a quarter of the size, else the middle, which means a
// tab. In a group of 400 x 200 at the origin, (60, 100) gives x = 0.15 and so Left, while (200,
// 100) is 0.5 from everything and gives Tab. The caption strip is tested first, so Top is left
// with y from 26 to 49. The caller has checked that the group contains the position, so neither
// size is zero.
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
    // Ranks windows without asking for their real stacking order: a host is 2, another window 1,
    // the main form 0. Among equals the one whose site was registered first stays. The moving
    // window is left out by the loop below, or a dragged host would find itself under the mouse.
    auto height = [](QWidget* window) {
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
    // Insert takes the dragged names out of their layouts before it looks for the anchor, so the
    // anchor has to be a name of the group that is not being dragged.
    for (const auto& group : site.Groups()) {
        if (!group.Bounds.contains(position))
            continue;
        // If the whole group is being dragged, this is its own place: the preview shows its bounds
        // and the drop changes nothing.
        auto stays = std::ranges::find_if(group.Names, [&](auto& name) { return IndexText(name, names) < 0; });
        if (stays == group.Names.end())
            return {&site, group.Bounds, [] {}};
        // A group whose remaining form is missing or not dockable gives no target, so TargetAt may
        // still offer an edge.
        if (TDockClient* other = DockManager().FindClient(*stays); !other || !other->Dockable())
            return {};
        const TDockSide side = SideAt(group, position);
        QRect room = group.Bounds;
        // The preview takes half of the group across the chosen side: for 400 x 200 that is 200
        // for Left or Right and 100 otherwise. The action copies names and anchor, since it runs
        // after this function has returned.
        const int half = (side == TDockSide::Left || side == TDockSide::Right ? room.width() : room.height()) / 2;
        return {&site, CutOff(room, side, half),
                [&site, side, anchor = *stays, names] { site.Insert(names, side, anchor); }};
    }
    return {};
}

/// Where dragged forms go when released at a screen position: into a group, or else at an edge of an area.
TDockDropTarget TargetAt(QPoint position, const TStrings& names, const QWidget* moving) {
    QWidget* window = WindowAt(position, moving);
    TDockDropTarget atEdge, inGroup;
    // Both kinds of target are gathered in one pass, and a group wins over an edge at the end. Of
    // several areas with an edge here the outermost is taken. Work areas offer no groups to drop
    // into. If no window is under the position, no site matches and the target stays empty.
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

// A new form is closed, has a placeholder name and is in no layout; it gets a place once it is
// opened or named. The owner is not its parent, so the signal is what ends the form along with it.
TDockClient::TDockClient(TKind kind, std::string_view caption, QObject* owner)
    : TForm(caption), FKind(kind), FOwner(owner), FDockName(UnusedName()) {
    if (IsToolWindow())
        resize(UsualToolSize);
    if (owner)
        Connect(owner, &QObject::destroyed, this, [this] { delete this; });
    DockManager().FClients.push_back(this);
}

// The form leaves the list before anything refreshes, so that no pass reaches it half destroyed. A
// name given by SetDockName stays in its layout, and a later form of that name comes up in the
// same place.
TDockClient::~TDockClient() {
    Expire();
    std::erase(DockManager().FClients, this);
    if (!FNamed)
        DockManager().Remove(FDockName);
    if (FOpen)
        DockManager().Refresh();
}

void TDockClient::SetDockName(std::string_view name) {
    if (name.empty() || name == FDockName)
        return;
    // The previous holder keeps its place under a placeholder name. FNamed is cleared afterwards
    // because the nested call has just set it.
    if (TDockClient* other = DockManager().FindClient(name); other && other != this) {
        other->SetDockName(UnusedName());
        other->FNamed = false;
    }
    // A form that has a place takes it along, and a place stored for the new name is dropped, or
    // the name would be in two layouts. If SameText finds both names equal, that entry is the
    // form's own and must stay. A form without a place simply picks up the one stored for the new
    // name, for example from a loaded layout.
    if (TDockSite* site = Site()) {
        if (!SameText(name, FDockName))
            DockManager().Remove(name);
        site->Rename(FDockName, name);
    }
    FDockName = name;
    FNamed = true;
    if (FOpen)
        DockManager().Refresh();
}

// Showing and hiding from outside mean opening and closing; Refresh then decides whether the
// widget is visible, as an open form may be behind another tab. While Place runs, the call goes
// straight to the base, because setParent hides the widget through this method and that must not
// count as closing. OpenChanged comes last, when the form has its place unless an update is
// holding that back.
void TDockClient::setVisible(bool open) {
    if (FPlacing)
        return TForm::setVisible(open);
    if (open == FOpen)
        return;
    if (open)
        Opening();
    FOpen = open;
    DockManager().Refresh();
    Guarded([this] { OpenChanged.Send(); });
}

void TDockClient::Reveal() {
    // Has to be read before show, which may make the form visible itself. Select skips the costly
    // Refresh if the form was showing and the layout did not change.
    const bool showing = isVisible();
    show();
    TDockSite* site = Site();
    if (site)
        site->Select(*this, showing);
    // Arrange leaves out forms that are auto-hidden, so the area has to slide this one out.
    if (site && site->Area() && IsAutoHidden())
        site->Area()->SlideOut(*this);
    window()->setWindowState(window()->windowState() & ~Qt::WindowMinimized);
    if (!window()->isActiveWindow())
        RaiseWithOwned(*window());
}

// Unlike Reveal, this also takes the focus. It goes to the child that had it last, else to the
// first enabled and visible one that Tab can reach; the focus chain is a ring, so the search ends
// on return to this form. With a focus proxy the form itself is focused and Qt passes that on.
void TDockClient::Show() {
    Reveal();
    window()->activateWindow();
    if (ContainsFocus(this))
        return;
    QWidget* target = focusWidget();
    for (QWidget* next = nextInFocusChain(); !target && next != this; next = next->nextInFocusChain())
        if (isAncestorOf(next) && next->focusPolicy() & Qt::TabFocus && next->isEnabled() && next->isVisibleTo(this))
            target = next;
    (target && !focusProxy() ? target : this)->setFocus();
}

TDockSite* TDockClient::Site() const {
    return DockManager().SiteOf(FDockName);
}

// A form alone in a host floats and does not count as docked. Once the host's layout has two
// names, both count as docked to each other, even if one of them is closed.
bool TDockClient::IsDocked() const {
    TDockSite* site = Site();
    return site && (!site->Host() || site->Layout().Names().size() > 1);
}

// The floating bounds are read before Insert, while the form still is where it was, so that Undock
// can bring it back there.
void TDockClient::Dock(TDockSite& site, TDockSide side, const TDockClient* beside) {
    FFloatingBounds = FloatingBounds();
    site.Insert({FDockName}, side, beside ? beside->FDockName : "");
}

// False if the form is not dockable or the main form has no area. FindPlace relies on that to
// float the form instead.
bool TDockClient::DockInMainWindow(TDockEdge edge) {
    IDockArea* area = FDockable ? MainArea() : nullptr;
    if (area)
        area->Dock({FDockName}, edge);
    return area;
}

// Acts on a docked form and on a tool window without any place, which gets a host through Float. A
// form that floats already, or has a window of its own, stays put.
void TDockClient::Undock() {
    if (IsDocked() || (IsToolWindow() && !Site()))
        DockManager().Float({FDockName}, FloatingBounds());
}

// Tries the host that the form has to itself, its own visible window, the remembered bounds, and
// at last its present size, placed where it shows or at the centre of the main form. For a
// maximized window the normal geometry counts, or the form would later float at full screen size.
QRect TDockClient::FloatingBounds() const {
    if (TDockSite* site = Site(); site && !IsDocked())
        return site->Host()->isMaximized() ? site->Host()->normalGeometry() : site->Host()->geometry();
    if (isWindow() && isVisible())
        return isMaximized() ? normalGeometry() : geometry();
    if (FFloatingBounds.isValid())
        return FFloatingBounds;
    QRect bounds({}, size().expandedTo(minimumSizeHint()));
    if (isVisible())
        bounds.moveTopLeft(mapToGlobal(QPoint()));
    else if (QWidget* main = Application().MainForm())
        bounds.moveCenter(main->geometry().center());
    return FitToScreen(bounds);
}

// For a docked form the bounds are only remembered until it floats.
void TDockClient::SetFloatingBounds(const QRect& bounds) {
    FFloatingBounds = FitToScreen(bounds);
    if (TDockSite* site = Site(); site && !IsDocked())
        site->Host()->setGeometry(FFloatingBounds);
    else if (!site && isWindow())
        setGeometry(FFloatingBounds);
}

bool TDockClient::IsAutoHidden() const {
    TDockSite* site = Site();
    return site && site->IsAutoHidden(FDockName);
}

bool TDockClient::CanAutoHide() const {
    TDockSite* site = Site();
    return site && site->CanAutoHide();
}

void TDockClient::SetAutoHidden(bool hidden) {
    if (TDockSite* site = Site())
        site->SetAutoHidden(FDockName, hidden);
}

// Switching this off takes a docked form out of its site; switching it on moves nothing.
void TDockClient::SetDockable(bool dockable) {
    FDockable = dockable;
    if (!dockable && IsDocked())
        Undock();
}

// The flag acts through SiteChanged, where one such form is enough to keep the whole host on top.
void TDockClient::SetStayOnTop(bool on) {
    if (std::exchange(FStayOnTop, on) != on)
        DockManager().Refresh();
}

// A handler run by the base may destroy the form, so no member may be touched before self is
// checked. Titles and icons matter to captions, tabs and the name of the host, hence the Refresh
// for an open form.
bool TDockClient::event(QEvent* event) {
    TWeak self(this);
    const bool handled = TForm::event(event);
    if (!self)
        return handled;
    if (event->type() == QEvent::Close && event->isAccepted())
        hide();  // Qt does not hide what is out of sight already.
    else if (FOpen && (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::WindowIconChange))
        DockManager().Refresh();
    return handled;
}

// Changes parent and visibility without changing whether the form is open. A new parent hides the
// widget and costs it the focus, so the focused child is noted first and gets the focus back after
// showing. It is held weakly, since handlers run in between.
void TDockClient::Place(QWidget* parent, bool visible) {
    TScopedValue placing(FPlacing, true);
    if (parentWidget() != parent) {
        const QPointer<QWidget> focused = ContainsFocus(this) ? QApplication::focusWidget() : nullptr;
        ForgetFocusBeforeLeaving(*this);
        setParent(parent, parent ? Qt::Widget : Qt::Window);
        if (parent)
            setMinimumSize(0, 0);  // As a window it had its layout's.
        else if (FFloatingBounds.isValid())
            setGeometry(FFloatingBounds);
        TForm::setVisible(visible);
        if (focused && visible)
            focused->setFocus();
    }
    TForm::setVisible(visible);
}

TDockSite::TDockSite(std::string_view name, QWidget* parent) : TFrame(parent) {
    SetComponentName(this, name);
    DockManager().FSites.push_back(this);
}

// Qt deletes the children of a widget with it, so the forms are taken out first, hidden and
// without a parent. They still count as open, and the posted Refresh finds them new places, as
// SiteOf no longer sees this site.
TDockSite::~TDockSite() {
    Expire();
    std::erase(DockManager().FSites, this);
    for (TDockClient* client : std::vector(DockManager().Clients()))
        if (client->parentWidget() == this)
            client->Place(nullptr, false);
    // Not at once: the main window may be on its way out, and the forms with it.
    if (!OpenClients().empty())
        Post(nullptr, [] { DockManager().Refresh(); });
}

// A work area takes any form, other sites just tool windows. A form that contains the site is
// refused, as it would become its own ancestor.
bool TDockSite::Accepts(const TDockClient& client) const {
    return (IsWorkArea() || client.IsToolWindow()) && !client.isAncestorOf(this);
}

std::vector<TDockClient*> TDockSite::OpenClients() const {
    std::vector<TDockClient*> clients;
    for (const auto& name : FLayout.Names())
        if (TDockClient* client = DockManager().FindClient(name); client && client->IsOpen())
            clients.push_back(client);
    return clients;
}

// Auto-hidden forms are open but get no room in the arrangement, so a host holding nothing else is
// hidden.
bool TDockSite::Shows(const std::string& name) const {
    TDockClient* client = DockManager().FindClient(name);
    return client && client->IsOpen() && Accepts(*client) && !IsAutoHidden(name);
}

bool TDockSite::IsOccupied() const {
    return std::ranges::any_of(FLayout.Names(), [this](const std::string& name) { return Shows(name); });
}

// Removing the names first, from whatever site has them, keeps each in one layout. It also resets
// their auto-hiding.
void TDockSite::Insert(const TStrings& names, TDockSide side, std::string_view anchor) {
    for (const auto& name : names)
        DockManager().Remove(name);
    // The gaps were worked out from the layout as it was, and a splitter moves them, so they must
    // go before the layout changes. Refresh makes new ones.
    FArrangement.Gaps.clear();
    FLayout.Insert(names, side, anchor);
    DockManager().Refresh();
}

// Leaves the widgets as they are, so a caller has to ask for a Refresh. A host emptied by this
// stays until then too.
void TDockSite::Remove(std::string_view name) {
    FArrangement.Gaps.clear();
    FAutoHidden.erase(std::string(name));
    FLayout.Remove(name);
}

void TDockSite::Rename(std::string_view name, std::string_view newName) {
    if (FAutoHidden.erase(std::string(name)) > 0)
        FAutoHidden.emplace(newName);
    FLayout.Rename(name, newName);
}

void TDockSite::Select(const TDockClient& client, bool showing) {
    // Arranging the docks again would repaint the whole window, as each step of the debugger reveals its line.
    if (FLayout.Select(client.DockName()) || !showing)
        DockManager().Refresh();
}

// Ignored where the site cannot hide forms or does not have the name. A form that is pinned again
// is also selected, so that it comes back in front of its tabs.
void TDockSite::SetAutoHidden(std::string_view name, bool hidden) {
    if (!FCanAutoHide || !FLayout.Contains(name))
        return;
    if (hidden)
        FAutoHidden.emplace(name);
    else if (FAutoHidden.erase(std::string(name)) > 0)
        FLayout.Select(name);
    DockManager().Refresh();
}

// Writes the names a second time as a plain list, from which LoadState can still make one group of
// tabs if it cannot parse the layout. Auto-hiding is not written here.
void TDockSite::SaveState(TCustomIniFile& ini, std::string_view section, const TDockKeys& keys) const {
    ini.WriteString(section, keys.Clients, ToDelimitedText(FLayout.Names()));
    ini.WriteString(section, keys.Data, FLayout.Text());
}

// The text is parsed before anything is touched. The fallback list is cut to its limit: 300 names
// become 256, while 3 stay 3.
void TDockSite::LoadState(const TCustomIniFile& ini, std::string_view section, const TDockKeys& keys) {
    auto layout = TDockLayout::Parse(ini.ReadString(section, keys.Data));
    if (!layout) {
        TStrings listed = ParseDelimitedText(ini.ReadString(section, keys.Clients));
        listed.resize(std::min(listed.size(), MaxListedClients));
        layout.emplace().Insert(listed, TDockSide::Tab);
    }
    FArrangement.Gaps.clear();
    FAutoHidden.clear();
    // Emptied before the names are removed, so that Remove reaches just the other sites. Open
    // forms that were here and are not in the new layout get a place from FindPlace in the Refresh
    // below.
    FLayout = {};
    for (const auto& name : layout->Names())
        DockManager().Remove(name);
    FLayout = std::move(*layout);
    DockManager().Refresh();
}

// Missing data counts as readable; text that Parse refuses does not.
bool TDockSite::IsReadable(const TCustomIniFile& ini, std::string_view section, const TDockKeys& keys) {
    const std::string data = ini.ReadString(section, keys.Data);
    return data.empty() || TDockLayout::Parse(data).has_value();
}

// Runs as the last step of a pass, and directly while a splitter is dragged. Groups are laid out
// first; then forms that have a place here but no room, being closed or auto-hidden, are made
// hidden children of the site. The form that the area has slid out is left alone, or it would
// vanish at the next pass.
void TDockSite::Arrange() {
    auto update = Updating(DockManager());  // What the forms' handlers change waits until the end.
    FArrangement = FLayout.Arrange(rect(), [this](const std::string& name) { return Shows(name); });
    ArrangeGaps();
    for (size_t index = 0; index < Groups().size(); ++index)
        ArrangeGroup(index);
    HideFrom(FCaptions, Groups().size());
    HideFrom(FTabs, Groups().size());

    for (const auto& name : FLayout.Names())
        if (TDockClient* client = DockManager().FindClient(name); client && !Shows(name) && Accepts(*client))
            if (!FArea || FArea->SlidOut() != client)
                client->Place(this, false);
    QWidget::update();
}

void TDockSite::ArrangeGroup(size_t index) {
    // A copy, as Place runs handlers of the forms while the names are still being walked.
    const TDockArrangement::TGroup group = Groups()[index];
    // Room is taken off in turn: border, caption, tabs. For a group of 300 x 200 at the origin, a
    // caption of 24 and tabs of 22, the inside starts as rows 1 to 198, the caption takes 1 to 24,
    // the tabs 177 to 198, and the form gets 25 to 176.
    QRect inside = IsWorkArea() ? group.Bounds : group.Bounds.adjusted(1, 1, -1, -1);

    TDockCaption& caption = Pooled(FCaptions, index, this, DockManager());
    caption.SetClients(group.Names, group.Current);
    caption.setVisible(!IsWorkArea());
    if (!IsWorkArea()) {
        caption.setGeometry(inside.x(), inside.y(), inside.width(), caption.sizeHint().height());
        inside.setTop(caption.geometry().bottom() + 1);
    }

    TDockTabs& tabs = Pooled(FTabs, index, this, DockManager());
    tabs.SetClients(group.Names, group.Current);
    tabs.setVisible(group.Names.size() > 1);
    if (group.Names.size() > 1) {
        const int height = tabs.sizeHint().height();
        inside.setBottom(inside.bottom() - height);
        tabs.setGeometry(inside.x(), inside.bottom() + 1, inside.width(), height);
    }

    for (const auto& name : group.Names) {
        TDockClient* client = DockManager().FindClient(name);
        if (!client)
            continue;
        // Sized before Place so that it first shows at its final size. The geometry is set again
        // afterwards because a new parent moves the widget to its origin.
        if (name == group.Current)
            client->resize(inside.size());
        client->Place(this, name == group.Current);
        client->setGeometry(inside);
    }
}

void TDockSite::ArrangeGaps() {
    for (size_t index = 0; index < FArrangement.Gaps.size(); ++index) {
        TDockSplitter& splitter = Pooled(FSplitters, index, this);
        // Set once per pooled splitter, so it captures the index and not the gap, which is
        // replaced by each Arrange. The check matters because the gaps may have been cleared
        // since.
        if (!splitter.OnDrag)
            splitter.OnDrag = [this, index](int position) {
                if (index < FArrangement.Gaps.size())
                    FArrangement.Gaps[index].MoveTo(position);
                Arrange();
            };
        splitter.Place(FArrangement.Gaps[index].Bounds, FArrangement.Gaps[index].Direction);
    }
    HideFrom(FSplitters, FArrangement.Gaps.size());
}

void TDockSite::paintEvent(QPaintEvent*) {
    if (IsWorkArea())
        return;
    QPainter painter(this);
    for (const auto& group : Groups())
        DrawDockBorder(painter, group.Bounds);
}

// The host belongs to the main form and appears once SiteChanged finds a form to show. The caller
// must put names into its site before the next pass, which would otherwise dispose of it as empty.
TDockHost& TDockHost::Create(const QRect& bounds) {
    auto* host = new TDockHost;
    host->setGeometry(FitToScreen(bounds));
    return *host;
}

TDockHost::TDockHost() : TForm({}, Application().MainForm()), FSite(new TDockSite("HostSite")) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMinimumSize(MinDockWindowSize);
    // Lets the border change the cursor with no button held. The site sets its own arrow below, or
    // it would inherit the resize cursor.
    setMouseTracking(true);
    SetBody(FSite, TMargins::None);
    FSite->setCursor(Qt::ArrowCursor);
    FSite->FHost = this;
    FSite->Changed.Add(this, &TDockHost::SiteChanged);
}

void TDockHost::SiteChanged() {
    if (FSite->Layout().Names().empty()) {
        hide();
        // Deletion waits for the event loop, since this runs inside a pass over the sites, and
        // looks again in case names have come back meanwhile.
        return Post(this, [this] {
            if (FSite->Layout().Names().empty())
                deleteLater();
        });
    }
    TStrings captions;
    for (TDockClient* client : FSite->OpenClients())
        captions.push_back(client->Caption());
    SetCaption(Join(captions, ", "));

    // One group leaves 4 pixels at the top, as its caption moves the host; several leave 12 for
    // the grip.
    const int top = FSite->Layout().IsOneGroup() ? BorderWidth : GripHeight;
    setContentsMargins(BorderWidth, top, BorderWidth, BorderWidth);
    const bool onTop = std::ranges::any_of(FSite->OpenClients(), &TDockClient::StayOnTop);
    // Changing a window flag hides the window, so this is done only on a real change and before
    // setVisible.
    if (onTop != windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    setVisible(FSite->IsOccupied());
}

// Stops at the first form that refuses; those closed before it stay closed.
bool TDockHost::CloseQuery() {
    for (TDockClient* client : FSite->OpenClients())
        if (!client->close())
            return false;
    return true;
}

void TDockHost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawDockBorder(painter, rect());
    if (!FSite->Layout().IsOneGroup())
        painter.fillRect(width() / 2 - CornerLength, GripHeight / 2 - 1, 2 * CornerLength, 2, palette().dark());
}

// Corners reach further along the border than it is wide. In a host of 300 x 200, (2, 100) is
// Left, (10, 2) Left and Top, (150, 2) Top. In a grip, (150, 8) is already inside the border and
// has no edge, so a press there moves the window.
Qt::Edges TDockHost::EdgesAt(QPoint position) const {
    if (rect().adjusted(BorderWidth, BorderWidth, -BorderWidth, -BorderWidth).contains(position))
        return {};
    Qt::Edges edges;
    edges.setFlag(Qt::LeftEdge, position.x() < CornerLength);
    edges.setFlag(Qt::TopEdge, position.y() < CornerLength);
    edges.setFlag(Qt::RightEdge, position.x() >= width() - CornerLength);
    edges.setFlag(Qt::BottomEdge, position.y() >= height() - CornerLength);
    return edges;
}

void TDockHost::mouseMoveEvent(QMouseEvent* event) {
    setCursor(CursorFor(EdgesAt(event->pos())));
}

void TDockHost::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || FSite->geometry().contains(event->pos()))
        return;
    if (const Qt::Edges edges = EdgesAt(event->pos()))
        windowHandle()->startSystemResize(edges);
    else
        windowHandle()->startSystemMove();
}

// Hosts that have been emptied and await deletion are left out.
std::vector<TDockHost*> TDockManager::Hosts() const {
    std::vector<TDockHost*> hosts;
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

// Tool windows share one new host, while other forms get the bounds for windows of their own. A
// name without a form goes with the tools, so its place is kept for when the form is made. The
// update holds back the Refresh that Insert asks for until the names are settled.
void TDockManager::Float(const TStrings& names, const QRect& bounds) {
    auto update = Updating(*this);
    TStrings tools;
    for (const auto& name : names) {
        Remove(name);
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
    if (--FUpdateCount == 0 && FStale)
        Refresh();
}

// The count is raised during the passes, so a Refresh asked for by a handler just sets FStale and
// the loop goes round again. If FindPlace docks a form, for example, its Insert marks the state
// stale and a second pass follows. Handlers have to settle, as the loop ends with the first pass
// that asks for nothing. Without an application the state stays stale.
void TDockManager::Refresh() {
    FStale = true;
    if (FUpdateCount > 0 || !HasApplication())
        return;
    TScopedValue busy(FUpdateCount, 1);
    while (std::exchange(FStale, false))
        RefreshOnce();
}

void TDockManager::RefreshOnce() {
    // Places come first because this may create hosts, whose sites are then included in the two
    // rounds below.
    ForEachLiving(FClients, [this](TDockClient& client) { FindPlace(client); });
    // The frames come first, so that a form first shows at its final size and inside a visible window.
    ForEachLiving(FSites, [](TDockSite& site) { site.Changed.Send(); });
    ForEachLiving(FSites, [](TDockSite& site) { site.Arrange(); });
}

// Sends a form away from a site that does not accept it, then leaves it alone if it has a place.
// Forms that are closed or not tool windows become windows of their own, visible if open. An open
// tool window tries its default edge and otherwise floats in a new host.
void TDockManager::FindPlace(TDockClient& client) {
    if (TDockSite* site = client.Site(); site && !site->Accepts(client))
        site->Remove(client.DockName());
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
    // The host itself moves if the drag takes as many names as it has open forms. With tabs A and
    // B, the caption carries both and moves the window, while the tab of A carries one and tears
    // it off.
    if (site->Host() && site->OpenClients().size() == names.size())
        plan.MovingWindow = site->Host();
    plan.Floating = plan.MovingWindow ? plan.MovingWindow->geometry()
                                      : QRect(pressed - CaptionGrip, client->FloatingBounds().size());
    // Docking is on if exactly one of AutoDragDocking and Ctrl holds. The names are copied, as the
    // plan outlives this call.
    plan.TargetAt = [names, mayDock = client->Dockable(), moving = plan.MovingWindow](QPoint position,
                                                                                       Qt::KeyboardModifiers keys) {
        const bool docks = mayDock && DockManager().AutoDragDocking != keys.testFlag(Qt::ControlModifier);
        return docks ? TargetAt(position, names, moving) : TDockDropTarget();
    };
    plan.Float = [names](const QRect& bounds) { DockManager().Float(names, bounds); };
    // Looks the form up by name again, since it may be gone by the time of the drop.
    plan.Dropped = [current] {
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

// The current form decides for the whole group, so forms that differed end up alike.
void TDockManager::TogglePin(const TStrings& names, std::string_view current) {
    if (TDockClient* client = FindClient(current); client && client->Site())
        SetAutoHidden(names, !client->IsAutoHidden());
}

// Show may run handlers that change the docks, so BeginDrag looks the form and its site up afresh.
void TDockManager::PressCaption(const TStrings& names, const std::string& current, QPoint pressed) {
    if (TDockClient* client = FindClient(current)) {
        client->Show();
        BeginDrag(names, current, pressed);
    }
}

void TDockManager::PressTab(const std::string& name, QPoint pressed) {
    TDockClient* client = FindClient(name);
    if (!client)
        return;
    client->Show();
    // Other forms are just shown by a press on their tab.
    if (client->IsToolWindow())
        BeginDrag({client->DockName()}, client->DockName(), pressed);
}

// Without a default edge the form docks at the right. If it cannot be docked it stays where it is
// and is merely shown.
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
