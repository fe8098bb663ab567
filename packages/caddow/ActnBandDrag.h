#pragma once

#include <memory>
#include <string>

#include "base/Text.h"
#include "plugin-api/DesignEditors.h"

class QMimeData;

/// Actions and categories dragged from the action manager editor onto an action bar on the form become items of the
/// bar, before the item they are dropped on, or after the last.
namespace caddow {

/// The names of the rows that a list of the editor drags, in their order; empty for a drag of something else.
TStrings DraggedRowNames(const QMimeData* data);
/// Marks the drag of one of a bar's items, as the editor's list of the bar's items drags it.
void SetDraggedBarItem(QMimeData& data, std::string_view barName, int index);
/// The drag of the bar's own item under the point, as the editor's list drags it, which the item drag object moves to
/// the bar it is dropped on: a drag with the mouse on the form; nothing where no item of the bar itself is there (one
/// of an open menu is not dragged).
std::unique_ptr<QMimeData> BarItemDrag(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& bar, int x, int y);

class TActionDragObject : public IDesignDragObject {
public:
    bool DragOver(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target, int x, int y,
                  const QMimeData& data) override;
    void DragDrop(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target, int x, int y,
                  const QMimeData& data) override;
};

/// A category dragged from the editor's category list onto an action bar on the form. On a menu bar it becomes one
/// item that shows the category's name and opens a menu of an item for each of its actions; on any other bar each
/// of its actions becomes an item. Both go before the item they are dropped on, or after the last. The row of all
/// actions is no category; the row of none stands for the actions without one.
class TCategoryDragObject : public IDesignDragObject {
public:
    bool DragOver(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target, int x, int y,
                  const QMimeData& data) override;
    void DragDrop(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target, int x, int y,
                  const QMimeData& data) override;
};

/// One of a bar's items dragged from the editor onto an action bar on the form: it moves there, with its values and
/// its own items, before the item it is dropped on, or after the last.
class TActionItemDragObject : public IDesignDragObject {
public:
    bool DragOver(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target, int x, int y,
                  const QMimeData& data) override;
    void DragDrop(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& target, int x, int y,
                  const QMimeData& data) override;
};

}  // namespace caddow
