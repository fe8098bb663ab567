/*
 * Passes news of documents and files to the listeners of one shared event slot, which is filled by
 * InitModuleEvents and emptied by DoneModuleEvents. File openings also go to the plug-ins, which
 * can stop one only before it happens.
 */
#include "tavrin/projects/documents/ModuleEvents.h"

#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

/// The functions below send to the events without looking them up: they run with every change.
TEventsSlot<IModuleEvents> Events;

}  // namespace

void InitModuleEvents() {
    Events.Add();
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
    // Plug-ins hear first, and their answer is ignored because the file is already open.
    FileNotification(TOTAFileNotification::FileOpened, name);
    Events.Send(&IModuleEvents::EvFileNotification, TOTAFileNotification::FileOpened, name);
}

void ProjectChanged() {
    Events.Send(&IModuleEvents::EvProjectChanged);
}

void SourceModified(std::string_view fileName) {
    Events.Send(&IModuleEvents::EvSourceModified, fileName);
}

void ResetSourceModified() {
    Events.Send(&IModuleEvents::EvSourceModifiedReset);
}

void UpdateModuleDisplay() {
    Events.Send(&IModuleEvents::EvModuleDisplayChanged);
}

}  // namespace tavrin
