/*
 * Runs lists of commands on a view and then brings every view of its ring up to date. EkEval keeps
 * the buffer alive and hands the list to RunList, which sends a record to Dispatch or, for a
 * condition, calls itself on one of the two branches. When the list has ended, MarkChangedRows
 * compares each view's folds and highlights with those in its Memory and marks the rows that
 * differ.
 */
#include "edit-engine/Engine.h"

#include <algorithm>

#include "base/Scope.h"
#include "edit-engine/Queries.h"
#include "edit-engine/commands/Dispatch.h"

namespace qvreditu {
namespace {

/// Takes up to `count` records off the front of a list.
std::span<const TEdCmd> TakeRecords(std::span<const TEdCmd>& list, int count) {
    // A count beyond the end takes what is left, so a condition near the end of a list cannot
    // reach past it.
    std::span<const TEdCmd> taken = list.first(std::clamp<size_t>(count, 0, list.size()));
    list = list.subspan(taken.size());
    return taken;
}

TEdResult RunList(TEkView& view, TEditorBuffer& buffer, std::span<const TEdCmd> list) {
    TEdResult result = TEdResult::Ok;
    while (!list.empty() && result == TEdResult::Ok) {
        // A client that was told of the last command may have closed the view.
        if (view.Editor.get() != &buffer)
            return TEdResult::Failed;
        const TEdCmd& command = TakeRecords(list, 1).front();
        if (const auto* condition = std::get_if<TIfArgs>(&command)) {
            // Both branches leave the list before either runs, so the loop goes on behind them:
            // with NOpsThen 2 and NOpsElse 1, the next record is the fourth after the condition.
            auto whenTrue = TakeRecords(list, condition->NOpsThen), whenFalse = TakeRecords(list, condition->NOpsElse);
            bool holds = queries::Value(view, condition->Query) == condition->Result;
            result = RunList(view, buffer, holds ? whenTrue : whenFalse);
        } else {
            buffer.History.CommandStarts();
            result = Dispatch(view, command);
            buffer.TrackTables.Notify();
        }
    }
    return result;
}

/// Marks the lines in which a highlight differs from what it was.
void MarkDifference(TEkView& view, const std::optional<TMarkedBlock>& before, const std::optional<TMarkedBlock>& now) {
    auto markBetween = [&](TCharPos a, TCharPos b) {
        MarkLinesDirty(view, std::min(a.LineNum, b.LineNum), std::max(a.LineNum, b.LineNum), RepaintTextOnly);
    };
    if (before == now)
        return;
    if (before && now && !before->IsColumn() && !now->IsColumn()) {
        for (auto end : {&TCharRange::Start, &TCharRange::After}) {
            if (before->Range.*end != now->Range.*end)
                markBetween(before->Range.*end, now->Range.*end);
        }
        return;
    }
    for (const auto& block : {before, now}) {
        if (block)
            markBetween(block->Range.Start, block->Range.After);
    }
}

/// Marks the rows that the commands changed other than by editing.
void MarkChangedRows(TEkView& view) {
    TEkView::TMemory& memory = view.Memory;
    if (uint64_t revision = view.Editor->Folds.Revision(); std::exchange(memory.FoldRevision, revision) != revision) {
        view.ScrollRangeChanged = true;
        MarkChangedFolds(view);
    }
    THighlights now = queries::Highlights(view);
    for (auto kind : {&THighlights::Block, &THighlights::Special, &THighlights::Match})
        MarkDifference(view, memory.Highlights.*kind, now.*kind);
    memory.Highlights = now;
}

}  // namespace

bool TEkInstance::EkNew(TEkView& view) {
    if (view.Editor)
        return false;
    auto buffer = std::make_shared<TEditorBuffer>(FTokenizers);
    view.ForEachInRing([&](TEkView& each) { each.Editor = buffer; });
    return true;
}

void TEkInstance::EkEnd(TEkView& view) {
    while (view.NextWin != &view)
        view.NextWin->Detach();
    view.Detach();
}

TEdResult TEkInstance::EkEval(TEkView& view, TEdCmdList commands) {
    // A command may take the buffer from the view; this copy keeps it alive for RunList and for
    // the flags set below.
    std::shared_ptr<TEditorBuffer> buffer = view.Editor;
    if (!buffer)
        return TEdResult::Failed;
    view.Cursor = {std::max(view.Cursor.Col, 1), std::max(view.Cursor.LineNum, 1)};
    // Settles at the end of the scope, also when a command fails or throws, since earlier commands
    // of the list may have changed the text.
    TFinally settle([&] {
        buffer->UndoAvailable = buffer->History.CanUndo();
        buffer->RedoAvailable = buffer->History.CanRedo();
        if (view.Editor)
            view.ForEachInRing(MarkChangedRows);
    });
    return RunList(view, *buffer, commands);
}

uint8_t TEkInstance::EkMakeSyntaxID() {
    do {
        // 255 can still be handed out; the call after that throws. Counting starts above slCSharp,
        // so the first answer is 7 unless a tokenizer holds it.
        if (FLastSyntaxId == std::numeric_limits<uint8_t>::max())
            throw Exception("Too many syntax highlighters");
    } while (EkTokenizerIsRegistered(++FLastSyntaxId));
    return FLastSyntaxId;
}

}  // namespace qvreditu
