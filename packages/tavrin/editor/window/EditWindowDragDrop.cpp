/*
 * Carries pages between edit windows, and files into them, by drag and drop. DragPage posts the
 * start of a drag. On the receiving window Enter, Move and Drop judge the event through
 * AcceptsDrop, and Drop then either moves the page to the tab position under the pointer or posts
 * OpenFiles.
 */
#include "tavrin/editor/window/EditWindowDragDrop.h"

#include <QDrag>
#include <QDropEvent>

#include "base/Threads.h"
#include "tavrin/editor-core/views/CustomEditView.h"
#include "tavrin/editor/window/FileTabs.h"
#include "tavrin/projects/documents/BatchOpenClose.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "ui/Application.h"
#include "ui/DragAndDrop.h"
#include "ui/Forms.h"

namespace tavrin {
namespace {

TCustomEditView* DraggedPage(const QDropEvent& event) {
    const auto* dragged = dynamic_cast<const TDragEditorObject*>(event.mimeData());
    return dragged ? dragged->Page.Get() : nullptr;
}

}  // namespace

void TEditWindowDragDrop::DragPage(int index) {
    // The drop may end this window, so none of its code may be waiting for the drag.
    Post(nullptr,
         [page = TWeak(FFileTabs->Page(index)), picture = FFileTabs->Strip->grab(FFileTabs->Strip->tabRect(index))] {
             // The page may have closed between the post and this call.
             if (!page)
                 return;
             // Parented to the main form rather than to the window the page came from, which the
             // drop may end.
             auto* drag = new QDrag(Application().MainForm());
             drag->setMimeData(new TDragEditorObject(*page));
             drag->setPixmap(picture);
             drag->exec(Qt::MoveAction);
         });
}

bool TEditWindowDragDrop::AcceptsDrop(const QDropEvent& event) const {
    if (!DraggedPage(event))
        return !DraggedFiles(*event.mimeData()).empty();
    return FHost.PageCount() == 0 ||
           FFileTabs->rect().contains(FFileTabs->mapFrom(&FHost.Window, event.position().toPoint()));
}

void TEditWindowDragDrop::Enter(QDragEnterEvent& event) const {
    // Qt sends move events only after an accepted enter, so a page is let in anywhere and Move
    // then judges the place.
    event.setAccepted(DraggedPage(event) || AcceptsDrop(event));
}

void TEditWindowDragDrop::Move(QDragMoveEvent& event) const {
    event.setAccepted(AcceptsDrop(event));
}

void TEditWindowDragDrop::Drop(QDropEvent& event) {
    event.setAccepted(AcceptsDrop(event));
    if (!event.isAccepted())
        return;
    TCustomEditView* page = DraggedPage(event);
    if (!page) {
        // The file manager must not take this for a move, nor wait for questions that opening may ask.
        event.setDropAction(Qt::CopyAction);
        // The names are taken out now because the event's data may be gone when the posted call
        // runs.
        return Post(&FHost.Window, [this, fileNames = DraggedFiles(*event.mimeData())] { OpenFiles(fileNames); });
    }
    const int position = FFileTabs->DropPosition(FFileTabs->mapFrom(&FHost.Window, event.position().toPoint()));
    const int from = FFileTabs->IndexOf(page);
    // Taking a page out shifts those behind it one place left: moving tab 1 to position 3 gives 2,
    // while moving tab 3 to position 1 keeps 1. A page that is not in this strip keeps the
    // position as it is.
    FHost.MovePageHere(*page, from >= 0 && from < position ? position - 1 : position);
    FHost.ActivateForm(false);
}

void TEditWindowDragDrop::OpenFiles(const TStrings& fileNames) {
    FHost.WindowActivate(false);
    TBatchOpenClose batch;
    for (const std::string& fileName : fileNames)
        Guarded([&] { CallDefaultOpenProc(fileName, true); });
}

}  // namespace tavrin
