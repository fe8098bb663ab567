/*
 * Reads and changes the fold tree that belongs to the buffer, so a fold made through one view
 * holds for the others. Questions go straight to the tree, while changes go out as engine commands
 * through EkEval with no undo group, which leaves the grouping of undo steps alone. The line
 * arithmetic at the end combines two answers of the tree: how many lines are hidden through a
 * line, and a line's rank among the shown ones.
 */
#include "tavrin/editor-core/kernel/EdElisions.h"

#include <algorithm>
#include <vector>

#include "tavrin/editor-core/kernel/EdKrnl.h"

namespace tavrin {
namespace {

const TFoldTree& Folds(const TEkView& view) {
    return view.Editor->Folds;
}

// The command carries only the block's address, so the block must live until EkEval returns. A
// temporary built in the call does, and so does the empty default.
void ChangeBlocks(TEkView& view, TElisionOp op, const TElision& block = {}) {
    EkEval(view, {TElisionBlockArgs{op, &block}});
}

}  // namespace

bool IsElisionTreePresent(const TEkView& view) {
    return Folds(view).Present();
}

void AddElisionBlock(TEkView& view, TCharPos start, TCharPos end, const TElisionDescription& description, bool elided) {
    if (end.LineNum <= view.Editor->NLines)
        ChangeBlocks(view, TElisionOp::Add, {{start, end}, description, elided});
}

void RemoveElisionBlock(TEkView& view, TCharPos start) {
    // The start must match exactly; if several blocks share it, the first one found goes. Its end
    // is passed by value, so the removal does not read from the span while the tree changes.
    std::span<const TElision> blocks = Folds(view).StartingAt(start.LineNum);
    auto block = std::ranges::find(blocks, start, [](const TElision& each) { return each.Range.ElisionStart; });
    if (block != blocks.end())
        RemoveElisionBlock(view, start, block->Range.ElisionEnd);
}

void RemoveElisionBlock(TEkView& view, TCharPos start, TCharPos end) {
    ChangeBlocks(view, TElisionOp::Remove, {{start, end}});
}

void ClearAllElisions(TEkView& view) {
    ChangeBlocks(view, TElisionOp::ClearAll);
}

void ReplaceAllElisions(TEkView& view, const TElisionArray& blocks) {
    std::vector<TEdCmd> commands{TElisionBlockArgs{TElisionOp::ClearAll}};
    commands.reserve(blocks.size() + 2);
    // Bound by reference because the command keeps the element's address; a copy made for the loop
    // would be gone before EkEval runs.
    for (const TElision& block : blocks) {
        const TElisionRange& range = block.Range;
        if (range.ElisionEnd.LineNum <= view.Editor->NLines && range.ElisionStart < range.ElisionEnd &&
            range.ElisionStart >= TCharPos{0, 1})
            commands.emplace_back(TElisionBlockArgs{TElisionOp::Add, &block});
    }
    // Must come last, so that carets and window tops are checked against the new folds and not the
    // old ones.
    commands.emplace_back(TElisionBlockArgs{TElisionOp::ReconcileViewState});
    EkEval(view, commands);
}

TElisionArray GetAllElidedBlocks(const TEkView& view) {
    TElisionArray blocks;
    std::ranges::copy_if(Folds(view).Blocks(), std::back_inserter(blocks), &TElision::Elided);
    return blocks;
}

void ReconcileViewState(TEkView& view) {
    ChangeBlocks(view, TElisionOp::ReconcileViewState);
}

void ResetEphemerals(TEkView& view) {
    ChangeBlocks(view, TElisionOp::ResetEphemerals);
}

void Elide(TEkView& view) {
    EkEval(view, {TElideLinesArgs{true, TElideScope::Cursor}, TEdOp::FixScreenPos});
}

void Elide(TEkView& view, int line) {
    EkEval(view, {TElideLinesArgs{true, TElideScope::Line, {{0, line}}}});
}

void Elide(TEkView& view, TCharPos pos, bool nested) {
    EkEval(view, {TElideLinesArgs{true, TElideScope::Position, {pos}, nested}});
}

void Elide(TEkView& view, TCharPos start, TCharPos end, bool nested) {
    EkEval(view, {TElideLinesArgs{true, TElideScope::Range, {start, end}, nested}});
}

void UnElide(TEkView& view) {
    EkEval(view, {TElideLinesArgs{false, TElideScope::Cursor}});
}

void UnElide(TEkView& view, int line) {
    EkEval(view, {TElideLinesArgs{false, TElideScope::Line, {{0, line}}}});
}

void UnElide(TEkView& view, TCharPos pos, bool nested) {
    EkEval(view, {TElideLinesArgs{false, TElideScope::Position, {pos}, nested}});
}

void UnElide(TEkView& view, TCharPos start, TCharPos end, bool nested) {
    EkEval(view, {TElideLinesArgs{false, TElideScope::Range, {start, end}, nested}});
}

void UnElideAll(TEkView& view) {
    EkEval(view, {TElideLinesArgs{false, TElideScope::All}, TEdOp::FixScreenPos});
}

void ElideByType(TEkView& view, int elisionType) {
    ChangeBlocks(view, TElisionOp::ElideByType, {.Description = {elisionType}});
}

void ToggleElide(TEkView& view) {
    int line = view.Cursor.LineNum;
    // The folded case is tested first because a folded block also starts on its line: the second
    // test alone would fold it again and never open it.
    if (BlockIsElided(view, line))
        UnElide(view, line);
    else if (IsStartOfElisionBlock(view, line))
        Elide(view, line);
    else
        Elide(view);
}

bool IsStartOfElisionBlock(const TEkView& view, int line) {
    return !Folds(view).StartingAt(line).empty();
}

bool IsEndOfElisionBlock(const TEkView& view, int line) {
    return Folds(view).AnyEndsAt(line);
}

bool IsStartOrEndOfElisionBlock(const TEkView& view, int line) {
    return IsStartOfElisionBlock(view, line) || IsEndOfElisionBlock(view, line);
}

bool IsInElisionBlock(const TEkView& view, int line) {
    return Folds(view).AnyHolds(line);
}

bool BlockIsElided(const TEkView& view, int line) {
    return Folds(view).FoldedAt(line);
}

bool LineIsElided(const TEkView& view, int line) {
    return Folds(view).IsHidden(line);
}

bool PointIsElided(const TEkView& view, int line, int col) {
    // The tree works with character positions, so the column is converted first; a tab makes the
    // two differ.
    return Folds(view).Hiding(view.Editor->ToCharPos({col, line}));
}

int NumElidedLines(const TEkView& view) {
    return Folds(view).HiddenThrough(view.Editor->LastLine());
}

int ElisionsAtLine(const TEkView& view, int line) {
    return Folds(view).HiddenThrough(line - 1);
}

int GetNElisions(const TEkView& view) {
    return ElisionsAtLine(view, view.WinTopLine);
}

int ElisionDifferential(const TEkView& view, int line, int count) {
    // Covers `line` up to but not including `line + count`; a negative count gives 0.
    return std::max(ElisionsAtLine(view, line + count) - ElisionsAtLine(view, line), 0);
}

int ElisionLineDecrement(const TEkView& view, int from, int to) {
    return ElisionDifferential(view, from, to - from);
}

int ElisionLineIncrement(const TEkView& view, int from, int to) {
    if (from > to)
        return 0;
    int shown = to - from + 1, before = std::max(from, 1) - 1;
    return Folds(view).LineOfRank(Folds(view).RankOf(before) + shown) - before - shown;
}

int LVecPosFromLine(const TEkView& view, int line) {
    return Folds(view).RankOf(line) - (view.WinTopLine - GetNElisions(view));
}

}  // namespace tavrin
