/*
 * Changes the text of the page behind an editor control. The commands reach the text through Edit,
 * which drops the work for a read-only control and otherwise gives it to WithPage. Commands that
 * depend on the language first look up a trait by the page's file name, and do nothing without
 * one.
 */
#include "tavrin/editor/control/EditorTextCommands.h"

#include "base/Format.h"
#include "base/Scope.h"
#include "plugin-api/Personalities.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "tavrin/editor/search/VClient.h"

namespace tavrin {
namespace {

// Null when the services, the page, its buffer or the trait itself is missing, so callers have one
// pointer to test.
template <class I>
Ref<I> FileTrait(TEditView* page) {
    const Ref<IOTAPersonalityServices> services = PersonalityServices();
    return services && page && page->GetEditBuffer() ? services->FindFileTrait<I>(page->GetFileName()) : nullptr;
}

}  // namespace

void TEditorTextCommands::Edit(const std::function<void(TEkView&)>& work) {
    if (!FControl.ReadOnly())
        WithPage(FControl, work);
}

void TEditorTextCommands::Undo() {
    Edit(tavrin::Undo);
}

void TEditorTextCommands::Redo() {
    Edit(tavrin::Redo);
}

void TEditorTextCommands::InsertText(std::string_view text) {
    // Edit tests the control's read-only state and stays silent; the page's own state is tested
    // here and reported by an exception. InsertNewGUID comes through here too, and so can throw.
    if (TEditView* page = FControl.CurEditView(); page && page->GetIsReadOnly()) {
        CheckTakesKeys(page->EkView);
        throw EEditorError(Format("The edit buffer of '%s' is marked read-only", page->GetFileName()));
    }
    Edit([&](TEkView& view) {
        InsertAtCursor(view, text);
        FixEd(view);
        EndMac(view);
    });
}

void TEditorTextCommands::InsertTemplate(const TEditTemplate& code) {
    Edit([&](TEkView& view) {
        tavrin::StartPlayback(view);
        // Ends the playback even when one of the edits below throws.
        const TFinally oneStep([&] { tavrin::StopPlayback(view); });
        // Kept because marking the word may move the caret; it goes back unless the marked text is
        // deleted.
        const TEdPos caret = view.Cursor;
        if (code.HighlightToken)
            MarkWord(view);
        if (code.ReplaceToken && BlockIsMarked(view))
            DeleteBlock(view);
        else
            view.Cursor = caret;

        const TEdPos start = view.Cursor;
        const bool midLine = !Query(view, TEdQuery::CursorAtEOL) && !Query(view, TEdQuery::CursorPastEOL);
        if (code.Text.empty() && code.Lines.size() > 1 && midLine)
            BreakLine(view);
        // Cells count from 1: with the caret in cell 5 the indent is 4, so the later lines get
        // four blanks and their text begins in column 5. The template's first line already starts
        // at the caret and gets none.
        const int indent = code.Indent ? view.Editor->Ruler(start.LineNum).AtCol(start.Col).Cell - 1 : 0;
        InsertAtCursor(view, code.Lines.empty() ? code.Text : Join(code.Lines, "\n" + std::string(indent, ' ')));
        const int firstCol = code.Indent && code.Line == 0 ? start.Col : indent + 1;
        GotoLineCol(view, start.LineNum + code.Line, firstCol + code.Col);
        CenterFixEd(view);
    });
}

void TEditorTextCommands::InsertNewGUID() {
    if (const auto trait = FileTrait<IInsertGuidFileTrait>(FControl.CurEditView()))
        InsertText(trait->GetGuidText());
}

void TEditorTextCommands::InsertOptions() {
    if (const auto trait = FileTrait<IInsertCompilerOptionsTrait>(FControl.CurEditView())) {
        Edit([&](TEkView& view) {
            InsertTextAtTop(view, trait->GetCompilerOptionsText());
            FixEd(view);
        });
    }
}

void TEditorTextCommands::ToggleComment(bool moveCursor) {
    const auto trait = FileTrait<ICommentSourceTrait>(FControl.CurEditView());
    if (!trait || !CanEditPage(FControl))
        return;
    Edit([&](TEkView& view) {
        // Both are read before the trait runs, since it may change the block and the caret.
        const bool hadBlock = BlockIsMarked(view);
        const TEdPos caret = view.Cursor;
        trait->ToggleComment(*FControl.CurEditView());

        const TScopedEdModes quiet = TScopedEdModes::Quiet(view);
        if (hadBlock) {
            TBlockDescription block = GetBlockDescription(view);
            if (!block.Range.EdPos)
                block.Range.Start.Index = 0;
            SetBlockDescription(view, block);
        } else if (moveCursor && caret.LineNum < view.Editor->LastLine()) {
            GotoLineCol(view, caret.LineNum + 1, caret.Col);
        }
        EndMac(view);
    });
}

}  // namespace tavrin
