/*
 * Turns a press on a caption or tab into a drag by filtering the events of the whole application
 * until a release, a lost button or Escape. Each move asks the plan for a target and previews it
 * with a rubber band. A release posts the drop, which docks through the target or floats through
 * the plan. BeginDockDrag makes the object and keeps no pointer to it; End takes the filter off
 * and has it deleted later.
 */
#include "ui/docking/DockDrag.h"

#include <QMouseEvent>
#include <QRubberBand>

#include "ui/Application.h"
#include "ui/Components.h"

inline namespace tessel {
namespace {

class TDockDrag : public QObject, public virtual TObject {
public:
    TDockDrag(TDockDragPlan plan, QPoint pressed) : QObject(&Application()), FPlan(std::move(plan)), FPressed(pressed) {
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
            // The window has followed the mouse so far, so cancelling has to put it back.
            if (FPlan.MovingWindow)
                FPlan.MovingWindow->setGeometry(FPlan.Floating);
            End();
            return true;
        }
        return false;
    }

private:
    void MoveTo(QPoint position, Qt::KeyboardModifiers modifiers) {
        FOffset = position - FPressed;
        // Once begun, a drag stays one even if the mouse returns to the start. With a drag
        // distance of 10, a move by (6, 4) begins it.
        FStarted = FStarted || FOffset.manhattanLength() >= QApplication::startDragDistance();
        if (!FStarted)
            return;
        if (FPlan.MovingWindow)
            FPlan.MovingWindow->move(FPlan.Floating.topLeft() + FOffset);
        FTarget = FPlan.TargetAt(position, modifiers);
        if (FTarget.Widget)
            ShowPreview(FTarget.Widget, FTarget.Preview);
        else if (FPlan.MovingWindow)
            delete FPreview;
        else
            ShowPreview(nullptr, FPlan.Floating.translated(FOffset));
    }

    /// Inside a window it can be translucent without a compositor.
    void ShowPreview(QWidget* widget, QRect bounds) {
        QWidget* window = widget ? widget->window() : nullptr;
        if (widget)
            bounds.moveTopLeft(widget->mapTo(window, bounds.topLeft()));
        // A band is clipped to its parent, so a target in another window, or none at all, needs a
        // new one.
        if (FPreview && FPreview->parentWidget() != window)
            delete FPreview;
        if (!FPreview)
            FPreview = Named<QRubberBand>("DockPreview", QRubberBand::Rectangle, window);
        FPreview->setGeometry(bounds);
        FPreview->show();
    }

    // The target's widget may have been destroyed since the last move; the forms then float as if
    // there had been no target.
    void Drop() {
        if (FTarget.Widget)
            FTarget.Drop();
        else if (!FPlan.MovingWindow)
            FPlan.Float(FPlan.Floating.translated(FOffset));
        FPlan.Dropped();
    }

    void End() {
        Application().removeEventFilter(this);
        delete FPreview;
        // This runs inside the event filter, and a posted Drop may still need the object, so it
        // cannot be deleted here.
        Post(this, [this] { deleteLater(); });
    }

    TDockDragPlan FPlan;
    QPoint FPressed, FOffset;
    QPointer<QRubberBand> FPreview;
    TDockDropTarget FTarget;
    bool FStarted = false;
};

}  // namespace

void BeginDockDrag(TDockDragPlan plan, QPoint pressed) {
    new TDockDrag(std::move(plan), pressed);
}

}  // namespace tessel
