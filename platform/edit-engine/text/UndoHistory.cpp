/*
 * Gathers edits in an open step, then closes that step onto the done side or merges it into the
 * step before, and hands steps out to be undone or redone. Record fills the open step and Close
 * empties it; taking a step, marking a save or starting playback closes it first, so that no
 * pending edit is left out. States of the text are compared by step id, which is how a save is
 * recognised after undoing back to it.
 */
#include "edit-engine/text/UndoHistory.h"

#include <algorithm>
#include <iterator>

#include "base/Errors.h"

namespace qvreditu {
namespace {

template <class T>
void MoveToEnd(std::vector<T>& from, std::vector<T>& to) {
    std::ranges::move(from, std::back_inserter(to));
    from.clear();
}

/// Whether the later edit touches the place where the earlier one left the caret.
bool Adjoins(const TUndoEdit& earlier, const TUndoEdit& later) {
    // An erasure that left offset 10 and length 0 has its caret at 10: the next backspace (offset
    // 9, one byte of text) ends there, and the next forward delete (offset 10) starts there.
    int64_t caret = earlier.Offset + earlier.Length;
    return later.Offset == caret || later.Offset + std::ssize(later.Text) == caret;
}

template <class TSteps>
std::optional<TUndoStep> TakeLast(TSteps& steps) {
    if (steps.empty())
        return {};
    TUndoStep step = std::move(steps.back());
    steps.pop_back();
    return step;
}

}  // namespace

void TClientUndo::Execute(TEkExecuteOp op) const noexcept {
    Guarded([&] { FProc(op); });
}

void TUndoHistory::SetLimit(int limit) {
    FLimit = std::max(limit, 0);
    if (FLimit == 0)
        Clear();
    DropExcess();
}

void TUndoHistory::Clear() {
    // The text stays as it is, so its id must be taken before the steps go: with 3 as the last
    // done id and nothing open, FOldestId becomes 3 and a save at 3 still matches.
    FOldestId = FOpen.Edits.empty() ? PresentId() : FOpen.Id;
    FOpen = {};
    FDone.clear();
    FUndone.clear();
}

void TUndoHistory::DropExcess() {
    for (; std::ssize(FDone) > FLimit; FDone.pop_front())
        FOldestId = FDone.front().Id;
}

void TUndoHistory::EndGroup(bool joinRuns) {
    if (FPlaybacks > 0)
        return;
    Close(joinRuns && FGroup != ugGroupWithNone);
    FGroup = ugGroupWithAny;
    FGroupStarted = false;
}

void TUndoHistory::StartPlayback() {
    if (FPlaybacks++ == 0)
        Close(false);
}

void TUndoHistory::StopPlayback() {
    if (FPlaybacks > 0 && --FPlaybacks == 0) {
        Close(false);
        // Close clears the broken mark when it had edits to close, so the mark has to be set after
        // it.
        BreakRun();
    }
}

void TUndoHistory::Record(TUndoEdit edit, TEdPos cursor, const TBlockState& block) {
    if (FOpen.Edits.empty()) {
        FUndone.clear();
        FOpen.Id = ++FLastId;
        FOpen.Cursor = cursor;
        FOpen.Block = block;
    }
    FOpen.CursorAfter.reset();
    FOpen.Edits.push_back(std::move(edit));
}

void TUndoHistory::RecordClient(TEkUndoRedoProc proc) {
    FOpen.Clients.push_back(std::make_unique<TClientUndo>(std::move(proc)));
}

void TUndoHistory::RecordClientAtEdits(TEkUndoRedoProc proc) {
    RecordClient(std::move(proc));
    const size_t after = FOpen.Edits.size();
    // The open step may have been closed since the command began and so hold fewer edits than were
    // counted then; taking the smaller number keeps Before from exceeding After.
    FOpen.Clients.back()->AtEdits = TClientUndo::TEditSpan{std::min(FEditsBeforeCommand, after), after};
}

bool TUndoHistory::JoinsLastStep(bool joinRuns) const {
    if (FDone.empty())
        return false;
    if (FOpen.Edits.empty())
        return true;
    // Joining keeps the last step's id, so the saved id would then stand for text changed since
    // the save.
    if (FSavedId == PresentId())
        return false;
    auto allAre = [&](TEditKind kind) {
        return std::ranges::all_of(FOpen.Edits, [kind](const TUndoEdit& edit) { return edit.Kind == kind; });
    };
    const TUndoEdit& last = FDone.back().Edits.back();
    bool inRun = joinRuns && !FRunBroken && (last.Kind == TEditKind::Typing || last.Kind == TEditKind::Erasing);
    return allAre(TEditKind::Tidying) || (inRun && allAre(last.Kind) && Adjoins(last, FOpen.Edits.front()));
}

void TUndoHistory::Close(bool joinRuns) {
    bool edited = !FOpen.Edits.empty();
    if (JoinsLastStep(joinRuns)) {
        // Those told at their edit count the edits of the step that they join.
        for (const auto& client : FOpen.Clients)
            if (client->AtEdits) {
                // Counted before the edits move over: onto a step of 4 edits, a span of 0 to 1
                // becomes 4 to 5.
                client->AtEdits->Before += FDone.back().Edits.size();
                client->AtEdits->After += FDone.back().Edits.size();
            }
        // Blanks tidied away as the caret left the line end the step, but the caret went on elsewhere: the step leaves
        // it at their place.
        const bool tidied =
            std::ranges::all_of(FOpen.Edits, [](const TUndoEdit& edit) { return edit.Kind == TEditKind::Tidying; });
        if (edited)
            FDone.back().CursorAfter = tidied ? std::nullopt : FOpen.CursorAfter;
        MoveToEnd(FOpen.Edits, FDone.back().Edits);
        MoveToEnd(FOpen.Clients, FDone.back().Clients);
    } else if (edited) {
        FDone.push_back(std::exchange(FOpen, {}));
        DropExcess();
    }
    if (edited)
        FRunBroken = false;
}

std::optional<TUndoStep> TUndoHistory::TakeUndo() {
    Close(false);
    BreakRun();
    return TakeLast(FDone);
}

TUndoStep TUndoHistory::NewStep(TEdPos cursor, const TBlockState& block) {
    Close(false);
    BreakRun();
    FUndone.clear();
    TUndoStep step;
    step.Id = ++FLastId;
    step.Cursor = cursor;
    step.Block = block;
    return step;
}

std::optional<TUndoStep> TUndoHistory::TakeRedo() {
    // Edits still open here mean that nothing is left to redo, since Record emptied the redo side
    // at the first of them.
    Close(false);
    BreakRun();
    return TakeLast(FUndone);
}

void TUndoHistory::MarkSaved() {
    Close(false);
    FSavedId = PresentId();
}

}  // namespace qvreditu
