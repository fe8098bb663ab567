/*
 * Folds and unfolds blocks in the buffer's fold tree and then moves the views out of hidden text.
 * ElideLines chooses blocks by scope, while ChangeBlocks edits the tree itself. After folding,
 * LeaveFoldedText has to run for each view in the ring, as any of them may have its caret or top
 * line in the folded part. Adding a block does not do this, so ReconcileViewState is there to be
 * sent afterwards.
 */
#include "edit-engine/commands/Folding.h"

#include "edit-engine/EditorBuffer.h"
#include "edit-engine/Queries.h"

namespace qvreditu::folding {
namespace {

// Equal ranges enclose each other, so a nested change includes the chosen block itself.
bool Encloses(const TElisionRange& outer, const TElisionRange& inner) {
    return outer.ElisionStart <= inner.ElisionStart && inner.ElisionEnd <= outer.ElisionEnd;
}

bool InScope(const TElisionRange& block, const TElideLinesArgs& args, int caretLine) {
    TCharPos pos = args.ElisionRange.ElisionStart;
    switch (args.Scope) {
        case TElideScope::Range: return block == args.ElisionRange;
        // The position is tested as an empty range, and both ends of the block count as inside.
        case TElideScope::Position: return Encloses(block, {pos, pos});
        case TElideScope::Line: return block.ElisionStart.LineNum == pos.LineNum;
        default: return block.ElisionStart.LineNum <= caretLine && caretLine <= block.ElisionEnd.LineNum;
    }
}

std::optional<TElisionRange> ChooseBlock(const TEkView& view, const TElideLinesArgs& args) {
    bool innermost = args.Elide && args.Scope != TElideScope::Line;
    std::optional<TElisionRange> chosen;
    for (const TElision& block : view.Editor->Folds.Blocks()) {
        if (block.Elided == args.Elide || !InScope(block.Range, args, view.Cursor.LineNum))
            continue;
        chosen = block.Range;
        if (!innermost)
            break;
    }
    return chosen;
}

void LeaveFoldedText(TEkView& view) {
    const TEditorBuffer& buffer = *view.Editor;
    view.WinTopLine = buffer.Folds.ShownLine(view.WinTopLine);
    // A block may start in the hidden last line of another.
    for (TCharPos caret = queries::Caret(view); const TElision* block = buffer.Folds.Hiding(caret);) {
        caret = block->Range.ElisionStart;
        view.Cursor = buffer.ToEdPos(caret);
    }
}

}  // namespace

TEdResult ElideLines(TEkView& view, const TElideLinesArgs& args) {
    TFoldTree& folds = view.Editor->Folds;
    if (args.Scope == TElideScope::All) {
        folds.SetElided(args.Elide, [](const TElision&) { return true; });
    } else if (std::optional<TElisionRange> range = ChooseBlock(view, args)) {
        // The range is a copy, so the test does not depend on a block in the tree that is being
        // changed. When no block was chosen, nothing folds and the command still succeeds.
        folds.SetElided(args.Elide, [&](const TElision& block) {
            return args.Nested ? Encloses(*range, block.Range) : *range == block.Range;
        });
    }
    view.ForEachInRing(LeaveFoldedText);
    return TEdResult::Ok;
}

TEdResult ChangeBlocks(TEkView& view, const TElisionBlockArgs& args) {
    using enum TElisionOp;
    TFoldTree& folds = view.Editor->Folds;
    const TElision* given = args.Elision;
    // These three read the given block; the other commands work without one.
    if (!given && (args.Command == Add || args.Command == Remove || args.Command == ElideByType))
        return TEdResult::Failed;
    switch (args.Command) {
        case Add:
            if (given->Range.ElisionStart >= given->Range.ElisionEnd || given->Range.ElisionStart < TCharPos{0, 1})
                return TEdResult::Failed;
            folds.Add(*given);
            break;
        case Remove: folds.Remove(given->Range); break;
        case ClearAll: folds.Clear(); break;
        case ResetEphemerals: folds.KeepEphemerals(); break;
        case ElideByType:
            // Only the type of the given block matters, not its range. Folding may hide carets,
            // hence the fall through to the views.
            folds.SetElided(true, [&](const TElision& block) {
                return block.Description.ElisionType == given->Description.ElisionType;
            });
            [[fallthrough]];
        case ReconcileViewState: view.ForEachInRing(LeaveFoldedText); break;
    }
    return TEdResult::Ok;
}

}  // namespace qvreditu::folding
