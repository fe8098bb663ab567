/*
 * Owns the registered document handlers and finds them by name or by the module they take.
 * Searches run in registration order, so the earlier of two matches wins, and no match gives null.
 */
#include "tavrin/workbench/desktop/DesktopFormHandlers.h"

#include <vector>

#include "base/Text.h"

namespace tavrin {
namespace {

std::vector<std::unique_ptr<TDesktopFormHandler>> DesktopFormHandlers;

}  // namespace

void RegisterDesktopFormHandler(std::unique_ptr<TDesktopFormHandler> handler) {
    DesktopFormHandlers.push_back(std::move(handler));
}

void UnregisterDesktopFormHandler(std::string_view handlerName) {
    // Removes every handler of that name and destroys it, so pointers got earlier from the finders
    // must not be used afterwards.
    std::erase_if(DesktopFormHandlers,
                  [&](const auto& handler) { return SameText(handler->GetHandlerName(), handlerName); });
}

TDesktopFormHandler* FindHandlerByName(std::string_view handlerName) {
    for (const auto& handler : DesktopFormHandlers)
        if (SameText(handler->GetHandlerName(), handlerName))
            return handler.get();
    return nullptr;
}

TDesktopFormHandler* FindHandlerForModule(TDocModule& module) {
    for (const auto& handler : DesktopFormHandlers)
        if (handler->CanHandleModule(module))
            return handler.get();
    return nullptr;
}

}  // namespace tavrin
