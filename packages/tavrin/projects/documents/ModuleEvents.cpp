#include "tavrin/projects/documents/ModuleEvents.h"

#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

class TModuleEvents : public IModuleEvents {};

/// The service offered, which the functions below send to without looking it up: they run with every change.
Ref<TModuleEvents> Offered;
TOTAExtensionSlot Events;

/// Sends through a reference of its own, so that a handler that ends the service does not end the sending with it.
template <class... TArgs, class... TValues>
void Send(TEvent<TArgs...> IModuleEvents::*event, TValues&&... values) {
    if (const Ref<TModuleEvents> events = Offered)
        ((*events).*event).Send(std::forward<TValues>(values)...);
}

}  // namespace

void InitModuleEvents() {
    Offered = New<TModuleEvents>();
    Events.Add(Offered);
}

void DoneModuleEvents() {
    Events.Remove();
    Offered = nullptr;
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
    Send(&IModuleEvents::EvFileNotification, TOTAFileNotification::FileOpened, name);
}

void ProjectChanged() {
    Send(&IModuleEvents::EvProjectChanged);
}

void SourceModified(std::string_view fileName) {
    Send(&IModuleEvents::EvSourceModified, fileName);
}

void ResetSourceModified() {
    Send(&IModuleEvents::EvSourceModifiedReset);
}

void UpdateModuleDisplay() {
    Send(&IModuleEvents::EvModuleDisplayChanged);
}

}  // namespace tavrin
