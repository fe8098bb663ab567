#include "tavrin/editor-core/marks/DebugMarks.h"

#include <list>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/marks/EditorDebugger.h"
#include "ui/Application.h"

namespace tavrin {

TCurrentSource* CurCPU = nullptr;
TCurrentSource CurError;

namespace {

/// Longer than a step over a line takes to stop again and show where: a step moves the execution point in one paint.
constexpr TMilliseconds RunOnDelay{100};

TBuiltCodeLines BuiltCodeLines;
/// The marks of every buffer, the newest first.
std::vector<TDebugMarks*> AllMarks;

/// Where each debugged process stands.
class TProcessCPUList : public virtual TObject {
public:
    TProcessCPUList() {
        EditorDebuggerEvents.ProcessCreated.Add(this, &TProcessCPUList::ProcessCreated);
        EditorDebuggerEvents.ProcessDestroyed.Add(this, &TProcessCPUList::ProcessDestroyed);
        EditorDebuggerEvents.CurrentProcessChanged.Add(this, &TProcessCPUList::CurrentProcessChanged);
        EditorDebuggerEvents.ProcessRunning.Add(this, &TProcessCPUList::ProcessRunning);
    }

    std::list<TCurrentSource> Places;

    /// The place is marked anew, or goes: it no longer waits to go.
    void Settled(const TCurrentSource& place) {
        std::erase_if(FRunningOn, [&](const TRunningOn& running) { return running.Place == &place; });
    }

private:
    /// A place of a process that runs on, and when it goes.
    struct TRunningOn {
        TCurrentSource* Place;
        std::chrono::steady_clock::time_point Goes;
    };

    void ProcessCreated(const Ref<IInterface>& process) {
        Places.push_front({.Process = process});
        CurrentProcessChanged(process);
    }

    /// A line shown for a stop of the process, such as a frame of its call stack, is marked while that stop lasts.
    static void StopEnded(const Ref<IInterface>& process) {
        if (CurError.Process && CurError.Process == process) {
            CurError.Clear();
            CurError.Process = nullptr;
        }
    }

    void ProcessDestroyed(const Ref<IInterface>& process) {
        StopEnded(process);
        const auto place = std::ranges::find(Places, process, &TCurrentSource::Process);
        if (place == Places.end())
            return;
        place->Clear();
        if (CurCPU == &*place)
            CurCPU = nullptr;
        Places.erase(place);
    }

    /// The execution point goes once the program has run on for longer than a step takes, not at its next stop; a
    /// stop before then moves it, and the program's end takes it away at once.
    void ProcessRunning(const Ref<IInterface>& process) {
        StopEnded(process);
        const auto place = std::ranges::find(Places, process, &TCurrentSource::Process);
        if (place == Places.end() || place->CurLine <= 0 ||
            std::ranges::find(FRunningOn, &*place, &TRunningOn::Place) != FRunningOn.end())
            return;
        FRunningOn.push_back({&*place, std::chrono::steady_clock::now() + RunOnDelay});
        if (!FRunOn.Running())
            FRunOn.StartOnce(RunOnDelay);
    }

    void RanOn() {
        const auto now = std::chrono::steady_clock::now();
        std::vector<TCurrentSource*> gone;
        for (const TRunningOn& running : FRunningOn)
            if (running.Goes <= now)
                gone.push_back(running.Place);
        for (TCurrentSource* place : gone)
            place->Clear();
        if (!FRunningOn.empty())
            FRunOn.StartOnce(std::chrono::ceil<TMilliseconds>(FRunningOn.front().Goes - now));
    }

    void CurrentProcessChanged(const Ref<IInterface>& process) {
        const auto place = std::ranges::find(Places, process, &TCurrentSource::Process);
        CurCPU = place == Places.end() ? nullptr : &*place;
        for (TDebugMarks* marks : std::vector(AllMarks)) {
            marks->UpdatePlaceMarks();
            marks->Refresh();
        }
    }

    /// Oldest first.
    std::vector<TRunningOn> FRunningOn;
    TTimer FRunOn{[this] { RanOn(); }};
};

std::unique_ptr<TProcessCPUList> ProcessCPUList;

uint16_t FlagsOf(const Ref<IOTASourceBreakpoint>& breakpoint) {
    const uint16_t flags = breakpoint->GetEnabled() ? lfEnabledBreak : lfDisabledBreak;
    switch (EditorDebugger ? EditorDebugger->GetValidity(breakpoint) : TBreakpointValidity::Unknown) {
        case TBreakpointValidity::Invalid: return flags | lfInvalidBreak;
        case TBreakpointValidity::Verified: return flags | lfVerifiedBreak;
        default: return flags;
    }
}

std::vector<int> CodeLinesOf(std::string_view fileName) {
    if (auto lines = EditorDebugger ? EditorDebugger->GetSourceLines(fileName) : std::nullopt)
        return std::move(*lines);
    return BuiltCodeLines ? BuiltCodeLines(fileName) : std::vector<int>();
}

/// The lines with code are numbered as the text was when it was built: the last of those that is still there.
int LastBuiltLine(const TEditorBuffer& text) {
    if (!text.LinesAreFrozen())
        return text.NLines;
    for (int line = text.LastLine(); line >= 1; --line)
        if (const int built = text.RealToFrozen(line); built > 0)
            return built;
    return 0;
}

}  // namespace

void SetBuiltCodeLines(TBuiltCodeLines lines) {
    BuiltCodeLines = std::move(lines);
}

void BuiltCodeLinesChanged() {
    for (TDebugMarks* marks : std::vector(AllMarks))
        marks->CodeChanged();
}

void TCurrentSource::Clear() {
    if (ProcessCPUList)
        ProcessCPUList->Settled(*this);
    for (TDebugMarks* marks : std::vector(AllMarks))
        if (marks->ClearMark(*this))
            marks->Refresh();
    *this = {.Process = Process};
}

TDebugMarks::TDebugMarks(THost host) : FHost(std::move(host)), FBreakListTable(&FHost.Text), FPlaces(&FHost.Text) {
    AllMarks.insert(AllMarks.begin(), this);
    FBreakListTable.SetFollowsLines(true);
    FBreakListTable.OnLineMoved = [this](int oldLine, int newLine, void* data) {
        BreakpointMoved(oldLine, newLine, static_cast<IOTASourceBreakpoint*>(data));
    };
    FPlaces.SetFollowsLines(true);
    FPlaces.OnLineMoved = [this](int, int newLine, void* data) {
        PlaceMoved(newLine, *static_cast<TCurrentSource*>(data));
    };

    TEditorDebuggerEvents& events = EditorDebuggerEvents;
    events.SourceBreakpointAdded.Add(this, [this](const TBreakpoint& added) { BreakpointChanged(added, true); });
    events.SourceBreakpointChanged.Add(this, [this](const TBreakpoint& changed) { BreakpointChanged(changed, true); });
    events.SourceBreakpointDeleted.Add(this, [this](const TBreakpoint& deleted) { BreakpointChanged(deleted, false); });
    // Those that edits deleted go with the rest: what stands now, such as a desktop loaded, holds them if it has them.
    events.SourceBreakpointsCleared.Add(this, [this] {
        ++FClears;
        FDeletedByEdits.clear();
        if (FBeforeWrite)
            FBeforeWrite->DeletedByEdits.clear();
    });
    events.ProcessStateChanged.Add(this, &TDebugMarks::CodeChanged);
    events.SourceLinesRead.Add(this, &TDebugMarks::CodeChanged);
    events.CurrentProcessChanged.Add(this, &TDebugMarks::CodeChanged);
}

TDebugMarks::~TDebugMarks() {
    std::erase(AllMarks, this);
}

void TDebugMarks::Reset() {
    while (!FBreakpoints.empty())
        Untrack(TBreakpoint(FBreakpoints.back()));
    if (EditorDebugger)
        for (const TBreakpoint& breakpoint : EditorDebugger->GetSourceBreakpoints())
            Track(breakpoint);
    UpdateBreakMarks();

    if (ClearMark(CurError))
        CurError = {};
    if (ProcessCPUList)
        for (TCurrentSource& place : ProcessCPUList->Places)
            if (SameFileName(place.CurFile, FHost.FileName()))
                SetMark(place);
    FBreakpointables.clear();
}

void TDebugMarks::TextSaved() {
    FBeforeWrite.reset();
    FSavedLines.clear();
    for (const auto& [breakpoint, line] : FTrackedLines)
        FSavedLines.emplace(breakpoint, line);
    FDeletedByEdits.clear();
}

void TDebugMarks::TextWritten() {
    TBeforeWrite before{FSavedLines, FDeletedByEdits};
    TextSaved();
    FBeforeWrite = std::move(before);
}

void TDebugMarks::WriteUndone() {
    if (!FBeforeWrite)
        return;
    TBeforeWrite before = std::move(*std::exchange(FBeforeWrite, std::nullopt));
    // What edits deleted since the write stands in the old file where it stood before the write.
    for (const TDeletedBreakpoint& deleted : FDeletedByEdits)
        if (const auto saved = before.SavedLines.find(deleted.Breakpoint.Get()); saved != before.SavedLines.end())
            before.DeletedByEdits.push_back({deleted.Breakpoint, saved->second});
    FDeletedByEdits = std::move(before.DeletedByEdits);
    // One set since the write has no line in the old file that is known here.
    FSavedLines.clear();
    for (const auto& [breakpoint, line] : before.SavedLines)
        if (FBreakpointAt.contains(breakpoint))
            FSavedLines.emplace(breakpoint, line);
}

void TDebugMarks::EditsDiscarded() {
    FBeforeWrite.reset();
    {
        const TScopedValue changing(FChangingBreakpoint, true);
        for (const TBreakpoint& breakpoint : std::vector(FBreakpoints.begin(), FBreakpoints.end()))
            if (const auto saved = FSavedLines.find(breakpoint.Get());
                saved != FSavedLines.end() && saved->second != breakpoint->GetLineNumber())
                breakpoint->SetLineNumber(saved->second);
    }
    for (const TDeletedBreakpoint& deleted : std::exchange(FDeletedByEdits, {}))
        if (EditorDebugger)
            EditorDebugger->RestoreBreakpoint(deleted.Breakpoint, FHost.FileName(), deleted.SavedLine);
}

std::optional<int> TDebugMarks::SavedLine(const IOTABreakpoint& breakpoint) const {
    const auto* source = dynamic_cast<const IOTASourceBreakpoint*>(&breakpoint);
    if (!source || !FHost.IsModified())
        return std::nullopt;
    const auto saved = FSavedLines.find(source);
    return saved == FSavedLines.end() ? std::nullopt : std::optional(saved->second);
}

int SavedBreakpointLine(IOTABreakpoint& breakpoint) {
    for (const TDebugMarks* marks : AllMarks)
        if (const auto saved = marks->SavedLine(breakpoint))
            return *saved;
    return breakpoint.GetLineNumber();
}

bool TDebugMarks::SavedOn(const IOTASourceBreakpoint& breakpoint, int line) {
    if (line < 1 || !FHost.IsModified() || !FBreakpointAt.contains(&breakpoint))
        return false;
    FSavedLines[&breakpoint] = line;
    return true;
}

bool BreakpointSavedOn(IOTABreakpoint& breakpoint, int line) {
    bool tracked = false;
    if (const auto* source = dynamic_cast<const IOTASourceBreakpoint*>(&breakpoint))
        for (TDebugMarks* marks : AllMarks)
            tracked = marks->SavedOn(*source, line) || tracked;
    return tracked;
}

bool TDebugMarks::DeletedOn(const TBreakpoint& breakpoint, int line) {
    if (line < 1 || !FHost.IsModified() || !FBreakpointAt.contains(breakpoint.Get()))
        return false;
    const TScopedValue changing(FChangingBreakpoint, true);
    FDeletedByEdits.push_back({breakpoint, line});
    const auto tracked = FTrackedLines.find(breakpoint.Get());
    const int at = tracked == FTrackedLines.end() ? 0 : tracked->second;
    Untrack(breakpoint);
    UpdateBreakMark(at, nullptr);
    if (EditorDebugger)
        EditorDebugger->DeleteBreakpoint(breakpoint);
    Refresh();
    return true;
}

void BreakpointDeletedByEditsOn(const Ref<IOTASourceBreakpoint>& breakpoint, int line) {
    for (TDebugMarks* marks : AllMarks)
        if (marks->DeletedOn(breakpoint, line))
            return;
}

std::vector<std::pair<Ref<IOTASourceBreakpoint>, int>> BreakpointsDeletedByEdits() {
    std::vector<std::pair<Ref<IOTASourceBreakpoint>, int>> deleted;
    for (const TDebugMarks* marks : AllMarks)
        for (const auto& [breakpoint, line] : marks->DeletedByEdits())
            deleted.emplace_back(breakpoint, line);
    return deleted;
}

void TDebugMarks::FileRenamed(std::string_view oldName) {
    {
        const TScopedValue changing(FChangingBreakpoint, true);
        for (const TBreakpoint& breakpoint : FBreakpoints)
            if (SameFileName(breakpoint->GetFileName(), oldName))
                breakpoint->SetFileName(FHost.FileName());
    }
    for (int index = 0; index < FPlaces.Count(); ++index)
        static_cast<TCurrentSource*>(FPlaces.GetData(index))->CurFile = FHost.FileName();
    Reset();
}

void TDebugMarks::ClearFlags(int line, uint16_t flags) {
    if (FHost.Text.Editor->LineFlags(line) & flags)
        ClearLineFlag(FHost.Text, line, flags);
}

void TDebugMarks::SetFlags(int line, uint16_t flags) {
    if (FHost.Text.Editor->Text().HasLine(line))
        SetLineFlag(FHost.Text, line, flags);
}

// Breakpoints

bool TDebugMarks::IsHere(const TBreakpoint& breakpoint) const {
    const std::string theirs = breakpoint->GetFileName(), ourName = ExtractFileName(FHost.FileName());
    return SameFileName(theirs, FHost.FileName()) || SameFileName(theirs, ourName) ||
           (SameFileName(ExtractFileName(theirs), ourName) && !FileExists(theirs) && !FHost.IsOpen(theirs));
}

void TDebugMarks::Track(const TBreakpoint& breakpoint) {
    if (breakpoint->GetLineNumber() < 1 || !IsHere(breakpoint))
        return;
    FBreakpointAt[breakpoint.Get()] = FBreakpoints.insert(FBreakpoints.end(), breakpoint);
    FBreakListTable.Add(breakpoint->GetLineNumber(), 1, breakpoint.Get());
    TrackedAt(breakpoint.Get(), breakpoint->GetLineNumber());
    // One set on a line of edited text has no line in the file that is known here.
    if (!FHost.IsModified())
        FSavedLines[breakpoint.Get()] = breakpoint->GetLineNumber();
}

void TDebugMarks::TrackedAt(const IOTASourceBreakpoint* breakpoint, int line) {
    if (const auto tracked = FTrackedLines.find(breakpoint); tracked != FTrackedLines.end()) {
        if (const auto shared = FBreakpointsOnLine.find(tracked->second); shared != FBreakpointsOnLine.end())
            if (--shared->second <= 0)
                FBreakpointsOnLine.erase(shared);
        FTrackedLines.erase(tracked);
    }
    if (line < 1)
        return;
    FTrackedLines.emplace(breakpoint, line);
    ++FBreakpointsOnLine[line];
}

bool TDebugMarks::Untrack(const TBreakpoint& breakpoint) {
    if (const int index = FBreakListTable.IndexOfData(breakpoint.Get()); index >= 0) {
        ClearFlags(FBreakListTable.GetLineNum(index), lfAnyBreak);
        FBreakListTable.Delete(index);
    }
    TrackedAt(breakpoint.Get(), 0);
    FSavedLines.erase(breakpoint.Get());
    const auto at = FBreakpointAt.find(breakpoint.Get());
    if (at == FBreakpointAt.end())
        return false;
    const std::list<TBreakpoint>::iterator place = at->second;
    FBreakpointAt.erase(at);
    FBreakpoints.erase(place);
    return true;
}

void TDebugMarks::UpdateBreakMarks() {
    for (int index = 0; index < FBreakListTable.Count(); ++index) {
        const int line = FBreakListTable.GetLineNum(index);
        ClearFlags(line, lfAnyBreak);
        SetFlags(line, FlagsOf(static_cast<IOTASourceBreakpoint*>(FBreakListTable.GetData(index))));
    }
}

void TDebugMarks::UpdateBreakMark(int line, IOTASourceBreakpoint* breakpoint) {
    // As UpdateBreakMarks has it: the last breakpoint of a line gives the line its mark.
    IOTASourceBreakpoint* last = nullptr;
    if (const auto shared = FBreakpointsOnLine.find(line); shared != FBreakpointsOnLine.end()) {
        if (shared->second == 1 && breakpoint)
            last = breakpoint;
        else
            for (int index = 0; index < FBreakListTable.Count(); ++index)
                if (FBreakListTable.GetLineNum(index) == line)
                    last = static_cast<IOTASourceBreakpoint*>(FBreakListTable.GetData(index));
    }
    ClearFlags(line, lfAnyBreak);
    if (last)
        SetFlags(line, FlagsOf(last));
}

void TDebugMarks::BreakpointChanged(const TBreakpoint& breakpoint, bool exists) {
    if (FChangingBreakpoint)
        return;
    // One that stays where it is, as the debugger's answer for it leaves it, changes no other line's mark: at a start
    // with a great many breakpoints, each answer marks its own line rather than all of them.
    // One added here or deleted from here likewise marks its own line alone: a desktop of a great many breakpoints
    // loaded while their unit is open adds them one by one.
    if (const auto tracked = FTrackedLines.find(breakpoint.Get()); tracked != FTrackedLines.end()) {
        const int line = tracked->second;
        if (exists && line == breakpoint->GetLineNumber() && IsHere(breakpoint)) {
            UpdateBreakMark(line, breakpoint.Get());
            Refresh();
            return;
        }
        if (!exists) {
            Untrack(breakpoint);
            UpdateBreakMark(line, nullptr);
            Refresh();
            return;
        }
    } else if (exists && breakpoint->GetLineNumber() >= 1 && IsHere(breakpoint)) {
        Track(breakpoint);
        UpdateBreakMark(breakpoint->GetLineNumber(), breakpoint.Get());
        Refresh();
        return;
    }
    if (!Untrack(breakpoint) && !IsHere(breakpoint))
        return;
    if (exists)
        Track(breakpoint);
    UpdateBreakMarks();
    Refresh();
}

void TDebugMarks::BreakpointMoved(int oldLine, int newLine, IOTASourceBreakpoint* moved) {
    const TBreakpoint breakpoint = moved;
    const TScopedValue changing(FChangingBreakpoint, true);
    TrackedAt(moved, newLine);
    if (newLine < 1) {
        DeletedWithItsLine(breakpoint);
        // An edit that can be undone leaves nothing to redo; an undo that takes a line away is not itself undone, and
        // a quiet edit, which clears the history, none at all.
        if (const TUndoHistory& history = FHost.Text.Editor->History; history.CanUndo() && !history.CanRedo())
            RecordLineDeletion(breakpoint, oldLine);
    } else if (breakpoint->GetLineNumber() == oldLine) {
        breakpoint->SetLineNumber(newLine);
    }
}

void TDebugMarks::DeletedWithItsLine(const TBreakpoint& breakpoint) {
    const TScopedValue changing(FChangingBreakpoint, true);
    // The file still has it on its line until the edit is saved.
    if (const auto saved = FSavedLines.find(breakpoint.Get()); saved != FSavedLines.end())
        FDeletedByEdits.push_back({breakpoint, saved->second});
    Untrack(breakpoint);
    if (EditorDebugger)
        EditorDebugger->DeleteBreakpoint(breakpoint);
}

void TDebugMarks::RecordLineDeletion(const TBreakpoint& breakpoint, int line) {
    // The record joins the step of the edit, which the text's undo history keeps; it may outlive these marks. Its line
    // is one of the text as the edit's command found it, which the other edits of a step of several move.
    auto deletion =
        std::make_shared<TLineDeletion>(TLineDeletion{.Breakpoint = breakpoint, .Line = line, .Clears = FClears});
    FHost.Text.Editor->History.RecordClientAtEdits([marks = TWeak<TDebugMarks>(this), deletion](TEkExecuteOp op) {
        TDebugMarks* self = marks.Get();
        if (!self)
            return;
        if (op == TEkExecuteOp::EKExecuteOpUndo)
            self->LineDeletionUndone(*deletion);
        else if (op == TEkExecuteOp::EKExecuteOpRedo)
            self->LineDeletionRedone(*deletion);
    });
}

void TDebugMarks::LineDeletionUndone(TLineDeletion& deletion) {
    if (!std::exchange(deletion.Gone, false) || deletion.Clears != FClears || !EditorDebugger ||
        !FHost.Text.Editor->Text().HasLine(deletion.Line))
        return;
    const TBreakpoint deleted = deletion.Breakpoint;
    deletion.Breakpoint = EditorDebugger->RestoreBreakpoint(deleted, FHost.FileName(), deletion.Line);
    if (!deletion.Breakpoint)
        return;
    // Back on its line, it is no longer one that the edits deleted: the file has it where it had the deleted one.
    const auto takeBack = [&](std::vector<TDeletedBreakpoint>& deletedByEdits,
                              std::unordered_map<const IOTASourceBreakpoint*, int>& savedLines) {
        const auto found = std::ranges::find(deletedByEdits, deleted, &TDeletedBreakpoint::Breakpoint);
        if (found == deletedByEdits.end())
            return;
        if (FBreakpointAt.contains(deletion.Breakpoint.Get()))
            savedLines[deletion.Breakpoint.Get()] = found->SavedLine;
        deletedByEdits.erase(found);
    };
    takeBack(FDeletedByEdits, FSavedLines);
    if (FBeforeWrite)
        takeBack(FBeforeWrite->DeletedByEdits, FBeforeWrite->SavedLines);
}

void TDebugMarks::LineDeletionRedone(TLineDeletion& deletion) {
    // The edit has deleted the line again, which its tracked entry tells before the tracker reports it.
    const int index = deletion.Breakpoint ? FBreakListTable.IndexOfData(deletion.Breakpoint.Get()) : -1;
    if (index < 0 || FBreakListTable.GetLineNum(index) >= 1)
        return;
    TrackedAt(deletion.Breakpoint.Get(), 0);
    DeletedWithItsLine(deletion.Breakpoint);
    deletion.Gone = true;
}

void TDebugMarks::ToggleBreakpoint(int line, bool flag) {
    if (EditorDebugger)
        EditorDebugger->ToggleBreakpoint(FHost.FileName(), line, flag);
}

// Lines with code

bool TDebugMarks::IsBreakpointableLine(int line) const {
    return line >= 0 && line < std::ssize(FBreakpointables) && FBreakpointables[line];
}

bool TDebugMarks::SetBreakpointables() {
    const std::vector<int> lines = CodeLinesOf(FHost.FileName());
    // A file opened after the build, and not changed since, holds the lines as they were built: its line numbers
    // are kept from now on, so that the marks follow what is typed.
    if (!lines.empty() && !FHost.Text.Editor->LinesAreFrozen() && !FHost.IsModified())
        FHost.FreezeLines();
    std::vector<bool> hasCode(lines.empty() ? 0 : LastBuiltLine(*FHost.Text.Editor) + 1);
    for (const int line : lines)
        if (line > 0 && line < std::ssize(hasCode))
            hasCode[line] = true;
    return std::exchange(FBreakpointables, hasCode) != hasCode;
}

void TDebugMarks::CodeChanged() {
    UpdateBreakMarks();
    if (!FHost.AnyViewsVisible())
        FBreakpointables.clear();
    else if (SetBreakpointables())
        FHost.Repaint(true);
    else
        Refresh();
}

// Execution points and the error line

void TDebugMarks::SetMark(TCurrentSource& place) {
    ClearMark(place);
    if (place.CurLine > 0)
        FPlaces.AddPos({0, place.CurLine}, &place);
    UpdatePlaceMarks();
}

bool TDebugMarks::ClearMark(const TCurrentSource& place) {
    const int index = FPlaces.IndexOfData(&place);
    if (index < 0)
        return false;
    ClearFlags(FPlaces.GetLineNum(index), lfErrorLine | lfAnyExecutionPoint);
    FPlaces.Delete(index);
    UpdatePlaceMarks();
    return true;
}

void TDebugMarks::UpdatePlaceMarks() {
    for (int index = 0; index < FPlaces.Count(); ++index)
        SetFlags(FPlaces.GetLineNum(index), FPlaces.GetData(index) == &CurError ? lfErrorLine : lfAnyExecutionPoint);
    if (const int current = CurCPU ? FPlaces.IndexOfData(CurCPU) : -1; current >= 0)
        ClearFlags(FPlaces.GetLineNum(current), lfOtherProcess);
}

void TDebugMarks::PlaceMoved(int newLine, TCurrentSource& place) {
    place.CurLine = std::max(newLine, 0);
    if (newLine < 1)
        ClearMark(place);
}

void InitDebugMarks() {
    ProcessCPUList = std::make_unique<TProcessCPUList>();
}

void DoneDebugMarks() {
    CurError.Clear();
    if (ProcessCPUList)
        for (TCurrentSource& place : ProcessCPUList->Places)
            place.Clear();
    CurCPU = nullptr;
    ProcessCPUList.reset();
}

}  // namespace tavrin
