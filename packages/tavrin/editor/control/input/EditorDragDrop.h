#pragma once

#include <QMimeData>

#include "base/Interfaces.h"

namespace tavrin {

class TCustomEditControl;

/// The text of a block that is dragged out of an editor. The debugger's views take it as an expression.
class TEditTextDragObject : public QMimeData {
public:
    TEditTextDragObject(std::string_view text, TCustomEditControl& editor);

    const TWeak<TCustomEditControl> Editor;
};

/// For the QMimeData of something that decides itself what its drop on an editor does, such as a palette item.
struct IEditorDropItem : virtual IInterface {
    /// Answers whether it can be dropped there.
    virtual bool DragOver(TCustomEditControl& editor, QPoint point, bool entering) const = 0;
    virtual void Drop(TCustomEditControl& editor, QPoint point) const = 0;
};

}  // namespace tavrin
