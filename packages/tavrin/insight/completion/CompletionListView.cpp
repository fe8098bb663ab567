/*
 * Runs a popup list beside the caret while the editor keeps the focus. SetEditor picks the editor
 * and SetHookEditor attaches the handlers. From then on characters arrive in EditorKey, other keys
 * in KeyDown, and text and caret changes in EditorChanged and EditorColChanged. These keep
 * FBuffer, the typed part of the token, up to date and hand it to the virtual SetPosition, where a
 * descendant filters and selects rows. Painting, width measuring and the hint for clipped rows
 * share DrawLine, so they agree on a row's extent. Closing goes through CloseUp, which hides the
 * list before it calls OnAccept and OnClose.
 */
#include "tavrin/insight/completion/CompletionListView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <utility>

#include "base/Scope.h"
#include "base/Utf8.h"
#include "controls/VirtualTree.h"
#include "plugin-api/EditView.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/insight/completion/CompletionRow.h"
#include "tavrin/services/CompileEvents.h"
#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Forms.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr int TokenLimit = 255;

// Each step may be null: no view, no page or no block all count as not being in sync edit. Unhook
// asks this before it hides the block.
bool InSyncEdit(TCustomEditControl& editor) {
    TEditView* view = editor.CurEditView();
    const Ref<IOTAEditView> page = view ? view->GetOTAEditView() : nullptr;
    const Ref<IOTAEditBlock> block = page ? page->GetBlock() : nullptr;
    return block && block->GetSyncMode() != TOTASyncMode::None;
}
/// Characters from here on are never offered to the managers.
constexpr char32_t FirstUnofferedChar = 0x20AC;
constexpr int Margin = 2;

bool IsNavigationKey(int key) {
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End: return true;
        default: return false;
    }
}

// Shift is not in the mask, so Shift+Down still counts as plain and moves in the list, while
// Ctrl+Down does not.
bool IsPlain(const QKeyEvent& event) {
    return !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

constexpr QSize LeastListSize{200, 100};
constexpr int LeastListRows = 3;

}  // namespace

// Spells the set out as a string that TCharSet reads: the members a, b and "-" become "-ab". Code
// 0 is left out, and nothing above 255 is looked at.
TCharSet ToCharSet(const TSysCharSet& chars) {
    std::string spelled;
    // A "-" between two characters would span them: it goes first.
    if (chars.Contains('-'))
        spelled += '-';
    for (char32_t c = 1; c < 256; ++c)
        if (c != '-' && chars.Contains(c))
            spelled += static_cast<char>(c);
    return TCharSet(spelled);
}

// Rounds to the nearest whole row, with a floor of LeastListRows. With rows of 20, a client height
// of 95 gives (95 + 10) / 20 = 5 rows, so 100 plus the frame; a height of 30 gives 2, which is
// raised to 3 rows, so 60 plus the frame. A row height of zero or less would break the division,
// so the height is then returned unsnapped.
int SnappedListHeight(int clientHeight, int rowHeight, int frame) {
    if (rowHeight <= 0)
        return clientHeight + frame;
    const int rows = std::max(LeastListRows, (clientHeight + rowHeight / 2) / rowHeight);
    return rows * rowHeight + frame;
}

/// The corner by which the user sizes the list. It sizes the window itself: the list is no window that a window
/// manager would size.
class TListSizeGrip : public QWidget {
public:
    explicit TListSizeGrip(TIDEPopupListBox& list) : QWidget(&list), FListBox(list) {
        setObjectName("KibitzSizeGrip");
        setCursor(Qt::SizeFDiagCursor);
        setFixedSize(12, 12);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        // Screen coordinates, because the grip moves along with the corner it drags: positions
        // relative to the grip would shift with each resize.
        FStart = event->globalPosition().toPoint();
        FStartSize = FListBox.size();
        FDragging = true;
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!FDragging)
            return;
        // The size is worked out from the start of the drag and not from the last move, so the
        // rounding to rows does not add up over many moves.
        const QPoint moved = event->globalPosition().toPoint() - FStart;
        QSize wanted = (FStartSize + QSize(moved.x(), moved.y())).expandedTo(FListBox.minimumSize());
        wanted = wanted.boundedTo(FListBox.maximumSize());
        // What the list's height holds besides rows. It is taken off before snapping, and
        // SnappedListHeight adds it again.
        const int frame = FListBox.height() - FListBox.FList->viewport()->height();
        const int row = FListBox.ItemHeight();
        wanted.setHeight(SnappedListHeight(wanted.height() - frame, row, frame));
        // Snapping can step over a limit that was kept before it, so one row is given back. With a
        // minimum of 100, a frame of 2 and rows of 30, a wanted 100 snaps to 3 rows, so 92, and
        // becomes 122. With a maximum of 540 and rows of 20, it snaps to 542 and becomes 522.
        if (wanted.height() < FListBox.minimumHeight())
            wanted.setHeight(wanted.height() + row);
        else if (wanted.height() > FListBox.maximumHeight())
            wanted.setHeight(wanted.height() - row);
        FListBox.resize(wanted);
    }
    void mouseReleaseEvent(QMouseEvent*) override { FDragging = false; }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        // At the fixed width of 12 this runs for 3, 7 and 11, which gives diagonal strokes that
        // shorten towards the corner.
        for (int at = 3; at < width(); at += 4)
            painter.drawLine(at, height() - 1, width() - 1, at);
    }

private:
    TIDEPopupListBox& FListBox;
    QPoint FStart;
    QSize FStartSize;
    bool FDragging = false;
};

// The list box

TIDEPopupListBox::TIDEPopupListBox(QWidget* parent)
    // A window of the tool-tip type is never activated, by any window manager or platform: the editor keeps the
    // focus. Unlike a popup it grabs nothing, so sync edit and macro recording go on.
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint),
      FList(new TVirtualTree("KibitzList")) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    FList->setFocusPolicy(Qt::NoFocus);
    FList->setMouseTracking(true);
    // The editor keeps the focus, but the selection looks as it would in a focused list.
    QPalette palette = FList->palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    FList->setPalette(palette);
    // The tree stores no text. It asks for each row through these callbacks, which lead to the
    // virtual methods a descendant overrides.
    FList->OnGetText = [this](TVirtualNode& node, int) { return ListViewData(node.Index()); };
    FList->OnDrawNode = [this](const TCellPaintInfo& info) {
        const QPalette& colors = QApplication::palette();
        // DrawLine adds Margin on the left itself, so the row is widened by as much here. The
        // background then fills the margin too, and the text does not move in twice.
        QRect row = info.ContentRect.adjusted(-Margin, 0, 0, 0);
        const bool hot = info.Node.Index() == FHotItem;
        // The unselected background comes from the list's own palette, since SetColor changes it
        // there; the other colours come from the application. A selected row keeps its highlight
        // colours even when it is the hot one.
        info.Painter.fillRect(row, info.Selected ? colors.color(QPalette::Highlight) : FList->palette().color(QPalette::Base));
        info.Painter.setPen(info.Selected ? colors.color(QPalette::HighlightedText)
                            : hot       ? colors.color(QPalette::Link)
                                        : colors.color(QPalette::Text));
        DrawLine(info.Painter, info.Node.Index(), row);
    };
    FList->OnGetNodeWidth = [this](TVirtualNode& node, const QFontMetrics& metrics) {
        // Measuring needs a painter, which a widget gives only while it paints.
        QImage scratch(1, 1, QImage::Format_ARGB32);
        QPainter painter(&scratch);
        painter.setFont(FList->font());
        // The 4096 is only room to measure in. The extent starts empty and grows with the text, so
        // a short row still answers its own width.
        return DrawLine(painter, node.Index(), QRect(0, 0, 4096, metrics.height()), false).width();
    };
    FList->OnDoubleClick.Add(this, [this](const THitInfo& hit) {
        if (hit.Node)
            CloseUp(true);
    });
    // Mouse and tool-tip events go to the tree's viewport and not to this widget, so eventFilter
    // has to watch the viewport.
    FList->viewport()->installEventFilter(this);
    SetLayout(this, FList, TMargins::None);
    // resizeEvent moves the grip without checking for null, so it must exist before the list gets
    // its first size.
    FGrip = new TListSizeGrip(*this);
    setMinimumSize(LeastListSize);
    resize(LeastListSize);
}

TIDEPopupListBox::~TIDEPopupListBox() {
    // The editor's handlers capture this, so they must be gone before the list's members are.
    Unhook();
    Expire();
}

int TIDEPopupListBox::ItemCount() const {
    return FList->RootNodeCount();
}

void TIDEPopupListBox::SetItemCount(int count) {
    FList->BeginUpdate();
    // Going through zero drops the nodes of the former rows, so none is carried over to a row that
    // now means something else. The update bracket joins both steps into one change.
    FList->SetRootNodeCount(0);
    FList->SetRootNodeCount(count);
    FList->EndUpdate();
}

// Reads the focused node, not the selected one. The two can differ: after SetRowSelected(index,
// false) the row is no longer selected, but it can still be the one reported here.
int TIDEPopupListBox::ItemIndex() const {
    const TVirtualNode* node = FList->FocusedNode();
    return node ? node->Index() : -1;
}

void TIDEPopupListBox::SetItemIndex(int index) {
    TVirtualNode* node = FList->Child(nullptr, index);
    FList->SelectOnly(node);
    // An index without a row, such as -1, must clear the focus as well, or ItemIndex would go on
    // reporting the old row.
    if (!node)
        FList->SetFocusedNode(nullptr);
}

bool TIDEPopupListBox::IsRowSelected(int index) const {
    const TVirtualNode* node = FList->Child(nullptr, index);
    return node && FList->IsSelected(node);
}

void TIDEPopupListBox::SetRowSelected(int index, bool selected) {
    if (TVirtualNode* node = FList->Child(nullptr, index)) {
        // Selecting replaces the former selection, whereas deselecting touches this row alone.
        if (selected)
            FList->SelectOnly(node);
        else
            FList->SetSelected(node, false);
    }
}

void TIDEPopupListBox::SetMultiSelect(bool on) {
    // A request for multiple selection holds only if the descendant allows it; the base class
    // answers no.
    FList->SetMultiSelect(on && CanMultiSelect());
}

int TIDEPopupListBox::ItemHeight() const {
    const int height = FList->sizeHintForRow(0);
    // Without rows there is no size hint to go by. The font's height then stands in, so callers
    // that divide by the row height get a usable number.
    return height > 0 ? height : FList->fontMetrics().height() + 2;
}

void TIDEPopupListBox::SetItemHeight(int height) {
    FList->SetNodeHeight(height);
}

void TIDEPopupListBox::SetColor(const QColor& color) {
    QPalette palette = FList->palette();
    palette.setColor(QPalette::Base, color);
    FList->setPalette(palette);
}

void TIDEPopupListBox::Repaint() {
    FList->Invalidate();
}

void TIDEPopupListBox::ShowList(const std::string& seedText) {
    FEditorKeyPressed = false;
    if (FEditor) {
        // The user may make the list as large as two thirds of the screen's width and half its height.
        if (const QScreen* screen = FEditor->screen()) {
            const QSize most(screen->geometry().width() * 2 / 3, screen->geometry().height() / 2);
            // On a screen of 1920 by 1080 this allows 1280 by 540. On a very small screen the
            // result could fall below the minimum size, so it is never less than LeastListSize.
            setMaximumSize(most.expandedTo(LeastListSize));
        }
        if (width() > FEditor->width())
            resize(FEditor->width(), height());
        const QRect caret = FEditor->Geometry().CaretRect();
        // The place depends on the list's size, so the limits and the width are settled first.
        move(BesideLine({FEditor->viewport()->mapToGlobal(caret.topLeft()), caret.size()}, size()));
    }
    // The list is not shown here. SetPosition comes last because a descendant's version reads
    // FBuffer and may find that no row is left to show.
    FBuffer = seedText;
    FCloseKey = 0;
    SetPosition(FBuffer);
}

void TIDEPopupListBox::CloseUp(bool accept) {
    // Makes closing happen once: a second call, or one made from within OnAccept or OnClose while
    // the list stays hidden, returns here and calls nobody.
    if (!isVisible())
        return;
    FHotItem = -1;
    HideRowHint();
    hide();
    // Set before the callbacks, as both run on a cancelled close too and can tell the cases apart
    // only by Accepted().
    FAccepted = accept;
    if (OnAccept)
        OnAccept();
    if (OnClose)
        OnClose();
}

void TIDEPopupListBox::SetEditor(TCustomEditControl* editor) {
    if (editor == FEditor)
        return;
    // Unhook works on FEditor, so it must run while that is still the old editor. The new one is
    // not hooked until SetHookEditor(true) is called.
    Unhook();
    FEditor = editor;
}

void TIDEPopupListBox::SetHookEditor(bool hook) {
    // Hooking twice would add the handlers twice, so the old ones go first.
    Unhook();
    if (!hook || !FEditor)
        return;
    FEditor->HookControls.Add(this);
    // Each id is stored with its event, which is what Unhook needs to remove it. The assignment
    // also discards pairs left over from an editor that was destroyed while hooked.
    FEditorHandlers = {
        {&FEditor->OnKeyPress, FEditor->OnKeyPress.Add(this, [this](char32_t& key) { EditorKey(key); })},
        {&FEditor->EvBufferChanged,
         FEditor->EvBufferChanged.Add(this, [this](TCustomEditControl&) { EditorChanged(); })},
        {&FEditor->EvCaretColChange,
         FEditor->EvCaretColChange.Add(this, [this](TCustomEditControl&) { EditorColChanged(); })},
    };
    FEditorHooked = true;
}

void TIDEPopupListBox::Unhook() {
    // The flag is cleared before anything else, so a call that comes back in through a listener
    // ends here. If the editor has been destroyed, FEditor is null and the stored event pointers,
    // which led into it, are not touched.
    if (!std::exchange(FEditorHooked, false) || !FEditor)
        return;
    // The rest works on this local pointer and not on the member, since listeners may change or
    // free the list meanwhile.
    const QPointer editor = FEditor;
    for (const auto& [event, id] : std::exchange(FEditorHandlers, {}))
        event->Remove(id);
    editor->HookControls.Remove(this);
    // Last, as the control then tells its listeners what changed since it last did, and one may close the list and
    // let go of the editor, or free the list. A sync run lives in the block: hiding it would end the run.
    if (!InSyncEdit(*editor))
        editor->Block().Hide();
}

TSysCharSet TIDEPopupListBox::EditorTokenChars() {
    return TSysCharSet::Identifier();
}

// The base rule: Enter accepts and closes, Escape closes without accepting, and other characters
// leave the list open.
void TIDEPopupListBox::DoEditorKey(char32_t key, bool& close, bool& accept) {
    accept = key == '\r';
    close = accept || key == 27;
}

void TIDEPopupListBox::EditorKey(char32_t& key) {
    // Ctrl+Space is taken from the editor, so no blank is typed into the text while the list is
    // open.
    if (key == ' ' && (QApplication::keyboardModifiers() & Qt::ControlModifier)) {
        key = 0;
        return;
    }
    bool close = false, accept = false;
    if (key < FirstUnofferedChar)
        DoEditorKey(key, close, accept);
    // The order matters: CloseUp's callbacks may read CloseKey(), and key is about to be zeroed.
    // If "." accepts, FCloseKey becomes ".", key becomes 0 and then the list closes. Enter is not
    // recorded, so CloseKey() stays 0 for it.
    if (accept && key != '\r')
        FCloseKey = key;
    if (accept)
        key = 0;
    if (close)
        CloseUp(accept);
    // Only characters that the list has not taken count as pressed in the editor; ShowList resets
    // the flag.
    if (key != 0)
        FEditorKeyPressed = true;
}

bool TIDEPopupListBox::ClaimsKey(const QKeyEvent& event) {
    if (!isVisible() || !IsPlain(event))
        return false;
    return IsNavigationKey(event.key()) || event.key() == Qt::Key_Escape || event.key() == Qt::Key_Return ||
           event.key() == Qt::Key_Enter || event.key() == Qt::Key_Tab;
}

void TIDEPopupListBox::MoveSelection(int delta) {
    const int count = ItemCount();
    if (count == 0)
        return;
    const int current = ItemIndex();
    // With no row focused, moving down starts at the first row and moving up at the last. The
    // clamp stops at the ends instead of wrapping: in 10 rows, 5 down from row 7 is 12, which
    // becomes 9.
    int target = current < 0 ? (delta > 0 ? 0 : count - 1) : current + delta;
    target = std::clamp(target, 0, count - 1);
    SetItemIndex(target);
    // Records the row as the match, so a choice made by key counts even when it is not what the
    // typed text matches.
    FMatchIndex = target;
    RowChosen();
}

THookResult TIDEPopupListBox::KeyDown(const QKeyEvent& event) {
    if (!isVisible())
        return THookResult::Pass;
    FMatchIndex = ItemIndex();
    // Left and Right go on even with Ctrl or Alt held, because the editor's caret may move and the
    // buffer has to follow.
    if (!IsPlain(event) && event.key() != Qt::Key_Left && event.key() != Qt::Key_Right)
        return THookResult::Pass;
    // One row less than fits, so a row of the old page stays in view: a viewport of 200 with rows
    // of 20 moves by 9. The outer limit keeps the step at 1 or more in a very low list.
    const int page = std::max(1, FList->viewport()->height() / std::max(1, ItemHeight()) - 1);
    switch (event.key()) {
        case Qt::Key_Up: MoveSelection(-1); return THookResult::Swallow;
        case Qt::Key_Down: MoveSelection(1); return THookResult::Swallow;
        case Qt::Key_PageUp: MoveSelection(-page); return THookResult::Swallow;
        case Qt::Key_PageDown:
            // Nothing below the last row.
            if (ItemIndex() < ItemCount() - 1)
                MoveSelection(page);
            return THookResult::Swallow;
        case Qt::Key_Home: MoveSelection(-ItemCount()); return THookResult::Swallow;
        case Qt::Key_End: MoveSelection(ItemCount()); return THookResult::Swallow;
        case Qt::Key_Escape: {
            // Goes through EditorKey so that the same rule decides on Escape as on typed
            // characters. The key is a local copy, and the editor does not see it because the
            // result is Swallow.
            char32_t key = 27;
            EditorKey(key);
            return THookResult::Swallow;
        }
        case Qt::Key_Left:
            // The list runs before the editor handles the key, so it shortens the buffer itself by
            // one whole character, then passes the key on so that the caret moves too.
            if (!FBuffer.empty())
                FBuffer.erase(PreviousCharOffset(FBuffer, FBuffer.size()));
            SetPosition(FBuffer);
            return THookResult::Pass;
        case Qt::Key_Right: {
            if (FEditor && FEditor->EkView()) {
                // The caret's index counts the line's own bytes, not the blanks that show its tabs.
                const std::string line = GetLineText(*FEditor->EkView(), FEditor->PageState().CaretY());
                const size_t caret = FEditor->PageState().CharXIndex();
                // At the end of the line there is nothing to add. Otherwise a whole UTF-8
                // character is taken, not one byte, so the buffer never ends in the middle of one.
                if (caret < line.size())
                    FBuffer += line.substr(caret, DecodeUtf8(line, caret).Length);
            }
            SetPosition(FBuffer);
            return THookResult::Pass;
        }
        default: return THookResult::Pass;
    }
}

void TIDEPopupListBox::CancelMode(bool) {
    CloseUp(false);
}

void TIDEPopupListBox::EditorChanged() {
    if (!FEditor || !isVisible())
        return;
    if (FBuffer.empty())
        Repaint();
    const TSysCharSet chars = EditorTokenChars();
    const TEditorToken token = GetEditorTokenBlock(FEditor->CurEditView(), TokenLimit, ToCharSet(chars), false,
                                                   chars.ContainsByte(0x80) ? reAll : reNone);
    // A character that no token holds, a quote say, has ended the token that the list completes.
    if (token.StartPos.Col != FTokenStart)
        return CloseUp(false);
    FBuffer = token.Text;
    // Only the part left of the caret counts as typed. With a token from column 5 to 11 and the
    // caret at 8, the first 3 characters stay. With the caret at the end the whole token is used.
    const int caret = FEditor->PageState().CaretX();
    if (caret >= token.StartPos.Col && caret < token.EndPos.Col)
        FBuffer = std::string(LeftChars(FBuffer, static_cast<size_t>(caret - token.StartPos.Col)));
    // The token may have grown or shrunk. EditorColChanged measures against this column, so a
    // stale value would close the list while the user types on.
    FTokenEnd = token.EndPos.Col;
    SetPosition(FBuffer);
}

void TIDEPopupListBox::EditorColChanged() {
    if (!FEditor || !isVisible())
        return;
    // The caret may stand right after the token, where the user types.
    const int caret = FEditor->PageState().CaretX();
    // Both ends are included: for a token from column 5 to 8 the caret may stand at 8, and the
    // list closes at 9 or at 4.
    if (caret < FTokenStart || caret > FTokenEnd)
        CloseUp(false);
}

// Tries three ways in turn: the row's custom viewer, the descendant's default drawing, then the
// generic layout. Each also works without drawing, and the answer is the area the row takes up. A
// line that does not exist answers an extent of width 0.
QRect TIDEPopupListBox::DrawLine(QPainter& canvas, int line, const QRect& rect, bool doDraw) {
    QRect extent = rect;
    extent.setRight(rect.left() - 1);
    if (line < 0 || line >= ItemCount())
        return extent;
    if (IsCustomDrawnViewer(line)) {
        QRect working = rect;
        // For measuring, the viewer starts with a rectangle one pixel wide and widens it to what
        // it needs; the full width would otherwise come back as the answer.
        if (!doDraw)
            working.setRight(working.left());
        bool defaultDraw = true;
        CustomDrawnViewerDrawLine(line, canvas, working, FDrawingHintText, doDraw, defaultDraw);
        // A viewer that leaves defaultDraw set has declined, and the next way starts from a fresh
        // copy of rect.
        if (!defaultDraw) {
            extent.setRight(working.right());
            extent.setBottom(working.bottom());
            return extent;
        }
    }
    QRect working = rect;
    if (DefaultViewerDrawLine(line, canvas, working, FDrawingHintText, doDraw)) {
        extent.setRight(working.right());
        extent.setBottom(working.bottom());
        return extent;
    }
    // The generic layout: the kind column, the text in bold, the type text.
    canvas.save();
    int left = rect.left() + Margin;
    const QString classText = ToQt(GetItemClassText(line));
    if (doDraw)
        canvas.drawText(QRect(left, rect.top(), GetItemClassWidth(line), rect.height()),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, classText);
    // Text starts after the margin, the column and one pixel. From 0, with a column of 50, a name
    // of 80 and a type of 40, left goes 2, 53, 133, 173, and the extent is 173 wide.
    left += GetItemClassWidth(line) + 1;
    QFont bold = canvas.font();
    bold.setBold(true);
    canvas.setFont(bold);
    const QString text = ToQt(ListViewData(line));
    const int textWidth = canvas.fontMetrics().horizontalAdvance(text);
    if (doDraw)
        canvas.drawText(QRect(left, rect.top(), textWidth, rect.height()),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    left += textWidth;
    bold.setBold(false);
    canvas.setFont(bold);
    if (const QString type = ToQt(GetItemTypeText(line)); !type.isEmpty()) {
        const int typeWidth = canvas.fontMetrics().horizontalAdvance(type);
        if (doDraw)
            canvas.drawText(QRect(left, rect.top(), typeWidth, rect.height()),
                            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, type);
        left += typeWidth;
    }
    canvas.restore();
    extent.setRight(left - 1);
    return extent;
}

void TIDEPopupListBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout manages the grip, so it is put back in the lower right corner on each resize and
    // raised above the tree, which fills the whole list.
    FGrip->move(width() - FGrip->width(), height() - FGrip->height());
    FGrip->raise();
    Repaint();
    Resized();
}

QRect TIDEPopupListBox::CalcLineRect(QPainter& canvas, int line, int maxWidth) {
    return DrawLine(canvas, line, QRect(0, 0, maxWidth, ItemHeight()), false);
}

bool TIDEPopupListBox::ShowRowHint(QPoint at) {
    const TVirtualNode* node = FList->NodeAt(at);
    if (!node)
        return false;
    QImage scratch(1, 1, QImage::Format_ARGB32);
    QPainter painter(&scratch);
    painter.setFont(FList->font());
    const int width = CalcLineRect(painter, node->Index(), screen()->availableGeometry().width()).width();
    // A row that fits needs no hint, so false is answered and the caller hides any hint still
    // showing.
    if (width <= FList->viewport()->width())
        return false;
    // Made once and then reused for later rows; as a child widget it is deleted together with the
    // list.
    if (!FHintWindow)
        FHintWindow = new TPopupHintWindow(*this);
    const QRect row = FList->CellRect(node);
    FHintWindow->ShowRow(node->Index(), FList->viewport()->mapToGlobal(row.topLeft()) - QPoint(3, 3));
    return true;
}

void TIDEPopupListBox::HideRowHint() {
    if (FHintWindow)
        FHintWindow->hide();
}

bool TIDEPopupListBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FList->viewport())
        return false;
    if (event->type() == QEvent::ToolTip) {
        if (!ShowRowHint(static_cast<QHelpEvent*>(event)->pos()))
            HideRowHint();
        // The event is used up whether or not a hint showed, so the tree does not put up a tool
        // tip of its own.
        return true;
    }
    if (event->type() == QEvent::Leave)
        HideRowHint();
    if (event->type() == QEvent::MouseMove) {
        const TVirtualNode* node = FList->NodeAt(static_cast<QMouseEvent*>(event)->pos());
        // Only a row that can be browsed becomes hot. FHotItem of -1 means none, and the list is
        // repainted only when it changes.
        const int hot = node && GetAllowBrowse(node->Index()) ? node->Index() : -1;
        FList->viewport()->setCursor(hot >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        if (hot != FHotItem) {
            FHotItem = hot;
            Repaint();
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const TVirtualNode* node = FList->NodeAt(static_cast<QMouseEvent*>(event)->pos());
        // Releasing the mouse on a browsable row follows it and closes the list without accepting.
        // On other rows the release counts as a choice, and the event goes on to the tree.
        if (node && GetAllowBrowse(node->Index())) {
            DoItemBrowse(node->Index());
            CloseUp(false);
            return true;
        }
        FMatchIndex = ItemIndex();
        RowChosen();
    }
    return false;
}

// The hint of a clipped row

TPopupHintWindow::TPopupHintWindow(TIDEPopupListBox& viewer)
    : QWidget(&viewer, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), FViewer(viewer) {
    setObjectName("RowHintWindow");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

void TPopupHintWindow::ShowRow(int line, QPoint topLeft) {
    FLine = line;
    setFont(FViewer.FList->font());
    QImage scratch(1, 1, QImage::Format_ARGB32);
    QPainter painter(&scratch);
    painter.setFont(font());
    const QRect extent = FViewer.CalcLineRect(painter, line, FViewer.screen()->availableGeometry().width());
    // The extra 6 and 2 pixels make room for the border and the inset that paintEvent uses: a row
    // of 18 gives a window of 20, less one pixel above and below.
    setGeometry(QRect(topLeft, QSize(extent.width() + 6, FViewer.ItemHeight() + 2)));
    show();
    // A window that is already open is not sure to repaint on show(), yet its line may have
    // changed.
    update();
}

void TPopupHintWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setFont(font());
    FViewer.FDrawingHintText = true;
    // Clears the flag on every way out, so later drawing in the list itself is not taken for hint
    // drawing.
    const TFinally drawn([this] { FViewer.FDrawingHintText = false; });
    FViewer.DrawLine(painter, FLine, rect().adjusted(2, 1, 0, -1));
}

}  // namespace tavrin
