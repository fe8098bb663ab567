/*
 * Pairs threads with their evaluator windows, which it holds weakly and so never keeps alive.
 */
#include "tavrin/debugger/EvaluatorList.h"

namespace tavrin {

void TEvaluatorList::Add(IEvaluatorWindow& window) {
    // Windows destroyed since the last Add left empty references behind; Find skips them until
    // they are dropped here.
    std::erase(FWindows, nullptr);
    FWindows.push_back(&window);
}

IEvaluatorWindow* TEvaluatorList::Find(const Ref<IOTAThread>& thread) const {
    for (const auto& window : FWindows)
        if (window && window->GetThread() == thread)
            return window.Get();
    return nullptr;
}

void TEvaluatorList::ThreadCreated(const Ref<IOTAThread>& thread) {
    // Searching for the empty thread finds the window that has none yet.
    if (IEvaluatorWindow* window = Find(nullptr))
        window->SetThread(thread);
}

void TEvaluatorList::ThreadDestroyed(const Ref<IOTAThread>& thread) {
    if (IEvaluatorWindow* window = Find(thread))
        window->Free();
}

}  // namespace tavrin
