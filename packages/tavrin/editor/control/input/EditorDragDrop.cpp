/*
 * Decides whether the control takes what is dragged over it, and puts it in on a drop. Enter, Move
 * and Drop all ask Accepts, which looks for an IEditorDropItem first, then for files, then for
 * text; Drop goes through the payload in the same order, so what was accepted as one kind is also
 * dropped as that kind.
 */
#include "tavrin/editor/control/input/EditorDragDrop.h"

#include <QDropEvent>

#include "base/Threads.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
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

TEditTextDragObject::TEditTextDragObject(std::string_view text, TWeak<TCustomEditControl> editor)
    : Editor(std::move(editor)) {
    setText(ToQt(text));
}

bool TEditorDrops::Accepts(const QDropEvent& event) const {
    const QMimeData& data = *event.mimeData();
    // The item's word is final, even if the payload holds files or text besides.
    if (const auto* item = dynamic_cast<const IEditorDropItem*>(&data))
        return item->DragOver(FHost.Control, event.position().toPoint(), event.type() == QEvent::DragEnter);
    if (!DraggedFiles(data).empty())
        return FHost.OnOpenFiles.HasHandlers();
    // A block from this same control is refused as text; one from another editor is welcome.
    const auto* block = dynamic_cast<const TEditTextDragObject*>(&data);
    return data.hasText() && CanEditPage(FHost.Page) && !(block && block->Editor == &FHost.Control);
}

bool TEditorDrops::Handle(QEvent& event) {
    switch (event.type()) {
        case QEvent::DragEnter: Enter(static_cast<QDropEvent&>(event)); return true;
        case QEvent::DragMove: Move(static_cast<QDropEvent&>(event)); return true;
        case QEvent::Drop: Drop(static_cast<QDropEvent&>(event)); return true;
        default: return false;
    }
}

void TEditorDrops::Enter(QDropEvent& event) {
    // A refusal here would also end the questions about other points.
    Answer(event, Accepts(event) || dynamic_cast<const IEditorDropItem*>(event.mimeData()));
}

void TEditorDrops::Move(QDropEvent& event) {
    Answer(event, Accepts(event));
}

void TEditorDrops::Drop(QDropEvent& event) {
    // Asked afresh, as the page may have changed since the last move.
    Answer(event, Accepts(event));
    if (!event.isAccepted())
        return;
    const QMimeData& data = *event.mimeData();
    const QPoint point = event.position().toPoint();
    if (const auto* item = dynamic_cast<const IEditorDropItem*>(&data))
        return item->Drop(FHost.Control, point);
    // Later, so that the source does not wait while opening them asks questions.
    if (TStrings files = DraggedFiles(data); !files.empty())
        return Post(this, [this, files] { FHost.OnOpenFiles.Send(files); });
    if (data.text().isEmpty())
        return;
    FHost.Widget.setFocus();
    // Read after the focus change, whose handlers run at once and may alter the page.
    TEkView* view = FHost.Page.EkView();
    if (!view || FHost.Page.ReadOnly())
        return;
    const TEdPos pos = FHost.PosFromPoint(point);
    // InsertBlock is given no position, so the caret has to be at the drop point first.
    GotoLineCol(*view, pos.LineNum, pos.Col, true, true);
    InsertBlock(*view, FromQt(data.text()), ugGroupWithDataChangeAdd);
    EkEval(*view, {TEdOp::FixScreenPos, TEdOp::EndMac});
    FHost.Page.Refresh();
}

}  // namespace tavrin
