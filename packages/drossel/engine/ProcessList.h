#pragma once

#include <functional>
#include <string>
#include <vector>

#include "drossel/engine/ProcessDebugger.h"

namespace drossel {

/// A debugger's processes, in the order of their start, and the current one: the process that its commands, the
/// debugger windows and the plug-ins mean. The current process is one of the list, or none; without one, the state
/// that the debugger shows is kept here.
class TProcessList {
public:
    struct THooks {
        /// Lets the debugger become the active one, as a process of its becomes current.
        std::function<void()> Activate;
        /// Hears that another process, or none, has become current.
        std::function<void(TProcess*)> CurrentChanged;
        /// Hears the state of the current process, or the list's own state without one.
        std::function<void(TProcess*, TProcessState)> StateChanged;
        /// Hears of a new process of the list, before it becomes current: the IDE and plug-ins are told, and it
        /// takes its copy of the global options.
        std::function<void(TProcess&)> Created;
    };

    explicit TProcessList(THooks hooks) : FHooks(std::move(hooks)) {}

    const std::vector<Ref<TProcess>>& Items() const { return FItems; }
    TProcess* Current() const { return FCurrent.Get(); }
    /// The current process's current thread; none without a process.
    TThread* CurrentThread() const;
    TProcess* ProcessFromId(uint32_t processId) const;

    void Add(const Ref<TProcess>& process) { FItems.push_back(process); }
    /// A process that the kernel has created or attached to, already in the list, is told of and becomes current.
    void Introduce(TProcess& process) {
        FHooks.Created(process);
        SetProcess(&process);
    }
    /// Takes a process out; when it was the current one, the first that remains becomes current.
    void Remove(TProcess& process);
    /// Makes a process, or none, current, and tells whom it concerns; a change told meanwhile is not made.
    void SetProcess(TProcess* process);
    /// Makes the list's process that a plug-in's process interface stands for current, or none when it is not one.
    void MakeCurrent(const IOTAProcess* process);
    /// Puts back the process that was current, untold, after a start that failed.
    void RestoreCurrent(TProcess* process);

    /// The current process's state, or the list's own without one.
    TProcessState GetProcessState() const;
    void SetProcessState(TProcessState state);

private:
    THooks FHooks;
    std::vector<Ref<TProcess>> FItems;
    TWeak<TProcess> FCurrent;
    TProcessState FState = TProcessState::Nothing;
    bool FSettingCurrent = false;
};

}  // namespace drossel
