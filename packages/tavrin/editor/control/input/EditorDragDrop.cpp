#include "tavrin/editor/control/input/EditorDragDrop.h"

#include <QDropEvent>

#include "base/Threads.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor/control/EditorControl.h"
#include "ui/DragAndDrop.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

/// Always as a copy: the source of a move would delete what it gave.
void Answer(QDropEvent& event, bool accepted) {
    event.setDropAction(Qt::CopyAction);
    event.setAccepted(accepted);
}

}  // namespace

TEditTextDragObject::TEditTextDragObject(std::string_view text, TCustomEditControl& editor) : Editor(&editor) {
    setText(ToQt(text));
}

bool TCustomEditControl::AcceptsDrop(const QDropEvent& event) {
    const QMimeData& data = *event.mimeData();
    if (const auto* item = dynamic_cast<const IEditorDropItem*>(&data))
        return item->DragOver(*this, event.position().toPoint(), event.type() == QEvent::DragEnter);
    if (!DraggedFiles(data).empty())
        return OnOpenFiles.HasHandlers();
    const auto* block = dynamic_cast<const TEditTextDragObject*>(&data);
    return data.hasText() && CanEdit() && !(block && block->Editor == this);
}

void TCustomEditControl::dragEnterEvent(QDragEnterEvent* event) {
    // A refusal here would also end the questions about other points.
    Answer(*event, AcceptsDrop(*event) || dynamic_cast<const IEditorDropItem*>(event->mimeData()));
}

void TCustomEditControl::dragMoveEvent(QDragMoveEvent* event) {
    Answer(*event, AcceptsDrop(*event));
}

void TCustomEditControl::dropEvent(QDropEvent* event) {
    Answer(*event, AcceptsDrop(*event));
    if (!event->isAccepted())
        return;
    const QMimeData& data = *event->mimeData();
    const QPoint point = event->position().toPoint();
    if (const auto* item = dynamic_cast<const IEditorDropItem*>(&data))
        return item->Drop(*this, point);
    // Later, so that the source does not wait while opening them asks questions.
    if (TStrings files = DraggedFiles(data); !files.empty())
        return Post(this, [this, files] { OnOpenFiles.Send(files); });
    if (data.text().isEmpty())
        return;
    setFocus();
    Edit([&](TEkView& view) {
        const TEdPos pos = PosFromPoint(point);
        GotoLineCol(view, pos.LineNum, pos.Col, true, true);
        InsertBlock(view, FromQt(data.text()), ugGroupWithDataChangeAdd);
        EkEval(view, {TEdOp::FixScreenPos, TEdOp::EndMac});
    });
}

}  // namespace tavrin
