#pragma once

#include <QPointer>
#include <QRect>
#include <functional>

inline namespace tessel {

/// Where a release would put the dragged forms: the widget that shows the preview, the preview in its coordinates,
/// and what the drop does. Without a widget they would float.
struct TDockDropTarget {
    QPointer<QWidget> Widget;
    QRect Preview;
    std::function<void()> Drop;
};

/// What a drag asks of the docking model, which starts it.
struct TDockDragPlan {
    /// A floating window that holds nothing but the dragged forms; it follows the mouse itself.
    QPointer<QWidget> MovingWindow;
    /// Where the forms would float if the mouse had not moved.
    QRect Floating;
    /// Where a release at a screen position, with those keys down, would put them.
    std::function<TDockDropTarget(QPoint position, Qt::KeyboardModifiers modifiers)> TargetAt;
    /// A release without a target, when there is no moving window: they float there.
    std::function<void(const QRect& bounds)> Float;
    /// After every drop.
    std::function<void()> Dropped;
};

/// Follows the mouse from a press at a screen position, on the caption or tab of some forms, showing where they would
/// go. The release docks or floats them; Escape, or a release on the spot, does nothing.
void BeginDockDrag(TDockDragPlan plan, QPoint pressed);

}  // namespace tessel
