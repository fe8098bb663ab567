#pragma once

#include <QMimeData>
#include <functional>

class QDropEvent;
class QWidget;

#include "base/Event.h"
#include "base/Interfaces.h"
#include "base/Text.h"
#include "tavrin/editor/control/ControlPage.h"

namespace tavrin {

class TCustomEditControl;

/// What an editor control does with what is dragged over it and dropped on it: text goes in where it is dropped,
/// files go to OnOpenFiles, and an IEditorDropItem decides for itself. Nothing is taken as a move.
class TEditorDrops : public virtual TObject {
public:
    /// What it takes of its control. The references outlive it.
    struct THost {
        /// What an IEditorDropItem is dropped on, and what a block dragged out of the control names as its source.
        TCustomEditControl& Control;
        IControlPage& Page;
        /// Takes the focus before text goes in.
        QWidget& Widget;
        /// Where a click there puts the caret.
        std::function<TEdPos(QPoint)> PosFromPoint;
        TEvent<const TStrings&>& OnOpenFiles;
    };

    explicit TEditorDrops(THost host) : FHost(std::move(host)) {}

    /// Takes the drag and drop events of the control's viewport; answers whether it was one.
    bool Handle(QEvent& event);
    void Enter(QDropEvent& event);
    void Move(QDropEvent& event);
    void Drop(QDropEvent& event);

private:
    bool Accepts(const QDropEvent& event) const;

    THost FHost;
};

/// The text of a block that is dragged out of an editor. The debugger's views take it as an expression.
class TEditTextDragObject : public QMimeData {
public:
    TEditTextDragObject(std::string_view text, TWeak<TCustomEditControl> editor);

    const TWeak<TCustomEditControl> Editor;
};

/// For the QMimeData of something that decides itself what its drop on an editor does, such as a palette item.
struct IEditorDropItem : virtual IInterface {
    /// Answers whether it can be dropped there.
    virtual bool DragOver(TCustomEditControl& editor, QPoint point, bool entering) const = 0;
    virtual void Drop(TCustomEditControl& editor, QPoint point) const = 0;
};

}  // namespace tavrin
