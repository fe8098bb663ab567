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

bool TEditorDrops::Accepts(const QDropEvent& event) const {
    const QMimeData& data = *event.mimeData();
    if (const auto* item = dynamic_cast<const IEditorDropItem*>(&data))
        return item->DragOver(FControl, event.position().toPoint(), event.type() == QEvent::DragEnter);
    if (!DraggedFiles(data).empty())
        return FControl.OnOpenFiles.HasHandlers();
    const auto* block = dynamic_cast<const TEditTextDragObject*>(&data);
    return data.hasText() && FControl.CanEdit() && !(block && block->Editor == &FControl);
}

void TEditorDrops::Enter(QDropEvent& event) {
    // A refusal here would also end the questions about other points.
    Answer(event, Accepts(event) || dynamic_cast<const IEditorDropItem*>(event.mimeData()));
}

void TEditorDrops::Move(QDropEvent& event) {
    Answer(event, Accepts(event));
}

void TEditorDrops::Drop(QDropEvent& event) {
    Answer(event, Accepts(event));
    if (!event.isAccepted())
        return;
    const QMimeData& data = *event.mimeData();
    const QPoint point = event.position().toPoint();
    if (const auto* item = dynamic_cast<const IEditorDropItem*>(&data))
        return item->Drop(FControl, point);
    // Later, so that the source does not wait while opening them asks questions.
    if (TStrings files = DraggedFiles(data); !files.empty())
        return Post(&FControl, [control = &FControl, files] { control->OnOpenFiles.Send(files); });
    if (data.text().isEmpty())
        return;
    FControl.setFocus();
    TEkView* view = FControl.EkView();
    if (!view || FControl.ReadOnly())
        return;
    const TEdPos pos = FControl.PosFromPoint(point);
    GotoLineCol(*view, pos.LineNum, pos.Col, true, true);
    InsertBlock(*view, FromQt(data.text()), ugGroupWithDataChangeAdd);
    EkEval(*view, {TEdOp::FixScreenPos, TEdOp::EndMac});
    FControl.Refresh();
}

void TCustomEditControl::dragEnterEvent(QDragEnterEvent* event) {
    FDrops->Enter(*event);
}

void TCustomEditControl::dragMoveEvent(QDragMoveEvent* event) {
    FDrops->Move(*event);
}

void TCustomEditControl::dropEvent(QDropEvent* event) {
    FDrops->Drop(*event);
}

}  // namespace tavrin
