#pragma once

#include <string>
#include <string_view>

#include "base/FlagSet.h"
#include "plugin-api/Notifier.h"

class QWidget;

inline namespace dravel {

struct IOTAProcess;

/// When a breakpoint triggers, and what it does then. An empty text or a 0 means "none".
struct TOTABreakpointProperties {
    static constexpr int AllStackFrames = -1;

    std::string Expression;
    /// A thread's name or identifier.
    std::string ThreadCondition;
    int PassCount = 0;
    int StackFramesToLog = 0;
    std::string GroupName;
    bool DoBreak = true;
    std::string LogMessage;
    std::string EvalExpression;
    /// Whether the value of EvalExpression is logged.
    bool LogResult = true;
    std::string EnableGroup, DisableGroup;
    bool DoHandleExceptions = false, DoIgnoreExceptions = false;

    bool operator==(const TOTABreakpointProperties&) const = default;
};

enum class TOTATriggerResult { Default, Stop, Continue };

struct IOTABreakpointNotifier : virtual IOTANotifier {
    /// Answers true after showing a dialog of its own in place of the usual one.
    virtual bool HandleEdit(bool /*allowKeyChanges*/) { return false; }
    virtual TOTATriggerResult Trigger() { return TOTATriggerResult::Default; }
    virtual void Verified(bool /*enabled*/, bool /*valid*/) {}
};

struct IOTABreakpoint : virtual IInterface {
    virtual int AddNotifier(Ref<IOTABreakpointNotifier> notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;

    virtual bool GetEnabled() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    /// It may lack a directory.
    virtual std::string GetFileName() = 0;
    virtual void SetFileName(std::string_view fileName) = 0;
    virtual int GetLineNumber() = 0;
    virtual void SetLineNumber(int line) = 0;
    virtual TOTABreakpointProperties GetProperties() = 0;
    virtual void SetProperties(TOTABreakpointProperties properties) = 0;

    virtual int GetCurPassCount() = 0;
    /// Answers whether the count has reached 0.
    virtual bool DecPassCount() = 0;
    virtual void ResetPassCount() = 0;
    /// Whether the process is to stop when no notifier decides.
    virtual bool DefaultTrigger() = 0;
    /// Whether its condition holds.
    virtual bool EvaluateExpression() = 0;

    /// Whether it stands on code.
    virtual bool ValidInProcess(const Ref<IOTAProcess>& process) = 0;
    virtual bool ValidInCurrentProcess() = 0;

    /// Shows its dialog. Its key is its file and line, or its address.
    virtual void Edit(bool allowKeyChanges) = 0;
    /// Deletes it.
    virtual void Destruct() = 0;
};

struct IOTASourceBreakpoint : virtual IOTABreakpoint {};

/// How the breakpoint list shows and edits a breakpoint of a debugger's own kind, such as one on an address. One that
/// lacks it is shown from its IOTABreakpoint.
struct IOTAGenericBreakpoint : virtual IInterface {
    enum class TCommand { Properties, Enable, EditSource, ViewSource };
    using TCommands = TFlagSet<TCommand>;

    /// The user deleted it.
    virtual void Deleted() = 0;
    /// Answers whether the user accepted its dialog.
    virtual bool Edit(bool allowKeyChanges) = 0;
    /// Shows where it stands; behind `form` when one is given, else with the focus.
    virtual void EditViewSource(QWidget* form) = 0;
    virtual TCommands GetBreakpointCommands() = 0;
    virtual std::string GetFileNameString() = 0;
    virtual std::string GetLineString() = 0;
    virtual std::string GetConditionString() = 0;
    virtual std::string GetThreadString() = 0;
    virtual std::string GetActionString() = 0;
    virtual std::string GetPassCountString() = 0;
    virtual std::string GetGroupString() = 0;
    virtual bool GetEnabled() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetConditionString(std::string_view condition) = 0;
    virtual void SetGroupString(std::string_view group) = 0;
    virtual void SetPassCount(int count) = 0;
};

/// Through this a debugger copies the state of its own breakpoint back to the source breakpoint.
struct IOTABreakpointUpdater : virtual IInterface {
    virtual void SetCurPassCount(int count) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void Changed() = 0;
};

}  // namespace dravel
