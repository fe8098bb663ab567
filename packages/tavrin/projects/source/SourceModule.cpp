/*
 * Runs the life of a module made of source texts: it opens the buffers, shows, saves, reloads and
 * renames them, and closes them at the end. Construction only records where the texts come from;
 * Initialize opens them, and AfterConstruction finishes the work and drops that record. The first
 * buffer is the main source, which gives the module its name and owns the additional ones. What
 * concerns forms, designers and other viewers is asked of the handlers through the module's
 * interface object.
 */
#include "tavrin/projects/source/SourceModule.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditWindowIntf.h"
#include "tavrin/editor-core/views/EditorViewFiles.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleHandlers.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/VirtFile.h"
#include "tavrin/services/modules/Creators.h"
#include "tavrin/services/modules/MemoryFiles.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

// Shared by all source modules and filled by registration. GetSaveFilter falls back on it when no
// handler offers a filter.
TStrings SaveFilters;

/// Whether the names differ in their extensions at most.
bool AreCompanions(std::string_view a, std::string_view b) {
    return SameFileName(ChangeCompoundFileExt(a, ""), ChangeCompoundFileExt(b, ""));
}

/// Runs a rename between the notices to the module's handlers.
template <class F>
void WithRenameNotices(TCodeIDocModule& intf, const std::string& newFileName, F rename) {
    // CancelRename goes out if anything up to and including PostRename throws, so handlers that
    // prepared for the new name can let go of it. Dismiss therefore stands last.
    TFinally cancel([&] { intf.TellHandlers(&IInternalModuleInfo::CancelRename, newFileName); });
    intf.TellHandlers(&IInternalModuleInfo::PreRename, newFileName);
    rename();
    intf.TellHandlers(&IInternalModuleInfo::PostRename, newFileName);
    cancel.Dismiss();
}

// The text is marked modified although it did not change, because it still has to be written under
// its new name.
void RenameBuffer(TEditBuffer& buffer, std::string_view newFileName) {
    buffer.Rename(newFileName);
    buffer.MarkModified();
}

// The answers are simply strung together, so a module named by two handlers appears twice.
TDocModules Gather(TCodeIDocModule& intf, TDocModules (IModuleDependencies::*ask)()) {
    TDocModules modules;
    for (const auto& handler : intf.Handlers<IModuleDependencies>())
        std::ranges::copy(((*handler).*ask)(), std::back_inserter(modules));
    return modules;
}

}  // namespace

void FillBuffer(TEditBuffer& buffer, const Ref<IFile>& file, bool existing) {
    // A text held in memory, such as a large form's text, is read into the buffer as it stands: taken as a string and
    // set, it was copied twice on the way.
    if (dynamic_cast<TStringFile*>(file.Get())) {
        TIFileStream text(file);
        buffer.ReadFromStreamUTF8(text);
        buffer.UpdateViews(true);
    } else {
        buffer.SetText(FileToString(file));
    }
    if (auto format = Supports<IFileFormat>(file); format && format->GetFileFilter())
        buffer.FileSystem().SetFilter(format->GetFileFilter());
    // An existing text takes the age of its file as the point from which later changes on the disk
    // are noticed. A new one has no such file and counts as unsaved.
    if (existing)
        buffer.NoteDiskAge();
    else
        buffer.MarkModified();
    // Filling the buffer is no edit by the user, so its lines start without marks.
    ClearLineModifiedFlags(buffer.GetEkView());
    // An age that the file itself reports takes precedence over what the steps above left.
    if (auto age = Supports<IFileAge>(file))
        buffer.FileAge = age->GetFileAge();
}

TDocModule* OpenFile(std::string_view fileName, bool createIfMissing, bool show, TDocModule* owner) {
    std::string name = CorrectFileNameCase(fileName);
    // A missing file that may not be created can still belong to an open module, such as one never
    // saved, so the open modules are searched instead of giving up.
    TDocModule* module = createIfMissing || FileExists(name) ? FindOrOpenModule(name, owner) : FindDocModule(name);
    if (module && show)
        module->OpenName(name);
    return module;
}

void RegisterSourceModuleSaveFilter(std::string_view filter) {
    SaveFilters.emplace_back(filter);
}

// Birth and death

struct TSourceModule::TOrigin {
    // Describes the single file to open when there is no Creator. With one, the names, the file
    // system and whether the files exist are asked of the creator instead.
    std::string FileName;
    std::string FileSystem;
    bool Existing = false;
    Ref<ISourceCreator> Creator;
    // Held weakly, since the project may go before FinishCreated asks for it.
    TWeak<TDocModule> Project;
    std::string Parent;
};

// Only notes the origin. The buffers need the module's interface object, so they are opened later,
// in Initialize.
TSourceModule::TSourceModule(std::string_view fileName, std::string_view fileSystem, bool existing)
    : FOrigin(new TOrigin{std::string(fileName), std::string(fileSystem), existing}) {}

TSourceModule::TSourceModule(Ref<ISourceCreator> creator, TDocModule* project, std::string_view parent)
    : FOrigin(new TOrigin{.Creator = creator, .Project = project, .Parent = std::string(parent)}) {
    // Kept apart from the origin, which AfterConstruction throws away.
    FCreator = creator;
}

// Defined here because destroying the origin needs the complete TOrigin.
TSourceModule::~TSourceModule() = default;

void TSourceModule::Initialize() {
    TDocModule::Initialize();
    if (FOrigin->Creator) {
        OpenCreatedFiles(*FOrigin->Creator);
    } else {
        OpenSourceBuffer(FOrigin->FileName, FOrigin->FileSystem, FOrigin->Existing);
        AttachToOwners();
    }
    // Set before the editor views are loaded, which are told whether the module is new.
    FOnDisk = FOrigin->Creator ? FOrigin->Creator->GetExisting() : FOrigin->Existing;
    LoadEditorViews(GetModuleIntf(), !FOnDisk, FOrigin->Creator);
}

void TSourceModule::OpenCreatedFiles(ISourceCreator& creator) {
    Ref<IFile> source = creator.GetSource();
    // A creator without a source ends the opening before any buffer exists.
    if (!source)
        throw Exception("Creator must supply a source file");
    auto extended = Supports<IExtendedSourceCreator>(&creator);
    const std::string fileSystem = extended ? extended->GetFileSystem() : "";
    const bool existing = creator.GetExisting();

    // The main source is opened before the additional files: it has to be first in the list, and
    // they name it as their owner.
    TEditBuffer* main = OpenSourceBuffer(source->GetName(), fileSystem, existing, nullptr, source);
    // A creator that cannot say whether its file has a name is taken to have made an unnamed one.
    IsUnnamed = !extended || extended->GetUnNamed();
    if (auto additional = Supports<IAdditionalFilesCreator>(&creator))
        for (const auto& file : additional->GetAdditionalFiles())
            if (file)
                OpenSourceBuffer(file->GetName(), fileSystem, existing, main, file);
    if (auto placed = Supports<ISourceCreatorWithDirectory>(&creator))
        FInitialSaveDir = placed->GetDirectory();
    // Comes after the buffers have been filled, so that the module's flag follows from the
    // creator's answer and not from the filling.
    SetIsModified(!existing);
}

void TSourceModule::AfterConstruction() {
    TDocModule::AfterConstruction();
    ClosedFile().TakeBack();
    if (FOrigin->Creator)
        FinishCreated(*FOrigin->Creator);
    else
        OpenAdditionalFiles();
    // Initialize and the steps above read the origin, and nothing may do so after this.
    FOrigin.reset();
}

void TSourceModule::FinishCreated(ISourceCreator& creator) {
    if (creator.GetShowSource()) {
        // The default view of the editor is tried first; the external viewer is called only if
        // that view cannot be selected.
        ShowEditorDefaultView(false);
        if (!ShowDefaultEditView())
            Views().ShownFirstIn(ShowExternalViewer());
    }
    IsDiscardable = !creator.GetExisting();
    // The active project steps in when no project was given, and also when the given one is gone
    // by now.
    TDocModule* project = FOrigin->Project ? FOrigin->Project.Get() : ActiveProjectModule();
    if (!project || !creator.GetIncludeInProject())
        return;
    // A project that lists files gets the new one below its parent file. It becomes an owner of
    // the module even if it keeps no such list.
    if (auto target = Supports<ICustomProjectGroupProject>(project))
        target->AddProjectFile(GetFileName(), FOrigin->Parent);
    AddOwner(project);
}

void TSourceModule::OpenAdditionalFiles() {
    if (auto updater = Supports<IModuleUpdater>(this))
        for (const auto& fileName : updater->GetAdditionalFiles())
            if (GetFileSystem()->FileExists(fileName) && !GetEditorBuffer(fileName))
                OpenSourceBuffer(fileName, GetFileSystemId(), true, GetMainSource());
}

void TSourceModule::Finalize() {
    // The buffers close even if the base class throws, and they are still there while it works.
    // Going from the back closes the additional buffers before the main source that owns them.
    TFinally closeBuffers([this] {
        while (!FSourceBuffers.empty())
            CloseSourceBuffer(FSourceBuffers.back().get());
    });
    TDocModule::Finalize();
}

// Its buffers

TEditBuffer* TSourceModule::OpenSourceBuffer(std::string_view fileName, std::string_view fileSystem, bool existing,
                                             TEditBuffer* owner, const Ref<IFile>& file) {
    // A buffer given a file is not told that its text exists, because FillBuffer supplies the text
    // below instead of a read by name.
    FSourceBuffers.push_back(NewOwned<TEditBuffer>(GetModuleIntf(), fileName, fileSystem, existing && !file, owner));
    TEditBuffer* buffer = FSourceBuffers.back().get();
    // If filling or showing fails, the half-opened buffer is taken off the list again before the
    // exception leaves.
    TFinally undo([&] { CloseSourceBuffer(buffer); });
    if (file)
        FillBuffer(*buffer, file, existing);
    buffer->UpdateEditorViews();
    undo.Dismiss();
    return buffer;
}

void TSourceModule::CloseSourceBuffer(TEditBuffer* buffer) {
    // A buffer that is not in the list is ignored, so closing one twice does nothing.
    auto found = std::ranges::find(FSourceBuffers, buffer, &Owned<TEditBuffer>::get);
    if (found == FSourceBuffers.end())
        return;
    // It calls back while it ends, so it leaves the list first.
    Owned<TEditBuffer> closing = std::move(*found);
    FSourceBuffers.erase(found);
}

// The main source is known by its place alone: whatever changes the order of the list changes the
// module's name as well.
TEditBuffer* TSourceModule::GetMainSource() {
    return FSourceBuffers.empty() ? nullptr : FSourceBuffers.front().get();
}

// A copy of the list, so that callers can go on looping while buffers are opened or closed. The
// pointers in it do not keep a buffer alive.
std::vector<TEditBuffer*> TSourceModule::GetSourceBuffers() const {
    std::vector<TEditBuffer*> buffers;
    for (const auto& buffer : FSourceBuffers)
        buffers.push_back(buffer.get());
    return buffers;
}

// Compares addresses without following the pointer, so it can be asked about a buffer that may
// have ended.
bool TSourceModule::HasSourceBuffer(const TEditBuffer* buffer) const {
    return std::ranges::find(FSourceBuffers, buffer, &Owned<TEditBuffer>::get) != FSourceBuffers.end();
}

TEditBuffer* TSourceModule::GetEditorBuffer(std::string_view fileName) {
    for (const auto& buffer : FSourceBuffers)
        if (SameFileName(buffer->FileName(), fileName))
            return buffer.get();
    return nullptr;
}

// What it is

std::string TSourceModule::GetFileName() {
    return GetMainSource() ? GetMainSource()->FileName() : "";
}

TVirtualFileSystem* TSourceModule::GetFileSystem() {
    return GetMainSource() ? &GetMainSource()->FileSystem() : nullptr;
}

std::string TSourceModule::GetTitle() {
    return GetModuleIntf()->GetModuleTab(GetMainSource());
}

std::string TSourceModule::GetModuleTab(TEditBuffer* buffer) {
    // The qualified call keeps to this class's title, even where a subclass has its own.
    return ExtractFileName(TSourceModule::GetModuleTitle(buffer));
}

std::string TSourceModule::GetModuleTitle(TEditBuffer* buffer) {
    // A buffer of another module, or none, gets the name of the main source.
    return HasSourceBuffer(buffer) ? buffer->FileName() : GetFileName();
}

bool TSourceModule::ModuleIs(std::string_view fileName) {
    // The module's own buffers answer first; the handlers are asked for files it has no buffer
    // for.
    return GetEditorBuffer(fileName) || GetModuleIntf()->FirstAnswer(&IInternalModuleInfo::ModuleIs, fileName);
}

// SaveFile announces this list to its save group, so it covers the form and the interface source
// beside what the base class names.
TStrings TSourceModule::GetAssociatedFiles() {
    TStrings files = TDocModule::GetAssociatedFiles();
    if (HasForm())
        files.push_back(GetFormFileName());
    if (TEditBuffer* buffer = GetInterfaceSource())
        files.push_back(buffer->FileName());
    return files;
}

TStrings TSourceModule::GetSearchFiles() {
    TStrings files;
    for (const auto& buffer : FSourceBuffers)
        files.push_back(buffer->FileName());
    return files;
}

// Saving and reloading

void TSourceModule::UnModifySource() {
    // The flag is worked out anew: the module stays modified while one of its buffers is, or while
    // a handler says so.
    SetIsModified(std::ranges::any_of(FSourceBuffers, &TEditBuffer::GetIsModified) ||
                  GetModuleIntf()->FirstAnswer(&IInternalModuleInfo::GetIsModuleModified));
    TDocModule::UnModifySource();
}

void TSourceModule::EndPendingEdits() {
    // Counts by index and reads the size again each time, since a receiver of the event may alter
    // the list and would invalidate an iterator.
    for (size_t i = 0; i < FSourceBuffers.size(); ++i)
        FSourceBuffers[i]->EvEndPendingEdits.Send();
}

void TSourceModule::AfterPendingEdits(std::function<void()> then) {
    // Waits for one busy buffer at a time. With two busy ones, the end of the first starts a new
    // search, which finds the second, and `then` runs when a search finds none. If the module goes
    // meanwhile, `then` is not called.
    const auto busy = std::ranges::find_if(FSourceBuffers, [](const auto& buffer) { return buffer->TakingBack(); });
    if (busy == FSourceBuffers.end())
        return then();
    // Each text's undo ends in its own time; the module is asked again once this one's has.
    (*busy)->AfterTakingBack([self = TWeak(this), then = std::move(then)]() mutable {
        if (self)
            self->AfterPendingEdits(std::move(then));
    });
}

bool TSourceModule::UpdateBeforeSave() {
    try {
        // If an update throws, the user decides: the answer to the question becomes the result,
        // and a refusal returns false.
        GetModuleIntf()->AllAgree(&IInternalModuleInfo::Update, true);
        return true;
    } catch (const Exception& error) {
        return Confirm(error.Message() + "\nSave anyway?", error.HelpContext());
    }
}

void TSourceModule::SaveFile() {
    // A unit and its form are saved as one: a kill or a power cut part way leaves both as they were. A unit alone
    // is saved in a group of its own as well, which makes its file durable aside.
    std::optional<TSaveTogether> together;
    // Only files of the ordinary disk are grouped. Those of a plug-in's file system, which have an
    // id, are saved one by one.
    if (GetFileSystemId().empty()) {
        together.emplace(ExtractFilePath(GetFileName()));
        together->Expect(GetAssociatedFiles());
    }
    // The texts of a group are declared saved once the group's files are on the disk.
    std::vector<std::pair<TEditBuffer*, uint64_t>> written;
    try {
        // Works on a copy of the list, so that a buffer opened or closed during the save does not
        // upset the loop.
        for (TEditBuffer* buffer : GetSourceBuffers()) {
            if (!together) {
                buffer->Save();
                continue;
            }
            // The revision says which state of the text was written. FinishSave gets it back
            // later, when the text may have been edited further.
            written.emplace_back(buffer, buffer->WriteSave());
            buffer->UpdateViews(false);
        }
        // The handlers write their files while the group is still open, so that the form shares
        // the fate of its unit.
        GetModuleIntf()->TellHandlers(&IInternalModuleInfo::SaveFile);
        FOnDisk = true;
        SaveEditorViews(GetModuleIntf(), *GetFileSystem());
        if (!together)
            return;
        // Both callbacks carry their own copy of the list of written texts, as they may run after
        // this method has returned.
        const auto finished = [this, written] {
            // A buffer that the module let go of meanwhile is not asked.
            const std::vector<TEditBuffer*> buffers = GetSourceBuffers();
            for (const auto& [buffer, revision] : written)
                if (std::ranges::find(buffers, buffer) != buffers.end()) {
                    buffer->FinishSave(revision);
                    buffer->UpdateViews(false);
                }
        };
        // The group puts the old files back, so the texts are unsaved again, and those written are no longer what
        // their files hold.
        const auto undone = [this, written] {
            // As above, buffers that have left the module are passed over by comparing addresses,
            // before any of them is called.
            const std::vector<TEditBuffer*> buffers = GetSourceBuffers();
            for (const auto& [buffer, revision] : written)
                if (std::ranges::find(buffers, buffer) != buffers.end())
                    buffer->SaveUndone();
            for (TEditBuffer* buffer : buffers)
                buffer->SetModified(true);
        };
        Saves().Finish(*together, finished, undone);
    } catch (...) {
        if (together) {
            // The old files are back once the group has ended, and only then do the buffers find their dates again.
            together.reset();
            for (const auto& [buffer, revision] : written)
                buffer->SaveUndone();
        } else {
            // A plug-in's file system keeps what was written before the failure: the files written are the texts'.
            Saves().KeepWritten();
        }
        // The module's save failed as a whole, and the next one writes all of it again.
        for (TEditBuffer* buffer : GetSourceBuffers())
            buffer->SetModified(true);
        // The caller still learns of the failure; the steps above only bring the buffers into line
        // with their files.
        throw;
    }
}

// A handler's filter comes before the registered ones, and the base class answers if there are
// neither. Registered `A|*.a` and `B|*.b` are joined to `A|*.a|B|*.b`, and the filter for any file
// is put at the end.
std::string TSourceModule::GetSaveFilter() {
    std::string filter = GetModuleIntf()->FirstAnswer(&IInternalModuleInfo::GetSaveFilter);
    if (filter.empty())
        filter = Join(SaveFilters, "|");
    return filter.empty() ? TDocModule::GetSaveFilter() : Concat({filter, "|", AnyFileFilter});
}

std::string TSourceModule::GetSaveFileDirectory() {
    // The creator's directory counts only until the module has a name; after that the base class
    // decides.
    return IsUnnamed && !FInitialSaveDir.empty() ? FInitialSaveDir : TDocModule::GetSaveFileDirectory();
}

// Marks texts whose files have vanished as modified, so that what the editor holds is treated as
// unsaved instead of matching a file that is no longer there.
void TSourceModule::KeepGoneFiles() {
    // Only files that were read from the disk or written there can be gone: those of a new module are new.
    if (IsUnnamed || IsDiscardable || !FOnDisk)
        return;
    bool gone = false;
    // A text that is modified already needs no mark, and a main source flagged IgnoreForOpen is
    // left out, as it is in CheckFileDate.
    for (const auto& buffer : FSourceBuffers)
        if (!(buffer.get() == GetMainSource() && buffer->IgnoreForOpen) && !buffer->GetIsModified() &&
            !buffer->FileSystem().FileExists(buffer->FileName())) {
            buffer->MarkModified();
            gone = true;
        }
    // The module is told once, after the loop, however many files are gone.
    if (gone && !GetModified())
        Modified();
}

bool TSourceModule::CheckFileDate() {
    // The name belongs to this check alone: one left from an earlier check would be reported for a
    // change of another file.
    FChangedFileName.clear();
    KeepGoneFiles();
    // Every file notes what it told, so that one answer goes for all that changed and none is asked of again until
    // it changes again. The main source comes first, so that it is named when it changed together with another.
    bool changed = false;
    // The date check stands before the exchange so that it runs for later buffers too. If the
    // second and third files changed, both note it, but the exchange returns false only for the
    // second, whose name is kept.
    if (!IsUnnamed)
        for (const auto& buffer : FSourceBuffers)
            if (!(buffer.get() == GetMainSource() && buffer->IgnoreForOpen) && buffer->CheckFileDate() &&
                !std::exchange(changed, true))
                FChangedFileName = buffer->FileName();
    // The handlers watch the form, which they read from its own file.
    if (TDocModule::CheckFileDate() && !std::exchange(changed, true))
        FChangedFileName = GetFormFileName();
    return changed;
}

std::string TSourceModule::GetChangedFileName() {
    return FChangedFileName.empty() ? TDocModule::GetChangedFileName() : FChangedFileName;
}

// The texts are read first and the base class follows; only then is the modified flag worked out
// from the result. SourceReloaded comes last, when the whole module is up to date.
void TSourceModule::ReloadFile() {
    for (TEditBuffer* buffer : GetSourceBuffers())
        buffer->ReloadFile();
    TDocModule::ReloadFile();
    UnModifySource();
    if (TEditBuffer* main = GetMainSource())
        main->SourceReloaded();
}

// Renaming

void TSourceModule::Rename(const std::string& newFileName) {
    // Taken before anything is renamed: the main source comes first in the loop, and from then on
    // GetFileName answers with the new name.
    const std::string oldFileName = GetFileName();
    WithRenameNotices(*GetModuleIntf(), newFileName, [&] {
        // The owner is told while the buffers still carry the old name.
        RenameInOwner(newFileName);
        // Companions follow the main source and keep their extensions: renaming `App.src` to
        // `New.src` turns `App.hdr` into `New.hdr`, while `Other.txt` keeps its name.
        for (TEditBuffer* buffer : GetSourceBuffers()) {
            if (buffer == GetMainSource())
                RenameBuffer(*buffer, newFileName);
            else if (AreCompanions(buffer->FileName(), oldFileName))
                RenameBuffer(*buffer, ChangeCompoundFileExt(newFileName, ExtractCompoundFileExt(buffer->FileName())));
        }
    });
    SetIsModified(true);
    TDocModule::Rename(newFileName);
}

void TSourceModule::RenameFile(const std::string& oldFileName, const std::string& newFileName) {
    TEditBuffer* buffer = GetEditorBuffer(oldFileName);
    if (!buffer)
        return;
    // Renaming the main source renames the module and its companions. Another buffer goes alone,
    // through the steps below.
    if (buffer == GetMainSource())
        return Rename(newFileName);
    // Without an expanded name the rename is given up before a handler has heard of it.
    auto expanded = ExpandRenameFileName(oldFileName, newFileName);
    if (!expanded)
        return;
    WithRenameNotices(*GetModuleIntf(), *expanded, [&] {
        // Projects look the file up by its old name, so they change their entries before the
        // buffer changes its own.
        for (const auto& project : GetModuleIntf()->GetOwnerProjects())
            if (project->FileInProject(oldFileName))
                project->RenameModule(oldFileName, *expanded, ExtractModuleName(*expanded));
        RenameBuffer(*buffer, *expanded);
    });
    Modified();
}

void TSourceModule::RenameFiles(const std::string& oldFileName, const std::string& newFileName) {
    // Only buffers that took part in this rename are moved: the old name must match the old one
    // given, and the present name the new one. The pairs are collected before the base class does
    // its share.
    std::vector<std::pair<std::string, std::string>> moves;
    for (const auto& buffer : FSourceBuffers)
        if (AreCompanions(buffer->OldFileName(), oldFileName) && AreCompanions(buffer->FileName(), newFileName))
            moves.emplace_back(buffer->OldFileName(), buffer->FileName());
    TDocModule::RenameFiles(oldFileName, newFileName);
    MoveFilesTogether(moves);
}

// Showing

void TSourceModule::ShowBuffer(TEditBuffer* buffer, bool activate, std::string_view viewIdentifier) {
    if (buffer)
        tavrin::ShowEditor(*buffer, activate, viewIdentifier);
    // Runs even without a buffer, so a module that has no text is still restored.
    RestoreModule();
}

void TSourceModule::ShowEditor(bool activate) {
    ShowBuffer(GetMainSource(), activate, {});
}

void TSourceModule::ShowEditorDefaultView(bool activate) {
    ShowBuffer(GetMainSource(), activate, GetDefaultEditViewName(GetFileName()));
}

// For a buffer with an owner, the file name also serves as the view to select; a main source is
// shown without naming one. An unknown file shows the main source.
void TSourceModule::ShowEditorName(std::string_view fileName, bool activate) {
    if (TEditBuffer* buffer = GetEditorBuffer(fileName))
        ShowBuffer(buffer, activate, buffer->Owner() ? fileName : "");
    else
        ShowEditor(activate);
}

void TSourceModule::ShowEditorNameDefaultView(std::string_view fileName, bool activate) {
    if (TEditBuffer* buffer = GetEditorBuffer(fileName))
        ShowBuffer(buffer, activate, GetDefaultEditViewName(fileName));
    else
        ShowEditor(activate);
}

bool TSourceModule::ShowDefaultEditView() {
    std::string viewName = GetDefaultEditViewName(GetFileName());
    TEditBuffer* main = GetMainSource();
    if (viewName.empty() || !main)
        return false;
    // An owned buffer is shown in its owner's view, so the owner's top view is looked for.
    TEditView* view = FindTopEditView(main->Owner() ? main->Owner() : main);
    IEditWindow* window = view ? view->GetOwner() : nullptr;
    // The window must know the view before it is asked to select it; false lets callers try
    // another way of showing the module.
    return window && window->ViewIdentifierToIndex(viewName) && window->SelectEditView(*view, viewName);
}

void TSourceModule::Show() {
    if (ShowDefaultEditView())
        return;
    TEditView* view = FindTopEditView(GetMainSource());
    // The editor is brought up only if its view is not the selected page already, and without
    // activating it. The base class shows the module only if no external viewer did.
    if (!view || !view->GetOwner() || view->GetOwner()->SelectedPage() != view)
        ShowEditor(false);
    if (!ShowExternalViewer())
        TDocModule::Show();
}

bool TSourceModule::HasEditView() {
    return std::ranges::any_of(FSourceBuffers, [](const auto& buffer) { return buffer->GetViewCount() > 0; });
}

void TSourceModule::Hide() {
    // The base class hides its part before the views of the texts go.
    TDocModule::Hide();
    for (TEditBuffer* buffer : GetSourceBuffers())
        buffer->HideViews();
}

// What its handlers answer

std::string TSourceModule::GetDefaultEditViewName(std::string_view fileName) {
    return GetModuleIntf()->FirstAnswer(&IModuleDefaultEditView::GetDefaultEditViewName, fileName);
}

// The module keeps no record of a form. This and the following methods put each question to the
// handlers afresh, so the answers follow the designer's present state.
bool TSourceModule::HasForm() {
    return GetModuleIntf()->FirstAnswer(&IInternalModuleInfo::HasForm);
}

std::string TSourceModule::GetFormName() {
    return GetModuleIntf()->FirstAnswer(&IInternalModuleInfo::GetFormName);
}

std::string TSourceModule::GetFormFileName() {
    return GetModuleIntf()->FirstAnswer(&IInternalModuleInfo::GetFormFileName);
}

bool TSourceModule::HasExternalViewer() {
    return GetModuleIntf()->FirstAnswer(&IInternalModuleInfo::HasExternalViewer);
}

bool TSourceModule::ShowExternalViewer() {
    return GetModuleIntf()->FirstAnswer(&IInternalModuleInfo::ShowExternalViewer);
}

void TSourceModule::HideForm() {
    GetModuleIntf()->TellHandlers(&IInternalModuleInfo::HideForm);
}

void TSourceModule::MakeFormDormant() {
    // The handlers put their form to rest before the base class follows.
    GetModuleIntf()->TellHandlers(&IInternalModuleInfo::MakeFormDormant);
    TDocModule::MakeFormDormant();
}

bool TSourceModule::Update() {
    // Handlers receive false here and true in UpdateBeforeSave. An exception is not caught here,
    // so it reaches the caller.
    return GetModuleIntf()->AllAgree(&IInternalModuleInfo::Update, false);
}

void TSourceModule::KibbitzUpdate() {
    GetModuleIntf()->TellHandlers(&IInternalModuleInfo::KibbitzUpdate);
}

bool TSourceModule::CheckLinks() {
    return GetModuleIntf()->AllAgree(&IInternalModuleLinks::CheckLinks);
}

TDocModules TSourceModule::GetDependentModules() {
    // The list may name a module more than once, as Gather does not remove duplicates.
    return Gather(*GetModuleIntf(), &IModuleDependencies::GetDependentModules);
}

TDocModules TSourceModule::GetModuleDependencies() {
    return Gather(*GetModuleIntf(), &IModuleDependencies::GetModuleDependencies);
}

}  // namespace tavrin
