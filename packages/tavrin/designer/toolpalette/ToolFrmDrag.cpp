// Dragging a palette item out of a palette control.

#include <QDrag>
#include <QDropEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <vector>

#include "base/Errors.h"
#include "controls/CategoryButtons.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/toolpalette/ToolFrm.h"

namespace tavrin {
namespace {

/// Lets an acceptor's window take part in one drag of an item that knows how to be dropped on it.
class TDragAcceptorDropTarget : public QObject {
public:
    TDragAcceptorDropTarget(QWidget& window, Ref<IOTAPaletteDragAcceptor> acceptor, Ref<IOTAPaletteDragDropOp> op)
        : QObject(),
          FWindow(&window),
          FHadDrops(window.acceptDrops()),
          FDragAcceptor(std::move(acceptor)),
          FDraggedItem(std::move(op)) {
        window.setAcceptDrops(true);
        window.installEventFilter(this);
    }
    ~TDragAcceptorDropTarget() override {
        if (FWindow) {
            FWindow->removeEventFilter(this);
            FWindow->setAcceptDrops(FHadDrops);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != FWindow)
            return false;
        switch (event->type()) {
            case QEvent::DragEnter: return Over(*static_cast<QDropEvent*>(event), TPaletteDragState::Enter);
            case QEvent::DragMove: return Over(*static_cast<QDropEvent*>(event), TPaletteDragState::Move);
            case QEvent::DragLeave: {
                bool accept = false;
                Guarded([&] { FDraggedItem->DragOver(FDragAcceptor, 0, 0, TPaletteDragState::Leave, accept); });
                return true;
            }
            case QEvent::Drop: {
                auto& drop = *static_cast<QDropEvent*>(event);
                const QPoint point = drop.position().toPoint();
                drop.setDropAction(Qt::CopyAction);
                drop.setAccepted(Guarded([&] { FDraggedItem->DragDrop(FDragAcceptor, point.x(), point.y()); }));
                return true;
            }
            default: return false;
        }
    }

private:
    bool Over(QDropEvent& event, TPaletteDragState state) {
        bool accept = false;
        const QPoint point = event.position().toPoint();
        Guarded([&] { FDraggedItem->DragOver(FDragAcceptor, point.x(), point.y(), state, accept); });
        event.setDropAction(Qt::CopyAction);
        // A window that refuses the entering drag hears no more of it, yet the item may take a place further on:
        // the entry is always taken, and the move that follows it at once shows whether a drop may happen here.
        event.setAccepted(accept || state == TPaletteDragState::Enter);
        return true;
    }
    /// Nothing that the item throws reaches the drag loop: it counts as a refusal.
    template <class F>
    static bool Guarded(F call) {
        try {
            call();
            return true;
        } catch (...) {
            return false;
        }
    }

    QPointer<QWidget> FWindow;
    bool FHadDrops;
    Ref<IOTAPaletteDragAcceptor> FDragAcceptor;
    Ref<IOTAPaletteDragDropOp> FDraggedItem;
};

/// The item's small icon, for items that paint one; else nothing.
QPixmap DragIcon(const Ref<IOTABasePaletteItem>& item) {
    auto icon = Supports<INTAPalettePaintIcon>(item);
    if (!icon)
        return {};
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    icon->Paint(painter, 0, 0, 0);
    return pixmap;
}

}  // namespace

TPaletteDragTargets::TPaletteDragTargets(const Ref<IOTABasePaletteItem>& item, QWidget& control)
    : FControl(&control), FControlHadDrops(control.acceptDrops()) {
    // The source control sees the drag through its own drag events: the palette moves its buttons so.
    control.setAcceptDrops(true);
    auto op = Supports<IOTAPaletteDragDropOp>(item);
    auto services = Service<IOTAPaletteServices>();
    if (!op || !services)
        return;
    for (const auto& acceptor : services->GetDragAcceptors())
        if (QWidget* window = acceptor->GetHandle())
            FTargets.push_back(std::make_unique<TDragAcceptorDropTarget>(*window, acceptor, op));
}

TPaletteDragTargets::~TPaletteDragTargets() {
    FTargets.clear();
    if (FControl)
        FControl->setAcceptDrops(FControlHadDrops);
}

bool TToolForm::BeginOleDrag(TCategoryButtons* buttons, const Ref<IOTABasePaletteItem>& item, QWidget* control) {
    const Ref<IOTABasePaletteItem> held = item;
    if (!control || !held)
        return false;
    const TPaletteDragTargets targets(held, *control);
    auto* drag = new QDrag(control);
    drag->setMimeData(new TPaletteControlDataObject(held, *control));
    QPixmap image;
    if (buttons && buttons->DragButton()) {
        const QRect rect = buttons->ButtonRect(*buttons->DragButton());
        image = buttons->viewport()->grab(rect);
        drag->setHotSpot(buttons->viewport()->mapFromGlobal(QCursor::pos()) - rect.topLeft());
    } else {
        image = DragIcon(held);
    }
    if (!image.isNull())
        drag->setPixmap(image);
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    auto* target = qobject_cast<QWidget*>(drag->target());
    drag->deleteLater();
    return action != Qt::IgnoreAction && target && target != control && !control->isAncestorOf(target);
}

void TToolForm::BeginOleDrag() {
    TButtonItem* button = FPalette->DragButton();
    if (!button)
        return;
    const auto item = Supports<IOTABasePaletteItem>(button->Data);
    const bool droppedElsewhere = BeginOleDrag(FPalette, item, FPalette);
    FPalette->ClearDragButton();
    // The press that began the drag picked the tool; the drop placed it, and the next click on the form selects
    // again, unless the tool was picked with Shift to stay for several drops.
    if (droppedElsewhere && !FToolLocked && FPalServices && FPalServices->GetSelectedTool() == item)
        FPalServices->SetSelectedTool(nullptr);
}

}  // namespace tavrin
