/*
 * Presents a TDocModule to plug-ins through interfaces and passes the module's events on to them.
 * Interface queries go to the registered handlers first and then to the module, while events go to
 * notifiers and to handlers that can act as notifiers. The object can outlive its module: Detach
 * clears FModule, after which questions about the module get answers such as an empty string,
 * false or null, and commands leave it alone. Tabs, titles and view swaps are shared between
 * handlers and module, and which of them comes first differs by operation.
 */
#include "tavrin/projects/documents/DocModule.h"

#include <algorithm>
#include <ranges>

#include "base/Scope.h"
#include "base/Threads.h"
#include "plugin-api/ModuleNotifiers.h"
#include "plugin-api/Projects.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/documents/ModuleHandlers.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/ui/ProjectImages.h"

namespace tavrin {

TObject* TCodeIDocModule::GetInstance() {
    return FModule;
}

bool TCodeIDocModule::QueryDelegates(TInterfaceQuery& query) {
    std::scoped_lock lock(FQueryLock);
    // FInQI stops recursion: a handler that is asked for an interface may ask this object in turn,
    // and that inner query must fail instead of going round again.
    if (!FModule || FInQI)
        return false;
    TScopedValue querying(FInQI, true);
    // AllHandlers takes FQueryLock a second time on this thread, so the lock has to be a recursive
    // one.
    return query.AskAll(AllHandlers()) || FModule->SupportsInterface(query);
}

void TCodeIDocModule::Detach() {
    DropListeners();
    // Taking the lock lets a query that is running on another thread finish with the module before
    // the pointer is cleared; later queries see null and return false.
    std::scoped_lock lock(FQueryLock);
    FModule = nullptr;
}

// Handlers

void TCodeIDocModule::AddModuleHandler(Ref<IInterface> handler) {
    std::scoped_lock lock(FQueryLock);
    // A null handler is ignored, and so is one already in the list, compared by object identity; a
    // second entry would be told of each event twice.
    if (handler && std::ranges::find(FModuleHandlers, handler, &THandler::Object) == FModuleHandlers.end())
        FModuleHandlers.push_back({std::move(handler)});
}

void TCodeIDocModule::RemoveModuleHandler(const Ref<IInterface>& handler) {
    std::scoped_lock lock(FQueryLock);
    std::erase_if(FModuleHandlers, [&](const THandler& each) { return each.Object == handler; });
}

void TCodeIDocModule::ModuleHandlerAlsoOnNotifyList(const Ref<IInterface>& handler) {
    SetOnNotifyList(handler, true);
}

void TCodeIDocModule::ModuleHandlerNoLongerOnNotifyList(const Ref<IInterface>& handler) {
    SetOnNotifyList(handler, false);
}

// A handler that is also in FNotifiers would hear an event twice, once from each list; the flag
// makes Listeners leave out the handler entry. A handler that has not been added yet is not found,
// and nothing is remembered for it.
void TCodeIDocModule::SetOnNotifyList(const Ref<IInterface>& handler, bool on) {
    for (auto& each : FModuleHandlers)
        if (each.Object == handler)
            each.OnNotifyList = on;
}

std::vector<Ref<IInterface>> TCodeIDocModule::AllHandlers() const {
    std::scoped_lock lock(FQueryLock);
    std::vector<Ref<IInterface>> handlers;
    for (const auto& handler : FModuleHandlers)
        handlers.push_back(handler.Object);
    return handlers;
}

// Notifications

std::vector<Ref<IOTANotifier>> TCodeIDocModule::Listeners() const {
    // This is a copy, so a listener may add or remove notifiers while it is being told without
    // disturbing the caller's loop. Notifiers come first, handlers after them.
    auto listeners = FNotifiers.Items();
    for (const auto& handler : FModuleHandlers)
        if (auto* notifier = dynamic_cast<IOTANotifier*>(handler.Object.Get()); notifier && !handler.OnNotifyList)
            listeners.push_back(notifier);
    return listeners;
}

void TCodeIDocModule::DropListeners() {
    FNotifiers.Clear();
    // The handlers end outside the lock: one may wait for a thread that is asking for an interface.
    std::vector<THandler> dropped;
    // Declared after dropped and therefore destroyed before it: the lock is released first, and
    // only then do the handler references go.
    std::scoped_lock lock(FQueryLock);
    dropped.swap(FModuleHandlers);
}

void TCodeIDocModule::NotifyBeforeSave() {
    for (const auto& listener : Listeners())
        TellPluginNotifier(*listener, [&] { listener->BeforeSave(); });
}

void TCodeIDocModule::NotifyAfterSave() {
    for (const auto& listener : Listeners())
        TellPluginNotifier(*listener, [&] { listener->AfterSave(); });
}

void TCodeIDocModule::NotifyModified() {
    for (const auto& listener : Listeners())
        TellPluginNotifier(*listener, [&] { listener->Modified(); });
}

// The loop's own list of references keeps the listeners alive until each has been told, and
// dropping them afterwards means that later events reach none of them.
void TCodeIDocModule::NotifyDestruction() {
    for (const auto& listener : Listeners())
        Guarded([&] { listener->Destroyed(); });
    DropListeners();
}

void TCodeIDocModule::NotifyRenamed(std::string_view newName) {
    for (const auto& notifier : Notifiers<IOTAModuleNotifier>())
        TellPluginNotifier(*notifier, [&] { notifier->ModuleRenamed(newName); });
}

void TCodeIDocModule::NotifyBeforeRename(std::string_view oldName, std::string_view newName) {
    // Goes through the notifiers from last to first, as NotifyAfterRename does: A, B, C are told
    // as C, B, A. NotifyRenamed keeps the forward order.
    for (const auto& notifier : Notifiers<IOTAModuleNotifier>() | std::views::reverse)
        TellPluginNotifier(*notifier, [&] { notifier->BeforeRename(oldName, newName); });
}

void TCodeIDocModule::NotifyAfterRename(std::string_view oldName, std::string_view newName) {
    for (const auto& notifier : Notifiers<IOTAModuleNotifier>() | std::views::reverse)
        TellPluginNotifier(*notifier, [&] { notifier->AfterRename(oldName, newName); });
}

void TCodeIDocModule::NotifyFormSaving() {
    for (const auto& notifier : Notifiers<IOTAFormNotifier>())
        TellPluginNotifier(*notifier, [&] { notifier->FormSaving(); });
}

namespace {

/// A plug-in's answer to a question before a save; one whose question fails is told and counts as no objection.
bool PluginAgrees(IOTAModuleNotifier& notifier, bool (IOTAModuleNotifier::*question)()) {
    bool agrees = true;
    TellPluginNotifier(notifier, [&] { agrees = (notifier.*question)(); });
    return agrees;
}

}  // namespace

// The first refusal settles the answer, and the notifiers after it are not asked. With no
// notifiers the save is allowed.
bool TCodeIDocModule::AllowSave() {
    return std::ranges::all_of(Notifiers<IOTAModuleNotifier>(), [](const auto& notifier) {
        return PluginAgrees(*notifier, &IOTAModuleNotifier::AllowSave);
    });
}

bool TCodeIDocModule::CheckOverwrite() {
    return std::ranges::all_of(Notifiers<IOTAModuleNotifier>(), [](const auto& notifier) {
        return PluginAgrees(*notifier, &IOTAModuleNotifier::CheckOverwrite);
    });
}

// Joins the lists of the notifiers in order and keeps duplicates. A notifier that fails while
// making its list adds nothing, since the move starts only once the list is returned.
TStrings TCodeIDocModule::GetOverwriteFiles(std::string_view fileName) {
    TStrings files;
    for (const auto& notifier : Notifiers<IOTAModuleNotifier>())
        TellPluginNotifier(
            *notifier, [&] { std::ranges::move(notifier->GetOverwriteFiles(fileName), std::back_inserter(files)); });
    return files;
}

// Questions

std::string TCodeIDocModule::GetFileName() {
    return FModule ? FModule->GetFileName() : "";
}

std::string TCodeIDocModule::GetModuleName() {
    return FModule ? FModule->GetModuleName() : "";
}

std::string TCodeIDocModule::GetFileSystem() {
    return FModule ? FModule->GetFileSystemId() : "";
}

TStrings TCodeIDocModule::GetAssociatedFilesFromModule() {
    return FModule ? FModule->GetAssociatedFiles() : TStrings{};
}

bool TCodeIDocModule::GetIsModified() {
    return FModule && FModule->GetModified();
}

bool TCodeIDocModule::GetIsLocked() {
    return FModule && FModule->IsLocked;
}

bool TCodeIDocModule::GetIsProject() {
    return FModule && FModule->GetIsProject();
}

int TCodeIDocModule::GetImageIndex(TEditBuffer* buffer) {
    // Looking for the node of a file that has none means walking every project.
    const bool hasNode = FModule && buffer && FModule->IsOwned() && FModule->GetFileName() == buffer->FileName();
    const auto node = hasNode ? Supports<IImageIndexNode>(FModule->Owners().Container()) : nullptr;
    return node ? node->GetIndex(false) : -1;
}

bool TCodeIDocModule::HasObjects() {
    return FModule && FModule->HasForm();
}

Ref<IOTAEditor> TCodeIDocModule::GetCurrentEditor() {
    return FirstAnswer(&IInternalModule::GetActiveEditor);
}

std::string TCodeIDocModule::GetFieldType(std::string_view name) {
    return FirstAnswer(&IInternalDesignerModule::GetFieldType, name);
}

std::string TCodeIDocModule::GetModuleTab(TEditBuffer* buffer) {
    std::string tab = FirstAnswer(&IInternalModule::GetModuleTab, buffer);
    // An empty tab from the handlers counts as no answer and brings in the module's own.
    // GetModuleTitle follows the same rule.
    return tab.empty() && FModule ? FModule->GetModuleTab(buffer) : tab;
}

std::string TCodeIDocModule::GetModuleTitle(TEditBuffer* buffer) {
    std::string title = FirstAnswer(&IInternalModule::GetModuleTitle, buffer);
    return title.empty() && FModule ? FModule->GetModuleTitle(buffer) : title;
}

// Owners

int TCodeIDocModule::GetOwnerCount() {
    return FModule ? FModule->Owners().Count() : 0;
}

// Null for a valid index too, when the owner there is not an IOTAProject, so callers counting up
// to GetOwnerCount must test each result.
Ref<IOTAProject> TCodeIDocModule::GetOwner(int index) {
    return Supports<IOTAProject>(GetOwnerModule(index));
}

Ref<IOTAModule> TCodeIDocModule::GetOwnerModule(int index) {
    // The range check also covers a detached module, whose count is 0. With two owners, 0 and 1
    // give a module, while -1 and 2 give null.
    return index >= 0 && index < GetOwnerCount() ? FModule->Owners().List()[index]->GetModuleIntf() : nullptr;
}

std::vector<Ref<ICustomProject>> TCodeIDocModule::GetOwnerProjects() {
    std::vector<Ref<ICustomProject>> projects;
    // Owners that are not an ICustomProject are skipped, so the result can be shorter than
    // GetOwnerCount and its positions need not match GetOwner's indexes.
    for (TDocModule* owner : FModule ? FModule->Owners().List() : TDocModules{})
        if (auto project = Supports<ICustomProject>(owner))
            projects.push_back(project);
    return projects;
}

Ref<ICustomProject> TCodeIDocModule::GetActiveOwnerProject() {
    TDocModule* active = ActiveProjectModule();
    if (!active || GetOwnerCount() == 0)
        return nullptr;
    // The active project wins if it owns the module, otherwise the first owner stands in. The
    // count test above guarantees that front() has an element and that FModule is set.
    return Supports<ICustomProject>(FModule->IsOwnedBy(active) ? active : FModule->Owners().List().front());
}

void TCodeIDocModule::AddToProject(Ref<ICustomProject> project) {
    auto target = Supports<IOTAProject>(project);
    if (!target || !FModule)
        return;
    // When this object is itself a project, its main source is added in place of its own file; an
    // empty main source name falls back to the file name.
    auto own = Supports<IProject>(this);
    std::string mainSource = own ? own->GetMainSourceName() : "";
    target->AddFile(mainSource.empty() ? GetFileName() : mainSource, false);
}

// Commands

void TCodeIDocModule::SetFileName(std::string_view fileName) {
    if (FModule)
        FModule->Rename(std::string(fileName));
}

void TCodeIDocModule::SetFileSystem(std::string_view fileSystem) {
    if (FModule)
        FModule->SetFileSystem(fileSystem);
}

void TCodeIDocModule::MarkModified() {
    if (FModule)
        FModule->Modified();
}

void TCodeIDocModule::SourceModified() {
    if (FModule)
        FModule->SourceModified();
}

void TCodeIDocModule::SourceUnmodified() {
    if (FModule)
        FModule->UnModifySource();
}

void TCodeIDocModule::SourceValidated() {
    // Off the main thread the call posts itself and returns. FModule is tested only when it runs
    // there, because the module may have been detached in the meantime.
    if (!IsMainThread())
        Post(this, [this] { SourceValidated(); });
    else if (FModule)
        FModule->SourceValidated();
}

void TCodeIDocModule::SourceActivated() {
    if (FModule)
        FModule->Activate(false);
}

void TCodeIDocModule::FormActivated() {
    if (FModule)
        FModule->Activate(true);
}

bool TCodeIDocModule::Save(bool changeName, bool forceSave) {
    // What a plug-in is told is saved is on the disk.
    const TScopedValue waits(SavesWaitForTheDisk, true);
    return FModule && FModule->Save(changeName, forceSave);
}

bool TCodeIDocModule::Close() {
    // What a plug-in closes is on the disk.
    const TScopedValue waits(SavesWaitForTheDisk, true);
    return SaveAndClose();
}

bool TCodeIDocModule::SaveAndClose() {
    // A detached module counts as closed, so the answer is true, whereas Save answers false for
    // it.
    return !FModule || FModule->SaveAndClose();
}

bool TCodeIDocModule::CloseModule(bool forceClosed) {
    if (!forceClosed)
        return SaveAndClose();
    // The forced way does not go through Save, so modified text is not written and no name is
    // asked.
    if (FModule)
        FModule->Close(true);
    return true;
}

void TCodeIDocModule::CleanupFiles() {
    if (FModule)
        FModule->PerformModuleCleanup();
}

void TCodeIDocModule::Refresh(bool forceRefresh) {
    if (!FModule)
        return;
    // A forced refresh reloads this module alone; the other way hands over to CheckFileDates,
    // which is not given the module.
    if (forceRefresh)
        FModule->ReloadFile();
    else
        CheckFileDates(TReloadPrompt::OnlyIfModified);
}

void TCodeIDocModule::Show() {
    if (FModule)
        FModule->Show();
}

void TCodeIDocModule::ShowEditor(bool activate, std::string_view fileName) {
    if (!FModule)
        return;
    if (fileName.empty())
        FModule->ShowEditor(activate);
    else
        FModule->ShowEditorName(fileName, activate);
}

void TCodeIDocModule::CompleteClass(int line) {
    // Only the first handler gets the request, and without handlers nothing happens.
    if (auto handlers = Handlers<IInternalModule>(); !handlers.empty())
        handlers.front()->CompleteClass(line);
}

bool TCodeIDocModule::GetCanSwapViews() {
    return FModule && (FModule->CanSwapViews() || FirstAnswer(&IInternalSwapSourceFormView::CanSwapViews));
}

void TCodeIDocModule::SwapSourceFormView() {
    Ref self(this);  // Swapping frees the document and makes another.
    // The handlers get the first chance, and the module swaps only if none of them did. FModule is
    // read after their turn because a swap can detach it, and self keeps this object alive for
    // that read.
    if (!FirstAnswer(&IInternalSwapSourceFormView::SwapSourceFormView) && FModule)
        FModule->SwapSourceFormView();
}

bool TCodeIDocModule::CanSwapIntfImpl(TEditBuffer* buffer) {
    return FirstAnswer(&ISwapIntfImplViews::CanSwapIntfImpl, buffer) || (FModule && FModule->CanSwapIntfImpl(buffer));
}

void TCodeIDocModule::SwapIntfImplView(TEditBuffer* buffer) {
    if (FModule)
        FModule->SwapIntfImplView(buffer);
    // The module has swapped already; the handlers follow from last to first until one returns
    // false. With A, B, C, where C returns true and B false, A is not called.
    for (const auto& handler : Handlers<ISwapIntfImplViews>() | std::views::reverse)
        if (!handler->SwapIntfImplView(buffer))
            break;
}

}  // namespace tavrin
