#include "host/RecoveryWatch.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "base/Errors.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "host/RecoveryWatchDesktop.h"
#include "host/RecoveryWatchUnsaved.h"
#include "plugin-api/Services.h"
#include "tavrin/build/configurations/ConfigurationEvents.h"
#include "tavrin/build/options/TasksIntf.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/views/WatchItems.h"
#include "tavrin/editor-core/buffer/BufferEvents.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/projects/documents/DesktopFormHandlers.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/project/ProjectEvents.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "ui/Application.h"

namespace host {
namespace {

using namespace tavrin;

/// A change is copied this long after it was made, however many follow it meanwhile.
constexpr TMilliseconds SnapshotDelay(1000);

}  // namespace

struct TRecoveryWatch::TState {
    explicit TState(std::function<void()> snapshot) : Snapshot(std::move(snapshot)) {}
    TTimer Snapshot;
    bool Frozen = false;
    /// Whether text was changed since the last snapshot other than by a change of a designed root, which edits its
    /// unit in the turn of the event loop that it begins in; and whether such a turn is under way.
    bool TypedSinceSnapshot = false, DesignTurn = false;
    /// A close was heard and its copies are to leave the set in the next turn.
    bool LetGoPosted = false;
    /// The desktop file of the project or group whose breakpoints and watches changed since that file was read or
    /// written; empty while they are as it keeps them.
    std::string DebugChangedFor;
    /// The desktop file last read or written, and the breakpoints and watches as it holds them: a change that is
    /// undone, or a run that only counts passes, leaves nothing to recover.
    std::string DebugStoredIn, DebugStored;
    /// The desktop file that keeps them now, as typing asks it, worked out once until the next snapshot, or until a
    /// project or group opens, closes, becomes active or has its desktop read or written: its name comes from the
    /// settings' folder, made if it is missing, and a Replace All changes the text once for every match.
    std::optional<std::string> DebugDeskFileNow;
    /// The breakpoints and watches as a desktop file on its way to the disk holds them, that the set keeps until the
    /// file is there: a kill before would lose them, closed with their project.
    std::optional<TRecoveryItem> DebugOnItsWay;
    /// Held, so that the watch leaves their events however late it ends.
    Ref<TDebuggerMgr> Debugger = DebugMgr;
    Ref<IProjectDesktops> Desktops = Service<IProjectDesktops>();
    Ref<IModuleEvents> Modules = Service<IModuleEvents>();
    Ref<IProjectEvents> Projects = Service<IProjectEvents>();
    Ref<IEditBufferEvents> Buffers = Service<IEditBufferEvents>();
    Ref<IConfigurationEvents> Configurations = Service<IConfigurationEvents>();
    Ref<IEditViewEvents> Views = Service<IEditViewEvents>();
};

TRecoveryWatch::TRecoveryWatch() : FState(std::make_unique<TState>([this] { KeepUnsaved(); })) {
    if (auto& buffers = FState->Buffers) {
        // Text typed into an editor may be reported from the kernel's callers on any thread.
        buffers->EvEditBufferModified.Add(
            this, [this] { IsMainThread() ? TextChanged() : Post(this, [this] { TextChanged(); }); });
        // A file closed unsaved was let go on purpose: it leaves the set once it is gone.
        buffers->EvEditBufferDestroyed.Add(this, [this](TEditBuffer&) { Closed(); });
        buffers->EvEditBufferCreated.Add(this, [this](TEditBuffer& buffer) { WatchCaret(buffer); });
        for (TEditBuffer* buffer : EditBufferList())
            WatchCaret(*buffer);
        // The desktop file keeps them, as it does the breakpoints.
        buffers->EvBookmarksChanged.Add(this, [this](TEditBuffer&) { DebugStateChanged(); });
    }
    if (auto& modules = FState->Modules) {
        // A project closes with its options and resources, which no editor holds.
        modules->EvBatchOpenCloseEnded.Add(this, [this] { Closed(); });
        modules->EvModuleModified.Add(this, [this](TDocModule*, const std::string&) { Changed(); });
        // A project or group that opens or closes, or becomes active, may change whose desktop keeps the bookmarks.
        modules->EvFileNotification.Add(
            this, [this](TOTAFileNotification, const std::string&) { FState->DebugDeskFileNow.reset(); });
        modules->EvProjectProcessChanged.Add(this,
                                             [this](const Ref<IDebugProject>&) { FState->DebugDeskFileNow.reset(); });
        // What is saved leaves the written set as the save ends, and the next snapshot follows at once, so that no
        // later start offers it.
        modules->EvModuleSaved.Add(this, [this](TDocModule* module, const std::string& oldName, const std::string&) {
            SnapshotNow();
            if (!FState->Frozen)
                Guarded([&] { FKeeper.Saved(SavedAsTheyAre(*module, oldName)); });
        });
    }
    // The set says which page is in front, and which view tab each unit shows, while anything is unsaved.
    if (auto& views = FState->Views) {
        const auto turned = [this](TEditView&) {
            if (std::ranges::any_of(EditBufferList(), &TEditBuffer::GetIsModified) ||
                std::ranges::any_of(ModuleSnapshot(), [](const auto& weak) {
                    TDocModule* module = weak.Get();
                    return module && module->GetModified();
                }))
                Changed();
        };
        views->EvEditorViewActivated.Add(this, turned);
        views->EvPageActivated.Add(this, turned);
    }
    if (auto& projects = FState->Projects)
        projects->EvProjectSaved.Add(this, [this](TBaseProject*) { SnapshotNow(); });
    if (auto& configurations = FState->Configurations)
        configurations->EvOptionValueChange.Add(
            this, [this](const Ref<IOTAProjectOption>&, const Ref<IOTAProject>&) { Changed(); });
    // The desktop file keeps the breakpoints and watches only when the project closes.
    if (auto& debugger = FState->Debugger) {
        for (auto* event :
             {&debugger->Breakpoints.EvSourceBreakpointAdded, &debugger->Breakpoints.EvSourceBreakpointChanged,
              &debugger->Breakpoints.EvSourceBreakpointDeleted})
            event->Add(this, [this](const TBreakpointManager::TBreakpoint&) { DebugStateChanged(); });
        for (auto* event : {&debugger->Breakpoints.EvBreakpointAdded, &debugger->Breakpoints.EvBreakpointChanged,
                            &debugger->Breakpoints.EvBreakpointDeleted})
            event->Add(this, [this](const Ref<IOTABreakpoint>&) { DebugStateChanged(); });
    }
    WatchGroups().EvChanged.Add(this, [this] { DebugStateChanged(); });
    if (auto& desktops = FState->Desktops) {
        desktops->EvDesktopLoaded.Add(this, [this](const TCustomIniFile&, bool) { DebugStateStored(); });
        desktops->EvDesktopSaving.Add(this, [this](TCustomIniFile&, bool) {
            if (const std::string changed = DebugStateToKeep(); !changed.empty())
                Guarded([&] { FState->DebugOnItsWay = TRecoveryItem{TRecoveryKind::Debug, changed, DebugState()}; });
            DebugStateStored();
        });
        desktops->EvDesktopWritten.Add(this, [this](const std::string& fileName, bool) {
            if (FState->DebugOnItsWay && SameFileName(FState->DebugOnItsWay->Original, fileName)) {
                FState->DebugOnItsWay.reset();
                SnapshotNow();
            }
        });
    }
}

TRecoveryWatch::~TRecoveryWatch() {
    if (auto& configurations = FState->Configurations)
        configurations->EvOptionValueChange.Remove(this);
    if (auto& buffers = FState->Buffers) {
        buffers->EvEditBufferModified.Remove(this);
        buffers->EvEditBufferDestroyed.Remove(this);
        buffers->EvEditBufferCreated.Remove(this);
        buffers->EvBookmarksChanged.Remove(this);
        for (TEditBuffer* buffer : EditBufferList()) {
            buffer->EvCaretLineChange.Remove(this);
            buffer->EvCaretColChange.Remove(this);
        }
    }
    if (auto& modules = FState->Modules) {
        modules->EvBatchOpenCloseEnded.Remove(this);
        modules->EvModuleModified.Remove(this);
        modules->EvFileNotification.Remove(this);
        modules->EvProjectProcessChanged.Remove(this);
        modules->EvModuleSaved.Remove(this);
    }
    if (auto& views = FState->Views) {
        views->EvEditorViewActivated.Remove(this);
        views->EvPageActivated.Remove(this);
    }
    if (auto& projects = FState->Projects)
        projects->EvProjectSaved.Remove(this);
    if (auto& debugger = FState->Debugger)
        for (auto* event : std::initializer_list<TEventBase*>{
                 &debugger->Breakpoints.EvSourceBreakpointAdded, &debugger->Breakpoints.EvSourceBreakpointChanged,
                 &debugger->Breakpoints.EvSourceBreakpointDeleted, &debugger->Breakpoints.EvBreakpointAdded,
                 &debugger->Breakpoints.EvBreakpointChanged, &debugger->Breakpoints.EvBreakpointDeleted})
            event->Remove(this);
    WatchGroups().EvChanged.Remove(this);
    if (auto& desktops = FState->Desktops) {
        desktops->EvDesktopLoaded.Remove(this);
        desktops->EvDesktopSaving.Remove(this);
        desktops->EvDesktopWritten.Remove(this);
    }
    FState->Snapshot.Stop();
    // Ended by the session, the IDE keeps what it could not save for the next start; closed by the user, it asked.
    if (!SessionEnding)
        Guarded([this] { FKeeper.Clear(); });
}

void TRecoveryWatch::Changed() {
    if (!FState->Frozen && !FState->Snapshot.Running())
        FState->Snapshot.StartOnce(SnapshotDelay);
}

/// What closes while the session goes on was closed by the user, who was asked about its changes and answered that
/// they may go: its copies go at once, in the turn that follows, where the next snapshot would come only a moment later
/// and a kill meanwhile would offer them at the next start. What closes at the session's end stays.
void TRecoveryWatch::Closed() {
    Changed();
    if (FState->Frozen || std::exchange(FState->LetGoPosted, true))
        return;
    // Once the turn's closes are over: a Close All closes many files in one.
    Post(this, [this] {
        FState->LetGoPosted = false;
        if (FState->Frozen)
            return;
        if (const auto unsaved = Unsaved(false))
            Guarded([&] { FKeeper.LetGo(*unsaved); });
    });
}

/// A line typed or taken away above a bookmark or breakpoint moves it without a word of its own: whether one moved is
/// seen as the next snapshot compares them with those the desktop file holds.
void TRecoveryWatch::TextChanged() {
    if (!FState->DesignTurn)
        FState->TypedSinceSnapshot = true;
    if (TState& state = *FState; state.DebugChangedFor.empty() && !state.DebugStoredIn.empty()) {
        if (!state.DebugDeskFileNow)
            state.DebugDeskFileNow = DebugDeskFile();
        if (const std::string& desktop = *state.DebugDeskFileNow;
            !desktop.empty() && SameFileName(desktop, state.DebugStoredIn))
            state.DebugChangedFor = desktop;
    }
    Changed();
}

void TRecoveryWatch::WatchCaret(TEditBuffer& buffer) {
    const auto moved = [this, &buffer](TEditView&) {
        if (buffer.GetIsModified())
            Changed();
    };
    buffer.EvCaretLineChange.Add(this, moved);
    buffer.EvCaretColChange.Add(this, moved);
}

/// They belong to the desktop of the project or group that is open as they change; a desktop that is read or written
/// afterwards holds them.
void TRecoveryWatch::DebugStateChanged() {
    FState->DebugChangedFor = DebugDeskFile();
    Changed();
}

void TRecoveryWatch::DebugStateStored() {
    FState->DebugDeskFileNow.reset();
    FState->DebugChangedFor.clear();
    FState->DebugStoredIn = DebugDeskFile();
    FState->DebugStored = DebugState();
}

std::string TRecoveryWatch::DebugStateToKeep() const {
    const TState& state = *FState;
    if (state.DebugChangedFor.empty())
        return {};
    const std::string now = DebugState();
    if (state.DebugStoredIn == state.DebugChangedFor && now == state.DebugStored)
        return {};
    // The user's desktop that was not read since holds nothing that no bookmark would bring back, as when a project
    // closed and took its files' bookmarks along.
    if (state.DebugStoredIn != state.DebugChangedFor && SameFileName(state.DebugChangedFor, UserDeskFile()) &&
        now.empty())
        return {};
    return state.DebugChangedFor;
}

void TRecoveryWatch::SnapshotNow() {
    FState->Snapshot.Stop();
    if (!FState->Frozen)
        KeepUnsaved();
}

/// A form that cannot be written now without waiting, as while a password's hash is made aside, is not waited for on
/// this thread: the set stays as it was, and the snapshot is taken again a moment later, when the hash has come.
void TRecoveryWatch::KeepUnsaved() {
    FState->TypedSinceSnapshot = false;
    FState->DebugDeskFileNow.reset();
    if (auto snapshot = Unsaved(false))
        FKeeper.Keep(std::move(*snapshot));
    else
        Changed();
}

void TRecoveryWatch::Flush() {
    FState->Snapshot.Stop();
    // What the session's end closes unasked stays in the set.
    FState->Frozen = true;
    FKeeper.KeepNow(*Unsaved(true));
}

std::optional<TRecoverySnapshot> TRecoveryWatch::Unsaved(bool wait) const {
    std::optional<TRecoverySnapshot> taken =
        wait ? UnsavedWork(DebugStateToKeep()) : UnsavedWorkUnlessWaiting(DebugStateToKeep());
    if (!taken)
        return std::nullopt;
    TRecoverySnapshot& snapshot = *taken;
    // Unless they changed again meanwhile, in the same project.
    if (const auto& onItsWay = FState->DebugOnItsWay;
        onItsWay && std::ranges::none_of(snapshot, [&](const TRecoveryItem& item) {
            return item.Kind == TRecoveryKind::Debug && SameFileName(item.Original, onItsWay->Original);
        }))
        snapshot.push_back(*onItsWay);
    return taken;
}

/// Only what was typed is worth a snapshot here: a designed root's own change is written once, for its undo, and a
/// second write for every gesture that follows another within the moment would cost as much as the form holds.
void TRecoveryWatch::CatchUp() {
    if (!FState->DesignTurn) {
        FState->DesignTurn = true;
        Post(this, [this] { FState->DesignTurn = false; });
    }
    CatchUpTyping();
}

void TRecoveryWatch::CatchUpTyping() {
    // The snapshot clears the mark before it writes the forms, whose components' code comes back here.
    if (FState->TypedSinceSnapshot && FState->Snapshot.Running())
        SnapshotNow();
}

void TRecoveryWatch::Replaces(std::vector<TRecoveryCopy> copies) {
    FKeeper.Replaces(std::move(copies));
    SnapshotNow();
}

bool TRecoveryWatch::Settled() const {
    return !FState->Snapshot.Running() && FKeeper.Idle();
}

}  // namespace host
