// Moving and sizing with the mouse on the design surface, and the designer hints that go with it; the drag of a part
// of the selected component that its selection editors took, such as a bar's item, onto another component.

#include <QMimeData>
#include <QToolTip>
#include <algorithm>

#include "base/Scope.h"
#include "form-designer/surface/DesignSurface.h"
#include "form-designer/surface/SurfaceQt.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/SelectionClick.h"

namespace design {

// Moving and sizing with the mouse: the widgets follow at once, the properties are written once at the end, so that
// the whole drag is one change.

void TDesignSurface::BeginDrag(std::vector<int> indexes) {
    FDragged.clear();
    FDelta = {};
    for (int index : indexes) {
        const TSurfaceItem& item = FLayout.Items()[index];
        QWidget* widget = item.Component->GetWidget();
        // The class library names each control's widget after its component.
        if (!widget && FForm && item.Control)
            widget = FForm->findChild<QWidget*>(QString::fromStdString(item.Component->GetName()));
        FDragged.push_back({index, item.Local, widget, widget ? widget->geometry() : QRect()});
    }
    if (!FDragged.empty())
        FSized = FDragged.front().Local;
}

void TDesignSurface::DragTo(TPoint point) {
    FCurrent = point;
    if (FDragged.empty())
        return;
    const TPoint raw{point.X - FPress.X, point.Y - FPress.Y};
    // The control under the mouse keeps to the grid; the others keep their distance to it.
    const auto pressed = std::ranges::find(FDragged, FPressed, &TDragged::Index);
    const TRect& lead = pressed == FDragged.end() ? FDragged.front().Local : pressed->Local;
    if (FMode == TMode::Moving) {
        const TPoint snapped = Snapped(0, {lead.Left + raw.X, lead.Top + raw.Y});
        FDelta = {snapped.X - lead.Left, snapped.Y - lead.Top};
        FGuides.clear();
        const int leadIndex = pressed == FDragged.end() ? FDragged.front().Index : pressed->Index;
        const TSurfaceItem& leader = FLayout.Items()[leadIndex];
        if (SurfaceGrid().Guidelines && leader.Control) {
            // An edge near one of a control beside it takes that edge in place of the grid.
            std::vector<int> moving;
            for (const TDragged& each : FDragged)
                moving.push_back(each.Index);
            const TRect& at = leader.Bounds;
            const TGuided guided =
                Guide(FLayout, leader.Parent, {at.Left + raw.X, at.Top + raw.Y, at.Width, at.Height}, moving);
            if (guided.ShiftX)
                FDelta.X = raw.X + *guided.ShiftX;
            if (guided.ShiftY)
                FDelta.Y = raw.Y + *guided.ShiftY;
            // The lines show every edge it shares where it lies now, on either axis.
            FGuides = Guide(FLayout, leader.Parent, {at.Left + FDelta.X, at.Top + FDelta.Y, at.Width, at.Height},
                            moving, 0)
                          .Lines;
        }
        for (const TDragged& each : FDragged)
            if (each.Widget)
                each.Widget->move(each.WidgetGeometry.topLeft() + QPoint(FDelta.X, FDelta.Y));
        // The dots come back where the controls were, and go where they are now.
        FGridStale = true;
    } else {
        const TDragged& sized = FDragged.front();
        FSized = Resized(sized.Local, FHandle, raw, SurfaceGrid());
        if (sized.Widget)
            sized.Widget->setGeometry(sized.WidgetGeometry.adjusted(
                FSized.Left - sized.Local.Left, FSized.Top - sized.Local.Top,
                FSized.Left + FSized.Width - sized.Local.Left - sized.Local.Width,
                FSized.Top + FSized.Height - sized.Local.Top - sized.Local.Height));
        FGridStale = true;
    }
    UpdateHint(point);
    Overlay()->update();
}

void TDesignSurface::UpdateHint(TPoint point) {
    if (!SurfaceHints().Show)
        return HideHint();
    std::string text;
    int hinted = -1;
    if (FMode == TMode::Moving || FMode == TMode::Sizing) {
        if (FDragged.empty())
            return HideHint();
        const auto pressed = std::ranges::find(FDragged, FPressed, &TDragged::Index);
        const TRect& lead = pressed == FDragged.end() ? FDragged.front().Local : pressed->Local;
        text = FMode == TMode::Sizing ? DragHint(FSized, true)
                                      : DragHint({lead.Left + FDelta.X, lead.Top + FDelta.Y, 0, 0}, false);
    } else {
        hinted = Layout().HitTest(point);
        if (hinted <= 0)
            return HideHint();
        text = DesignerHint(FLayout.Items()[hinted], SurfaceHints().Extended);
        // The hint stays where it came up while the mouse goes over the same component.
        if (hinted == FHinted && QToolTip::isVisible() && QToolTip::text().toStdString() == text)
            return;
    }
    FHinted = hinted;
    const QPoint at = Overlay()->mapToGlobal(QPoint(point.X, point.Y) + QPoint(12, 16));
    QToolTip::showText(at, QString::fromStdString(text), Overlay());
}

void TDesignSurface::HideHint() {
    if (std::exchange(FHinted, -1) >= 0 || QToolTip::isVisible())
        QToolTip::hideText();
}

void TDesignSurface::EndDrag() {
    const TMode mode = std::exchange(FMode, TMode::None);
    std::vector<TDragged> dragged = std::exchange(FDragged, {});
    FGuides.clear();
    HideHint();
    TFinally invalidate([this] { Invalidate(); });
    bool changed = false;
    const auto write = [&](const TDragged& each, std::string_view property, int from, int to) {
        if (from == to)
            return;
        FLayout.Items()[each.Index].Component->SetPropValue(property, std::to_string(to));
        changed = true;
    };
    std::vector<int> moving;
    for (const TDragged& each : dragged)
        moving.push_back(each.Index);
    try {
        if (mode == TMode::Moving && MoveOntoOtherParent(dragged))
            return;
        for (const TDragged& each : dragged) {
            const TSurfaceItem& item = FLayout.Items()[each.Index];
            if (!item.Control) {
                // A box goes where it was dropped, or beside another that lies there; one that showed where there was
                // room gets the place it was moved to, both halves of it.
                if (mode != TMode::Moving || (FDelta == TPoint{} && item.Placed))
                    continue;
                const TPoint to = FLayout.FreeNonVisualPlace(
                    each.Index, {each.Local.Left + FDelta.X, each.Local.Top + FDelta.Y}, moving, SurfaceGrid());
                write(each, "Left", item.Placed ? each.Local.Left : -1, to.X);
                write(each, "Top", item.Placed ? each.Local.Top : -1, to.Y);
                continue;
            }
            if (mode == TMode::Moving) {
                write(each, "Left", each.Local.Left, each.Local.Left + FDelta.X);
                write(each, "Top", each.Local.Top, each.Local.Top + FDelta.Y);
                continue;
            }
            // The size goes first: a control that keeps a size of its own, as a label as large as its text, keeps the
            // edge opposite the handle where it was, where it wandered by the drag of its left or top handle.
            const Ref<IDesignComponent> component = item.Component;
            write(each, "Width", each.Local.Width, FSized.Width);
            write(each, "Height", each.Local.Height, FSized.Height);
            const int right = each.Local.Left + each.Local.Width, bottom = each.Local.Top + each.Local.Height;
            const int width = ReadInt(*component, "Width").value_or(FSized.Width);
            const int height = ReadInt(*component, "Height").value_or(FSized.Height);
            write(each, "Left", each.Local.Left,
                  MovesLeftEdge(FHandle) && FSized.Left < right ? right - width : FSized.Left);
            write(each, "Top", each.Local.Top,
                  MovesTopEdge(FHandle) && FSized.Top < bottom ? bottom - height : FSized.Top);
        }
    } catch (...) {
        // What the component refused goes back where it was; what it took stays, and can be undone.
        for (const TDragged& each : dragged)
            if (each.Widget)
                each.Widget->setGeometry(each.WidgetGeometry);
        if (changed)
            FDesigner->Modified();
        throw;
    }
    if (changed)
        FDesigner->Modified();
}

bool TDesignSurface::MoveOntoOtherParent(const std::vector<TDragged>& dragged) {
    if (dragged.empty())
        return false;
    const auto& items = FLayout.Items();
    std::vector<int> moving;
    TDesignSelection controls;
    const int parent = items[dragged.front().Index].Parent;
    for (const TDragged& each : dragged) {
        const TSurfaceItem& item = items[each.Index];
        if (!item.Control || !item.Movable || item.Parent != parent)
            return false;
        moving.push_back(each.Index);
        controls.push_back(item.Component);
    }
    const int target = FLayout.DropContainerAt(FCurrent, moving);
    if (target < 0 || target == parent || !FDesigner->CanReparent(controls, items[target].Component))
        return false;
    // The control under the mouse keeps to the grid of its new parent; the others keep their distance to it.
    const TPoint origin = FLayout.ClientOrigin(target);
    const TSurfaceItem& lead = items[std::ranges::find(moving, FPressed) != moving.end() ? FPressed : moving.front()];
    const TPoint wanted{lead.Bounds.Left + FDelta.X - origin.X, lead.Bounds.Top + FDelta.Y - origin.Y};
    const TPoint snapped = Snapped(target, wanted);
    const TPoint shift{snapped.X - wanted.X, snapped.Y - wanted.Y};
    // Their places are written in the new parent's terms before they go there, so that the move is one change.
    for (const TDragged& each : dragged) {
        const TSurfaceItem& item = items[each.Index];
        item.Component->SetPropValue("Left", std::to_string(item.Bounds.Left + FDelta.X - origin.X + shift.X));
        item.Component->SetPropValue("Top", std::to_string(item.Bounds.Top + FDelta.Y - origin.Y + shift.Y));
    }
    FDesigner->Reparent(controls, items[target].Component);
    return true;
}

bool TDesignSurface::PackageDrag(const QMimeData& data, TPoint point, bool drop) {
    const auto& layout = Layout();
    const int index = layout.HitTest(point);
    if (index < 0)
        return false;
    const TSurfaceItem& target = layout.Items()[size_t(index)];
    const int x = point.X - target.Bounds.Left, y = point.Y - target.Bounds.Top;
    const auto dragObject = FindDragObject(FDesigner, target.Component, x, y, data);
    if (!dragObject)
        return false;
    if (drop)
        dragObject->DragDrop(FDesigner, target.Component, x, y, data);
    return true;
}

void TDesignSurface::PressPart(TPoint origin) {
    FPartOrigin = origin;
    FMode = TMode::PartPending;
}

void TDesignSurface::DragPartTo(TPoint point) {
    if (FMode == TMode::PartPending) {
        if (std::abs(point.X - FPress.X) + std::abs(point.Y - FPress.Y) < DragThreshold || Locked())
            return;
        // Asked once the mouse has moved, so that a plain click on the part only takes it.
        FPartDrag = SelectionDragData(FDesigner, FPress.X - FPartOrigin.X, FPress.Y - FPartOrigin.Y);
        if (!FPartDrag) {
            FMode = TMode::None;
            return;
        }
        FMode = TMode::PartDragging;
    }
    FCurrent = point;
    const Qt::CursorShape shape = PackageDrag(*FPartDrag, point, false) ? Qt::DragMoveCursor : Qt::ForbiddenCursor;
    if (Overlay()->cursor().shape() != shape)
        Overlay()->setCursor(shape);
}

void TDesignSurface::DropPart() {
    const std::unique_ptr<QMimeData> data = std::move(FPartDrag);
    Overlay()->setCursor(Qt::ArrowCursor);
    if (data)
        PackageDrag(*data, FCurrent, true);
}

void TDesignSurface::CancelDrag() {
    FPartDrag.reset();
    for (const TDragged& each : FDragged)
        if (each.Widget)
            each.Widget->setGeometry(each.WidgetGeometry);
    FDragged.clear();
    FGuides.clear();
    FGridStale = true;
    HideHint();
    FMode = TMode::None;
    Overlay()->update();
}

}  // namespace design
