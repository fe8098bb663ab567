#pragma once

#include <memory>

#include "plugin-api/DesignIntf.h"

class QMimeData;

inline namespace dravel {

/// Offered by a selection editor that takes a click on a part of its selected component, such as an item of a bar,
/// which the designer cannot select itself.
struct ISelectionClick : virtual IInterface {
    /// Answers whether it took the click, which then neither selects nor drags. x and y are in the component's
    /// pixels from its top left corner; a click beside the component is offered too, for what it shows there.
    virtual bool IsSelectionClick(const Ref<IDesignComponent>& control, int x, int y) = 0;
};

/// Offers a click on the one selected component to its selection editors; answers whether one took it.
bool SelectionClick(const Ref<IDesigner>& designer, int x, int y);

/// Offered by a selection editor whose part that took a click can be dragged with the mouse to another place on the
/// form, such as a bar's item onto another bar. The drag's data goes to the drag objects of the component it is
/// dropped on, as a drag from a package's own window does.
struct ISelectionDrag : virtual IInterface {
    /// What a drag of the part at the point carries; nothing where no part there is dragged. x and y are in the
    /// component's pixels from its top left corner.
    virtual std::unique_ptr<QMimeData> SelectionDragData(const Ref<IDesignComponent>& control, int x, int y) = 0;
};

/// What a drag from the point of the one selected component carries, as its selection editors give it; nothing where
/// none of them drags a part there.
std::unique_ptr<QMimeData> SelectionDragData(const Ref<IDesigner>& designer, int x, int y);

}  // namespace dravel
