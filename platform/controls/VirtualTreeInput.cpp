/*
 * Turns the view's mouse, key, editor and drag events into calls of the owner's handlers. Handlers
 * may rebuild the tree, so much of the code lets QTreeView finish first and reports afterwards: a
 * checked node waits in FCheckedNode for ReportCheck, a finished edit in FEdit for ReportEditEnd.
 * FCtrlPressed carries a pressed row from the press to the release. Drag moves and the drop both
 * go through AcceptedDrop, so they judge a place alike.
 */
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

#include "base/Scope.h"
#include "controls/VirtualTree.h"
#include "controls/VirtualTreeModel.h"
#include "ui/Connect.h"
#include "ui/DragAndDrop.h"
#include "ui/QtText.h"

inline namespace kiriv {

// A scroll still waiting is applied first, so that the point is measured against the rows where
// they will stand. The view's rectangle for a cell begins after the indentation: if it starts at x
// = 40, a point at x = 30 is on the indent.
THitInfo TVirtualTree::HitTest(QPoint point) {
    ApplyPendingScroll();
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return {};

    THitInfo hit{NodeOf(index), index.column(), THitInfo::TPart::Item};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    if (point.x() < option.rect.left())
        hit.Part = THitInfo::TPart::Indent;
    else if (CheckBoxRect(option, index).contains(point))
        hit.Part = THitInfo::TPart::CheckBox;
    return hit;
}

void TVirtualTree::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && state() == EditingState)
        return;
    // OnEnter takes a reference, so it needs a focused node; without one, or without a handler,
    // Enter goes on to the view.
    if (enter && FocusedNode() && OnEnter.HasHandlers())
        return OnEnter.Send(*FocusedNode());

    // Ctrl+Space toggles the focused row's selection, typing ahead or not; the view would go on to search for the
    // key's space, so it gets the key without it.
    if (event->key() == Qt::Key_Space && (event->modifiers() & Qt::ControlModifier)) {
        QKeyEvent toggle(event->type(), event->key(), event->modifiers(), QString());
        QTreeView::keyPressEvent(&toggle);
        // The view saw only the copy, so its verdict is carried back to the real event.
        event->setAccepted(toggle.isAccepted());
        return ReportCheck();
    }
    // During a search these keys belong to the typed text; a Space passed to the view could toggle
    // a check box instead.
    if (!FSearchText.empty()) {
        if (event->key() == Qt::Key_Escape)
            return SetSearchText({});
        // Shortened as a QString, so that a letter of several bytes is not cut in the middle. The
        // focus stays where it is, and removing the last letter ends the search.
        if (event->key() == Qt::Key_Backspace)
            return SetSearchText(FromQt(ToQt(FSearchText).chopped(1)));
        if (event->key() == Qt::Key_Space)
            return keyboardSearch(" ");
    }
    QTreeView::keyPressEvent(event);
    ReportCheck();
}

void TVirtualTree::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && !FRightClickSelect)
        return event->accept();
    // The view holds back a Ctrl+click on a selected row, which may begin a drag, and then forgets it: the release
    // takes the row out of the selection.
    const QModelIndex row = indexAt(event->position().toPoint()).siblingAtColumn(0);
    // Ctrl together with Shift extends a range, so it does not count.
    const bool ctrl = (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) == Qt::ControlModifier;
    // Persistent, because the tree may change before the release: the index follows its row, and
    // turns invalid if the row is deleted.
    FCtrlPressed = event->button() == Qt::LeftButton && ctrl && selectionMode() == ExtendedSelection && row.isValid() &&
                           selectionModel()->isSelected(row)
                       ? QPersistentModelIndex(row)
                       : QPersistentModelIndex();
    // A press on the row's expander opens or closes it, or tries to where OnCollapsing refuses, and leaves the
    // selection alone.
    bool toggled = false;
    // Both lambdas write to a local variable, so the connections must be cut before this method
    // returns.
    const QMetaObject::Connection expanding = Connect(this, &QTreeView::expanded, this, [&] { toggled = true; });
    const QMetaObject::Connection collapsing = Connect(this, &QTreeView::collapsed, this, [&] { toggled = true; });
    QTreeView::mousePressEvent(event);
    disconnect(expanding);
    disconnect(collapsing);
    if (toggled)
        FCtrlPressed = QPersistentModelIndex();
}

void TVirtualTree::mouseReleaseEvent(QMouseEvent* event) {
    // Taken out at once, so that no later release can act on an old press.
    const QPersistentModelIndex pressed = std::exchange(FCtrlPressed, QPersistentModelIndex());
    QTreeView::mouseReleaseEvent(event);
    // The row leaves the selection only if the button came up on the same row, the view has
    // nothing else under way, and the row is still selected. With rows 3 and 5 selected, a
    // Ctrl+click on 5 leaves 3.
    if (pressed.isValid() && event->button() == Qt::LeftButton && state() == NoState &&
        indexAt(event->position().toPoint()).siblingAtColumn(0) == pressed && selectionModel()->isSelected(pressed))
        selectionModel()->select(pressed, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    ReportCheck();
}

// The field is emptied before the handler runs, so a handler that comes back here does not report
// the same node twice.
void TVirtualTree::ReportCheck() {
    if (FCheckedNode)
        OnChecked.Send(*std::exchange(FCheckedNode, nullptr));
}

void TVirtualTree::mouseDoubleClickEvent(QMouseEvent* event) {
    const THitInfo hit = HitTest(event->pos());
    const bool onControl = hit.Part == THitInfo::TPart::Indent || hit.Part == THitInfo::TPart::CheckBox;
    if (onControl || event->button() != Qt::LeftButton || !OnDoubleClick.HasHandlers())
        return QTreeView::mouseDoubleClickEvent(event);

    {
        // The view must see it too, or the first click would open an editor after its delay.
        const TFinally restore([this, before = expandsOnDoubleClick()] { setExpandsOnDoubleClick(before); });
        setExpandsOnDoubleClick(false);
        QTreeView::mouseDoubleClickEvent(event);
    }
    // Tested afresh, since the nodes may have changed while the view handled the click. By now the
    // expand setting is restored, so the handler finds it as it was.
    OnDoubleClick.Send(HitTest(event->pos()));
}

void TVirtualTree::contextMenuEvent(QContextMenuEvent* event) {
    // Without a handler the event stays unaccepted, and Qt offers it to the parent widget.
    event->setAccepted(OnContextMenu.HasHandlers());
    // The menu key has no useful mouse position, so the menu opens below the focused row's first
    // cell.
    const bool atFocus = event->reason() == QContextMenuEvent::Keyboard && FocusedNode();
    OnContextMenu.Send(atFocus ? viewport()->mapToGlobal(CellRect(FocusedNode()).bottomLeft()) : event->globalPos());
}

void TVirtualTree::SetSearchText(std::string text) {
    FSearchText = std::move(text);
    FSearchText.empty() ? FSearchTimeout.stop() : FSearchTimeout.start();
    OnSearchTextChanged.Send(FSearchText);
}

void TVirtualTree::keyboardSearch(const QString& text) {
    if (text.isEmpty() || !text.front().isPrint())
        return;
    // One letter, however often it is typed, steps through the nodes that start with it.
    const bool stepping = FSearchText.empty() || SameText(FSearchText, FromQt(text));
    // One pass finds the first match from the focus on, or else the first one before it, kept in
    // `wrapped`. With `skipFocused` the focused node itself is taken only when no other matches.
    const auto seek = [this](const std::string& typed, bool skipFocused) -> TVirtualNode* {
        TVirtualNode* wrapped = nullptr;
        bool pastFocus = !FocusedNode();
        for (TVirtualNode* node = First(SearchScope); node; node = Next(node, SearchScope)) {
            const bool counts = pastFocus || (node == FocusedNode() && !skipFocused);
            pastFocus |= node == FocusedNode();
            if ((counts || !wrapped) && (OnIncrementalSearch ? OnIncrementalSearch(*node, typed)
                                                             : OnGetText && StartsText(OnGetText(*node, 0), typed))) {
                if (counts)
                    return node;
                wrapped = node;
            }
        }
        return wrapped;
    };

    std::string typed = FSearchText + FromQt(text);
    // With Beta, Bravo and Alpha, and the focus on Beta, "b" goes to Bravo. Then "r" makes "br"
    // and stays there, while a second "b" finds nothing for "bb" and steps round to Beta, the
    // search text being "b" again.
    TVirtualNode* found = FSearchText.empty() ? nullptr : seek(typed, false);
    if (!found && stepping)
        found = seek(typed = FromQt(text), true);
    if (found)
        SelectOnly(found);
    SetSearchText(std::move(typed));
}

bool TVirtualTree::EditNode(TVirtualNode* node, int column) {
    if (!node)
        return false;
    // Taken before EndEditNode, whose handlers may delete the node. The index is then invalid, and
    // the node is not touched again.
    const QPersistentModelIndex index = FModel->IndexOf(node, column);
    EndEditNode();
    if (!index.isValid())
        return false;
    ScrollIntoView(node);
    ApplyPendingScroll();
    // Moves the focus alone; the selection stays as it is.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);  // The cell being edited comes into sight, sideways too.
    edit(index, AllEditTriggers, nullptr);
    return IsEditing();
}

// The text must be committed before the editor closes. The report is made here rather than left to
// the timer, and also covers an editor that had closed earlier but was still unreported.
void TVirtualTree::EndEditNode() {
    if (QWidget* editor = FEdit.Editor) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    ReportEditEnd();
}

void TVirtualTree::CancelEditNode() {
    if (FEdit.Editor) {
        // Without an accepted text, ReportEditEnd reports the edit as refused.
        FEdit.AcceptedText.reset();
        closeEditor(FEdit.Editor, QAbstractItemDelegate::NoHint);
        ReportEditEnd();
    }
}

// The view may be in the middle of anything here, so the owner, who may rebuild the tree, hears of it later.
void TVirtualTree::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint) {
    if (editor == FEdit.Editor) {
        FEdit.Editor = nullptr;
        FEdit.EndUnreported = true;
        FSettle.start();
    }
    // The hint is dropped, so that the view does not open an editor on the next or previous cell
    // by itself.
    QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TVirtualTree::ReportEditEnd() {
    if (!FEdit.EndUnreported)
        return;
    // FEdit is emptied first, so that a handler may start a new edit, and the EndEditNode within
    // that finds nothing left to report.
    const TEdit ended = std::exchange(FEdit, {});
    const bool accepted = ended.Node && ended.AcceptedText;
    // An unchanged text still counts as accepted, but sends no OnNewText.
    if (accepted && ended.AcceptedText != ended.StartText && OnNewText)
        Guarded([&] { OnNewText(*ended.Node, ended.Column, *ended.AcceptedText); });
    Invalidate();
    OnEditEnded.Send(accepted);
}

void TVirtualTree::startDrag(Qt::DropActions) {
    // A Ctrl press that became a drag must not deselect its row at the release.
    FCtrlPressed = QPersistentModelIndex();
    auto data = std::make_unique<TControlDataObject>(*this);
    if (!OnStartDrag || !OnStartDrag(*data))
        return;
    auto* drag = new QDrag(this);
    // From here the drag owns the data; until then an early return frees it.
    drag->setMimeData(data.release());
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

std::optional<TTreeDrop> TVirtualTree::AcceptedDrop(QDropEvent& event) {
    const QPoint point = event.position().toPoint();
    TTreeDrop drop{*event.mimeData(),  event.source(),    NodeAt(point),
                   TDropMode::Nowhere, event.modifiers(), event.proposedAction()};
    // A source outside the IDE would delete what it takes to be moved.
    if (!event.source() && event.possibleActions() & Qt::CopyAction)
        drop.Action = Qt::CopyAction;
    if (drop.Target) {
        const QRect row = CellRect(drop.Target);
        // The top and bottom quarters mean above and below. A row 20 high at y = 100 takes 100 to
        // 104 as above, 105 to 114 as on the node, and 115 to 119 as below.
        const int edge = row.height() / 4;
        drop.Mode = point.y() < row.top() + edge      ? TDropMode::Above
                    : point.y() > row.bottom() - edge ? TDropMode::Below
                                                      : TDropMode::OnNode;
    }
    if (!OnDragOver)
        return std::nullopt;
    if (OnDragOver(drop))
        return drop;
    // The second offer uses the same object, so what the handler changed while refusing the first
    // is still in it.
    if (drop.Target && std::exchange(drop.Mode, TDropMode::OnNode) != TDropMode::OnNode && OnDragOver(drop))
        return drop;
    return std::nullopt;
}

void TVirtualTree::dragEnterEvent(QDragEnterEvent* event) {
    // Qt sends moves only after an accepted enter, so any drag is let in here and each move
    // decides for its own place.
    event->setAccepted(OnDragOver != nullptr);
    if (OnDragOver)
        setState(DraggingState);
}

void TVirtualTree::dragMoveEvent(QDragMoveEvent* event) {
    QTreeView::dragMoveEvent(event);  // Scrolls at the edges, and expands a node after a while.
    const auto drop = AcceptedDrop(*event);
    ShowDropMark(drop ? drop->Target : nullptr, drop ? drop->Mode : TDropMode::Nowhere);
    if (drop)
        event->setDropAction(drop->Action);
    // Overrides whatever the view decided in its own handling above.
    event->setAccepted(drop.has_value());
}

void TVirtualTree::dragLeaveEvent(QDragLeaveEvent* event) {
    QTreeView::dragLeaveEvent(event);
    ShowDropMark(nullptr, TDropMode::Nowhere);
}

void TVirtualTree::dropEvent(QDropEvent* event) {
    // The view's own dropEvent is not called, so its scrolling and dragging state are ended here.
    stopAutoScroll();
    setState(NoState);
    ShowDropMark(nullptr, TDropMode::Nowhere);
    event->ignore();
    if (auto drop = AcceptedDrop(*event); drop && OnDragDrop) {
        OnDragDrop(*drop);
        // Set after the handler, which may have changed the action that the source is told of.
        event->setDropAction(drop->Action);
        event->accept();
    }
}

void TVirtualTree::ShowDropMark(TVirtualNode* target, TDropMode mode) {
    FDropTarget = target;
    FDropMode = mode;
    Invalidate();
}

void TVirtualTree::PaintDropMark() {
    if (!FDropTarget)
        return;
    QRect row = visualRect(FModel->IndexOf(FDropTarget));
    // The mark runs to the right edge of the viewport, past the end of the cell.
    row.setRight(viewport()->width() - 1);
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
    // Drawn one pixel inside, so that the pen of width 2 does not spill into the neighbouring
    // rows.
    if (FDropMode == TDropMode::OnNode)
        painter.drawRect(row.adjusted(1, 1, -1, -1));
    else if (FDropMode == TDropMode::Above)
        painter.drawLine(row.topLeft(), row.topRight());
    else
        painter.drawLine(row.bottomLeft(), row.bottomRight());
}

}  // namespace kiriv
