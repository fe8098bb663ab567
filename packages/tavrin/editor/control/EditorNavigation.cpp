/*
 * Moves the caret of a control's page to offsets, lines, bookmarks and changed lines. Most line
 * jumps end in ShowLineCol, which keeps the target within the text and centres it. A control that
 * is still hidden when asked is marked in FCenterWhenShown, and Shown centres its page again
 * later.
 */
#include "tavrin/editor/control/EditorNavigation.h"

#include <QPointer>
#include <QWidget>

#include "base/Format.h"
#include "edit-engine/Queries.h"
#include "plugin-api/History.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/window/GotoLineDialog.h"

namespace tavrin {
namespace {

/// The first line of the next run of changed lines, in that direction.
std::optional<int> FindModification(const TEditorBuffer& buffer, int from, bool forward, TModificationType type) {
    const auto stateOf = [&](int line) -> std::optional<TModificationType> {
        const uint16_t flags = buffer.LineFlags(line);
        // A line with both flags counts as unsaved.
        if (!(flags & (LineFlagUnsaved | LineFlagSaved)))
            return {};
        return flags & LineFlagUnsaved ? TModificationType::Unsaved : TModificationType::Saved;
    };
    const int step = forward ? 1 : -1;
    int line = from;
    while (buffer.Text().HasLine(line) && stateOf(line) == stateOf(from))
        line += step;
    for (; buffer.Text().HasLine(line); line += step) {
        const auto state = stateOf(line);
        if (!state || (type != TModificationType::Any && state != type))
            continue;
        // Going back meets a run at its last line, so this walks up to its first: from 12, the run
        // 5 to 7 is met at 7 and answered as 5.
        while (!forward && stateOf(line - 1) == state)
            --line;
        return line;
    }
    return {};
}

}  // namespace

void TEditorNavigation::ShowText(int topOffset, int offset, int columns) {
    FHost.Widget.setFocus();
    FCenterWhenShown = !FHost.Widget.isVisible();
    WithPage(FHost.Page, [&](TEkView& view) {
        StartUndoGroup(view);
        // The top line is set before the caret goes to its place; a negative topOffset means that
        // the caret's line is centred instead.
        if (topOffset >= 0) {
            GotoCharPos(view, ConvertPosToCharPos(view, topOffset), true);
            CursorToTopLine(view, false);
        }
        TCharPos place = ConvertPosToCharPos(view, offset);
        place.Index += columns;
        GotoCharPos(view, place, true);
        if (topOffset < 0)
            CenterLineInWindow(view);
        FixEd(view);
    });
}

void TEditorNavigation::ShowLineCol(int line, int column, TShowModes mode) {
    if (!mode.HasAny({smBehind, smNoFocus}))
        FHost.Widget.setFocus();
    FCenterWhenShown = !FHost.Widget.isVisible();
    WithPage(FHost.Page, [&](TEkView& view) {
        StartUndoGroup(view);
        if (mode.Has(smFrozenLine) && LinesAreFrozen(view))
            GotoFrozenLine(view, line);
        else
            GotoCharPos(view, {std::max(column - 1, 0), std::clamp(line, 1, view.Editor->LastLine())}, true);
        // Read from the cursor after the move, so the marked line is the one actually reached.
        if (mode.Has(smError) && !FHost.Page.CurEditView()->GetEditBuffer())
            FHost.SetErrorLine(view.Cursor.LineNum);
        CenterFixEd(view);
    });
}

void TEditorNavigation::Shown() {
    // The view is tested first, so that without one the flag is kept for a later call.
    if (TEkView* view = FHost.Page.EkView(); view && std::exchange(FCenterWhenShown, false)) {
        view->WinTopLine = view->WinLeftCol = 1;
        CenterFixEd(*view);
    }
}

void TEditorNavigation::GotoLine() {
    const TEkView* view = FHost.Page.EkView();
    if (!view)
        return;
    // The dialog runs the event loop, in which the control may go.
    const QPointer<QWidget> alive(&FHost.Widget);
    if (const auto line = GotoLineDialog(view->Cursor.LineNum, view->Editor->LastLine()); line && alive)
        GotoLine(*line);
}

void TEditorNavigation::GotoLine(int line) {
    ShowLineCol(line, 1);
}

void TEditorNavigation::GotoBookmark(int number) {
    FHost.Execute(Format("moveToMark%d", number));
}

void TEditorNavigation::SetBookmark(int number) {
    FHost.Execute(Format("setMark%d", number));
}

void TEditorNavigation::NextModification(bool forward, TModificationType type) {
    bool handled = false;
    FHost.OnNextModification.Send(forward, type, handled);
    const TEkView* view = FHost.Page.EkView();
    if (handled || !view)
        return;
    // The caret's index + 1 keeps it in its column on the new line.
    if (const std::optional<int> line = FindModification(*view->Editor, view->Cursor.LineNum, forward, type))
        ShowLineCol(*line, queries::Caret(*view).Index + 1);
}

void TEditorNavigation::CodeNavigate(bool forward) {
    // The history service is a fallback: a single handler is enough to keep it from being asked.
    if (FHost.OnNavigate.HasHandlers())
        FHost.OnNavigate.Send(forward);
    else if (const auto history = Service<IOTAHistoryServices>())
        history->Execute(forward);
}

}  // namespace tavrin
