#pragma once

#include <functional>
#include <vector>

#include "base/Event.h"
#include "base/NotifierList.h"
#include "base/Scope.h"
#include "plugin-api/Breakpoints.h"
#include "plugin-api/DebugManager.h"

inline namespace tessel {
class TAction;
class TMenu;
}  // namespace tessel

namespace tavrin {

class TBreakpointManager;

struct IInternalBreakpoint : virtual IInterface {
    /// For the hint over its mark in the gutter.
    virtual std::string GetHintText() = 0;
    /// Whether the process has set it, as far as the breakpoint knows.
    virtual bool IsVerified() = 0;
};

/// Breaking when what a watch's expression names changes: a data breakpoint of the current debugger on the
/// expression, of the watch's size. The debugger that can set them offers this through `Service<IDataWatches>()` at
/// start-up; without it, watches offer no such breakpoint.
struct IDataWatches : virtual IInterface {
    /// Whether the current debugger has a data breakpoint on the expression.
    virtual bool IsDataWatchSet(std::string_view expression) = 0;
    /// Sets one, or takes away the one that is set; the setting goes on without waiting for the program.
    virtual void ToggleDataWatch(std::string_view expression, uint64_t size) = 0;
};

/// What a breakpoint does, as the user reads it: "Break", "Log Message 'x'", ...
std::vector<std::string> BreakpointActions(const TOTABreakpointProperties& properties);

/// Whether the process does not hold the breakpoint and has answered so. ValidInProcess is false as well while the
/// process has not answered yet, as it places it at its start or anew on another line: that one is not refused.
bool RefusedInProcess(IOTASourceBreakpoint& breakpoint, const Ref<IOTAProcess>& process);
/// Whether the process has set the breakpoint and holds it: the editor's gutter and the breakpoint list then show it
/// checked.
bool HeldInProcess(IOTASourceBreakpoint& breakpoint, const Ref<IOTAProcess>& process);

/// A breakpoint on a line of source, which exists whether or not a process does. It is also the notifier of the
/// debuggers' own breakpoints for it, and passes their questions on to its notifiers.
class TManagedBreakpoint : public IOTASourceBreakpoint,
                           public IOTABreakpointNotifier,
                           public IOTABreakpointUpdater,
                           public IInternalBreakpoint {
public:
    TManagedBreakpoint(TBreakpointManager& manager, std::string_view fileName, int line,
                       TOTABreakpointProperties properties);

    int AddNotifier(Ref<IOTABreakpointNotifier> notifier) override { return FNotifyList.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { FNotifyList.Remove(index); }

    bool GetEnabled() override { return FEnabled; }
    void SetEnabled(bool enabled) override { Change(FEnabled, enabled); }
    std::string GetFileName() override { return FFileName; }
    void SetFileName(std::string_view fileName) override { Change(FFileName, std::string(fileName)); }
    int GetLineNumber() override { return FLineNumber; }
    void SetLineNumber(int line) override { Change(FLineNumber, line); }
    TOTABreakpointProperties GetProperties() override { return FProperties; }
    void SetProperties(TOTABreakpointProperties properties) override { Change(FProperties, std::move(properties)); }

    int GetCurPassCount() override { return FCurPassCount; }
    void SetCurPassCount(int count) override { Change(FCurPassCount, count); }
    bool DecPassCount() override { return --FCurPassCount == 0; }
    void ResetPassCount() override { FCurPassCount = 0; }
    bool DefaultTrigger() override { return true; }
    /// That is left to the debuggers.
    bool EvaluateExpression() override { return false; }

    bool ValidInProcess(const Ref<IOTAProcess>& process) override;
    bool ValidInCurrentProcess() override;
    void Edit(bool allowKeyChanges) override;
    void Destruct() override;

    bool HandleEdit(bool allowKeyChanges) override;
    TOTATriggerResult Trigger() override;
    std::string GetHintText() override;
    bool IsVerified() override { return true; }

    /// The changes between these are announced as one.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void Changed() override;

protected:
    void BeforeDestruction() override;

private:
    friend TBreakpointManager;

    template <class T>
    void Change(T& field, T value) {
        if (field != value) {
            field = std::move(value);
            Changed();
        }
    }

    /// Empty once it is deleted.
    TWeak<TBreakpointManager> FManager;
    std::string FFileName;
    int FLineNumber;
    TOTABreakpointProperties FProperties;
    bool FEnabled = true;
    int FCurPassCount = 0;
    int FUpdateCount = 0;
    TNotifierList<IOTABreakpointNotifier> FNotifyList;
};

/// The source breakpoints, in the order of adding. It tells the debuggers of each change, and then sends its event.
class TBreakpointManager : public virtual TObject {
public:
    using TBreakpoint = Ref<IOTASourceBreakpoint>;

    /// Tells the debuggers that the manager keeps, and asks it for the current process.
    explicit TBreakpointManager(IOTADebugManagerServices& debuggers) : FDebuggers(debuggers) {}

    const std::vector<TBreakpoint>& Items() const { return FBPList; }
    /// The first on that line, or nothing.
    TBreakpoint Find(std::string_view fileName, int line) const;

    TBreakpoint Add(std::string_view fileName, int line, TOTABreakpointProperties properties = {});
    void Delete(TBreakpoint breakpoint);
    /// Deletes them all, as one batch, telling of each from the first to the last; the list is empty from the first on.
    void Clear();
    /// Sets a breakpoint or deletes it. With `enabledState` it sets a disabled one, or turns one on or off.
    void Toggle(std::string_view fileName, int line, bool enabledState = false);

    /// A batch of changes, such as a desktop's breakpoints loaded: each change is still told as it happens, and a
    /// window that lists them all may wait for the batch's end and list them once. Batches nest.
    void BeginBatch() { ++FBatchCount; }
    void EndBatch();
    bool InBatch() const { return FBatchCount > 0; }
    /// Ends the batch that it began, however the scope is left.
    [[nodiscard]] auto Batch() {
        BeginBatch();
        return TFinally([this] { EndBatch(); });
    }

    /// The commands with which debuggers add breakpoints of their own kinds.
    void RegisterAddBreakpointItem(TAction& action);
    /// Adds those that the menu does not show yet.
    void AddinBPAdderItems(TMenu& menu) const;

    TEvent<const TBreakpoint&> EvSourceBreakpointAdded, EvSourceBreakpointChanged, EvSourceBreakpointDeleted;
    /// For the other kinds, which the debuggers keep.
    TEvent<const Ref<IOTABreakpoint>&> EvBreakpointAdded, EvBreakpointChanged, EvBreakpointDeleted;
    /// The outermost batch ended.
    TEvent<> EvBatchEnded;
    /// All were deleted at once, as a project group closes or a desktop brings its own.
    TEvent<> EvCleared;

private:
    friend TManagedBreakpoint;

    void BreakpointChanged(const TBreakpoint& breakpoint);
    /// What a breakpoint leaving the list does, once it is out of it.
    void Deleted(const TBreakpoint& breakpoint);

    IOTADebugManagerServices& FDebuggers;
    std::vector<TBreakpoint> FBPList;
    std::vector<TWeak<TAction>> FBPAdderList;
    int FBatchCount = 0;
};

}  // namespace tavrin
