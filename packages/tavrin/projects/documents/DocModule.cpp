/*
 * Takes a document from construction to deletion and gives the default answers for kinds that do
 * not override them. Start puts it in the module list, initializes it and then announces it. Free
 * goes the other way: BeforeDestruction sends the last notices, then Destroy takes it off the
 * list, finalizes and deletes it. Handlers are reached through the interface object, which is made
 * on demand and detached before the deletion.
 */
#include "tavrin/projects/documents/DocModule.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/ModuleHandlers.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/VirtFile.h"
#include "tavrin/services/parser/ParserThread.h"

namespace tavrin {

// Birth and death

TDocModule::TDocModule() = default;
TDocModule::~TDocModule() = default;

void TDocModule::Start() {
    JoinModuleList(*this);
    try {
        Initialize();
    } catch (...) {
        // Nothing has been announced yet, so Destroy is called directly and no closing notices go
        // out. A failure in AfterConstruction goes through Free instead, which sends them.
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
    // Sent last, so that those who hear of the module find its handlers and owners already
    // attached.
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
    // The flag is set only once nothing waits; otherwise the later call to Free would be turned
    // away at the top.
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
    // A document with a name but no file on the disk was never written or has lost its file, so
    // its side files go too. An empty name alone is no reason to delete anything.
    if (IsDiscardable || (!fileName.empty() && !FileExists(fileName)))
        PerformModuleCleanup();
    // Comes last because it lets go of the notifiers and handlers, which the steps above may still
    // need.
    GetModuleIntf()->NotifyDestruction();
}

void TDocModule::Destroy() noexcept {
    // Start can come here without passing through Free, so the flag is set here too; a Free called
    // during Finalize then does nothing.
    FBeingFreed = true;
    LeaveModuleList(*this);
    Guarded([this] { Finalize(); });
    // Tests the field, since GetModuleIntf would make a new object for a dying module. Others may
    // still hold the old one, which must not keep a pointer to deleted memory.
    if (FModuleIntf)
        FModuleIntf->Detach();
    Expire();
    delete this;
}

void TDocModule::Finalize() {
    // A document that was never saved leaves its projects, which would otherwise go on listing a
    // file that does not exist.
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
    // CreateModuleIntf is virtual, and a call from the base constructor would miss a derived
    // class's override.
    if (!FModuleIntf)
        FModuleIntf = CreateModuleIntf();
    return FModuleIntf;
}

bool TDocModule::QueryDelegates(TInterfaceQuery& query) {
    return query.Ask(GetModuleIntf());
}

// Desktops

void TDocModule::LoadDesktopData(TCustomIniFile& desktop) {
    GetModuleIntf()->TellHandlers(&IModuleHandlerDesktop::LoadDesktopData, desktop);
}

void TDocModule::SaveDesktopData(TCustomIniFile& desktop) {
    GetModuleIntf()->TellHandlers(&IModuleHandlerDesktop::SaveDesktopData, desktop);
}

// Showing

bool TDocModule::ShowExternalViewer() {
    Show();
    return true;
}

TDesignerState TDocModule::GetDesignerState() {
    // The first handler whose state differs from a default TDesignerState decides; without one,
    // the default is returned.
    return GetModuleIntf()->FirstAnswer(&IInternalDesignerModule::GetDesignerState);
}

}  // namespace tavrin
