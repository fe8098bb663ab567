/*
 * Holds a form's own side of docking: its name, whether it is open, and where it floats. Where it
 * sits is not stored here; Site asks the dock manager by name each time, so the name ties form and
 * layout together. Showing or hiding the form from outside changes FOpen and has the manager
 * refresh, while Place, under FPlacing, changes only the widget's parent and visibility. The
 * constructor enters the form in the manager's list and the destructor takes it out.
 */
#include "ui/docking/DockClient.h"

#include "base/Format.h"
#include "base/Scope.h"
#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/docking/DockHost.h"
#include "ui/docking/DockManager.h"

inline namespace tessel {
namespace {

constexpr QSize UsualToolSize{280, 320};

// Gives a form a key before it has a name of its own. The counter never goes back, so a number is
// not used twice in one run.
std::string UnusedName() {
    static int count = 0;
    return Format("Unnamed Window %d", ++count);
}

/// The outermost area of the main form, or null.
IDockArea* MainArea() {
    // Areas can nest, so a later one replaces the find only if it contains it. Several panels of
    // one area do no harm, as a widget is not its own ancestor.
    IDockArea* outermost = nullptr;
    for (TDockSite* site : DockManager().Sites())
        if (IDockArea* area = site->Area(); area && area->Widget().window() == Application().MainForm())
            if (!outermost || area->Widget().isAncestorOf(&outermost->Widget()))
                outermost = area;
    return outermost;
}

}  // namespace

TDockClient::TDockClient(TKind kind, std::string_view caption, QObject* owner)
    : TForm(caption), FKind(kind), FOwner(owner), FDockName(UnusedName()) {
    if (IsToolWindow())
        resize(UsualToolSize);
    if (owner)
        Connect(owner, &QObject::destroyed, this, [this] { delete this; });
    DockManager().FClients.push_back(this);
}

TDockClient::~TDockClient() {
    Expire();
    // Must come before Refresh, so that the manager's list no longer holds the dying form.
    std::erase(DockManager().FClients, this);
    // A made-up name is of no use to a later form, so its place goes too. The place of a given
    // name stays for the next form that takes the name.
    if (!FNamed)
        DockManager().Remove(FDockName);
    if (FOpen)
        DockManager().Refresh();
}

void TDockClient::SetDockName(std::string_view name) {
    if (name.empty() || name == FDockName)
        return;
    // The newcomer wins a name in use. The other form gets a made-up one and counts as unnamed
    // again, because the nested call has just set FNamed.
    if (TDockClient* other = DockManager().FindClient(name); other && other != this) {
        other->SetDockName(UnusedName());
        other->FNamed = false;
    }
    if (TDockSite* site = Site()) {
        // Clears the place kept for the new name, or the layouts would hold it twice after Rename.
        // When only the case changes, that place is the form's own and must stay.
        if (!SameText(name, FDockName))
            DockManager().Remove(name);
        site->Rename(FDockName, name);
    }
    FDockName = name;
    FNamed = true;
    if (FOpen)
        DockManager().Refresh();
}

void TDockClient::setVisible(bool open) {
    // Place is moving the widget, so this is no request to open or close the form, and FOpen must
    // not change.
    if (FPlacing)
        return TForm::setVisible(open);
    if (open == FOpen)
        return;
    if (open)
        Opening();
    // Set before Refresh, so that the manager sees the new state, and after Opening, which still
    // finds the form closed.
    FOpen = open;
    DockManager().Refresh();
    Guarded([this] { OpenChanged.Send(); });
}

void TDockClient::Reveal() {
    // Read before show(), which may change it. The site is looked up only afterwards, since
    // opening can give the form a place.
    const bool showing = isVisible();
    show();
    TDockSite* site = Site();
    if (site)
        site->Select(*this, showing);
    if (site && site->Area() && IsAutoHidden())
        site->Area()->SlideOut(*this);
    // Clears only the minimized flag, so a maximized window comes back maximized.
    window()->setWindowState(window()->windowState() & ~Qt::WindowMinimized);
    if (!window()->isActiveWindow())
        window()->raise();
}

void TDockClient::Show() {
    Reveal();
    window()->activateWindow();
    if (ContainsFocus(this))
        return;
    QWidget* target = focusWidget();
    // With no last focused child, takes the first in the Tab chain that is enabled and not hidden
    // within the form. The walk ends when the chain returns to the form. A focus proxy goes before
    // either choice.
    for (QWidget* next = nextInFocusChain(); !target && next != this; next = next->nextInFocusChain())
        if (isAncestorOf(next) && next->focusPolicy() & Qt::TabFocus && next->isEnabled() && next->isVisibleTo(this))
            target = next;
    (target && !focusProxy() ? target : this)->setFocus();
}

TDockSite* TDockClient::Site() const {
    return DockManager().SiteOf(FDockName);
}

// A site without a host is a panel of an area, so even a single form there is docked. In a
// floating host it takes a second name in the layout.
bool TDockClient::IsDocked() const {
    TDockSite* site = Site();
    return site && (!site->Host() || site->Layout().Names().size() > 1);
}

void TDockClient::Dock(TDockSite& site, TDockSide side, const TDockClient* beside) {
    // Must be read before Insert, after which the form is no longer floating and its place on the
    // screen is lost.
    FFloatingBounds = FloatingBounds();
    site.Insert({FDockName}, side, beside ? beside->FDockName : "");
}

bool TDockClient::DockInMainWindow(TDockEdge edge) {
    IDockArea* area = FDockable ? MainArea() : nullptr;
    if (area)
        area->Dock({FDockName}, edge);
    return area;
}

void TDockClient::Undock() {
    if (IsDocked() || (IsToolWindow() && !Site()))
        DockManager().Float({FDockName}, FloatingBounds());
}

// Tries the floating host, then the form's own window, then the remembered bounds. Failing these,
// it takes the present size, at least the minimum hint, where the form is visible or else centred
// on the main form. A maximized window gives its normal geometry, so that it can be restored.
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

// A docked form only remembers the bounds, for when it next floats.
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

void TDockClient::SetDockable(bool dockable) {
    FDockable = dockable;
    if (!dockable && IsDocked())
        Undock();
}

void TDockClient::SetStayOnTop(bool on) {
    if (std::exchange(FStayOnTop, on) != on)
        DockManager().Refresh();
}

bool TDockClient::event(QEvent* event) {
    // A handler may destroy the form, for instance on closing, and then no member may be touched.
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

void TDockClient::Place(QWidget* parent, bool visible) {
    // setParent hides the widget through setVisible, which without this flag would count as
    // closing the form.
    TScopedValue placing(FPlacing, true);
    if (parentWidget() != parent) {
        // Leaving the old parent takes the focus away, so it is noted first and given back once
        // the widget is visible again.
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

}  // namespace tessel
