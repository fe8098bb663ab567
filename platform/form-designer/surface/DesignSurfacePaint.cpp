// What the design surface draws over the form: the grid, non-visual components, handles and the rubber band.

#include <QPainter>
#include <algorithm>

#include "base/Scope.h"
#include "form-designer/surface/DesignSurface.h"
#include "form-designer/surface/SurfaceQt.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"

namespace design {

// Painting

TRect TDesignSurface::Shown(int index) const {
    // The layout keeps the bounds from before the drag, and the drag is added here on the way to
    // the screen. Whatever draws or masks an item has to ask this method, or it would show the
    // item at its old place until the drop.
    TRect bounds = FLayout.Items()[index].Bounds;
    const auto dragged = std::ranges::find(FDragged, index, &TDragged::Index);
    if (dragged == FDragged.end())
        return bounds;
    if (FMode == TMode::Moving) {
        bounds.Left += FDelta.X;
        bounds.Top += FDelta.Y;
    } else if (FMode == TMode::Sizing) {
        // FSized is in the parent's coordinates, as Local is, so the bounds less Local give the
        // parent's origin on the surface. With Bounds.Left 110, Local.Left 10 and FSized.Left 14
        // the item shows at 100 + 14 = 114.
        bounds = {bounds.Left - dragged->Local.Left + FSized.Left, bounds.Top - dragged->Local.Top + FSized.Top,
                  FSized.Width, FSized.Height};
    }
    return bounds;
}

void TDesignSurface::Paint(QPainter& painter) {
    if (Layout().Empty())
        return;
    // The order is the stacking: the grid lies lowest, then the boxes, the handles, the guide
    // lines and at last the band.
    if (SurfaceGrid().Show)
        PaintGrid(painter);
    const auto& items = FLayout.Items();
    // PaintNonVisual sets no pen of its own and draws its outline and text with this one, so it
    // has to be set after the grid, which leaves its own pen behind.
    painter.setPen(palette().color(QPalette::WindowText));
    for (int index = 1; index < static_cast<int>(items.size()); ++index)
        if (!items[index].Control) {
            // A copy, since icon, outline and caption all follow from Bounds, and the layout
            // itself must not move during a drag.
            TSurfaceItem shown = items[index];
            shown.Bounds = Shown(index);
            PaintNonVisual(painter, shown);
        }
    PaintSelection(painter);
    if (!FGuides.empty()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        for (const TGuideline& line : FGuides)
            if (line.Vertical)
                painter.drawLine(line.Position, line.From, line.Position, line.To);
            else
                painter.drawLine(line.From, line.Position, line.To, line.Position);
    }
    if (FMode == TMode::Banding || FMode == TMode::Placing) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(ToQt(RectBetween(FPress, FCurrent)));
    }
}

/// The box shows the class's palette icon, as the palette paints it; without a palette that has one, the first
/// letters of the class's name.
void TDesignSurface::PaintNonVisual(QPainter& painter, const TSurfaceItem& item) {
    const TNonVisualFace face = NonVisualFace(item, SurfaceShowsCaptions());
    const QRect box = ToQt(item.Bounds);
    painter.fillRect(box, palette().color(QPalette::Button));
    // A one-pixel outline reaches one pixel past the rectangle given to drawRect, so it is drawn a
    // pixel smaller to stay inside the box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    bool painted = false;
    if (const auto icon = Service<IComponentIconPainter>()) {
        painter.save();
        // The clip must end with this block, also when the icon painter throws: the caption lies
        // below the box and would be cut away.
        TFinally restore([&painter] { painter.restore(); });
        painter.setClipRect(box.adjusted(1, 1, -1, -1), Qt::IntersectClip);
        painted = icon->PaintComponentIcon(painter, face.IconClass, face.IconAt.X, face.IconAt.Y, NonVisualIconSize);
    }
    if (!painted)
        painter.drawText(box, Qt::AlignCenter, QString::fromStdString(face.Abbreviation));
    if (face.Caption.empty())
        return;
    const QString caption = QString::fromStdString(face.Caption);
    const QFontMetrics metrics = painter.fontMetrics();
    const int width = metrics.horizontalAdvance(caption);
    // Centred under the box, but never past the surface's left edge, where a box near it would lose its name's start.
    const QRect under(std::max(0, box.center().x() - width / 2), box.bottom() + 2, width + 1, metrics.height());
    painter.drawText(under, Qt::AlignHCenter | Qt::AlignTop, caption);
}

void TDesignSurface::PaintGrid(QPainter& painter) {
    // The dots are kept between paints, as testing them against the covering controls is the
    // costly part. Whatever changes the grid, the layout or what a drag shows has to set
    // FGridStale, or old dots stay.
    if (std::exchange(FGridStale, false)) {
        const TGrid& grid = SurfaceGrid();
        const auto& items = FLayout.Items();
        FGridDots.clear();
        std::vector<std::vector<int>> controls(items.size());
        for (int child = 1; child < static_cast<int>(items.size()); ++child)
            if (items[child].Control && items[child].Parent >= 0)
                controls[items[child].Parent].push_back(child);
        for (int container = 0; container < static_cast<int>(items.size()); ++container) {
            if (!items[container].Container)
                continue;
            // From the client area's corner: not over a form's menu bar.
            const TPoint origin = FLayout.ClientOrigin(container);
            const TRect& box = items[container].Bounds;
            // The height loses what the menu bar takes, so the bottom edge stays: a box 220 high
            // at 0 whose client area starts at 20 gives 200.
            const QRect bounds(origin.X, origin.Y, box.Width, box.Height - (origin.Y - box.Top));
            // Dots lie on the container itself, not on the controls it holds where they are shown now (a drag
            // uncovers where a control was), nor under a control that lies in front of it or of what holds it.
            std::vector<QRect> covered;
            for (int child : controls[container])
                covered.push_back(ToQt(Shown(child)));
            // The climb ends at the root, which has no siblings.
            for (int below = container; below > 0; below = items[below].Parent)
                for (int sibling : controls[items[below].Parent])
                    if (items[sibling].Stacking > items[below].Stacking)
                        covered.push_back(ToQt(Shown(sibling)));
            for (int y = bounds.top(); y <= bounds.bottom(); y += grid.Y)
                for (int x = bounds.left(); x <= bounds.right(); x += grid.X)
                    if (std::ranges::none_of(covered, [&](const QRect& rect) { return rect.contains(x, y); }))
                        FGridDots.emplace_back(x, y);
        }
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawPoints(FGridDots.data(), static_cast<int>(FGridDots.size()));
}

void TDesignSurface::PaintSelection(QPainter& painter) {
    std::vector<int> selected = SelectedIndexes();
    // The root is item 0 and gets no handles.
    std::erase(selected, 0);
    if (selected.empty())
        return;
    // Highlighted handles mark a single selection on an unlocked surface; several items or a
    // locked surface show the grey ones.
    const bool active = selected.size() == 1 && !Locked();
    const QColor color = active ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
    for (int index : selected) {
        const TRect bounds = Shown(index);
        const auto dragged = std::ranges::find(FDragged, index, &TDragged::Index);
        if (dragged != FDragged.end()) {
            // A non-visual box was already painted at its dragged place, so the dashed frame is
            // for controls dragged without a widget.
            if (!dragged->Widget && FLayout.Items()[index].Control) {
                painter.setPen(QPen(color, 1, Qt::DashLine));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(ToQt(bounds).adjusted(0, 0, -1, -1));
            }
        }
        for (int each = static_cast<int>(TSizeHandle::TopLeft); each <= static_cast<int>(TSizeHandle::Left); ++each)
            painter.fillRect(ToQt(HandleRect(bounds, static_cast<TSizeHandle>(each))), color);
    }
}

}  // namespace design
