#include "tavrin/projects/documents/DocModule.h"

#include <algorithm>
#include <unordered_map>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/BatchOpenClose.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/ModuleHandlers.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/VirtFile.h"
#include "tavrin/services/parser/ParserThread.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

constexpr int ReloadHelpContext = 1596;

TDocModules Modules;
/// Remembers what FindDocModule found. An entry may be out of date, so each is checked before it is believed.
std::unordered_map<std::string, TDocModule*> ModuleNameIndex;

bool MayReload(TDocModule& module, TReloadPrompt prompt) {
    std::string_view question;
    if (module.GetModified() && prompt != TReloadPrompt::Never)
        question =
            "Module %s's time/date on disk has changed.  In-memory changes to this module have been detected as "
            "well.  Reloading the module from disk will overwrite these changes. Reload?";
    else if (prompt == TReloadPrompt::Usual && EnvironmentOptions().AskToReloadModifiedFiles.Value())
        question = "Module %s's time/date changed. Reload?";
    return question.empty() || MessageDlg(Format(question, module.GetChangedFileName()), TMsgDlgType::Information, Yes | No,
                                          ReloadHelpContext) == Yes;
}

}  // namespace

const TDocModules& ModuleList() {
    return Modules;
}

std::vector<TWeak<TDocModule>> ModuleSnapshot() {
    return {Modules.begin(), Modules.end()};
}

TDocModules GetProjectList() {
    TDocModules projects;
    for (TDocModule* module : Modules)
        if (module->GetIsProject() && !module->GetIsProjectGroup())
            projects.push_back(module);
    return projects;
}

TDocModule* ActiveModule() {
    return Modules.empty() ? nullptr : Modules.front();
}

TDocModule* FindDocModule(std::string_view fileName, const TDocModule* owner) {
    if (fileName.empty())
        return nullptr;
    auto matches = [&](TDocModule* module) {
        return module->ModuleIs(fileName) && (!owner || module->IsOwnedBy(owner));
    };
    std::string key(fileName);
    if (auto known = ModuleNameIndex.find(key); known != ModuleNameIndex.end()) {
        if (matches(known->second))
            return known->second;
        ModuleNameIndex.erase(known);
    }
    auto found = std::ranges::find_if(Modules, matches);
    return found == Modules.end() ? nullptr : ModuleNameIndex[key] = *found;
}

TModuleListAbsence::TModuleListAbsence(TDocModule& module) : FModule(&module) {
    const auto found = std::ranges::find(Modules, &module);
    if (found == Modules.end()) {
        FModule = nullptr;
        return;
    }
    FPosition = static_cast<size_t>(found - Modules.begin());
    Modules.erase(found);
    std::erase_if(ModuleNameIndex, [&](const auto& entry) { return entry.second == &module; });
}

void TModuleListAbsence::Restore() {
    TDocModule* module = std::exchange(FModule, nullptr).Get();
    if (!module || module->IsBeingFreed() || std::ranges::find(Modules, module) != Modules.end())
        return;
    Modules.insert(Modules.begin() + static_cast<std::ptrdiff_t>(std::min(FPosition, Modules.size())), module);
}

TDocModule* FindFormModule(std::string_view formName) {
    if (formName.empty())
        return nullptr;
    auto found =
        std::ranges::find_if(Modules, [&](TDocModule* module) { return SameText(module->GetFormName(), formName); });
    return found == Modules.end() ? nullptr : *found;
}

void CheckFileDates(TReloadPrompt prompt) {
    // Answering a question activates the application, which asks for this check again.
    static bool checking = false;
    if (checking)
        return;
    TScopedValue once(checking, true);
    for (const auto& module : ModuleSnapshot())
        Guarded([&] {
            // One that is still being made may lack its buffers yet.
            if (module && !module->InConstructor() && module->CheckFileDate() && module->CanReloadFile() &&
                MayReload(*module, prompt) && module)
                module->ReloadFile();
        });
}

// Birth and death

TDocModule::TDocModule() = default;
TDocModule::~TDocModule() = default;

void TDocModule::Start() {
    Modules.push_back(this);
    try {
        Initialize();
    } catch (...) {
        Destroy();
        throw;
    }
    FInConstructor = false;
    try {
        AfterConstruction();
    } catch (...) {
        Free();
        throw;
    }
}

void TDocModule::AfterConstruction() {
    GetModuleIntf();
    ModuleHandlerGauntlet.RunGauntlet(*this);
    FCreator = nullptr;
    NotifyFileOpened();
    AttachToOwners();
    SendServiceEvent(&IModuleEvents::EvModuleCreated, this);
}

void TDocModule::NotifyFileOpened() {
    tavrin::NotifyFileOpened(GetFileName());
}

void TDocModule::Free() noexcept {
    if (FBeingFreed)
        return;
    bool waits = false;
    Guarded([&] { waits = FreeingWaits(); });
    if (waits || std::exchange(FBeingFreed, true))
        return;
    // A parse of its source on the parser thread holds what the handlers' ends take: it is stopped, where a close
    // waited for it to end, some hundreds of milliseconds for a large unit.
    const TParseLock parsing;
    Guarded([this] { BeforeDestruction(); });
    Destroy();
}

void TDocModule::BeforeDestruction() {
    // It is too late for a plug-in to object.
    Guarded([this] { NotifyClosing(); });
    std::string fileName = GetFileName();
    Guarded([&] {
        SendServiceEvent(&IModuleEvents::EvFileNotification, TOTAFileNotification::FileClosing, fileName);
    });
    if (IsDiscardable || (!fileName.empty() && !FileExists(fileName)))
        PerformModuleCleanup();
    GetModuleIntf()->NotifyDestruction();
}

void TDocModule::Destroy() noexcept {
    FBeingFreed = true;
    std::erase(Modules, this);
    std::erase_if(ModuleNameIndex, [this](const auto& entry) { return entry.second == this; });
    Guarded([this] { Finalize(); });
    if (FModuleIntf)
        FModuleIntf->Detach();
    Expire();
    delete this;
}

void TDocModule::Finalize() {
    if (!IsUnnamed || CantRemove)
        return;
    std::string fileName = GetFileName();
    for (TDocModule* owner : FOwners.List())
        if (auto project = Supports<ICustomProject>(owner); project && project->FileInProject(fileName))
            project->RemoveModule(fileName);
}

// What it is

std::string TDocModule::GetModuleName() {
    return ExtractModuleName(GetFileName());
}

std::string TDocModule::GetTitle() {
    return ExtractFileName(GetFileName());
}

std::string TDocModule::GetModuleTab(TEditBuffer*) {
    return ExtractFileName(GetFileName());
}

bool TDocModule::ModuleIs(std::string_view fileName) {
    return SameFileName(GetFileName(), fileName);
}

TStrings TDocModule::GetAssociatedFiles() {
    std::string fileName = GetFileName();
    return fileName.empty() ? TStrings{} : TStrings{fileName};
}

std::string TDocModule::GetFileSystemId() {
    TVirtualFileSystem* fileSystem = GetFileSystem();
    return fileSystem ? fileSystem->GetIDString() : "";
}

// Its interface object

Ref<TCodeIDocModule> TDocModule::CreateModuleIntf() {
    return New<TCodeIDocModule>(this);
}

Ref<TCodeIDocModule> TDocModule::GetModuleIntf() {
    if (!FModuleIntf)
        FModuleIntf = CreateModuleIntf();
    return FModuleIntf;
}

bool TDocModule::QueryDelegates(TInterfaceQuery& query) {
    return query.Ask(GetModuleIntf());
}

// Changes

void TDocModule::Modified() {
    bool wasModified = GetModified();
    FSaves.SetModified(true);
    IsDiscardable = false;
    GetModuleIntf()->NotifyModified();
    SendServiceEvent(&IModuleEvents::EvModuleModified, this, GetFileName());
    if (!wasModified)
        UpdateModuleDisplay();
    tavrin::SourceModified(GetFileName());
}

void TDocModule::UnModifySource() {
    bool modified = GetModified();
    ResetSourceModified();
    SendServiceEvent(&IModuleEvents::EvModuleModified, this, GetFileName());
    if (!modified)
        UpdateModuleDisplay();
    tavrin::SourceModified(GetFileName());
    GetModuleIntf()->NotifyModified();
}

void TDocModule::SourceValidated() {
    if (std::exchange(FModifiedDeferred, false))
        Modified();
}

bool TDocModule::CheckFileDate() {
    return GetModuleIntf()->FirstAnswer(&IInternalModule::CheckFileDate);
}

bool TDocModule::CanReloadFile() {
    return GetModuleIntf()->AllAgree(&IInternalModule::CanReloadFile);
}

void TDocModule::ReloadFile() {
    GetModuleIntf()->TellHandlers(&IInternalModule::ReloadFile);
    for (TDocModule* owner : FOwners.List())
        if (auto project = Supports<IProject>(owner))
            project->SetProjectState(project->GetProjectState() | TProjectState::ModSinceCompile);
    SendServiceEvent(&IModuleEvents::EvModuleModified, this, GetFileName());
}

void TDocModule::LoadDesktopData(TCustomIniFile& desktop) {
    GetModuleIntf()->TellHandlers(&IModuleHandlerDesktop::LoadDesktopData, desktop);
}

void TDocModule::SaveDesktopData(TCustomIniFile& desktop) {
    GetModuleIntf()->TellHandlers(&IModuleHandlerDesktop::SaveDesktopData, desktop);
}

// Showing

void TDocModule::Activate(bool isExternalViewer) {
    auto place = std::ranges::find(Modules, this);
    if (place == Modules.end())
        return;
    bool wasActive = place == Modules.begin();
    std::rotate(Modules.begin(), place, place + 1);
    FExternalViewerActive = isExternalViewer;
    ProjectChanged();
    if (wasActive)
        return;
    SendServiceEvent(&IModuleEvents::EvModuleActivated, this);
}

void TDocModule::Open() {
    IsClosed = false;
    FClosing.Reopened();
    ShowEditor(false);
}

void TDocModule::OpenName(std::string_view fileName) {
    IsClosed = false;
    FClosing.Reopened();
    ShowEditorName(fileName, false);
}

bool TDocModule::ShowExternalViewer() {
    Show();
    return true;
}

TDesignerState TDocModule::GetDesignerState() {
    return GetModuleIntf()->FirstAnswer(&IInternalDesignerModule::GetDesignerState);
}

// Closing

bool TModuleClosing::Notify() {
    if (!FNotified)
        FNotified = !FileNotification(TOTAFileNotification::FileClosing, FModule.GetFileName());
    return FNotified;
}

void TModuleClosing::Close(bool canAddToClosedList) {
    TModuleSaves& saves = FModule.FSaves;
    // A module stays until its last save is on the disk, since a failure there would find its text gone. Closing
    // many at once, or the IDE, and a plug-in's close wait for that: a failure throws, and the module stays open
    // with its text modified.
    if (saves.AnyOnItsWay() && !FModule.FBeingFreed && (SavesWaitForTheDisk || IsInBatchOpenClose())) {
        const TWeak self(&FModule);
        saves.Settle();
        if (!self)
            return;
    }
    if (FModule.FBeingFreed || (!FModule.IsClosed && !Notify()))
        return;
    TVirtualFileSystem* fileSystem = FModule.GetFileSystem();
    if (canAddToClosedList && fileSystem && fileSystem->IsFileBased())
        FModule.FClosedFile.Record();
    FModule.Hide();
    FModule.IsClosed = true;
    // A module closed alone leaves the window at once and is freed behind, once its files are on the disk; if they
    // cannot get there it opens again, modified, as the failure is shown.
    if (saves.AnyOnItsWay()) {
        if (!std::exchange(FFreedOnceSaved, true))
            saves.WhenSettled([self = TWeak(&FModule)](bool saved) {
                if (!self || !std::exchange(self->FClosing.FFreedOnceSaved, false) || !self->IsClosed)
                    return;
                if (!saved)
                    self->Open();
                else if (self->GetCanFree())
                    self->WalkDependencies(TWalkAction::Free);
            });
        UpdateModuleDisplay();
        return;
    }
    if (FModule.GetCanFree())
        FModule.WalkDependencies(TWalkAction::Free);
}

}  // namespace tavrin
