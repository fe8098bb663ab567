/*
 * Carries out one editor command: a visitor picks the overload for the record that the command
 * holds and passes its fields on to the motion, scrolling, typing, editing, block, search or
 * folding functions. A bare operation code is offered to Move, Scroll and Switch in turn, and what
 * none of them claims goes to Edit, where an unknown code fails. Overloads that return nothing
 * count as success. The dispatcher lives for one call and refers to the view and its buffer; what
 * lasts between commands is kept in those two.
 */
#include "edit-engine/commands/Dispatch.h"

#include "base/Scope.h"
#include "edit-engine/EditorBuffer.h"
#include "edit-engine/Queries.h"
#include "edit-engine/commands/Blocks.h"
#include "edit-engine/commands/Editing.h"
#include "edit-engine/commands/Folding.h"
#include "edit-engine/commands/Motion.h"
#include "edit-engine/commands/Scrolling.h"
#include "edit-engine/commands/Typing.h"
#include "edit-engine/search/Pairs.h"
#include "edit-engine/search/Searching.h"
#include "edit-engine/text/Chars.h"

namespace qvreditu {
namespace {

using enum TEdResult;

// Works on one character without regard to its neighbours, so mapping "Ab" gives "aB". Whatever is
// not upper case goes through EkToUpper, digits and signs included.
char32_t OtherCase(char32_t code) {
    return EkIsUpper(code) ? EkToLower(code) : EkToUpper(code);
}

// Runs a move with the Quiet mode added to the buffer's modes. Under it motion::MoveTo returns
// before it breaks the undo run, hides the block or tidies the line typed in last, and steps
// across line ends no longer pass over folds.
template <class F>
void Quietly(TEditorBuffer& buffer, F move) {
    TScopedValue quiet(buffer.EdModes, buffer.EdModes | TEdMode::Quiet);
    move();
}

// The commands without arguments, by topic. The first three answer whether the command was one of theirs.

bool Move(TEkView& view, TEdOp op) {
    TEditorBuffer& buffer = *view.Editor;
    // Both are read anew at each call, so a quiet command that calls Move again sees the Quiet
    // mode in force and does not unfold.
    bool inTabs = buffer.Has(TEdMode::CursorInTabs), unElide = !buffer.Has(TEdMode::Quiet);
    int line = view.Cursor.LineNum, top = view.WinTopLine;
    switch (op) {
        using enum TEdOp;
        // The plain pair steps through the inside of a tab whatever the modes say; the switched
        // pair does so only with CursorInTabs.
        case CursorRight: motion::ByCell(view, true, true); break;
        case CursorLeft: motion::ByCell(view, false, true); break;
        case CursorSwitchedRight: motion::ByCell(view, true, inTabs); break;
        case CursorSwitchedLeft: motion::ByCell(view, false, inTabs); break;
        case CursorCharRight: motion::ByChar(view, true); break;
        case CursorCharLeft: motion::ByChar(view, false); break;
        case CursorUp: motion::ByRows(view, -1); break;
        case CursorDown: motion::ByRows(view, 1); break;
        case LeftOfLine: motion::ToCell(view, 1); break;
        case RightOfLine: motion::MoveTo(view, buffer.Text().LineEnd(line)); break;
        case FirstNonBlank: motion::ToFirstNonBlank(view); break;
        case MoveToRightMargin: motion::ToCell(view, buffer.RightMargin); break;
        case HomeCursor: motion::MoveTo(view, TCharPos{0, 1}); break;
        case EndCursor: motion::MoveTo(view, buffer.Text().End(), unElide); break;
        // Even zero rows go through the fold ranks, so the answer is a line that counts as a row
        // and not beyond the lowest line the caret may reach.
        case TopOfScreen: motion::ToLine(view, motion::LineAfterRows(view, top, 0)); break;
        case BottomOfScreen: motion::ToLine(view, motion::LineAfterRows(view, top, scrolling::LastRow(view))); break;
        case LeftOfScreen: motion::ToCell(view, view.WinLeftCol); break;
        case RightOfScreen: motion::ToCell(view, scrolling::LastCell(view)); break;
        // The quiet variants call Move again with the plain code, so each pair shares one way of
        // moving and differs only in the modes.
        case QuietCharRight: Quietly(buffer, [&] { Move(view, CursorCharRight); }); break;
        case QuietCharLeft: Quietly(buffer, [&] { Move(view, CursorCharLeft); }); break;
        case QuietLeftOfLine: Quietly(buffer, [&] { Move(view, LeftOfLine); }); break;
        case QuietRightOfLine: Quietly(buffer, [&] { Move(view, RightOfLine); }); break;
        // False means "not mine" and lets the next group try; it does not mean that the move
        // failed. A caret that had nowhere to go still gives true.
        default: return false;
    }
    return true;
}

bool Scroll(TEkView& view, TEdOp op) {
    switch (op) {
        using enum TEdOp;
        case ScrollScreenUp: scrolling::ScrollByRows(view, -1); break;
        case ScrollScreenDown: scrolling::ScrollByRows(view, 1); break;
        case PageUp: scrolling::Page(view, false); break;
        case PageDown: scrolling::Page(view, true); break;
        case FixCursorPos: scrolling::BringCaretIntoWindow(view); break;
        case FixScreenPos: scrolling::ShowCaret(view, false); break;
        case CenterFixScreenPos: scrolling::ShowCaret(view, true); break;
        case CursorLineToWindowTop: scrolling::PutCaretOnRow(view, 0); break;
        // Rows count from 0 at the top of the window. With a last row of 24, this puts the caret
        // line on row 24, and centering puts it on row 12.
        case CursorLineToWindowBottom: scrolling::PutCaretOnRow(view, scrolling::LastRow(view)); break;
        case CenterLineInWindow: scrolling::PutCaretOnRow(view, scrolling::LastRow(view) / 2); break;
        case PaintScreen: view.MarkAllDirty(); break;
        // Reaches the other views in the ring too, where PaintScreen marks this one alone.
        case PaintAllViews: view.ForEachInRing([](TEkView& each) { each.MarkAllDirty(); }); break;
        default: return false;
    }
    return true;
}

bool Switch(TEkView& view, TEdOp op) {
    TEditorBuffer& buffer = *view.Editor;
    switch (op) {
        using enum TEdOp;
        case NullCmd: break;
        case StartUndoGroup: buffer.History.StartGroup(); break;
        case EndMac:
            // The caret is noted while the group is still open, so this must stay ahead of
            // EndGroup. GroupUndo is read here, when the group ends, so a change of the mode
            // inside the group still counts.
            buffer.History.NoteCaret(view.Cursor);
            buffer.History.EndGroup(buffer.Has(TEdMode::GroupUndo));
            break;
        case StartPlayback: buffer.History.StartPlayback(); break;
        case StopPlayback: buffer.History.StopPlayback(); break;
        case HighlightBlock: buffer.EdModes.Set(TEdMode::BlockHidden, false); break;
        case HideBlock: buffer.EdModes.Set(TEdMode::BlockHidden); break;
        case ToggleHideBlock: buffer.EdModes.Set(TEdMode::BlockHidden, !buffer.Has(TEdMode::BlockHidden)); break;
        case ExtendBlockBeg: blocks::BeginExtending(view); break;
        case ExtendBlockEnd: blocks::EndExtending(view); break;
        case InvalidateMatch: view.Match.reset(); break;
        case FreezeLineNumbers: buffer.FreezeLines(); break;
        // The line flags show in more than one view, so the whole ring is marked for painting.
        // Scroll knows PaintAllViews and thus returns true, which claims this command as well.
        case ClearLineModifiedFlags: buffer.MarkLinesSaved(); return Scroll(view, PaintAllViews);
        default: return false;
    }
    return true;
}

// Last in the chain and the only one of the four whose answer tells how the work went. A new code
// that can fail belongs here, since the other groups can report nothing but a claim.
TEdResult Edit(TEkView& view, TEdOp op) {
    switch (op) {
        using enum TEdOp;
        case DeleteChar: return typing::DeleteRight(view);
        case BackspaceDelete: return typing::DeleteLeft(view);
        case Align: return typing::Align(view);
        case CopyBlock: return blocks::CopyToCaret(view);
        case MoveBlock: return blocks::MoveToCaret(view);
        case UpperCaseBlock: return blocks::MapChars(view, EkToUpper);
        case LowerCaseBlock: return blocks::MapChars(view, EkToLower);
        case ToggleCase: return blocks::MapChars(view, OtherCase);
        case ClearBuffer: return editing::Clear(view);
        case Undo: return editing::UndoOrRedo(view, EKExecuteOpUndo);
        case Redo: return editing::UndoOrRedo(view, EKExecuteOpRedo);
        // A motion, but listed here because it fails when no previous position is set.
        case SwapPrevPos: return motion::SwapPrevPos(view);
        default: return Failed;
    }
}

/// An overload for each record. Those that cannot fail answer nothing.
struct TDispatcher {
    TEkView& View;
    // Must be the buffer of View: the overloads use the two side by side as one pair.
    TEditorBuffer& Buffer;

    TEdResult operator()(TEdOp op) {
        // The chain stops at the first group that claims the code, so a code handled in two groups
        // would only ever reach the earlier one.
        return Move(View, op) || Scroll(View, op) || Switch(View, op) ? Ok : Edit(View, op);
    }
    TEdResult operator()(const TIfArgs&) { return Failed; }

    void operator()(const TReadBufferArgs& args) {
        // A text that is already loaded wins, and ReadProc is then not touched. Without one,
        // ReadProc is dereferenced and has to be set.
        Buffer.Load(View, args.Loaded ? std::move(*args.Loaded) : TTextStore::Load(*args.ReadProc));
    }
    auto operator()(const TInsertBufferArgs& args) { return blocks::Insert(View, args.Text); }
    auto operator()(const TUIInsertTextArgs& args) { return typing::InsertText(View, args.Str, args.AsTyped); }
    auto operator()(const TLiteralCharArgs& args) { return typing::Type(View, args.LitPtr); }
    auto operator()(const TReplaceRangeArgs& args) { return editing::ReplaceRange(View, args); }
    auto operator()(const TSetLineBreakArgs& args) { return editing::SetLineBreak(View, args.LineNum, args.Style); }

    void operator()(const TGotoEdPosArgs& args) { motion::MoveTo(View, args.Pos, args.UnElide); }
    void operator()(const TGoToCharPosArgs& args) { motion::MoveTo(View, args.Pos, args.UnElide); }
    void operator()(const TCursorToTabArgs& args) { motion::ToTab(View, args.Smart, args.Forward); }

    TEdResult operator()(const TGotoFrozenArgs& args) {
        // Line numbers start at 1; lower ones fail before they reach the conversion.
        if (args.LineNum < 1)
            return Failed;
        // The number belongs to the frozen numbering and is turned into the present line first.
        // The record has no wish about unfolding, so the Quiet mode decides.
        motion::MoveTo(View, TEdPos{1, Buffer.FrozenToReal(args.LineNum)}, !Buffer.Has(TEdMode::Quiet));
        return Ok;
    }

    void operator()(const TCursorSkipArgs& args) {
        auto skip = [&] { motion::Skip(View, args.SkipOp); };
        // Quiet applies to this one skip; without it the modes stay as they are.
        args.Quiet ? Quietly(Buffer, skip) : skip();
    }

    void operator()(const TMatchPairArgs& args) {
        // Without a partner the caret stays where it is, and the command still succeeds because
        // this overload returns nothing.
        if (auto partner = FindPartner(Buffer, queries::Caret(View), args.Forward, args.NestedComments))
            motion::MoveTo(View, *partner, args.AutoUnElide);
    }

    auto operator()(const TFixedMarkOpArgs& args) { return motion::RunMarkOp(View, args.MarkOp); }

    TEdResult operator()(const TMarkArgs& args) {
        // Valid indexes run from 0 to BookmarkCount - 1. The check keeps others from landing on
        // markers that serve another purpose.
        if (args.MarkIndex < 0 || args.MarkIndex >= BookmarkCount)
            return Failed;
        int id = FirstBookmarkMarker + args.MarkIndex;
        // Recording goes through the overload for TSetMarkerArgs and so shares its check. Index 3
        // stands for marker FirstBookmarkMarker + 3 in both directions.
        return args.Record ? (*this)(TSetMarkerArgs{id, queries::Caret(View)}) : motion::ToMarker(View, id);
    }

    TEdResult operator()(const TSetMarkerArgs& args) {
        blocks::SetMarker(Buffer, args.ID, args.Pos);
        // SetMarker returns nothing, so success is read back from the markers: an id that does not
        // exist there fails.
        return Buffer.Markers.Exists(args.ID) ? Ok : Failed;
    }

    TEdResult operator()(const TSetBlockTypeArgs& args) {
        // Relies on NonInclusive being the highest valid value; a block type added after it would
        // be refused here.
        if (args.BType > TBlockType::NonInclusive)
            return Failed;
        Buffer.BlockType = args.BType;
        return Ok;
    }

    void operator()(const THideUnhideBlockArgs& args) {
        // The special block has a flag of its own, the ordinary one a mode bit. Both store
        // "hidden", the opposite of Show.
        if (args.Special)
            Buffer.SpecialBlockHidden = !args.Show;
        else
            Buffer.EdModes.Set(TEdMode::BlockHidden, !args.Show);
    }

    void operator()(const TSetMarkedRangeArgs& args) { blocks::SetRange(Buffer, args); }
    auto operator()(const TDeleteBlockArgs& args) {
        return args.TempBlock ? blocks::DeleteTemp(View) : blocks::Delete(View);
    }
    auto operator()(const TIndentArgs& args) { return blocks::Indent(View, args.IndentAmount); }

    auto operator()(const TSearchArgs& args) { return searching::Start(View, args); }
    auto operator()(const TSearchAgainArgs& args) { return searching::Again(View, args); }
    auto operator()(const TReplaceArgs& args) { return searching::Replace(View, args); }
    // Drops the pattern alone and leaves the rest of the search state as it was.
    void operator()(const TEndSearchArgs& args) { args.State->Pattern.reset(); }
    void operator()(const TMoveCursorToMatchArgs& args) { searching::MoveToMatch(View, args.Start); }

    void operator()(const TSetUndoGroupArgs& args) { Buffer.History.SetGroup(args.Group); }
    void operator()(const TSetUndoLimitArgs& args) { Buffer.History.SetLimit(args.Limit); }
    void operator()(const TAddClientUndoOp& args) { Buffer.History.RecordClient(*args.UndoRedoProc); }
    void operator()(const TSetHilightArgs& args) { Buffer.SetSyntaxLang(View, args.Language); }
    void operator()(const TSetTabRackArgs& args) { Buffer.SetTabRack(View, *args.TabRack); }
    auto operator()(const TElideLinesArgs& args) { return folding::ElideLines(View, args); }
    auto operator()(const TElisionBlockArgs& args) { return folding::ChangeBlocks(View, args); }
};

}  // namespace

// The view must have an editor, which is dereferenced before the command is looked at.
TEdResult Dispatch(TEkView& view, const TEdCmd& command) {
    TDispatcher dispatcher{view, *view.Editor};
    auto run = [&](const auto& args) {
        // Decided at compile time for each record, as a call that returns void cannot be returned
        // as a result. std::visit needs the same return type for all records, so an overload has
        // to return TEdResult or nothing.
        if constexpr (std::is_void_v<decltype(dispatcher(args))>) {
            dispatcher(args);
            return Ok;
        } else {
            return dispatcher(args);
        }
    };
    return std::visit(run, command);
}

}  // namespace qvreditu
