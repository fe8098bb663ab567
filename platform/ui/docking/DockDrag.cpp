#include "ui/docking/DockDrag.h"

#include <QMouseEvent>
#include <QRubberBand>

#include "ui/Application.h"
#include "ui/docking/DockArea.h"
#include "ui/docking/DockHost.h"
#include "ui/docking/DockManager.h"

inline namespace tessel {
namespace {

/// Captions and tab rows count as the middle of their group.
constexpr int ChromeHeight = 26;
constexpr QPoint CaptionGrip{60, 14};

struct TDropTarget {
    /// The widget to show the preview in, and the preview in its coordinates.
    QPointer<QWidget> Widget;
    QRect Preview;
    std::function<void(const TStrings&)> Drop;
};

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

class TDockDrag : public QObject, public virtual TObject {
public:
    TDockDrag(const TStrings& names, const std::string& current, QPoint pressed)
        : QObject(&Application()), FNames(names), FCurrent(current), FPressed(pressed) {
        TDockClient* client = DockManager().FindClient(current);
        TDockSite* site = client->Site();
        FMayDock = client->Dockable();
        if (site->Host() && site->OpenClients().size() == names.size())
            FMovingHost = site->Host();
        FFloating =
            FMovingHost ? FMovingHost->geometry() : QRect(pressed - CaptionGrip, client->FloatingBounds().size());
        Application().installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->buttons() & Qt::LeftButton)
                MoveTo(mouse->globalPosition().toPoint(), mouse->modifiers());
            else
                End();  // The release went elsewhere.
        } else if (event->type() == QEvent::MouseButtonRelease) {
            if (FStarted)
                Post(this, [this] { Drop(); });  // Qt must first finish with the widget under the mouse.
            End();
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            if (FMovingHost)
                FMovingHost->setGeometry(FFloating);
            End();
            return true;
        }
        return false;
    }

private:
    void MoveTo(QPoint position, Qt::KeyboardModifiers modifiers) {
        FOffset = position - FPressed;
        FStarted = FStarted || FOffset.manhattanLength() >= QApplication::startDragDistance();
        if (!FStarted)
            return;
        if (FMovingHost)
            FMovingHost->move(FFloating.topLeft() + FOffset);
        const bool docks = FMayDock && DockManager().AutoDragDocking != modifiers.testFlag(Qt::ControlModifier);
        FTarget = docks ? TargetAt(position) : TDropTarget();
        if (FTarget.Widget)
            ShowPreview(FTarget.Widget, FTarget.Preview);
        else if (FMovingHost)
            delete FPreview;
        else
            ShowPreview(nullptr, FFloating.translated(FOffset));
    }

    /// Inside a window it can be translucent without a compositor.
    void ShowPreview(QWidget* widget, QRect bounds) {
        QWidget* window = widget ? widget->window() : nullptr;
        if (widget)
            bounds.moveTopLeft(widget->mapTo(window, bounds.topLeft()));
        if (FPreview && FPreview->parentWidget() != window)
            delete FPreview;
        if (!FPreview)
            FPreview = Named<QRubberBand>("DockPreview", QRubberBand::Rectangle, window);
        FPreview->setGeometry(bounds);
        FPreview->show();
    }

    QWidget* WindowAt(QPoint position) const {
        QWidget* found = nullptr;
        auto height = [](QWidget* window) {
            return dynamic_cast<TDockHost*>(window) ? 2 : window != Application().MainForm();
        };
        for (TDockSite* site : DockManager().Sites())
            if (QWidget* window = site->window();
                window != FMovingHost && window->isVisible() && !window->isMinimized())
                if (window->geometry().contains(position) && (!found || height(window) > height(found)))
                    found = window;
        return found;
    }

    TDropTarget TargetAt(QPoint position) const {
        QWidget* window = WindowAt(position);
        TDropTarget atEdge, inGroup;
        for (TDockSite* site : DockManager().Sites()) {
            if (site->window() != window)
                continue;
            auto* area = static_cast<TDockArea*>(site->Area());
            // An editor window that fills the main window leaves the edges to that.
            if (area && area->isVisible() && (!atEdge.Widget || area->isAncestorOf(atEdge.Widget)))
                if (auto edge = area->EdgeAt(area->mapFromGlobal(position)))
                    atEdge = {area, area->PreviewBounds(*edge), [=](auto& names) { area->Dock(names, *edge); }};
            if (!inGroup.Widget && site->isVisible() && !site->IsWorkArea())
                inGroup = TargetIn(*site, site->mapFromGlobal(position));
        }
        return inGroup.Widget ? inGroup : atEdge;
    }

    TDropTarget TargetIn(TDockSite& site, QPoint position) const {
        for (const auto& group : site.Groups()) {
            if (!group.Bounds.contains(position))
                continue;
            auto stays = std::ranges::find_if(group.Names, [this](auto& name) { return IndexText(name, FNames) < 0; });
            if (stays == group.Names.end())
                return {&site, group.Bounds, [](auto&) {}};
            if (TDockClient* other = DockManager().FindClient(*stays); !other || !other->Dockable())
                return {};
            const TDockSide side = SideAt(group, position);
            QRect room = group.Bounds;
            const int half = (side == TDockSide::Left || side == TDockSide::Right ? room.width() : room.height()) / 2;
            return {&site, CutOff(room, side, half),
                    [&site, side, anchor = *stays](auto& names) { site.Insert(names, side, anchor); }};
        }
        return {};
    }

    void Drop() {
        if (FTarget.Widget)
            FTarget.Drop(FNames);
        else if (!FMovingHost)
            DockManager().Float(FNames, FFloating.translated(FOffset));
        if (TDockClient* client = DockManager().FindClient(FCurrent))
            client->Show();
    }

    void End() {
        Application().removeEventFilter(this);
        delete FPreview;
        Post(this, [this] { deleteLater(); });
    }

    TStrings FNames;
    std::string FCurrent;
    QPoint FPressed, FOffset;
    /// Where the forms would float if the mouse had not moved.
    QRect FFloating;
    /// A host that holds nothing else follows the mouse itself.
    QPointer<TDockHost> FMovingHost;
    QPointer<QRubberBand> FPreview;
    TDropTarget FTarget;
    bool FMayDock = false;
    bool FStarted = false;
};

}  // namespace

void BeginDockDrag(const TStrings& names, const std::string& current, QPoint pressed) {
    if (TDockClient* client = DockManager().FindClient(current); client && client->Site())
        new TDockDrag(names, current, pressed);
}

}  // namespace tessel
