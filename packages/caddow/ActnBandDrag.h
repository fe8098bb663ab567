#pragma once

#include <string>

#include "base/Text.h"
#include "plugin-api/DesignEditors.h"

class QMimeData;

/// Actions dragged from the action manager editor onto an action bar on the form: each becomes an item of the bar,
/// before the item it is dropped on, or after the last.
namespace caddow {

/// The names of the rows that a list of the editor drags, in their order; empty for a drag of something else.
TStrings DraggedRowNames(const QMimeData* data);

class TActionDragObject : public IDesignDragObject {
public:
    bool DragOver(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target, int x, int y,
                  const QMimeData& data) override;
    void DragDrop(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target, int x, int y,
                  const QMimeData& data) override;
};

}  // namespace caddow
