#pragma once

#include "plugin-api/DesignEditors.h"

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

}  // namespace dravel
