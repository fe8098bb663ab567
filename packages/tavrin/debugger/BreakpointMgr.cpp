#include "tavrin/debugger/BreakpointMgr.h"

#include <utility>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/DebuggerAbilities.h"
#include "tavrin/debugger/BreakpointDlg.h"
#include "ui/Menus.h"

namespace tavrin {

TStrings BreakpointActions(const TOTABreakpointProperties& properties) {
    TStrings actions;
    const auto add = [&](bool applies, std::string text) {
        if (applies)
            actions.push_back(std::move(text));
    };
    const auto addWith = [&](std::string_view pattern, const std::string& value) {
        add(!value.empty(), Format(pattern, value));
    };
    add(properties.DoBreak, "Break");
    add(properties.DoIgnoreExceptions, "Ignore Subsequent Exceptions");
    add(properties.DoHandleExceptions, "Handle Subsequent Exceptions");
    addWith("Log Message '%s'", properties.LogMessage);
    addWith(properties.LogResult ? "Log Expression '%s'" : "Evaluate Expression '%s'", properties.EvalExpression);
    addWith("Enable Group '%s'", properties.EnableGroup);
    addWith("Disable Group '%s'", properties.DisableGroup);
    const int frames = properties.StackFramesToLog;
    add(frames == TOTABreakpointProperties::AllStackFrames, "Log all stack frames");
    add(frames == 1, "Log 1 stack frame");
    add(frames > 1, Format("Log %d stack frames", frames));
    return actions;
}

bool RefusedInProcess(IOTASourceBreakpoint& breakpoint, const Ref<IOTAProcess>& process) {
    // A disabled one is not set in the program, so there is nothing for the program to refuse.
    if (!process || !breakpoint.GetEnabled() || breakpoint.ValidInProcess(process))
        return false;
    const auto placing = Supports<IOTAProcessBreakpointPlacing>(process);
    return !placing || !placing->BreakpointIsPlacing(&breakpoint);
}

bool HeldInProcess(IOTASourceBreakpoint& breakpoint, const Ref<IOTAProcess>& process) {
    const auto internal = Supports<IInternalBreakpoint>(&breakpoint);
    return process && internal && internal->IsVerified() && breakpoint.ValidInProcess(process);
}

TManagedBreakpoint::TManagedBreakpoint(TBreakpointManager& manager, std::string_view fileName, int line,
                                       TOTABreakpointProperties properties)
    : FManager(&manager), FFileName(fileName), FLineNumber(line), FProperties(std::move(properties)) {}

void TManagedBreakpoint::BeforeDestruction() {
    for (const auto& notifier : FNotifyList)
        Guarded([&] { notifier->Destroyed(); });
}

bool TManagedBreakpoint::ValidInProcess(const Ref<IOTAProcess>& process) {
    return process && process->BreakpointIsValid(this);
}

bool TManagedBreakpoint::ValidInCurrentProcess() {
    return FManager && ValidInProcess(FManager->FDebuggers.GetCurrentProcess());
}

void TManagedBreakpoint::Edit(bool allowKeyChanges) {
    // A debugger may show a dialog of its own in place of ours.
    if (!HandleEdit(allowKeyChanges))
        EditSourceBreakpoint(*this, allowKeyChanges);
}

void TManagedBreakpoint::Destruct() {
    if (FManager)
        FManager->Delete(this);
}

bool TManagedBreakpoint::HandleEdit(bool allowKeyChanges) {
    for (const auto& notifier : FNotifyList)
        if (notifier->HandleEdit(allowKeyChanges))
            return true;
    return false;
}

TOTATriggerResult TManagedBreakpoint::Trigger() {
    for (const auto& notifier : FNotifyList)
        if (const auto result = notifier->Trigger(); result != TOTATriggerResult::Default)
            return result;
    return TOTATriggerResult::Default;
}

std::string TManagedBreakpoint::GetHintText() {
    const TStrings lines = {
        "Condition: " + FProperties.Expression,
        "Thread: " + FProperties.ThreadCondition,
        "Action: " + Join(BreakpointActions(FProperties), ",\r\n  "),
        "Group: " + FProperties.GroupName,
        "Pass Count: " + (FProperties.PassCount ? Format("%d of %d", FCurPassCount, FProperties.PassCount) : "0"),
    };
    return Join(lines, CRLF);
}

void TManagedBreakpoint::EndUpdate() {
    --FUpdateCount;
    Changed();
}

void TManagedBreakpoint::Changed() {
    if (FUpdateCount == 0 && FManager)
        FManager->BreakpointChanged(this);
}

TBreakpointManager::TBreakpoint TBreakpointManager::Find(std::string_view fileName, int line) const {
    for (const auto& breakpoint : FBPList)
        if (breakpoint->GetLineNumber() == line && SameFileName(breakpoint->GetFileName(), fileName))
            return breakpoint;
    return nullptr;
}

TBreakpointManager::TBreakpoint TBreakpointManager::Add(std::string_view fileName, int line,
                                                        TOTABreakpointProperties properties) {
    const TBreakpoint breakpoint = New<TManagedBreakpoint>(*this, fileName, line, std::move(properties));
    FBPList.push_back(breakpoint);
    for (const auto& debugger : FDebuggers.GetDebuggers())
        debugger->SourceBreakpointAdded(breakpoint);
    EvSourceBreakpointAdded.Send(breakpoint);
    return breakpoint;
}

void TBreakpointManager::Delete(TBreakpoint breakpoint) {
    const auto found = std::find(FBPList.begin(), FBPList.end(), breakpoint);
    if (found == FBPList.end())
        return;
    FBPList.erase(found);
    Deleted(breakpoint);
}

void TBreakpointManager::Deleted(const TBreakpoint& breakpoint) {
    As<TManagedBreakpoint>(breakpoint)->FManager = nullptr;
    for (const auto& debugger : FDebuggers.GetDebuggers())
        debugger->SourceBreakpointDeleted(breakpoint);
    EvSourceBreakpointDeleted.Send(breakpoint);
}

void TBreakpointManager::BreakpointChanged(const TBreakpoint& breakpoint) {
    for (const auto& debugger : FDebuggers.GetDebuggers())
        debugger->SourceBreakpointChanged(breakpoint);
    EvSourceBreakpointChanged.Send(breakpoint);
}

void TBreakpointManager::Clear() {
    const auto batch = Batch();
    // In one sweep, from the first to the last as when each was deleted from the front, which moved all those after
    // it: the list is empty from the first on, and those added meanwhile go too.
    while (!FBPList.empty())
        for (const TBreakpoint& breakpoint : std::exchange(FBPList, {}))
            Deleted(breakpoint);
    EvCleared.Send();
}

void TBreakpointManager::EndBatch() {
    if (FBatchCount > 0 && --FBatchCount == 0)
        EvBatchEnded.Send();
}

void TBreakpointManager::Toggle(std::string_view fileName, int line, bool enabledState) {
    const TBreakpoint found = Find(fileName, line);
    if (!found)
        Add(fileName, line)->SetEnabled(!enabledState);
    else if (enabledState)
        found->SetEnabled(!found->GetEnabled());
    else
        Delete(found);
}

void TBreakpointManager::RegisterAddBreakpointItem(TAction& action) {
    FBPAdderList.push_back(&action);
}

void TBreakpointManager::AddinBPAdderItems(TMenu& menu) const {
    for (const auto& action : FBPAdderList)
        if (action && !menu.actions().contains(action.Get()))
            menu.Add(action.Get());
}

}  // namespace tavrin
