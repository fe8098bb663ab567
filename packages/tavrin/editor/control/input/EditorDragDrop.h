#pragma once

#include <QMimeData>

class QDropEvent;

#include "base/Interfaces.h"

namespace tavrin {

class TCustomEditControl;

/// What an editor control does with what is dragged over it and dropped on it: text goes in where it is dropped,
/// files go to OnOpenFiles, and an IEditorDropItem decides for itself. Nothing is taken as a move.
class TEditorDrops {
public:
    explicit TEditorDrops(TCustomEditControl& control) : FControl(control) {}

    void Enter(QDropEvent& event);
    void Move(QDropEvent& event);
    void Drop(QDropEvent& event);

private:
    bool Accepts(const QDropEvent& event) const;

    TCustomEditControl& FControl;
};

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
