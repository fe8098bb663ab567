/*
 * Records handled keys and commands into a macro and plays them back through the same evaluation
 * as live ones. The state is in the macro's own flags: a paused macro still counts as recording or
 * playing, with IsPaused set beside it. Recording does not start while the current macro plays,
 * nor playing while one records, and paused ones count here too.
 */
#include "base/Scope.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/keymap/IDEKbd.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/keyboard/KbClient.h"
#include "tavrin/editor/keyboard/KeyMacro.h"

// Recording and playing key macros.
namespace tavrin {
namespace {

/// Makes one undo step of all that a macro does to a text. It holds the text, whose page may close meanwhile.
class TPlaybackStep {
public:
    TPlaybackStep() = default;
    TPlaybackStep(const TPlaybackStep&) = delete;
    ~TPlaybackStep() { MoveTo(nullptr); }

    // Entries that stay in one text share its open step. Another text closes the old step and
    // opens a new one under a single lock; null only closes.
    void MoveTo(const TEkView* view) {
        std::shared_ptr<TEditorBuffer> buffer = view ? view->Editor : nullptr;
        if (buffer == FBuffer)
            return;
        const std::lock_guard lock(EkCriticalSection);
        if (FBuffer)
            FBuffer->History.StopPlayback();
        if (buffer)
            buffer->History.StartPlayback();
        FBuffer = std::move(buffer);
    }

private:
    std::shared_ptr<TEditorBuffer> FBuffer;
};

// Refuses a macro that is recording or playing and keeps the current one; null is accepted and
// leaves none.
void MakeCurrent(Ref<TRecord>& current, const Ref<TRecord>& record) {
    if (!record || (!record->IsRecording && !record->IsPlaying))
        current = record;
}

}  // namespace

bool TIDEKBDFrameAPI::IsRecording() const {
    return FRecording && FRecording->IsRecording;
}

bool TIDEKBDFrameAPI::IsCapturing() const {
    return IsRecording() && !FRecording->IsPaused;
}

bool TIDEKBDFrameAPI::IsPlaying() const {
    return FPlaying && FPlaying->IsPlaying;
}

void TIDEKBDFrameAPI::SetRecordObject(const Ref<TRecord>& record) {
    if (record != FRecording)
        StopRecording();
    MakeCurrent(FRecording, record);
}

void TIDEKBDFrameAPI::SetPlaybackObject(const Ref<TRecord>& record) {
    MakeCurrent(FPlaying, record);
}

void TIDEKBDFrameAPI::RecordKeyMacro(const Ref<TRecord>& record, TCustomEditControl* control) {
    if (IsPlaying())
        return;
    // A second call while capturing acts as the stop.
    if (IsCapturing())
        return StopRecording();
    if (!record || record->IsPlaying)
        return;
    // A paused recording goes on with its entries kept; any other start empties the macro. It must
    // become current before its flag is set, because MakeCurrent refuses a recording macro.
    if (record != FRecording || !IsRecording()) {
        record->Clear();
        SetRecordObject(record);
    }
    FRecording->IsRecording = true;
    FRecording->IsPaused = false;
    // Drops the first keys of a sequence that ended the previous recording.
    FUnrecordedKeys.clear();
    FRecordingEditor = control ? control : FocusedEditor();
    if (FRecordingEditor)
        FRecordingEditor->Macros().BeginRecord();
}

void TIDEKBDFrameAPI::StopRecording() {
    if (!IsRecording())
        return;
    FRecording->IsRecording = FRecording->IsPaused = false;
    if (const auto editor = std::exchange(FRecordingEditor, nullptr))
        editor->Macros().EndRecord();
}

void TIDEKBDFrameAPI::Capture(TKeyCode code) {
    FUnrecordedKeys.push_back(code);
    // For a sequence of two keys the first one waits, and both are appended when the second
    // completes it.
    if (!FKbd.InSequence())
        for (const TKeyCode key : std::exchange(FUnrecordedKeys, {}))
            FRecording->Append(key);
}

void TIDEKBDFrameAPI::InsertMacro(std::string_view text) {
    if (IsCapturing())
        FRecording->Append(text, false);
}

void TIDEKBDFrameAPI::PlayKeyMacro(const Ref<TRecord>& record) {
    if (IsRecording() || !FocusedEditor())
        return;
    SetPlaybackObject(record);
    // Keeps the macro alive if one of its own keys makes another one current.
    const Ref<TRecord> playing = FPlaying;
    // Also stops a macro from playing itself while it runs.
    if (!playing || (playing->IsPlaying && !playing->IsPaused) || playing->GetCount() == 0)
        return;
    // A paused macro goes on after its last entry; any other starts from the first.
    if (!playing->IsPlaying)
        playing->Reset();
    playing->IsPlaying = true;
    playing->IsPaused = false;

    const TFinally done([&] {
        // Runs after an exception too, so a failing key does not leave the macro playing; only a
        // paused one still counts as such.
        playing->IsPlaying = playing->IsPaused;
        if (TCustomEditControl* editor = FocusedEditor())
            editor->KeyProcessed();
    });
    PlayEntries(*playing);
}

void TIDEKBDFrameAPI::PlayEntries(TRecord& record) {
    TPlaybackStep step;
    while (!record.IsPaused && record.Next()) {
        // Asked anew for each entry, as the one before may have moved the focus.
        TCustomEditControl* editor = FocusedEditor();
        step.MoveTo(editor ? editor->EkView() : nullptr);
        // A copy, because running the entry may change the macro's list.
        const TKeyRec entry = record.Current();
        if (entry.Tag == ktKeyCode)
            MapAndEval(entry.KC, false, editor);
        else
            ExecuteCommand(entry.Cmd, false, editor);
    }
}

}  // namespace tavrin
