#include "base/Event.h"

inline namespace tessel {

void TEventBase::Remove(const TObject* receiver) {
    RemoveIf([receiver](const THandler& handler) { return handler.HasReceiver && handler.Receiver == receiver; });
}

void TEventBase::Remove(THandlerId id) {
    RemoveIf([id](const THandler& handler) { return handler.Id == id; });
}

void TEventBase::Clear() {
    RemoveIf([](const THandler&) { return true; });
}

bool TEventBase::HasHandlers() const {
    return std::ranges::any_of(FHandlers, [](const auto& handler) { return handler->Active(); });
}

TEventBase::THandlerId TEventBase::Attach(THandler* handler, const TObject* receiver) {
    std::shared_ptr<THandler> owned(handler);
    const THandlerId id = handler->Id = ++FLastId;
    handler->Receiver = receiver;
    handler->HasReceiver = receiver;
    // Sweeping only before the vector grows keeps adding cheap.
    if (FHandlers.size() == FHandlers.capacity())
        RemoveIf([](const THandler& other) { return !other.Active(); });
    FHandlers.push_back(std::move(owned));
    return id;
}

void TEventBase::Dispatch(void (*call)(THandler&, void*), void* context) const {
    const auto handlers = FHandlers;  // A handler may change the list or destroy this event.
    for (auto handler = handlers.rbegin(); handler != handlers.rend(); ++handler)
        if ((*handler)->Active())
            call(**handler, context);
}

void TEventBase::RemoveIf(const std::function<bool(const THandler&)>& matches) {
    // What a handler captured is released last, because releasing it may come back to this event.
    std::vector<std::shared_ptr<THandler>> removed;
    for (auto& handler : FHandlers) {
        handler->Removed = matches(*handler);
        if (handler->Removed)
            removed.push_back(std::move(handler));
    }
    std::erase(FHandlers, nullptr);
}

}  // namespace tessel
