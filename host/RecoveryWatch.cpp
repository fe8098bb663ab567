#include "host/RecoveryWatch.h"

#include <algorithm>
#include <exception>
#include <new>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "base/forms/FormStreams.h"
#include "host/Documents.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Exceptions.h"
#include "plugin-api/Services.h"
#include "tavrin/build/configurations/ConfigurationEvents.h"
#include "tavrin/build/options/TasksIntf.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/views/BPList.h"
#include "tavrin/debugger/views/WatchItems.h"
#include "tavrin/debugger/views/WatchWin.h"
#include "tavrin/editor-core/buffer/BufferEvents.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/views/DesktopEditWindows.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditWindowIntf.h"
#include "tavrin/editor-core/views/PagePlace.h"
#include "tavrin/projects/documents/DesktopFormHandlers.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/ModuleHandlers.h"
#include "tavrin/projects/groups/ProjectGroup.h"
#include "tavrin/projects/project/ProjectEvents.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/resources/ResUtils.h"
#include "tavrin/workbench/desktop/Desktop.h"
#include "tavrin/workbench/desktop/DesktopFile.h"
#include "ui/Application.h"

namespace host {
namespace {

using namespace tavrin;

/// A change is copied this long after it was made, however many follow it meanwhile.
constexpr TMilliseconds SnapshotDelay(1000);

Ref<IRoot> RootOf(TDocModule& module) {
    return Supports<IRoot>(&module);
}

/// The options as saving the project would write them: into its file, which is what is copied. While a save of the
/// project is on its way to the disk, nothing changed since, the bytes that it wrote are that copy: a kill before
/// they stand still loses nothing, and a Save All neither writes the options into the file again nor makes its text
/// once more for each document whose save ends meanwhile.
std::optional<TRecoveryItem> UnsavedOptions(TDocModule& module) {
    auto* project = dynamic_cast<TBaseProject*>(&module);
    const auto custom = Supports<ICustomProject>(&module);
    const auto options = custom ? custom->GetOptions() : nullptr;
    if (!project || !project->GetMSProjectFile() || !options || !(module.GetModified() || options->GetModified()))
        return std::nullopt;
    TRecoveryItem item{TRecoveryKind::Options, module.GetFileName()};
    if (module.Saves().OnItsWay() && !options->GetModified())
        if (auto written = project->GetMSProjectFile()->WrittenBytes()) {
            const std::string_view bytes = *written;
            item.Pieces.push_back({std::move(written), bytes});
            return item;
        }
    // Writing them into the file in memory is no saving: the project still asks to be saved when it closes.
    const bool modified = options->GetModified();
    options->Save();
    options->SetModified(modified);
    // What the options keep beside the configurations, such as the run parameters, joins them in the file.
    project->ProjectFile().Store();
    // A project modified only in its sources, as by typing in its main source, writes its file as it was read or last
    // saved: the file on the disk holds these options already, and there is nothing of them to recover.
    if (!module.IsUnnamed && !project->GetMSProjectFile()->GetModified())
        return std::nullopt;
    item.Bytes = project->GetMSProjectFile()->GetXml();
    return item;
}

/// A project's compiled resources: its icon and version information, which Project Options changes in memory.
Ref<IProjectResource> ResourcesOf(TDocModule& module) {
    return module.GetIsProject() ? Supports<IProjectResource>(&module) : nullptr;
}

/// The project's resource file as saving would write it, while it has changes.
std::optional<std::string> UnsavedResources(TDocModule& module) {
    const auto resources = ResourcesOf(module);
    const auto file = resources ? resources->GetResourceFile() : nullptr;
    if (!file || !file->Modified() || resources->GetResourceFileName().empty())
        return std::nullopt;
    TMemoryStream bytes;
    file->WriteToStream(bytes);
    return bytes.TakeBytes();
}

/// A group's list of projects as saving would write it, while it has changes. The group that was only made around a
/// single project is not worth keeping, as it is not worth asking about when it closes.
std::optional<std::string> UnsavedGroup(TDocModule& module) {
    auto* group = dynamic_cast<TProjectGroup*>(&module);
    if (!group || !group->GetModified() || group->IsDiscardable)
        return std::nullopt;
    return group->UnsavedFileText();
}

/// Whose desktop file keeps the breakpoints and watches: the group if it was ever saved, else its active project. A
/// project that was never saved comes back where it is to be saved, and its desktop file beside it keeps them then.
TDocModule* DebugStateOwner() {
    if (TDocModule* group = MainProjectGroup().GetProjectGroup(); group && !group->IsUnnamed)
        return group;
    return ActiveProjectModule();
}

std::string DeskFileOf(TDocModule* module) {
    return module ? ChangeFileExt(module->GetFileName(), ".dsk") : "";
}

/// The user's own desktop file, which keeps the bookmarks, breakpoints and watches of work without a project.
std::string UserDeskFile() {
    return fnAppDataDir() + fnDesktopFile();
}

/// The desktop file that keeps the breakpoints, watches and bookmarks as they are now: the owner's, else the user's.
std::string DebugDeskFile() {
    TDocModule* owner = DebugStateOwner();
    return owner ? DeskFileOf(owner) : UserDeskFile();
}

/// Where the bookmarks of the files open in views are kept: the desktop file keeps them in each view's section.
constexpr std::string_view BookmarksSection = "Bookmarks";

/// The bookmarks of the files that views show, which the views of a file share, in the desktop file's form. A file
/// without any has none in the copy either: one whose bookmarks were cleared since the desktop was written comes back
/// without them.
void SaveBookmarks(TCustomIniFile& state) {
    int count = 0;
    for (TEditBuffer* buffer : EditBufferList())
        if (!buffer->Views().empty() && !buffer->FileName().empty())
            if (const std::string marks = PrintBookmarks(buffer->Views().front()->EkView); !marks.empty()) {
                state.WriteString(BookmarksSection, Format("File%d", count), buffer->FileName());
                state.WriteString(BookmarksSection, Format("Marks%d", count), marks);
                ++count;
            }
    if (count > 0)
        state.WriteInteger(BookmarksSection, "Count", count);
}

void ClearBookmarks(TEditBuffer& buffer) {
    TEkView& view = buffer.Views().front()->EkView;
    for (int mark = 0; mark < BookmarkCount; ++mark)
        if (UserMarkToInternalMark(view, mark))
            SetMarkerPos(view, FirstBookmarkMarker + mark, {});
}

/// The bookmarks become those kept, in place of those the desktop set. A file that no view shows any more, such as
/// one opened after the desktop was written, opens again.
void LoadBookmarks(const TCustomIniFile& state) {
    for (TEditBuffer* buffer : EditBufferList())
        if (!buffer->Views().empty())
            Guarded([&] {
                ClearBookmarks(*buffer);
                buffer->UpdateViews(true);
            });
    for (const int number : NumberedKeys(state, BookmarksSection, "File", "Count")) {
        const std::string fileName = state.ReadString(BookmarksSection, Format("File%d", number));
        Guarded([&] {
            TEditBuffer* buffer = FindEditBuffer(fileName);
            if ((!buffer || buffer->Views().empty()) && FileExists(fileName)) {
                OpenFile(fileName);
                buffer = FindEditBuffer(fileName);
            }
            if (!buffer || buffer->Views().empty())
                return;
            ClearBookmarks(*buffer);
            InsertSavedBookmarks(buffer->Views().front()->EkView,
                                 state.ReadString(BookmarksSection, Format("Marks%d", number)));
            buffer->UpdateViews(true);
        });
    }
}

/// The breakpoints, watches and bookmarks as the owner's desktop file keeps them. Only they: what else the desktop's
/// procedures keep, such as the compiler's symbols, is written to files of its own. Without an owner, the bookmarks
/// alone, as the user's desktop keeps them.
std::string DebugState() {
    TMemIniFile state;
    if (DebugStateOwner()) {
        SaveEditedBreakpoints(state);
        SaveWatchItems(state, true);
    }
    SaveBookmarks(state);
    return state.Text();
}

/// The saved group that is open, or else the saved active project: what opens the user's units in their project.
std::string OpenProjectFile() {
    for (TDocModule* module : {static_cast<TDocModule*>(MainProjectGroup().GetProjectGroup()), ActiveProjectModule()})
        if (module && !module->IsUnnamed && !module->IsDiscardable && FileExists(module->GetFileName()))
            return module->GetFileName();
    return {};
}

TDocModule* OpenDocument(const std::string& fileName) {
    OpenFile(fileName);
    TDocModule* module = FindDocModule(fileName);
    if (!module)
        throw Exception(Format("Cannot open \"%s\" to recover its edits", fileName));
    return module;
}

void RestoreText(const TRecoveryCopy& copy) {
    // A text that no page showed, such as the source of the project that the set opened, stays without one where it
    // is open already; one that is not opens in a page all the same, rather than being lost.
    TEditBuffer* buffer = copy.Place.InPage ? nullptr : FindEditBuffer(copy.Original);
    TDocModule* module = buffer ? nullptr : OpenDocument(copy.Original);
    if (!buffer)
        buffer = FindEditBuffer(copy.Original);
    // A form's text that did not read as a form was being mended as text: the form opens as text again.
    if (const auto root = buffer ? nullptr : RootOf(*module);
        root && SameFileName(root->GetFileName(), copy.Original)) {
        module->GetModuleIntf()->SwapSourceFormView();
        buffer = FindEditBuffer(copy.Original);
    }
    if (!buffer)
        throw Exception(Format("Cannot open \"%s\" to recover its edits", copy.Original));
    // As an edit of the text read from the disk, so that the lines that differ from it show as changed.
    buffer->EditTextTo(ReadFile(copy.Copy));
    buffer->MarkModified();
    if (const TRecoveryPlace& place = copy.Place; place.Kept() && !buffer->Views().empty())
        MovePage(*buffer->Views().front(), {.Cursor = {place.Column, place.Line},
                                            .TopLine = std::max(place.TopLine, 1),
                                            .LeftCol = std::max(place.LeftColumn, 1)});
}

/// The form comes back in its unit's designer, which may read it only once the design library is ready: `ended` hears
/// how that reading ended, unless this throws first.
void RestoreForm(const TRecoveryCopy& copy, const std::vector<TRecoveryCopy>& set,
                 std::function<void(std::exception_ptr)> ended) {
    std::string unit;
    for (const auto& member : set)
        if (member.Kind == TRecoveryKind::Text &&
            SameFileName(ChangeFileExt(member.Original, ""), ChangeFileExt(copy.Original, "")))
            unit = member.Original;
    if (unit.empty())
        for (const char* extension : {".pas", ".pp"})
            if (FileExists(ChangeFileExt(copy.Original, extension)))
                unit = ChangeFileExt(copy.Original, extension);
    if (unit.empty())
        throw Exception(Format("There is no unit for the form \"%s\"", copy.Original));
    TDocModule* module = OpenDocument(unit);
    const auto root = RootOf(*module);
    if (!root)
        throw Exception(Format("Cannot open the form of \"%s\" to recover it", unit));
    root->SetStreamThen(ReadFile(copy.Copy), std::move(ended));
    module->Modified();
}

/// The resource file in memory of the project that the set opened becomes the copy's, unsaved.
void RestoreResources(const TRecoveryCopy& copy) {
    for (const auto& weak : ModuleSnapshot()) {
        const auto resources = weak ? ResourcesOf(*weak.Get()) : nullptr;
        if (!resources || !SameFileName(resources->GetResourceFileName(), copy.Original))
            continue;
        auto file = std::make_shared<TResFile>();
        file->LoadFromFile(copy.Copy);
        resources->SetResourceFile(file);
        file->Changed();
        return;
    }
    throw Exception(Format("There is no open project for the resources \"%s\"", copy.Original));
}

/// The group opens with the projects that the copy lists, unsaved.
void RestoreGroup(const TRecoveryCopy& copy) {
    auto* group = dynamic_cast<TProjectGroup*>(OpenDocument(copy.Original));
    if (!group)
        throw Exception(Format("Cannot recover the project group \"%s\"", copy.Original));
    group->LoadProjectsFrom(copy.Copy);
}

/// The bookmarks of work without a project become the copy's once the user's desktop has loaded.
void RestoreUserDebugState(const TRecoveryCopy& copy) {
    auto state = std::make_shared<TMemIniFile>();
    state->SetText(ReadFile(copy.Copy));
    const auto restore = [state] { LoadBookmarks(*state); };
    if (const auto desktops = Service<IProjectDesktops>())
        desktops->AfterDesktopLoad(copy.Original, restore);
    else
        restore();
}

/// The breakpoints and watches become the copy's, in the project or group whose desktop file the copy stands for.
/// They are set once that desktop has loaded, which may be after the project opened: else its load, which waits for
/// its forms, would put back those it held before the crash.
void RestoreDebugState(const TRecoveryCopy& copy) {
    if (SameFileName(copy.Original, UserDeskFile()))
        return RestoreUserDebugState(copy);
    const std::string owner = GetGroupFileName(copy.Original);
    if (SameFileName(owner, copy.Original))
        throw Exception(Format("There is no project for the breakpoints of \"%s\"", copy.Original));
    if (!FindDocModule(owner))
        OpenDocument(owner);
    // The copy goes with its set as this returns.
    auto state = std::make_shared<TMemIniFile>();
    state->SetText(ReadFile(copy.Copy));
    const auto restore = [state, owner] {
        // Not into another project's breakpoints, should the project have closed meanwhile.
        if (!FindDocModule(owner))
            return;
        LoadBreakpoints(*state);
        LoadWatchItems(*state);
        LoadBookmarks(*state);
    };
    if (const auto desktops = Service<IProjectDesktops>())
        desktops->AfterDesktopLoad(copy.Original, restore);
    else
        restore();
}

/// The project's file in memory becomes the copy's, and its options are read from there again.
void RestoreOptions(const TRecoveryCopy& copy) {
    auto* project = dynamic_cast<TBaseProject*>(OpenDocument(copy.Original));
    const auto custom = project ? Supports<ICustomProject>(project) : nullptr;
    if (!project || !project->GetMSProjectFile() || !custom || !custom->GetOptions())
        throw Exception(Format("Cannot recover the options of \"%s\"", copy.Original));
    project->ProjectFile().LoadFrom(copy.Copy);
    custom->GetOptions()->Initialize();
    custom->GetOptions()->SetModified(true);
    project->Modified();
}

/// Writes the copy as the file it stands for, which is not on the disk. A form is written as text, as the designer
/// writes a new one.
void ReturnToItsPlace(const TRecoveryCopy& copy) {
    std::string bytes = ReadFile(copy.Copy);
    if (copy.Kind == TRecoveryKind::Form &&
        TestStreamFormat(std::string_view(bytes).substr(0, 256)) == TStreamOriginalFormat::Binary)
        bytes = ObjectBinaryToText(bytes);
    ForceDirectories(ExtractFilePath(copy.Original));
    // It opens from there at once, as unsaved edits, and reaches the disk aside: should it not get there, the failure
    // is shown and the file stays, for the editor that opened it as it was put there, the edits open unsaved.
    WriteNewFileAside(copy.Original, bytes);
}

/// The texts and the form of a module whose save has ended that hold nothing unsaved: none while it has changes.
/// The name it was saved from goes too: its edits are in the file it was saved as.
TStrings SavedAsTheyAre(TDocModule& module, const std::string& oldName) {
    if (module.GetModified() || module.Saves().AnyOnItsWay())
        return {};
    TStrings names;
    for (const std::string& name : {oldName, module.GetFileName()})
        if (const TEditBuffer* buffer = FindEditBuffer(name); !buffer || !buffer->GetIsModified())
            names.push_back(name);
    if (const auto root = RootOf(module); root && !root->GetModified() && !root->GetFileName().empty())
        names.push_back(root->GetFileName());
    return names;
}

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

namespace {

/// The view tab that the buffer's page shows, or shows again when the user turns to it, by its identifier, and whether
/// that page is in front; nothing where no page shows the buffer.
struct TShownPage {
    std::string View;
    bool Front = false;
};

TShownPage ShownPage(TEditBuffer& buffer) {
    if (buffer.Views().empty())
        return {};
    TEditView& page = *buffer.Views().front();
    if (IEditWindow* window = page.GetOwner(); window && window->SelectedPage() == &page)
        if (const auto desktop = Supports<IDesktopEditWindow>(window))
            desktop->SaveCurrentViewTab();
    IEditWindow* top = FindEditWindow();
    TCustomEditView* const front = top ? top->SelectedPage() : nullptr;
    return {page.GetSavedViewIdentifier(), front && std::ranges::find(buffer.Views(), front) != buffer.Views().end()};
}

/// Where the page of the text that was activated last stands, which view tab it shows and whether it is in front;
/// nothing for a text that no page shows.
TRecoveryPlace PlaceInEditor(TEditBuffer& buffer) {
    if (buffer.Views().empty())
        return {.InPage = false};
    const TPagePlace place = PlaceOf(buffer.Views().front()->EkView);
    const TShownPage shown = ShownPage(buffer);
    return {place.Cursor.LineNum, place.Cursor.Col, place.TopLine, place.LeftCol, true, shown.View, shown.Front};
}

/// The same of the page of the module's own file, for its form.
TShownPage ShownPage(TDocModule& module) {
    TEditBuffer* buffer = FindEditBuffer(module.GetFileName());
    return buffer ? ShownPage(*buffer) : TShownPage{};
}

/// The page of the unit whose form or text the copy holds, by its first view; null where no page shows it.
TEditView* PageOf(const TRecoveryCopy& copy) {
    std::string unit = copy.Original;
    if (copy.Kind == TRecoveryKind::Form) {
        unit.clear();
        for (const auto& weak : ModuleSnapshot())
            if (TDocModule* module = weak.Get())
                if (const auto root = RootOf(*module); root && SameFileName(root->GetFileName(), copy.Original)) {
                    unit = module->GetFileName();
                    break;
                }
    }
    TEditBuffer* buffer = unit.empty() ? nullptr : FindEditBuffer(unit);
    return buffer && !buffer->Views().empty() ? buffer->Views().front() : nullptr;
}

/// Turns the pages of the units back to the view tabs that they showed, and brings the page that was in front forward
/// again, or else leaves in front the one that is: a page behind it keeps its tab for when the user turns to it, and
/// stays behind; one in front of another window is turned there. Each page is turned once, to its form's tab where
/// the form is back, else to its text's; a unit whose form did not come back shows it as it does.
void ShowPagesAsLeft(const std::vector<TRecoveryCopy>& copies, const std::vector<TRecoveryCopy>& back) {
    std::vector<TEditView*> formsNotBack;
    for (const TRecoveryCopy& copy : copies)
        if (copy.Kind == TRecoveryKind::Form &&
            std::ranges::none_of(back, [&](const TRecoveryCopy& came) { return came.Copy == copy.Copy; }))
            formsNotBack.push_back(PageOf(copy));
    std::vector<std::pair<TEditView*, std::string>> views;
    TEditView* front = nullptr;
    for (const TRecoveryCopy& copy : back) {
        if (copy.Kind != TRecoveryKind::Form && copy.Kind != TRecoveryKind::Text)
            continue;
        TEditView* page = PageOf(copy);
        if (!page)
            continue;
        if (copy.Place.Front && !front)
            front = page;
        if (copy.Place.View.empty() || std::ranges::find(formsNotBack, page) != formsNotBack.end())
            continue;
        const auto known = std::ranges::find(views, page, &std::pair<TEditView*, std::string>::first);
        if (known == views.end())
            views.emplace_back(page, copy.Place.View);
        else if (copy.Kind == TRecoveryKind::Form)
            known->second = copy.Place.View;
    }
    if (!front)
        if (IEditWindow* top = FindEditWindow())
            if (TCustomEditView* selected = top->SelectedPage())
                front = dynamic_cast<TEditView*>(selected);
    // The page in front first: the one it covers keeps the tab that it shows as it is left, in place of its own.
    const auto frontView = std::ranges::find(views, front, &std::pair<TEditView*, std::string>::first);
    if (front)
        if (IEditWindow* window = front->GetOwner())
            window->SelectEditView(*front,
                                   frontView != views.end() ? frontView->second : front->GetSavedViewIdentifier());
    for (auto& [page, view] : views)
        if (page != front) {
            if (IEditWindow* window = page->GetOwner(); window && window->SelectedPage() == page)
                window->SelectEditView(*page, view);
            else
                page->SaveChildIndexAndViewIdentifier(ViewSavedByIdentifier, view);
        }
}

/// What UnsavedWork takes; without `wait`, nothing as soon as a form could not be written without waiting.
std::optional<TRecoverySnapshot> TakeUnsavedWork(std::string_view debugStateOf, bool wait) {
    TRecoverySnapshot snapshot;
    bool waits = false;
    if (!debugStateOf.empty() && SameFileName(DebugDeskFile(), debugStateOf))
        Guarded([&] { snapshot.push_back({TRecoveryKind::Debug, std::string(debugStateOf), DebugState()}); });
    // A unit whose form is viewed as text is kept by the form's module, in memory, where no editor holds it.
    TStrings formTexts;
    for (const auto& weak : ModuleSnapshot())
        if (TDocModule* module = weak.Get(); module && module->GetModified())
            if (const auto kept = Supports<IModuleKeptSources>(module))
                Guarded([&] {
                    // Only while its form is viewed as text: the editor of a unit holds the unit otherwise.
                    auto sources = kept->GetKeptSources();
                    if (sources.empty())
                        return;
                    for (auto& [name, text] : sources)
                        snapshot.push_back({TRecoveryKind::Text, std::move(name), std::move(text)});
                    formTexts.push_back(module->GetFileName());
                });
    for (TEditBuffer* buffer : EditBufferList())
        if (buffer->GetIsModified())
            Guarded([&] {
                // The form's text comes back as the form of its unit, unless it does not read as a form as it stands.
                const auto isFormText = [&](const std::string& name) { return SameFileName(name, buffer->FileName()); };
                const bool formText = std::ranges::any_of(formTexts, isFormText);
                // A text is written from the editor's own pieces, which its later edits leave alone: a large unit is
                // not copied on this thread, nor held twice until it is written.
                if (const auto pieces = formText ? std::nullopt : buffer->TextSnapshot()) {
                    TRecoveryItem& item = snapshot.emplace_back(TRecoveryItem{TRecoveryKind::Text, buffer->FileName()});
                    for (const auto& [block, bytes] : pieces->Pieces)
                        item.Pieces.push_back({block, bytes});
                    item.Place = PlaceInEditor(*buffer);
                    return;
                }
                // Into memory of the text's size, taken at once: a large unit's copy is not copied again as it grows.
                std::string bytes;
                bytes.reserve(static_cast<size_t>(buffer->GetEditorFileSize()));
                TMemoryStream text(std::move(bytes));
                buffer->WriteToStreamUTF8(text);
                if (formText)
                    try {
                        snapshot.push_back({TRecoveryKind::Form, buffer->FileName(), FormStreamToBinary(text.Bytes())});
                        return;
                    } catch (const std::exception&) {
                    }
                snapshot.push_back({TRecoveryKind::Text, buffer->FileName(), text.TakeBytes()});
                snapshot.back().Place = PlaceInEditor(*buffer);
            });
    for (const auto& weak : ModuleSnapshot()) {
        TDocModule* module = weak.Get();
        if (!module)
            continue;
        Guarded([&] {
            // A form is shown saved once it is written, but until its unit's group is on the disk a kill leaves the
            // old form there: the set keeps it with its unit, whose text is kept as modified meanwhile. A form whose
            // file is gone from the disk leaves its unit modified, and the form in memory is the only copy of it.
            const auto root = RootOf(*module);
            const auto unsavedForm = [&] {
                return root->GetModified() || module->Saves().AnyOnItsWay() ||
                       (module->GetModified() && !FileExists(root->GetFileName()));
            };
            if (root && !root->GetFileName().empty() && unsavedForm()) {
                if (auto stream = wait ? root->GetStream(false) : root->GetStreamUnlessWaiting()) {
                    snapshot.push_back({TRecoveryKind::Form, root->GetFileName(), std::move(*stream)});
                    const TShownPage shown = ShownPage(*module);
                    snapshot.back().Place.View = shown.View;
                    snapshot.back().Place.Front = shown.Front;
                } else
                    waits = true;
            }
            if (auto group = UnsavedGroup(*module))
                snapshot.push_back({TRecoveryKind::Group, module->GetFileName(), std::move(*group)});
            if (auto options = UnsavedOptions(*module))
                snapshot.push_back(std::move(*options));
            if (auto resources = UnsavedResources(*module))
                snapshot.push_back(
                    {TRecoveryKind::Resources, ResourcesOf(*module)->GetResourceFileName(), std::move(*resources)});
        });
    }
    // The edits come back inside the project, or the group, that was open, even when it had no changes of its own.
    if (!snapshot.empty())
        if (const std::string open = OpenProjectFile(); !open.empty())
            snapshot.push_back({TRecoveryKind::Project, open, {}});
    if (waits)
        return std::nullopt;
    return snapshot;
}

}  // namespace

TRecoverySnapshot UnsavedWork(std::string_view debugStateOf) {
    return *TakeUnsavedWork(debugStateOf, true);
}

std::optional<TRecoverySnapshot> UnsavedWorkUnlessWaiting(std::string_view debugStateOf) {
    return TakeUnsavedWork(debugStateOf, false);
}

namespace {

/// A set on its way back. What came back, and every failure, are told once every copy came back or failed, which
/// for a form may be after RestoreRecoveryCopies returned. Out of memory, nothing counts as back.
struct TRestoring {
    /// The set, and the copies that came back.
    std::vector<TRecoveryCopy> Copies, Back;
    std::exception_ptr Failure;
    /// The copies whose end is still to come, and the restoring call itself until it returns.
    int Pending = 1;
    bool OutOfMemory = false;
    TRecoveryCopiesRestored Done;

    void Ended(const TRecoveryCopy& copy, std::exception_ptr failure) {
        if (!failure)
            Back.push_back(copy);
        else if (LeftUnread(failure))
            return;  // still on offer, and nothing failed
        else if (IsOutOfMemory(failure)) {
            OutOfMemory = true;
            Failure = failure;
        } else if (!Failure)
            Failure = failure;
        else if (!OutOfMemory)
            Failure = std::make_exception_ptr(Exception(Format("%s\n\n%s", What(Failure), What(failure))));
    }

    /// At the end of the call, or of the last form that ends later.
    void OneLess() {
        if (--Pending != 0)
            return;
        // The units that are back show them as the user left them, on their Design tab, say, the one in front again.
        if (!OutOfMemory)
            ShowPagesAsLeft(Copies, Back);
        Done(OutOfMemory ? std::vector<TRecoveryCopy>{} : std::move(Back), Failure);
    }

    static std::string What(const std::exception_ptr& failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            return error.what();
        } catch (...) {
            return "Unknown error";
        }
    }

    /// A form closed before it read its copy, or given a later copy in its place: the copy stays on offer as it was.
    static bool LeftUnread(const std::exception_ptr& failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const EStreamLeftUnread&) {
            return true;
        } catch (...) {
            return false;
        }
    }

    static bool IsOutOfMemory(const std::exception_ptr& failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
            return true;
        } catch (...) {
            return false;
        }
    }
};

/// Why a form's copy did not come back, told as such: a reading the user cancelled says no more. A copy discarded
/// while it was read is on offer no more.
std::exception_ptr FormNotRecovered(const TRecoveryCopy& copy, std::exception_ptr failure) {
    const char* const offer = FileExists(copy.Copy) ? "Its copy is still on offer." : "Its copy was discarded.";
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return failure;
    } catch (const EAbort&) {
        return std::make_exception_ptr(
            Exception(Format("The form \"%s\" was not recovered. %s", copy.Original, offer)));
    } catch (const std::exception& error) {
        return std::make_exception_ptr(
            Exception(Format("The form \"%s\" was not recovered: %s\n%s", copy.Original, error.what(), offer)));
    }
}

}  // namespace

void RestoreRecoveryCopies(const std::vector<TRecoveryCopy>& copies, TRecoveryCopiesRestored done) {
    // A project or group that was never saved has no files to open its copies into, nor has a unit or a form whose
    // file was deleted outside while its edits went on: the copies become those files, where the IDE meant to save
    // them (nothing is there to be overwritten, and a folder that went with them is made again), and open from there
    // as unsaved edits, under their own names. Opened from the recovery folder, a copy would be saved there.
    const bool unsavedProject = std::ranges::any_of(copies, [](const TRecoveryCopy& copy) {
        return (copy.Kind == TRecoveryKind::Options || copy.Kind == TRecoveryKind::Group) && !FileExists(copy.Original);
    });
    for (const TRecoveryCopy& copy : copies)
        if (const bool source = copy.Kind == TRecoveryKind::Text || copy.Kind == TRecoveryKind::Form;
            (source || unsavedProject) && !FileExists(copy.Original))
            ReturnToItsPlace(copy);
    // The project or group that was open, where no copy of its own opens it, before everything else: the units come
    // back inside it.
    if (const std::string project = copies.empty() ? "" : copies.front().Project;
        !project.empty() && FileExists(project) && !FindDocModule(project) &&
        std::ranges::none_of(copies, [&](const TRecoveryCopy& copy) { return SameFileName(copy.Original, project); }))
        OpenDocument(project);
    // The group first, since opening a group closes the projects open before it; then the options, so that the units
    // open in their project; then the forms, each over its unit as the disk has it, which declares the class that the
    // form was opened with, and then the units' texts, which declare the class that the recovered form names (a form
    // renamed before the kill); last the project's resources, once its main source, which names them, is as it was;
    // the breakpoints and watches once their project is open. A copy that cannot come back (a damaged form) keeps
    // none of the others from it; every failure is told, in one message, once they are back.
    const auto restoring = std::make_shared<TRestoring>();
    restoring->Done = std::move(done);
    restoring->Copies = copies;
    for (const TRecoveryKind kind : {TRecoveryKind::Group, TRecoveryKind::Options, TRecoveryKind::Form,
                                     TRecoveryKind::Text, TRecoveryKind::Resources, TRecoveryKind::Debug})
        for (const TRecoveryCopy& copy : copies) {
            if (copy.Kind != kind)
                continue;
            try {
                if (kind == TRecoveryKind::Group)
                    RestoreGroup(copy);
                else if (kind == TRecoveryKind::Debug)
                    RestoreDebugState(copy);
                else if (kind == TRecoveryKind::Options)
                    RestoreOptions(copy);
                else if (kind == TRecoveryKind::Resources)
                    RestoreResources(copy);
                else if (kind == TRecoveryKind::Form) {
                    ++restoring->Pending;
                    try {
                        RestoreForm(copy, copies, [restoring, copy](std::exception_ptr failure) {
                            restoring->Ended(copy, failure && !TRestoring::LeftUnread(failure)
                                                       ? FormNotRecovered(copy, failure)
                                                       : failure);
                            restoring->OneLess();
                        });
                    } catch (...) {
                        --restoring->Pending;
                        throw;
                    }
                    continue;
                } else
                    RestoreText(copy);
                restoring->Ended(copy, nullptr);
            } catch (const std::bad_alloc&) {
                // Out of memory, the rest would fail alike: the set stays on offer as it was, and the forms that are
                // still to be read tell nothing, as the call never ends for them.
                throw;
            } catch (...) {
                restoring->Ended(copy, copy.Kind == TRecoveryKind::Form
                                           ? FormNotRecovered(copy, std::current_exception())
                                           : std::current_exception());
            }
        }
    restoring->OneLess();
}

}  // namespace host
