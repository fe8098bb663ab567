/*
 * Keeps foldable blocks sorted by start and answers which lines and positions are hidden. Two
 * indexes are derived from the blocks on demand: their order by end, and the merged runs of hidden
 * lines. Whatever adds or removes blocks must drop the first; whatever folds, unfolds or moves
 * lines must drop the second. For an edit, Follow first unfolds what it touches, then moves the
 * ranges and removes blocks left empty.
 */
#include "edit-engine/text/FoldTree.h"

#include <algorithm>

namespace qvreditu {
namespace {

int StartLine(const TElision& block) {
    return block.Range.ElisionStart.LineNum;
}

// Of two blocks with the same start, the longer comes first, which puts the outer before the
// inner.
bool ComesBefore(const TElisionRange& a, const TElisionRange& b) {
    return a.ElisionStart != b.ElisionStart ? a.ElisionStart < b.ElisionStart : a.ElisionEnd > b.ElisionEnd;
}

bool IsEmpty(const TElision& block) {
    return block.Range.ElisionStart >= block.Range.ElisionEnd;
}

auto EndLineIn(const std::vector<TElision>& blocks) {
    return [&blocks](size_t index) { return blocks[index].Range.ElisionEnd.LineNum; };
}

}  // namespace

// The order by end survives, as folding does not affect it; callers that change the set of blocks
// reset it themselves.
void TFoldTree::Changed() {
    FHidden.reset();
    ++FRevision;
}

void TFoldTree::Add(TElision block) {
    // A parser's blocks come in order, each after the last.
    auto place = FBlocks.empty() || ComesBefore(FBlocks.back().Range, block.Range)
                     ? FBlocks.end()
                     : std::ranges::lower_bound(FBlocks, block.Range, ComesBefore, &TElision::Range);
    // An equal range is just where lower_bound lands, so no range is held twice.
    if (place != FBlocks.end() && place->Range == block.Range)
        *place = std::move(block);
    else
        FBlocks.insert(place, std::move(block));
    FPresent = true;
    FByEnd.reset();
    Changed();
}

void TFoldTree::Remove(const TElisionRange& range) {
    std::erase_if(FBlocks, [&](const TElision& block) { return block.Range == range; });
    FByEnd.reset();
    Changed();
}

void TFoldTree::Clear() {
    FBlocks.clear();
    FPresent = false;
    FByEnd.reset();
    Changed();
}

bool TFoldTree::SetElided(bool elided, const std::function<bool(const TElision&)>& chosen) {
    bool any = false;
    for (TElision& block : FBlocks) {
        if (block.Elided != elided && chosen(block)) {
            block.Elided = elided;
            block.Ephemeral = false;
            any = true;
        }
    }
    if (any)
        Changed();
    return any;
}

// Nested blocks can hide the same position, so all of them are opened. If none does, the revision
// stays as it is.
void TFoldTree::Reveal(TCharPos pos, bool ephemeral) {
    if (!Hiding(pos))
        return;
    for (TElision& block : FBlocks) {
        if (block.Elided && block.Range.Hides(pos)) {
            block.Elided = false;
            block.Ephemeral = ephemeral;
        }
    }
    FAnyEphemeral |= ephemeral;
    Changed();
}

// The flag spares a pass over the blocks when nothing was opened for a match. SetElided clears the
// mark of those it folds.
void TFoldTree::RefoldEphemerals() {
    if (std::exchange(FAnyEphemeral, false))
        SetElided(true, &TElision::Ephemeral);
}

// The blocks stay open and only lose their mark, so nothing shown changes and the revision need
// not rise.
void TFoldTree::KeepEphemerals() {
    if (!std::exchange(FAnyEphemeral, false))
        return;
    for (TElision& block : FBlocks)
        block.Ephemeral = false;
}

// Blocks opened for a match are kept open first, so that a later refold cannot hide the edited
// text. Both calls of Reveal take positions in the old text and so must come before the ranges are
// mapped.
void TFoldTree::Follow(const TTextChange& change) {
    if (FBlocks.empty())
        return;
    KeepEphemerals();
    Reveal(change.Start);
    Reveal(change.OldEnd);
    if (change.WithinOneLine())
        return FollowWithinLine(change);

    for (TElision& block : FBlocks) {
        block.Range = {change.Map(block.Range.ElisionStart), change.Map(block.Range.ElisionEnd, TGravity::StaysBefore)};
    }
    // Line numbers may have moved, so the runs are stale. The order by end still holds unless a
    // block is erased, which shifts the indexes.
    FHidden.reset();
    if (std::erase_if(FBlocks, IsEmpty)) {
        FByEnd.reset();
        Changed();
    }
}

// Only blocks that start or end on this line have a position to move, and no line number changes,
// so the hidden runs stay valid. Ends go first, because IsEmpty below compares a block's new start
// with its mapped end.
void TFoldTree::FollowWithinLine(const TTextChange& change) {
    int line = change.Start.LineNum;
    for (size_t index : std::ranges::equal_range(ByEnd(), line, {}, EndLineIn(FBlocks)))
        FBlocks[index].Range.ElisionEnd = change.Map(FBlocks[index].Range.ElisionEnd, TGravity::StaysBefore);
    bool emptied = false;
    for (TElision& block : std::ranges::equal_range(FBlocks, line, {}, StartLine)) {
        block.Range.ElisionStart = change.Map(block.Range.ElisionStart);
        emptied |= IsEmpty(block);
    }
    if (emptied) {
        std::erase_if(FBlocks, IsEmpty);
        FByEnd.reset();
        Changed();
    }
}

/// The blocks' indexes, ordered by end. No edit changes that order. Blocks that nest or follow each other, as a
/// parser's do, give it in one pass: a block ends once the next one starts after its end, and the blocks still open
/// end inner first. Only blocks that overlap leave it to be sorted.
const std::vector<size_t>& TFoldTree::ByEnd() const {
    if (FByEnd)
        return *FByEnd;
    auto endOf = [this](size_t index) { return FBlocks[index].Range.ElisionEnd; };
    std::vector<size_t>& byEnd = FByEnd.emplace();
    byEnd.reserve(FBlocks.size());
    std::vector<size_t> open;
    for (size_t index = 0; index < FBlocks.size(); ++index) {
        for (; !open.empty() && endOf(open.back()) <= FBlocks[index].Range.ElisionStart; open.pop_back())
            byEnd.push_back(open.back());
        open.push_back(index);
    }
    byEnd.insert(byEnd.end(), open.rbegin(), open.rend());
    if (!std::ranges::is_sorted(byEnd, {}, endOf))
        std::ranges::stable_sort(byEnd, {}, endOf);
    return byEnd;
}

/// The runs of hidden lines, in order, each with a shown line before it.
const std::vector<TFoldTree::THiddenLines>& TFoldTree::Hidden() const {
    if (FHidden)
        return *FHidden;
    std::vector<THiddenLines>& runs = FHidden.emplace();
    for (const TElision& block : FBlocks) {
        // The first line of a folded block stays in sight. A block within one line hides no whole
        // line and makes no run.
        int first = StartLine(block) + 1, last = block.Range.ElisionEnd.LineNum;
        if (!block.Elided || last < first)
            continue;
        if (!runs.empty() && first <= runs.back().Last + 1)
            runs.back().Last = std::max(runs.back().Last, last);
        else
            runs.push_back({first, last, runs.empty() ? 0 : runs.back().HiddenThrough()});
    }
    return runs;
}

/// The last run that starts at or before the line, or null.
const TFoldTree::THiddenLines* TFoldTree::HiddenFrom(int line) const {
    auto next = std::ranges::upper_bound(Hidden(), line, {}, &THiddenLines::First);
    return next == Hidden().begin() ? nullptr : &next[-1];
}

std::span<const TElision> TFoldTree::StartingAt(int line) const {
    return std::ranges::equal_range(FBlocks, line, {}, StartLine);
}

bool TFoldTree::AnyEndsAt(int line) const {
    return std::ranges::binary_search(ByEnd(), line, {}, EndLineIn(FBlocks));
}

bool TFoldTree::AnyHolds(int line) const {
    auto started = std::ranges::upper_bound(FBlocks, line, {}, StartLine) - FBlocks.begin();
    auto ended = std::ranges::lower_bound(ByEnd(), line, {}, EndLineIn(FBlocks)) - ByEnd().begin();
    return started > ended;
}

// On a shown line only a block that starts there can hide a part, so just those are tried. A
// hidden line takes a pass over all blocks.
const TElision* TFoldTree::Hiding(TCharPos pos) const {
    for (const TElision& block : IsHidden(pos.LineNum) ? Blocks() : StartingAt(pos.LineNum)) {
        if (block.Elided && block.Range.Hides(pos))
            return &block;
    }
    return nullptr;
}

const TElision* TFoldTree::FoldedAt(int line) const {
    std::span<const TElision> blocks = StartingAt(line);
    auto folded = std::ranges::find_if(blocks, &TElision::Elided);
    return folded == blocks.end() ? nullptr : &*folded;
}

// Merging ensures that the line before a run is itself shown.
int TFoldTree::ShownLine(int line) const {
    const THiddenLines* run = HiddenFrom(line);
    return run && line <= run->Last ? run->First - 1 : line;
}

int TFoldTree::HiddenThrough(int line) const {
    const THiddenLines* run = HiddenFrom(line);
    return run ? run->HiddenBefore + std::min(line, run->Last) - run->First + 1 : 0;
}

int TFoldTree::LineOfRank(int rank) const {
    auto rankAfter = [](const THiddenLines& run) { return run.First - run.HiddenBefore; };
    auto next = std::ranges::upper_bound(Hidden(), rank, {}, rankAfter);
    return next == Hidden().begin() ? rank : rank + next[-1].HiddenThrough();
}

}  // namespace qvreditu
