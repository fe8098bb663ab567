#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "edit-engine/text/TextStore.h"

namespace qvreditu {

/// Told when its step is undone or redone, after the text; and once, last of all, when the step is discarded.
using TEkUndoRedoProc = std::function<void(TEkExecuteOp)>;

/// Who made an edit. Runs of `Typing` and of `Erasing` can be grouped; `Tidying` is never a step by itself.
enum class TEditKind : uint8_t { Command, Typing, Erasing, Tidying, Writer };

/// Putting `Text` in place of `Length` bytes at `Offset` reverses an edit.
struct TUndoEdit {
    int64_t Offset = 0;
    int64_t Length = 0;
    std::string Text;
    /// What the lines of `Text` had, and how many saves and freezes there had been by then.
    std::vector<TLineInfo> Lines;
    int SaveCount = 0;
    int FreezeCount = 0;
    TEditKind Kind = TEditKind::Command;
};

/// The marked block as it is stored.
struct TBlockState {
    TCharRange Range;
    TBlockType Type = TBlockType::NonInclusive;
    bool Hidden = true;
};

class TClientUndo {
public:
    explicit TClientUndo(TEkUndoRedoProc proc) : FProc(std::move(proc)) {}
    TClientUndo(const TClientUndo&) = delete;
    ~TClientUndo() { Execute(EKExecuteOpDestroy); }

    void Execute(TEkExecuteOp op) const noexcept;

    /// For one told at its edits, how many edits its step had before the command that recorded it, and after it;
    /// none for one told after the text.
    struct TEditSpan {
        size_t Before = 0, After = 0;
    };
    std::optional<TEditSpan> AtEdits;

private:
    TEkUndoRedoProc FProc;
};

/// What one Undo takes back. Its edits are applied from the last to the first.
struct TUndoStep {
    uint64_t Id = 0;
    std::vector<TUndoEdit> Edits;
    std::vector<std::unique_ptr<TClientUndo>> Clients;
    /// The caret and the block before the step.
    TEdPos Cursor;
    TBlockState Block;
    /// The caret where the step's last command left it, once that command has ended: where Redo puts it back.
    std::optional<TEdPos> CursorAfter;
};

/// The steps that can be undone and redone. Edits gather in an open step until it is ended. Only a change of the
/// text makes a step: client records without one join the step before them, or failing that the next.
class TUndoHistory {
public:
    bool CanUndo() const { return FLimit > 0 && (!FDone.empty() || !FOpen.Edits.empty()); }
    bool CanRedo() const { return !FUndone.empty(); }

    /// In steps. The oldest go first.
    int Limit() const { return FLimit; }
    void SetLimit(int limit);
    void Clear();

    TUndoGroup Group() const { return FGroup; }
    bool GroupStarted() const { return FGroupStarted; }
    void SetGroup(TUndoGroup group) { FGroup = group; }
    void StartGroup() { FGroupStarted = true; }
    /// With `joinRuns`, a step that goes on typing or erasing where the last one stopped becomes part of it.
    void EndGroup(bool joinRuns);
    /// A command has ended with the caret there: after an edit of the open step, that is where the step leaves it.
    void NoteCaret(TEdPos cursor) {
        if (!FOpen.Edits.empty())
            FOpen.CursorAfter = cursor;
    }
    /// Keeps the next step apart from the last.
    void BreakRun() { FRunBroken = true; }
    /// Between these, which nest, EndGroup does nothing.
    void StartPlayback();
    void StopPlayback();

    void Record(TUndoEdit edit, TEdPos cursor, const TBlockState& block);
    void RecordClient(TEkUndoRedoProc proc);
    /// As RecordClient, for a record of what the command's edits did: it is told on undo once the text is as the
    /// command found it, and on redo once the command's edits are made again, before the later edits of its step.
    void RecordClientAtEdits(TEkUndoRedoProc proc);
    /// A command begins: the records of its edits are told where its edits are taken back or made again.
    void CommandStarts() { FEditsBeforeCommand = FOpen.Edits.size(); }

    /// A step is taken out, reversed by the caller, and put on the other side.
    std::optional<TUndoStep> TakeUndo();
    std::optional<TUndoStep> TakeRedo();
    void PutUndone(TUndoStep step) { FUndone.push_back(std::move(step)); }
    /// A new step, for edits that the caller makes as Redo makes a step's, and puts on the done side: after it, as
    /// after any edit, nothing is left to redo.
    TUndoStep NewStep(TEdPos cursor, const TBlockState& block);
    void PutRedone(TUndoStep step) { FDone.push_back(std::move(step)); }

    void MarkSaved();
    void ForgetSaved() { FSavedId.reset(); }
    bool AtSaved() const { return FOpen.Edits.empty() && FSavedId == PresentId(); }

private:
    uint64_t PresentId() const { return FDone.empty() ? FOldestId : FDone.back().Id; }
    bool JoinsLastStep(bool joinRuns) const;
    void Close(bool joinRuns);
    void DropExcess();

    std::deque<TUndoStep> FDone;
    std::vector<TUndoStep> FUndone;
    TUndoStep FOpen;
    int FLimit = 32767;
    int FPlaybacks = 0;
    TUndoGroup FGroup = ugGroupWithAny;
    bool FGroupStarted = false;
    bool FRunBroken = false;
    // A state of the text is known by the id of the step that led to it.
    uint64_t FLastId = 0;
    uint64_t FOldestId = 0;
    std::optional<uint64_t> FSavedId;
    size_t FEditsBeforeCommand = 0;
};

}  // namespace qvreditu
