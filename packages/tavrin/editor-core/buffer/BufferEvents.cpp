#include "tavrin/editor-core/buffer/BufferEvents.h"

#include <mutex>
#include <utility>

#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

class TEditBufferEvents : public IEditBufferEvents {};

/// The service offered, which the senders reach without a look-up. The engine's callers send from any thread, so
/// the reference is taken under a lock of its own, and each sending holds the service for as long as it lasts.
std::mutex OfferedLock;
Ref<TEditBufferEvents> Offered;
TOTAExtensionSlot Events;

Ref<TEditBufferEvents> Current() {
    const std::scoped_lock lock(OfferedLock);
    return Offered;
}

}  // namespace

void SendEditBufferCreated(TEditBuffer& buffer) {
    if (const auto events = Current())
        events->EvEditBufferCreated.Send(buffer);
}

void SendEditBufferDestroyed(TEditBuffer& buffer) {
    if (const auto events = Current())
        events->EvEditBufferDestroyed.Send(buffer);
}

void SendEditBufferModified() {
    if (const auto events = Current())
        events->EvEditBufferModified.Send();
}

void SendBookmarksChanged(TEditBuffer& buffer) {
    if (const auto events = Current())
        events->EvBookmarksChanged.Send(buffer);
}

void InitEditBufferEvents() {
    auto events = New<TEditBufferEvents>();
    {
        const std::scoped_lock lock(OfferedLock);
        Offered = events;
    }
    Events.Add(events);
}

void DoneEditBufferEvents() {
    Events.Remove();
    Ref<TEditBufferEvents> ended;
    {
        const std::scoped_lock lock(OfferedLock);
        ended = std::exchange(Offered, nullptr);
    }
}

}  // namespace tavrin
