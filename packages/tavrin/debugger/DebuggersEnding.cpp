/*
 * Ends processes in one of two ways for each debugger: through IEndingDebugger, which goes on from
 * a callback, or else through the plug-in interface, which returns when it is done. Reset and
 * Detach act on the current debugger as it is when waiting editor commands have run, not when they
 * were called.
 */
#include "tavrin/debugger/DebuggersEnding.h"

#include "tavrin/debugger/EndingDebugger.h"
#include "tavrin/editor/window/EditWindowCommands.h"

namespace tavrin {

void TDebuggersEnding::Reset() const {
    // A key pressed before this one, whose command the editor posted, such as its Run to Cursor, goes first: the
    // program then ends as the last key asked.
    TEditWindowCommands::RunAfterWaiting([this] {
        const Ref<IOTADebugger> current = FHost.Current();
        // Restarts without detaching; the empty callback means that nobody waits for the outcome.
        if (const auto ending = Supports<IEndingDebugger>(current))
            ending->EndCurrentThen(true, false, {});
        else if (current)
            current->Reset();
    });
}

void TDebuggersEnding::Detach() const {
    TEditWindowCommands::RunAfterWaiting([this] {
        const Ref<IOTADebugger> current = FHost.Current();
        if (const auto ending = Supports<IEndingDebugger>(current))
            ending->EndCurrentThen(false, true, {});
        else if (current)
            current->Detach();
    });
}

bool TDebuggersEnding::ResetAll() const {
    return std::ranges::all_of(FHost.Debuggers(), [](const auto& debugger) { return debugger->ResetAll(); });
}

bool TDebuggersEnding::DetachAll() const {
    return std::ranges::all_of(FHost.Debuggers(), [](const auto& debugger) { return debugger->DetachAll(); });
}

// Walks the list by calling itself from each debugger's answer. With two debuggers, 0 ends, then
// 1, then `from` is 2 and `then` hears true; if 0 fails, `then` hears false at once and 1 is left
// alone. The callbacks hold `this`, so this object must outlive the walk.
void TDebuggersEnding::EndAllThen(bool detach, std::function<void(bool)> then, size_t from) const {
    const auto debuggers = FHost.Debuggers();
    if (from >= debuggers.size())
        return then(true);
    const auto next = [this, detach, then, from](bool ended) {
        if (!ended)
            return then(false);
        EndAllThen(detach, then, from + 1);
    };
    if (const auto ending = Supports<IEndingDebugger>(debuggers[from]))
        return ending->EndAllThen(detach, next);
    next(detach ? debuggers[from]->DetachAll() : debuggers[from]->ResetAll());
}

}  // namespace tavrin
