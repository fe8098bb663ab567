#include "tavrin/projects/documents/ModuleEvents.h"

#include "tavrin/services/IDEServices.h"

namespace tavrin {

TEvent<TOTAFileNotification, const std::string&> EvFileNotification;
TEvent<TDocModule*> EvModuleActivated;
TEvent<TDocModule*, const std::string&> EvModuleModified;
TEvent<TDocModule*, const std::string&, const std::string&> EvModuleSaved;
TEvent<TObject*, const std::string&, const std::string&> EvFileRenamed, EvFolderRenamed;
TEvent<TObject*, const std::string&> EvFileDeleted, EvFolderDeleted;

std::function<void()> ProjectChangedProc, ResetSourceModifiedProc, UpdateModuleDisplayProc;
std::function<void(std::string_view)> SourceModifiedProc;
std::function<void(Ref<IDebugProject>)> SetProjectProcess;

namespace {

class TModuleEvents : public IModuleEvents {};

TOTAExtensionSlot Events;

}  // namespace

void InitModuleEvents() {
    Events.Add(New<TModuleEvents>());
}

void DoneModuleEvents() {
    Events.Remove();
}

void ModuleAbort() {
    throw EModuleAbort();
}

void NotifyFileOpening(std::string_view fileName) {
    if (FileNotification(TOTAFileNotification::FileOpening, std::string(fileName)))
        throw EAbort();
}

void NotifyFileOpened(std::string_view fileName) {
    std::string name(fileName);
    FileNotification(TOTAFileNotification::FileOpened, name);
    EvFileNotification.Send(TOTAFileNotification::FileOpened, name);
}

void ProjectChanged() {
    if (ProjectChangedProc)
        ProjectChangedProc();
}

void SourceModified(std::string_view fileName) {
    if (SourceModifiedProc)
        SourceModifiedProc(fileName);
}

void ResetSourceModified() {
    if (ResetSourceModifiedProc)
        ResetSourceModifiedProc();
}

void UpdateModuleDisplay() {
    if (UpdateModuleDisplayProc)
        UpdateModuleDisplayProc();
}

}  // namespace tavrin
