#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/FlagSet.h"
#include "base/Interfaces.h"
#include "base/NotifierList.h"
#include "base/Text.h"
#include "plugin-api/DesignerState.h"
#include "plugin-api/Modules.h"
#include "tavrin/editor-core/buffer/EditModule.h"
#include "tavrin/projects/documents/DocModuleParts.h"
#include "tavrin/projects/documents/ModuleIntf.h"

inline namespace tessel {
class TCustomIniFile;
enum class TModalResult;
class TSaveTogether;
}  // namespace tessel

namespace tavrin {

struct IBaseModule;
class TCodeIDocModule;
class TEditBuffer;
class TVirtualFileSystem;

enum class TModuleAttribute {
    /// The Save As dialog itself asks before overwriting.
    AutoOverwriteCheck,
    /// The module's directory is no hint for where to save its project.
    IgnorePath
};
using TModuleAttributes = TFlagSet<TModuleAttribute>;

/// An open file, project or project group. Main thread only.
///
/// `NewModule<T>` makes one, and it then belongs to the module list until it is closed or freed: hold it in a TWeak
/// across anything that may close it. It answers for its interface object, so `Supports<IOTAModule>(module)` works.
///
/// A life runs: constructor, Initialize, AfterConstruction ... BeforeDestruction, Finalize, destructor. The constructor
/// only stores its arguments. If Initialize throws, only Finalize and the destructor follow.
class TDocModule : public virtual TObject {
public:
    template <class T, class... TArgs>
    friend T* NewModule(TArgs&&... args);
    /// Ends the module, saved or not: at once, unless something that uses it has to stop first (FreeingWaits).
    /// Does nothing while it is being freed.
    void Free() noexcept;

    // What it is

    virtual std::string GetFileName() { return {}; }
    virtual std::string GetModuleName();
    virtual std::string GetReopenFileName() { return GetFileName(); }
    virtual std::string GetCompileUnitName() { return GetReopenFileName(); }
    virtual std::string GetTitle();
    virtual std::string GetModuleTab(TEditBuffer* buffer);
    virtual std::string GetModuleTitle(TEditBuffer*) { return GetFileName(); }
    virtual bool GetIsFileModule() { return true; }
    virtual bool GetIsProject() { return false; }
    virtual bool GetIsProjectGroup() { return false; }
    /// A project becomes an owner of the module if it lists the module's file; other modules own none.
    virtual void AttachToModule(TDocModule&) {}
    /// Whether this is one of the module's files.
    virtual bool ModuleIs(std::string_view fileName);
    virtual TStrings GetAssociatedFiles();
    /// The files that a search through the open files reads.
    virtual TStrings GetSearchFiles() { return {}; }
    virtual TEditBuffer* GetEditorBuffer(std::string_view /*fileName*/) { return nullptr; }
    virtual TVirtualFileSystem* GetFileSystem() { return nullptr; }
    virtual void SetFileSystem(std::string_view /*id*/) {}
    /// Empty for the disk.
    std::string GetFileSystemId();

    // Its interface object

    /// Made on first use, which is no earlier than Initialize. Its module handlers are added to it.
    Ref<TCodeIDocModule> GetModuleIntf();
    bool QueryDelegates(TInterfaceQuery& query) override;
    /// The creator of a new module, while the gauntlet runs.
    const Ref<IInterface>& GetCreator() const { return FCreator; }

    // The projects that hold it

    /// The projects that hold it, and its node in the project manager.
    TModuleOwners& Owners() { return FOwners; }
    void AddOwner(TDocModule* owner) { FOwners.Add(owner); }
    /// Answers whether it was one.
    bool RemoveOwner(const TDocModule* owner) { return FOwners.Remove(owner); }
    bool IsOwned() const { return FOwners.Count() > 0; }
    bool IsOwnedBy(const TDocModule* module) const { return FOwners.Has(module); }
    /// Once: lets every open project that lists the file become an owner.
    void AttachToOwners() { FOwners.AttachOnce(); }

    // Changes

    virtual bool GetModified() { return FSaves.IsModified(); }
    /// Marking it modified counts as a change, which a save on its way does not hold.
    void SetIsModified(bool modified) { FSaves.SetModified(modified); }
    virtual void Modified() { FChanges.Modified(); }
    virtual void SourceModified() { Modified(); }
    /// Announces that undo has taken a text back to its saved state.
    virtual void UnModifySource() { FChanges.Unmodified(); }
    /// Calls Modified at the next SourceValidated.
    void DeferModified() { FChanges.Defer(); }
    virtual void SourceValidated() { FChanges.Validated(); }
    /// Writes the designer's pending changes into the source; false refuses.
    virtual bool Update() { return true; }
    virtual void KibbitzUpdate() {}
    virtual void Lock() { IsLocked = true; }
    virtual void Unlock() { IsLocked = false; }

    // Saving and reloading

    /// Without `forceSave` it asks, and only if there are changes. False when the user cancels; a failure throws and
    /// leaves the module modified and under its old name.
    virtual bool Save(bool changeName, bool forceSave) { return FSaves.Save(changeName, forceSave); }
    /// Only writes.
    virtual void SaveFile() {}
    /// Whether it is modified, and how far its saves have come.
    TModuleSaves& Saves() { return FSaves; }
    const TModuleSaves& Saves() const { return FSaves; }
    bool AllowSave();
    virtual std::string GetSaveFilter();
    /// The name that Save As proposes.
    virtual std::string GetSaveFileName() { return GetFileName(); }
    virtual std::string GetSaveFileDirectory();
    /// Answers true once after each change on disk.
    virtual bool CheckFileDate() { return FReload.FileChanged(); }
    /// The file whose change the last `CheckFileDate` found, which the question to reload names.
    virtual std::string GetChangedFileName() { return GetFileName(); }
    virtual bool CanReloadFile() { return FReload.CanReload(); }
    virtual void ReloadFile() { FReload.Reload(); }
    virtual void LoadDesktopData(TCustomIniFile& desktop);
    virtual void SaveDesktopData(TCustomIniFile& desktop);

    // Renaming

    /// Gives the module and its files on disk a name that the user typed.
    void RenameModule(std::string_view newFileName) { FRenaming.Rename(newFileName); }
    /// How it takes a new name.
    TModuleRenaming& Renaming() { return FRenaming; }
    /// The full name for one that the user typed in place of `oldFileName`, one of the module's files; nothing when
    /// it is the old one or the user declines.
    std::optional<std::string> ExpandRenameFileName(std::string_view oldFileName, std::string_view newFileName) {
        return FRenaming.Expand(oldFileName, newFileName);
    }
    /// Has the projects that list the module follow it; aborts when none of them could.
    void RenameInOwner(const std::string& newFileName) { FRenaming.InOwners(newFileName); }
    /// Rename, with the notifications around it.
    virtual void DoRename(const std::string& newFileName);
    /// Changes the name in memory only.
    virtual void Rename(const std::string& newFileName);

    // Showing

    /// How it comes into view, and through which viewer it was activated last.
    TModuleViews& Views() { return FViews; }
    virtual void Activate(bool isExternalViewer) { FViews.Activate(isExternalViewer); }
    void Open() {
        FViews.Reopen();
        ShowEditor(false);
    }
    virtual void OpenName(std::string_view fileName) {
        FViews.Reopen();
        ShowEditorName(fileName, false);
    }
    virtual void Show() { ShowEditor(true); }
    virtual void ShowName(std::string_view fileName) { ShowEditorName(fileName, true); }
    virtual void ShowEditor(bool /*activate*/) { RestoreModule(); }
    virtual void ShowEditorName(std::string_view /*fileName*/, bool activate) { ShowEditor(activate); }
    virtual void ShowEditorDefaultView(bool activate) { ShowEditor(activate); }
    virtual void ShowEditorNameDefaultView(std::string_view fileName, bool activate) {
        ShowEditorName(fileName, activate);
    }
    virtual std::string GetDefaultEditViewName(std::string_view /*fileName*/) { return {}; }
    virtual bool HasEditView() { return false; }
    virtual void Hide() { HideForm(); }
    virtual bool CanSwapIntfImpl(TEditBuffer*) { return false; }
    virtual void SwapIntfImplView(TEditBuffer*) {}

    // Its form

    virtual bool HasForm() { return false; }
    virtual std::string GetFormName() { return {}; }
    virtual std::string GetFormFileName() { return {}; }
    virtual TDesignerState GetDesignerState();
    virtual bool HasExternalViewer() { return false; }
    virtual bool ShowExternalViewer();
    virtual void ShowFormAs(TShowState) {}
    virtual void HideForm() {}
    virtual bool CanSwapViews() { return false; }
    virtual void SwapSourceFormView() {}

    // Closing

    /// Does not save. The module is freed, now or when the last module that depends on it closes, unless a plug-in
    /// objects; while a save of it is on its way to the disk, once that is there (or it opens again, modified, if the
    /// save fails). Closing many at once, or with SavesWaitForTheDisk set, waits for the disk instead: the IDE's own
    /// commands that close many go on once the saves are there (CloseOnceSaved).
    virtual void Close(bool canAddToClosedList) { FClosing.Close(canAddToClosedList); }
    virtual bool SaveAndClose() { return FClosing.SaveAndClose(); }
    /// Calls `then` once the undos and redos going on in parts in the module's texts have ended, or at once when
    /// none goes on, so that a save or a close that the user asks for meanwhile leaves the window served.
    virtual void AfterPendingEdits(std::function<void()> then) { then(); }
    /// Whether closing it may put it into the reopen list: it is named, and on the disk.
    virtual bool CanAddClosedFile();
    virtual bool CheckLinks() { return true; }
    /// Those that must be closed before this one can be freed.
    virtual TDocModules GetDependentModules() { return {}; }
    /// Those that are released together with it.
    virtual TDocModules GetModuleDependencies() { return {}; }
    /// How it is let go once closed, and its form once dormant.
    TModuleRelease& Release() { return FRelease; }
    /// Hides the form, and releases it as soon as no open module depends on it. False while it is going dormant
    /// already, or when the designer's changes could not be written into the source.
    virtual bool GoDormant() { return FRelease.GoDormant(); }
    /// No module that must be closed before this one can be freed is open.
    bool GetCanFree() const { return FRelease.CanFree(); }
    /// Frees (or lets the forms go of) the closed (or dormant) modules released together with this one, each that
    /// can be freed. Asked only once this one can be.
    void WalkDependencies(TWalkAction action) { FRelease.Walk(action); }
    /// The side files that go when the module is thrown away.
    void AddCleanupExtensions(const TStrings& extensions) { FRelease.AddCleanupExtensions(extensions); }
    virtual void PerformModuleCleanup() { FRelease.DeleteSideFiles(); }

    bool InConstructor() const { return FInConstructor; }
    bool IsBeingFreed() const { return FBeingFreed; }

    TModuleAttributes Attributes;
    /// May be thrown away unsaved. Ends with the first change or save.
    bool IsDiscardable = false;
    /// Has a generated name and was never saved.
    bool IsUnnamed = false;
    /// Hidden, and waiting to be freed.
    bool IsClosed = false;
    bool IsDormant = false;
    bool IsLocked = false;
    /// Stays in its projects even if it is freed unnamed.
    bool CantRemove = false;

protected:
    TDocModule();
    ~TDocModule() override;

    /// Loads the document. Overrides call this first.
    virtual void Initialize() {}
    /// Announces it, and lets handlers and projects attach.
    void AfterConstruction() override;
    void BeforeDestruction() override;
    /// Undoes Initialize, however far that came. Overrides call this last.
    virtual void Finalize();
    /// True when something that uses the module has been asked to stop, and Free is to be called again once it has.
    virtual bool FreeingWaits() { return false; }

    virtual Ref<TCodeIDocModule> CreateModuleIntf();
    /// For interfaces that the interface object is to offer after its own and its handlers'.
    virtual bool SupportsInterface(TInterfaceQuery&) { return false; }
    virtual void NotifyFileOpened();
    /// Tells the plug-ins once; false when one objects.
    bool NotifyClosing() { return FClosing.Notify(); }
    /// Its entry in the reopen list.
    TModuleClosedFile& ClosedFile() { return FClosedFile; }
    void RestoreModule() { FClosedFile.Restore(); }
    virtual void MakeFormDormant() { FRelease.FormReleased(); }

    /// Whether a save asks for a name even when none was asked for.
    virtual bool MustPromptForSaveName() { return IsUnnamed; }
    /// Brings what the module's views hold into the module before a save that will write; false stops the save.
    virtual bool UpdateBeforeSave() { return true; }
    /// Ends what goes on in the module's texts over the window's turns, such as a Replace All or an Undo in parts,
    /// so that a save or a close asks about the text as it will stand.
    virtual void EndPendingEdits() {}
    /// The files that saving under this name would write.
    virtual TStrings GetOverwriteFiles(std::string_view fileName);
    /// Whether Save As may take the name; asks about files that exist.
    virtual bool CheckOverwrite(std::string_view fileName, std::string_view dialogTitle);
    /// Whether a new name keeps the old extension, whatever was typed.
    virtual bool OverrideExtension() { return false; }
    virtual void BeforeRename(const std::string& /*newFileName*/) {}
    virtual void AfterRename(const std::string& /*oldFileName*/, const std::string& /*newFileName*/) {}
    /// Moves the files on disk.
    virtual void RenameFiles(const std::string& oldFileName, const std::string& newFileName);

    Ref<IInterface> FCreator;

private:
    friend TCodeIDocModule;
    friend TModuleSaves;
    friend TModuleClosing;
    friend TModuleRelease;
    friend TModuleRenaming;
    friend TModuleChanges;
    friend TModuleViews;

    void Start();
    void Destroy() noexcept;

    Ref<TCodeIDocModule> FModuleIntf;
    TModuleOwners FOwners{*this};
    TModuleClosedFile FClosedFile{*this};
    bool FInConstructor = true;
    bool FBeingFreed = false;
    TModuleSaves FSaves{*this};
    TModuleChanges FChanges{*this};
    TModuleReload FReload{*this};
    TModuleClosing FClosing{*this};
    TModuleRelease FRelease{*this};
    TModuleRenaming FRenaming{*this};
    TModuleViews FViews{*this};
};

template <class T, class... TArgs>
T* NewModule(TArgs&&... args) {
    T* module = new T(std::forward<TArgs>(args)...);
    static_cast<TDocModule*>(module)->Start();
    return module;
}

struct IDocModule : virtual IInterface {
    virtual TCodeIDocModule* GetDocModule() = 0;
    virtual void AddModuleHandler(Ref<IInterface> handler) = 0;
    virtual void RemoveModuleHandler(const Ref<IInterface>& handler) = 0;
    /// A handler that is an IOTANotifier hears of saves, changes and the end. These two tell the module that it was
    /// added as a notifier as well, so that it hears them once.
    virtual void ModuleHandlerAlsoOnNotifyList(const Ref<IInterface>& handler) = 0;
    virtual void ModuleHandlerNoLongerOnNotifyList(const Ref<IInterface>& handler) = 0;
};

/// The counted object through which plug-ins and the rest of the IDE hold a document. It keeps the document's
/// notifiers and handlers, offers the handlers' interfaces as its own, and may outlive the document.
/// Interfaces may be asked for on any thread; all else is for the main thread. It is defined in DocModuleIntf.cpp.
class TCodeIDocModule : public virtual IOTAModule,
                        public virtual IOTAModuleData,
                        public virtual IImplementation,
                        public virtual IDocModule,
                        public virtual ICustomProjectModule,
                        public virtual IEditModule,
                        public virtual ISourceValidated {
public:
    explicit TCodeIDocModule(TDocModule* module) : FModule(module) {}

    /// Null once the document is gone.
    TDocModule* Module() const { return FModule; }
    TObject* GetInstance() override;
    bool QueryDelegates(TInterfaceQuery& query) override;

    // IDocModule
    TCodeIDocModule* GetDocModule() override { return this; }
    void AddModuleHandler(Ref<IInterface> handler) override;
    void RemoveModuleHandler(const Ref<IInterface>& handler) override;
    void ModuleHandlerAlsoOnNotifyList(const Ref<IInterface>& handler) override;
    void ModuleHandlerNoLongerOnNotifyList(const Ref<IInterface>& handler) override;

    /// The handlers that implement I, in the order of adding.
    template <class I>
    std::vector<Ref<I>> Handlers() const {
        std::vector<Ref<I>> found;
        for (const auto& handler : AllHandlers())
            if (auto* typed = dynamic_cast<I*>(handler.Get()))
                found.push_back(typed);
        return found;
    }

    /// The first answer of a handler that is not empty or false.
    template <class I, class R, class... TParams, class... TArgs>
    R FirstAnswer(R (I::*ask)(TParams...), const TArgs&... args) const {
        for (const auto& handler : Handlers<I>())
            if (R answer = ((*handler).*ask)(args...); answer != R{})
                return answer;
        return {};
    }

    /// Asks the handlers until one answers false.
    template <class I, class... TParams, class... TArgs>
    bool AllAgree(bool (I::*ask)(TParams...), const TArgs&... args) const {
        for (const auto& handler : Handlers<I>())
            if (!((*handler).*ask)(args...))
                return false;
        return true;
    }

    template <class I, class... TParams, class... TArgs>
    void TellHandlers(void (I::*tell)(TParams...), TArgs&&... args) const {
        for (const auto& handler : Handlers<I>())
            ((*handler).*tell)(args...);
    }

    // IOTAModule
    int AddNotifier(Ref<IOTANotifier> notifier) override { return FNotifiers.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { FNotifiers.Remove(index); }
    std::string GetFileName() override;
    void SetFileName(std::string_view fileName) override;
    std::string GetFileSystem() override;
    void SetFileSystem(std::string_view fileSystem) override;
    TStrings GetAssociatedFilesFromModule() override;
    int GetModuleFileCount() override { return 0; }
    Ref<IOTAEditor> GetModuleFileEditor(int) override { return {}; }
    Ref<IOTAEditor> GetCurrentEditor() override;
    int GetOwnerCount() override;
    Ref<IOTAProject> GetOwner(int index) override;
    Ref<IOTAModule> GetOwnerModule(int index) override;
    void MarkModified() override;
    bool Save(bool changeName, bool forceSave) override;
    bool Close() override;
    bool CloseModule(bool forceClosed) override;
    void Refresh(bool forceRefresh) override;
    void Show() override;
    void ShowFilename(std::string_view fileName) override { ShowEditor(true, fileName); }
    bool HasObjects() override;

    // ICustomProjectModule
    std::string GetModuleName() override;
    bool GetIsModified() override;
    void ShowEditor(bool activate, std::string_view fileName = {}) override;
    void AddToProject(Ref<ICustomProject> project) override;
    std::vector<Ref<ICustomProject>> GetOwnerProjects() override;
    Ref<ICustomProject> GetActiveOwnerProject() override;

    // IEditModule
    std::string GetModuleTab(TEditBuffer* buffer) override;
    std::string GetModuleTitle(TEditBuffer* buffer) override;
    bool GetIsEditable() override { return true; }
    bool GetIsLocked() override;
    bool GetIsProject() override;
    int GetImageIndex(TEditBuffer* buffer) override;
    bool GetIsMainBuffer(TEditBuffer*) override { return true; }
    int GetViewCount() override { return 0; }
    int GetBufferViewCount(TEditBuffer*) override { return 0; }
    bool GetViewsShareWindow() override { return false; }
    void SourceModified() override;
    void SourceUnmodified() override;
    void SourceActivated() override;
    void FormActivated() override;
    bool SaveModule(bool changeName, bool forceSave) override { return Save(changeName, forceSave); }
    bool SaveAndClose() override;
    bool GetCanSwapViews() override;
    void SwapSourceFormView() override;
    bool CanSwapIntfImpl(TEditBuffer* buffer) override;
    void SwapIntfImplView(TEditBuffer* buffer) override;
    std::string GetFieldType(std::string_view name) override;
    void CompleteClass(int line) override;

    void SourceValidated() override;
    void CleanupFiles();

    // For the document
    virtual void NotifyBeforeSave();
    void NotifyAfterSave();
    void NotifyModified();
    void NotifyRenamed(std::string_view newName);
    void NotifyBeforeRename(std::string_view oldName, std::string_view newName);
    void NotifyAfterRename(std::string_view oldName, std::string_view newName);
    /// Also lets go of all notifiers and handlers.
    void NotifyDestruction();
    bool AllowSave();
    /// Tells the form notifiers that the module's form is about to be written.
    void NotifyFormSaving();
    bool CheckOverwrite();
    TStrings GetOverwriteFiles(std::string_view fileName);
    /// From now on it stands for no document.
    void Detach();

protected:
    template <class I>
    std::vector<Ref<I>> Notifiers() const {
        std::vector<Ref<I>> found;
        for (const auto& notifier : FNotifiers)
            if (auto typed = Supports<I>(notifier))
                found.push_back(std::move(typed));
        return found;
    }

private:
    struct THandler {
        Ref<IInterface> Object;
        bool OnNotifyList = false;
    };

    std::vector<Ref<IInterface>> AllHandlers() const;
    std::vector<Ref<IOTANotifier>> Listeners() const;
    void SetOnNotifyList(const Ref<IInterface>& handler, bool on);
    void DropListeners();

    TDocModule* FModule;
    TNotifierList<IOTANotifier> FNotifiers;
    /// Guards FModule, FModuleHandlers and FInQI against queries from other threads.
    mutable std::recursive_mutex FQueryLock;
    std::vector<THandler> FModuleHandlers;
    bool FInQI = false;
};

/// Every open module, the one activated last first. The list is kept in DocModuleList.cpp.
const TDocModules& ModuleList();
/// How a module changes the list, which only its own units do: it joins as it starts, leaves as it is freed (which
/// also forgets where FindDocModule found it), and comes to the front as it is activated.
void JoinModuleList(TDocModule& module);
void LeaveModuleList(TDocModule& module);
/// Where a module stood in the list.
enum class TListPlace { None, Front, Behind };
/// Puts the module first, where it is in the list at all.
TListPlace BringModuleToFront(TDocModule& module);

/// Keeps a module out of the module list, and so from FindDocModule, while another takes its place; puts it back
/// where it stood, unless it was freed meanwhile.
class [[nodiscard]] TModuleListAbsence {
public:
    explicit TModuleListAbsence(TDocModule& module);
    TModuleListAbsence(const TModuleListAbsence&) = delete;
    ~TModuleListAbsence() { Restore(); }
    /// Puts it back now.
    void Restore();

private:
    TWeak<TDocModule> FModule;
    size_t FPosition = 0;
};
/// The same, for a loop that may open, close or activate modules: skip the entries that have become empty.
std::vector<TWeak<TDocModule>> ModuleSnapshot();
/// Calls `then` once no open module has an undo or redo going on in parts (AfterPendingEdits), or at once.
void AfterEveryPendingEdit(std::function<void()> then);
/// The open projects, without the group.
TDocModules GetProjectList();
TDocModule* ActiveModule();
/// The main project group's active project.
TDocModule* ActiveProjectModule();
/// The module that has this file; with an owner, only among that owner's.
TDocModule* FindDocModule(std::string_view fileName, const TDocModule* owner = nullptr);
TDocModule* FindFormModule(std::string_view formName);

enum class TReloadPrompt {
    /// As the environment options say.
    Usual,
    /// Only where unsaved changes would be lost.
    OnlyIfModified,
    Never
};
/// Reloads the modules whose files changed on disk.
void CheckFileDates(TReloadPrompt prompt = TReloadPrompt::Usual);

template <class T>
T* FindDocModuleClass() {
    for (TDocModule* module : ModuleList())
        if (auto* found = dynamic_cast<T*>(module))
            return found;
    return nullptr;
}

inline constexpr char AnyFileFilter[] = "Any file (*.*)|*.*";
/// The filter of a Save As dialog for which no better one is known.
extern std::string SaveFilter;
/// While set, questions about saving offer no Cancel.
extern bool NoCancelOnSave;
/// Set while a save must have its files on the disk before it returns: for a plug-in, which is told that the module
/// was saved, and for a module that is closed after its save and could not show a failure.
extern bool SavesWaitForTheDisk;
/// Set while the IDE's own command removes files from a project: a document that it closes while its save is on its
/// way leaves the window at once and goes once the save is there, as one closed alone does, where a close of many in
/// a batch waits for the disk.
extern bool RemovalsLeaveSavesOnTheirWay;
/// While set, questions about saving are answered No unasked: the session ends, and the edits are in recovery copies.
extern bool SessionEnding;
/// Follows from the event loop once no document that has a save on its way to the disk now has it there still:
/// `saved` is false when one of those saves failed, which was shown and left its document modified.
void WhenSavesHaveReachedTheDisk(std::function<void(bool saved)> then);
/// How the IDE's own commands close many documents at once without holding up the window: `save` asks about the
/// changes and saves them, answering whether to go on, and `close` follows once no save is on its way to the disk,
/// at once when none is. A failed save, shown once, leaves everything open, its document modified; a document that
/// changed during the wait has `save` run again first, to be asked about too. Plug-ins and the end of the process
/// close at once, and a close of many waits for the disk there.
void CloseOnceSaved(std::function<bool()> save, std::function<void()> close);
/// Whether a close of many waits for the disk: from its questions until it has closed, or given up on a failed save.
bool CloseWaitsForTheDisk();
/// Runs a command that opens or closes documents or projects once no close of many waits for the disk, in the order
/// the user chose them, at once when none waits: so a close acts on what was open when the user chose it, and what the
/// user opened meanwhile comes after it. A command queued with the same `waiter` takes the place of the one before.
void AfterClosesThatWait(std::function<void()> command, const void* waiter = nullptr);
/// The IDE ends: the commands that wait behind a close are dropped, for they would open on an IDE that is going.
void DropCommandsBehindCloses();
/// Runs `save`, the questions of a close, taking the answers that the user gave in the closes that still wait for the
/// disk: a document that the user chose not to save there, and that has not changed since, is not asked about again.
/// CloseOnceSaved asks so too; a close of many that closes at once asks through this.
bool AskBeforeClosing(const std::function<bool()>& save);
/// Asks a question about saving, with Yes and No, and Cancel unless NoCancelOnSave is set; No, unasked, while
/// SessionEnding is set.
TModalResult AskToSave(std::string_view question);
/// The question that saving a document asks first.
std::string SaveQuestion(TDocModule& module);

}  // namespace tavrin
